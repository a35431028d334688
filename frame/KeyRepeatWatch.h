#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

// Tells whether the key press being handled is a held key's repeat. A
// shortcut's action is triggered from the ShortcutOverride event of the
// press, which carries the flag; installed on the application, this sees
// that event before the shortcut runs.
class KeyRepeatWatch : public QObject
{
public:
    using QObject::QObject;
    bool LastWasRepeat() const { return m_repeat; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
            m_repeat = static_cast<QKeyEvent*>(event)->isAutoRepeat();
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_repeat = false;
};
