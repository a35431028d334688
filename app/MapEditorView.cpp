#include "app/MapEditorView.h"

#include <algorithm>
#include <iterator>

#include <QApplication>
#include <QDropEvent>
#include <QExposeEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include "app/MapEditorApp.h"
#include "app/LibraryKinds.h"
#include "app/MapEditorDoc.h"
#include "app/MapViewHost.h"
#include "app/VirtualKeyMap.h"
#include "engine/Engine.h"
#include "platform/VirtualKeys.h"

namespace
{

CPoint ToPoint(const QPointF& p)
{
    return CPoint(static_cast<std::int32_t>(p.x()), static_cast<std::int32_t>(p.y()));
}

// The OpenGL window the engine draws into; it hands its input to the view.
class MapRenderWindow : public QWindow
{
public:
    explicit MapRenderWindow(CMapEditorView* view) : m_view(view)
    {
        setSurfaceType(QSurface::OpenGLSurface);
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        format.setDepthBufferSize(24);
        setFormat(format);
    }

protected:
    void exposeEvent(QExposeEvent*) override
    {
        if (isExposed())
            m_view->NoteExposed();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        requestActivate(); // clicking into the view gives it the keyboard
        Button(e, 0);
    }
    void mouseReleaseEvent(QMouseEvent* e) override { Button(e, 1); }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_view->HandleDoubleClick(ToPoint(e->position()));
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        m_view->NoteModifiers(e->modifiers());
        m_view->OnMouseMove(Flags(e->modifiers()), ToPoint(e->position()));
    }
    void focusOutEvent(QFocusEvent*) override { m_view->OnFocusLost(); }
    void wheelEvent(QWheelEvent* e) override { m_view->OnMouseWheel(ToPoint(e->position()), e->angleDelta().y()); }
    void keyPressEvent(QKeyEvent* e) override { Key(e, 0); }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        if (!e->isAutoRepeat())
            Key(e, 1);
    }
    bool event(QEvent* e) override
    {
        // Plain keys belong to the view while it has the focus, whatever
        // shortcut the panes or menus give them; Ctrl and Alt combinations
        // stay shortcuts.
        if (e->type() == QEvent::Leave)
            m_view->OnMouseLeave();
        // A kind dragged from the library is placed where it is dropped.
        if ((e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove || e->type() == QEvent::Drop) &&
            m_view->TakeDrop(static_cast<QDropEvent*>(e)))
            return true;
        if (e->type() == QEvent::ShortcutOverride)
        {
            auto* key = static_cast<QKeyEvent*>(e);
            if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && ToVirtualKey(key->key()) &&
                m_view->TakesKey(QKeySequence(key->keyCombination())))
                e->accept();
        }
        return QWindow::event(e);
    }

private:
    static UINT Flags(Qt::KeyboardModifiers m)
    {
        return (m & Qt::ShiftModifier ? MK_SHIFT : 0) | (m & Qt::ControlModifier ? MK_CONTROL : 0);
    }
    void Button(QMouseEvent* e, int up)
    {
        const int button = e->button() == Qt::LeftButton ? 0 : e->button() == Qt::RightButton ? 1 : -1;
        if (button < 0)
            return; // the middle button is not passed on
        const UINT flags = Flags(e->modifiers());
        m_view->NoteModifiers(e->modifiers());
        m_view->HandleMouseButton(button, up, ToPoint(e->position()), flags & MK_SHIFT, flags & MK_CONTROL);
    }
    void Key(QKeyEvent* e, int up)
    {
        if (const UINT vk = ToVirtualKey(e->key()))
            m_view->HandleKey(vk, up);
    }

    CMapEditorView* m_view;
};

} // namespace

