#pragma once

#include <QWidget>
#include <functional>

class CTraceSplitView;
class QSplitter;

// The frame of the trace pane's two-row split: it knows which of its two
// views is the active one, the view whose tree the pane's commands act on.
class CFlatFrameWnd : public QWidget
{
public:
    explicit CFlatFrameWnd(QWidget* parent = nullptr);

    QSplitter* Splitter() const { return m_splitter; }
    CTraceSplitView* GetActiveView() const { return m_activeView; }
    // Makes `view` the active one; both views repaint their margins.
    void SetActiveView(CTraceSplitView* view);
    // Called after the active view changed.
    void SetActiveViewChanged(std::function<void(CTraceSplitView*)> changed) { m_changed = std::move(changed); }

private:
    QSplitter* m_splitter;
    std::function<void(CTraceSplitView*)> m_changed;
    CTraceSplitView* m_activeView = nullptr;
};

// One row of the split: hosts one control with a 3-pixel margin, painted in
// the highlight colour while this is the frame's active view. A click or the
// focus in the hosted control makes the view active.
class CTraceSplitView : public QWidget
{
public:
    explicit CTraceSplitView(CFlatFrameWnd* frame);

    // The hosted control (not owned by the view).
    void SetChild(QWidget* child);
    QWidget* m_pChild = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CFlatFrameWnd* m_frame;
};
