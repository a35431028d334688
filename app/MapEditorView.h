#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "engine/RenderSurface.h"
#include "platform/Types.h"

class CMapEditorDoc;
class MapViewHost;
class QOpenGLContext;
class QDropEvent;
class QKeySequence;
class QWindow;

// The 3D view. It owns the engine world while it exists, gives the engine
// its size and routes every mouse and key event: first to the engine, then
// to the active editing pane, then to its own defaults (a left click
// selects, Delete deletes the selection). The engine draws into an OpenGL
// window inside it, which is also the surface the view hands the engine.
class CMapEditorView : public QWidget, public vel::IRenderSurface
{
public:
    explicit CMapEditorView(CMapEditorDoc* document, QWidget* parent = nullptr);
    ~CMapEditorView() override;

    CMapEditorDoc* GetDocument() const { return m_pDocument; }

    // Input, as the window delivers it; points are in the view's coordinates.
    void HandleMouseButton(int button, int up, const CPoint& point, bool shift, bool ctrl);
    // A left double-click: opens the group under the point.
    void HandleDoubleClick(const CPoint& point);
    void OnMouseMove(UINT flags, const CPoint& point);
    // The modifiers of the last mouse event or drop (Alt passes over surfaces).
    void NoteModifiers(Qt::KeyboardModifiers modifiers);
    // The view lost the keyboard: keys held are let go.
    void OnFocusLost();
    void HandleKey(UINT virtualKey, int up);
    void OnMouseWheel(const CPoint& point, int delta);
    // Whether a plain key pressed in the view is the view's (else it is left
    // to the window's shortcuts).
    bool TakesKey(const QKeySequence& key) const;
    // A library kind being dragged over the view (accepted) or dropped on
    // it (placed there); false for anything else.
    bool TakeDrop(QDropEvent* event);
    // Sizes of 100 points or less in either direction do not reach the engine.
    void OnSize(int cx, int cy);
    // The main window was activated or deactivated (the frame calls this).
    void OnActivateFrame();
    // The window around the view that takes what the view does not (the
    // active pane, dropped kinds, command keys); set by that window, null
    // when it goes.
    void SetHost(MapViewHost* host) { m_host = host; }

    QWindow* RenderWindow() const { return m_window; }
    // Where the mouse last was over the view; false once it left.
    bool MouseInView(CPoint& point) const
    {
        point = m_lastMouse;
        return m_mouseInView;
    }
    void OnMouseLeave() { m_mouseInView = false; }

    // vel::IRenderSurface
    bool MakeCurrent() override;
    void DoneCurrent() override;
    void SwapBuffers() override;
    GLProc GetProcAddress(const char* name) override;
    unsigned DefaultFramebuffer() const override;
    int PixelWidth() const override;
    int PixelHeight() const override;
    double DevicePixelRatio() const override;
    unsigned long long ExposeCount() const override { return m_exposeCount; }

    void NoteExposed() { ++m_exposeCount; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void DispatchMouseButton(int button, int up, const CPoint& point, bool shift, bool ctrl);
    void DispatchKey(UINT virtualKey, int up);
    // A left press on empty ground starts a rubber band; its release
    // selects what it encloses (Shift adds, Ctrl toggles), or, without a
    // drag, nothing.
    void EndBand(const CPoint& point);
    bool m_stepOpen = false; // a left press opened an edit step
    CPoint m_lastMouse;
    bool m_mouseInView = false;
    bool m_band = false;
    CPoint m_bandStart;
    bool m_bandShift = false, m_bandCtrl = false;
    void OnCreate();
    void OnDestroy();
    MapViewHost* Host() const { return m_host; }
    MapViewHost* m_host = nullptr;

    CMapEditorDoc* m_pDocument;
    QWindow* m_window;
    std::unique_ptr<QOpenGLContext> m_context;
    unsigned long long m_exposeCount = 0;
};