CMapEditorView::CMapEditorView(CMapEditorDoc* document, QWidget* parent)
    : QWidget(parent), m_pDocument(document), m_window(new MapRenderWindow(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* container = QWidget::createWindowContainer(m_window, this);
    container->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(container);
    setMinimumSize(200, 150);
    setAcceptDrops(true);
    m_window->create();
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(m_window->requestedFormat());
    m_context->create();
    OnCreate();
}

CMapEditorView::~CMapEditorView()
{
    OnDestroy();
    m_context.reset();
}

bool CMapEditorView::TakesKey(const QKeySequence& key) const
{
    // Flying takes every key; otherwise the window's commands (tool keys,
    // F, Home) come before the view's own keys.
    if (theApp.m_pWorld && theApp.m_pWorld->GetCamera()->IsFlying())
        return true;
    const MapViewHost* host = Host();
    return !host || !host->IsCommandShortcut(key);
}

void CMapEditorView::OnCreate()
{
    if (theApp.m_pWorldView == this)
        return;
    // A world made on another view moves to this one.
    theApp.ReleaseWorld();
    theApp.m_pWorldView = this;
    theApp.CreateWorldForView(this);
}

void CMapEditorView::OnDestroy()
{
    if (MapViewHost* host = Host())
        host->SetMapView(nullptr);
    if (theApp.m_pWorldView == this)
        theApp.ReleaseWorld();
}

void CMapEditorView::OnSize(int cx, int cy)
{
    vel::game::IView* view = theApp.m_pWorld ? theApp.m_pWorld->GetView() : nullptr;
    if (view && cx > 100 && cy > 100)
        view->Resize({this, cx, cy, false});
}

void CMapEditorView::resizeEvent(QResizeEvent*)
{
    OnSize(width(), height());
}

void CMapEditorView::OnActivateFrame()
{
    if (MapViewHost* host = Host())
        host->SetMapView(this);
}

void CMapEditorView::HandleMouseButton(int button, int up, const CPoint& point, bool shift, bool ctrl)
{
    if (!m_pDocument)
        return;
    // A left press to its release is one step of the edit history: a drag,
    // a placement click, a waypoint added to a path.
    if (button == 0 && !up)
    {
        if (m_stepOpen)
            m_pDocument->EndStep(); // its release never came
        m_pDocument->BeginStep();
        m_stepOpen = true;
    }
    DispatchMouseButton(button, up, point, shift, ctrl);
    if (button == 0 && up && m_stepOpen)
    {
        m_stepOpen = false;
        m_pDocument->EndStep();
    }
    else
        m_pDocument->AnnounceChanges();
}

void CMapEditorView::DispatchMouseButton(int button, int up, const CPoint& point, bool shift, bool ctrl)
{
    if (button == 0 && up && m_band)
    {
        EndBand(point);
        return;
    }
    if (button == 0 && m_pDocument->IsPickingTarget())
    {
        // The click names an object reference's target; nothing else.
        if (!up)
        {
            if (const ObjHandle<vel::edit::IMapObject> target = m_pDocument->PickMapObject(point))
                m_pDocument->TakeTarget(target->GetId());
            else
                m_pDocument->EndTargetPick();
        }
        return;
    }
    if (theApp.m_pWorld->GetView()->MouseButton(button, up, &point, shift, ctrl))
        return;
    MapViewHost* host = Host();
    MapPaneSlots* pane = host ? host->GetActivePaneSlots() : nullptr;
    if (pane && pane->OnMapMouseButton(button, up != 0, point))
        return;
    if (button != 0 || up != 0)
        return;
    const ObjHandle<vel::edit::IMapObject> picked = m_pDocument->PickMapObject(point);
    if (!picked)
    {
        m_band = true;
        m_bandStart = point;
        m_bandShift = shift;
        m_bandCtrl = ctrl;
    }
    else
        m_pDocument->SelectUnit(picked->GetId(), shift, ctrl);
}

void CMapEditorView::HandleDoubleClick(const CPoint& point)
{
    // The second press has picked the group already; this opens it.
    if (!m_pDocument || m_pDocument->IsPickingTarget())
        return;
    if (const ObjHandle<vel::edit::IMapObject> picked = m_pDocument->PickMapObject(point))
        m_pDocument->OpenAssemblyOf(picked->GetId());
}

void CMapEditorView::EndBand(const CPoint& point)
{
    m_band = false;
    theApp.m_pWorld->GetView()->SetSelectionBand(nullptr, nullptr);
    const bool dragged = std::abs(point.x - m_bandStart.x) > 3 || std::abs(point.y - m_bandStart.y) > 3;
    if (!dragged)
    {
        // A click on empty ground: nothing is selected (with Shift or Ctrl
        // the selection stays).
        if (!m_bandShift && !m_bandCtrl)
            m_pDocument->SetSelection({});
        return;
    }
    std::vector<unsigned> inside =
        m_pDocument->PickUnits(theApp.m_pWorld->GetEdit()->GetMap()->GetObjectIdsInRect(m_bandStart, point));
    const std::vector<unsigned>& now = m_pDocument->GetSelectedIds();
    std::vector<unsigned> chosen;
    if (m_bandShift)
        std::set_union(now.begin(), now.end(), inside.begin(), inside.end(), std::back_inserter(chosen));
    else if (m_bandCtrl)
        std::set_symmetric_difference(now.begin(), now.end(), inside.begin(), inside.end(), std::back_inserter(chosen));
    else
        chosen = std::move(inside);
    const ObjHandle<vel::edit::IMapObject> picked = m_pDocument->GetSelection();
    m_pDocument->SetSelectedIds(std::move(chosen), picked ? picked->GetId() : 0);
}

void CMapEditorView::OnMouseMove(UINT flags, const CPoint& point)
{
    // Only kept: the status bar reads it once per idle pass.
    m_lastMouse = point;
    m_mouseInView = true;
    if (m_band)
    {
        theApp.m_pWorld->GetView()->SetSelectionBand(&m_bandStart, &point);
        return;
    }
    theApp.m_pWorld->GetView()->MouseMove(&point, flags & MK_SHIFT, flags & MK_CONTROL);
    MapViewHost* host = Host();
    if (MapPaneSlots* pane = host ? host->GetActivePaneSlots() : nullptr)
        pane->OnMapMouseMove(point);
    // A drag moved what it holds: the panes show it as it goes.
    if (m_pDocument)
        m_pDocument->AnnounceChanges();
}

void CMapEditorView::HandleKey(UINT virtualKey, int up)
{
    // A key that changes the map (Delete) is a step of its own.
    const StepScope step(up ? nullptr : m_pDocument);
    DispatchKey(virtualKey, up);
}

void CMapEditorView::DispatchKey(UINT virtualKey, int up)
{
    if (theApp.m_pWorld->GetView()->Key(virtualKey, up, 0))
        return;
    MapViewHost* host = Host();
    MapPaneSlots* pane = host ? host->GetActivePaneSlots() : nullptr;
    if (pane && pane->OnMapKey(virtualKey, up != 0))
        return;
    if (up == 0 && virtualKey == VK_DELETE && m_pDocument)
        m_pDocument->DeleteSelected();
    if (up == 0 && virtualKey == VK_ESCAPE && m_pDocument && m_pDocument->IsPickingTarget())
        m_pDocument->EndTargetPick();
    else if (up == 0 && virtualKey == VK_ESCAPE && m_pDocument)
    {
        // Outside a drag (the engine took that one): the band goes, or the
        // selection.
        if (m_band)
        {
            m_band = false;
            theApp.m_pWorld->GetView()->SetSelectionBand(nullptr, nullptr);
        }
        else if (!m_pDocument->CloseAssembly())
            m_pDocument->SetSelection({});
    }
    else if (up == 0 && virtualKey == VK_RETURN && m_pDocument)
        m_pDocument->OpenSelectedAssembly();
}

bool CMapEditorView::TakeDrop(QDropEvent* event)
{
    const QString type = QString::fromLatin1(KindMimeType), prefab = QString::fromLatin1(PrefabMimeType);
    if (!event->mimeData() || (!event->mimeData()->hasFormat(type) && !event->mimeData()->hasFormat(prefab)))
        return false;
    event->acceptProposedAction();
    NoteModifiers(event->modifiers());
    MapViewHost* host = Host();
    if (event->type() != QEvent::Drop || !host)
        return true;
    if (event->mimeData()->hasFormat(prefab))
        host->PlaceDroppedPrefab(event->mimeData()->data(prefab).toStdString(), ToPoint(event->position()));
    else
        host->PlaceDroppedKind(event->mimeData()->data(type).toStdString(), ToPoint(event->position()));
    return true;
}

void CMapEditorView::NoteModifiers(Qt::KeyboardModifiers modifiers)
{
    // Alt held: placement and the centre handle pass over surfaces.
    if (theApp.m_pWorld)
        theApp.m_pWorld->GetEdit()->GetManipulator()->SetSurfacesHeldOff(modifiers & Qt::AltModifier);
}

void CMapEditorView::OnFocusLost()
{
    // Held keys the view will not hear released: the vertex snap's V.
    if (theApp.m_pWorld)
        theApp.m_pWorld->GetView()->Key('V', 1, 0);
}

bool CMapEditorView::event(QEvent* e)
{
    // Drops the platform hands to the window container rather than to the
    // render window come here (the two share their coordinates).
    if ((e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove || e->type() == QEvent::Drop) &&
        TakeDrop(static_cast<QDropEvent*>(e)))
        return true;
    return QWidget::event(e);
}

void CMapEditorView::OnMouseWheel(const CPoint& point, int delta)
{
    theApp.m_pWorld->GetView()->MouseWheel(&point, delta);
}

bool CMapEditorView::MakeCurrent()
{
    return m_window->isExposed() && m_context->makeCurrent(m_window);
}

void CMapEditorView::DoneCurrent()
{
    m_context->doneCurrent();
}

void CMapEditorView::SwapBuffers()
{
    m_context->swapBuffers(m_window);
}

vel::IRenderSurface::GLProc CMapEditorView::GetProcAddress(const char* name)
{
    return m_context->getProcAddress(name);
}

unsigned CMapEditorView::DefaultFramebuffer() const
{
    return m_context->defaultFramebufferObject();
}

int CMapEditorView::PixelWidth() const
{
    return static_cast<int>(m_window->width() * m_window->devicePixelRatio());
}

int CMapEditorView::PixelHeight() const
{
    return static_cast<int>(m_window->height() * m_window->devicePixelRatio());
}

double CMapEditorView::DevicePixelRatio() const
{
    return m_window->devicePixelRatio();
}
