#pragma once

#include <QObject>
#include <QTimer>

// Calls CMapEditorApp::OnIdle once the event queue is drained. While it asks
// for more, the calls come at the display's refresh rate (the engine draws
// only what changed, so an idle editor stays nearly idle); otherwise they
// stop until the next event arrives.
class IdleDriver : public QObject
{
public:
    IdleDriver();
    // Starts the passes again, as after an event.
    void Wake();
    long Count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Pass();
    int FrameInterval() const;

    QTimer m_timer;
    long m_count = 0;
};
