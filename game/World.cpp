/*
 * Ties one map, its library, the camera, the gizmo and the renderer together behind the engine's
 * interfaces. Mouse and key input goes to the camera, to waypoint editing or to the gizmo; each
 * frame then moves the camera up to the present time, gathers all that affects the picture into a
 * key and draws when that key differs from the last one drawn. Maps and libraries are built
 * completely before they replace the ones in use, so a failed read leaves the world as it was. The
 * library held here and the one the map is bound to are changed together, and whatever refers to
 * the old map is let go before a new one takes its place.
 */
#include "game/World.h"

#include <chrono>
#include <cmath>

#include "foundation/Error.h"
#include "game/MapFacade.h"
#include "game/MapFile.h"
#include "game/PreviewMaker.h"
#include "game/Proxies.h"
#include "game/StorableValues.h"
#include "game/WayPointMarkers.h"
#include "platform/VirtualKeys.h"

namespace vel::game
{

namespace
{

// Stops a library read from inside its per-file callback.
struct LibraryReadStopped
{
};

} // namespace

// With folders given, a first pass counts the model files so that progress can be told as a share:
// the third of 12 files reports 0.25. Without folders, progress is not called at all.
std::unique_ptr<LibraryRead> ReadLibrary(const std::vector<std::string>& folders, const std::string& meshCache,
                                         const std::function<bool(double)>& progress)
{
    auto read = std::make_unique<LibraryRead>();
    // The built-in library alone is shared, so that maps read apart from
    // any world (ReadMapFile) are bound to it already.
    if (folders.empty())
    {
        read->library = BuiltinLibrary();
        return read;
    }
    // A fresh library is filled with the built-in kinds first, because the folders' models may
    // take the place of some of them.
    auto library = std::make_shared<LibraryData>();
    AddBuiltinLibrary(*library);
    int total = 0, tried = 0;
    if (progress)
        for (const std::string& folder : folders)
            total += CountModelFiles(folder);
    // Throwing is how the callback ends the read, since it returns no value. Without a progress
    // function, or with no files counted, it does nothing and the read runs to its end.
    const ModelRead told = [&] {
        if (progress && total > 0 && !progress(static_cast<double>(++tried) / total))
            throw LibraryReadStopped{};
    };
    // Catches the stop alone; other errors go on to the caller. In both cases the partly filled
    // library is dropped with its pointer.
    try
    {
        for (const std::string& folder : folders)
            read->models += AddFolderLibrary(*library, folder, told, meshCache, &read->replaced);
    }
    catch (const LibraryReadStopped&)
    {
        return nullptr;
    }
    read->library = std::move(library);
    return read;
}

namespace
{

// A framing's flight.
constexpr double FlightSeconds = 0.25;
// Flying: Shift's factor, the wheel's factor per notch and the speed's range.
constexpr float FastFactor = 4, SpeedPerNotch = 1.25f, SlowestFlight = 0.25f, FastestFlight = 5000;
// Longer gaps between frames (a stall) do not move the camera further.
constexpr double LongestStep = 0.25;
// One bit a key, so that held keys combine in one number: Forward and Right together are 9.
enum FlyKey : unsigned
{
    Forward = 1,
    Back = 2,
    Left = 4,
    Right = 8,
    Down = 16,
    Up = 32
};

// A steady clock, so a change of the system's time neither jumps a flight nor moves a flying
// camera.
double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A missing point counts as the view's corner, (0, 0).
glm::vec2 ToVec(const POINT* p)
{
    return p ? glm::vec2(static_cast<float>(p->x), static_cast<float>(p->y)) : glm::vec2(0);
}

} // namespace

// The map is built from m_library, which must therefore stay declared before m_map in the class.
World::World(const IView::Desc& desc)
    : m_desc(desc), m_library(BuiltinLibrary()), m_map(std::make_shared<MapModel>(m_library)),
      m_facade(std::make_unique<MapFacade>(*this)), m_libraryFacade(std::make_unique<LibraryFacade>(*this)),
      m_historyFacade(std::make_unique<HistoryFacade>(*this))
{
    m_history.Attach(m_map.get());
    m_camera.SetViewport(desc.width, desc.height);
    m_clock = SteadySeconds;
    // Looks m_map up at each call, so the gizmo gets the new map after ReplaceMap without being
    // told.
    m_manipulator.SetSurfaceMap([this] { return static_cast<const MapModel*>(m_map.get()); });
}

// After Shutdown there is no renderer left and this does nothing; otherwise the renderer is
// released here, before the members go.
World::~World()
{
    ReleaseRenderer();
}

// Leaves no renderer behind on either path, so a later RunFrame makes a new one.
void World::ReleaseRenderer()
{
    // GL objects go while their context is current; without it they go
    // with the context.
    if (m_renderer && m_desc.window && m_desc.window->MakeCurrent())
    {
        m_renderer.reset();
        m_desc.window->DoneCurrent();
    }
    // Reached with a renderer only when the context could not be made current; it must be told
    // before its destructor runs.
    if (m_renderer)
        m_renderer->AbandonContext();
    m_renderer.reset();
}

// Gathers what the picture depends on besides the map's content and the camera. RunFrame compares
// the result with the last frame's, so a new setting that changes the drawing has to be added
// here, or its change would not cause a redraw.
FrameState World::CurrentFrameState()
{
    FrameState state;
    if (Control* control = m_manipulator.Attached())
    {
        state.selected = control->TargetObject();
        // A key of 0 means the control has no group to show; the state's group then keeps its
        // default.
        if (const std::uint64_t key = control->TargetGroupKey())
        {
            state.group = &control->TargetGroup();
            state.groupKey = key;
        }
    }
    state.traceEditing = m_facade->GetTraceEditing();
    state.cubes = m_facade->GetCubeOption();
    state.editPath = m_facade->EditPathId();
    state.editWayPoint = m_facade->EditWayPoint();
    if (m_preview && m_preview->shown)
    {
        state.preview = true;
        // Looked up by key for each state, so that after a change of library the entry comes from
        // the present one.
        state.previewEntry = m_map->Library().Find(m_preview->kindKey);
        state.previewTransform = m_preview->transform;
    }
    if (m_ghost)
    {
        state.ghost = true;
        state.ghostEntry = m_map->Library().Find(m_ghost->kind);
        state.ghostTransform = m_ghost->transform;
    }
    state.focus = m_facade->Assemblies().OpenObjects(state.focusKey);
    state.grid = m_grid;
    state.gridStep = m_manipulator.GridStep();
    state.showBand = m_band.has_value();
    state.band = m_band.value_or(glm::vec4(0));
    return state;
}

// Keeps a copy, so the caller's object need not outlive the call.
void World::SetGhost(const ObjectSnapshot* object)
{
    m_ghost.reset();
    if (object)
        m_ghost = *object;
}

// Does two things: carries a framing's flight on, then moves by the held fly keys for the time
// since the last call. Code that changes the keys or ends flying calls this first, so that the
// time so far is counted with the old keys.
void World::AdvanceCamera()
{
    const double now = Now();
    if (m_flight)
    {
        Flight& f = *m_flight;
        // An exact comparison is right here, as both sides are values read from the camera; any
        // difference means something else moved it, and the flight gives way.
        if (m_camera.Target() != f.lastTarget || m_camera.Distance() != f.lastDistance)
            m_flight.reset(); // the user moved the camera meanwhile
        else
        {
            const float t = static_cast<float>(std::clamp((now - f.start) / FlightSeconds, 0.0, 1.0));
            // A quarter of the time covers about 0.16 of the way, half of it exactly 0.5.
            const float s = t * t * (3 - 2 * t); // eases in and out
            // The target moves evenly in space, but the distance by a constant ratio: from 100 to
            // 1, halfway is 10, not 50.5.
            m_camera.SetTarget(glm::mix(f.fromTarget, f.toTarget, s));
            // Evenly in scale: a long zoom does not rush its last part.
            m_camera.SetDistance(f.fromDistance * std::pow(f.toDistance / f.fromDistance, s));
            // Read back instead of kept from the computation, so that a value the camera adjusted
            // is not taken for a user's move at the next step.
            f.lastTarget = m_camera.Target();
            f.lastDistance = m_camera.Distance();
            if (t >= 1)
                m_flight.reset();
        }
    }
    // The tick is taken even with no key held, so idle time does not add up and push the camera
    // once a key goes down. A clock that steps back counts as no time.
    const double elapsed = std::clamp(now - m_lastTick, 0.0, LongestStep);
    m_lastTick = now;
    if (!m_flyKeys || !IsFlying())
        return;
    const glm::vec3 forward = m_camera.Forward(), right = m_camera.Right(), up(0, 1, 0);
    glm::vec3 way(0);
    // Opposite keys held together cancel out.
    way += (m_flyKeys & Forward ? forward : glm::vec3(0)) - (m_flyKeys & Back ? forward : glm::vec3(0));
    way += (m_flyKeys & Right ? right : glm::vec3(0)) - (m_flyKeys & Left ? right : glm::vec3(0));
    way += (m_flyKeys & Up ? up : glm::vec3(0)) - (m_flyKeys & Down ? up : glm::vec3(0));
    const float speed = m_flySpeed * (m_flyFast ? FastFactor : 1.0f);
    m_camera.MoveBy(way * speed * static_cast<float>(elapsed));
}

// Starts a flight from wherever the camera is now, replacing one still on its way. The camera
// itself does not move until AdvanceCamera runs.
void World::FrameBox(const plat::Vector3& min, const plat::Vector3& max, float fill)
{
    Aabb box;
    // With a minimum above its maximum on some axis, the box stays empty and the camera's Framing
    // decides what to show for it.
    if (min.x <= max.x && min.y <= max.y && min.z <= max.z)
    {
        box.Add({min.x, min.y, min.z});
        box.Add({max.x, max.y, max.z});
    }
    Flight f;
    f.fromTarget = m_camera.Target();
    f.fromDistance = m_camera.Distance();
    m_camera.Framing(box, std::clamp(fill, 0.05f, 1.0f), f.toTarget, f.toDistance);
    f.start = Now();
    // The starting values stand in for the last step, or the first AdvanceCamera would take the
    // flight for interrupted.
    f.lastTarget = f.fromTarget;
    f.lastDistance = f.fromDistance;
    m_flight = f;
}

// The virtual key codes of letters equal their upper-case characters, so the cases hold whatever
// the state of Shift.
unsigned World::FlyKeyBit(UINT virtualKey)
{
    switch (virtualKey)
    {
    case 'W': return Forward;
    case 'S': return Back;
    case 'A': return Left;
    case 'D': return Right;
    case 'Q': return Down;
    case 'E': return Up;
    default: return 0;
    }
}

// Must be called while the right button still counts as held: once IsFlying is false,
// AdvanceCamera no longer moves by the keys and the last stretch would be lost.
void World::StopFlying()
{
    AdvanceCamera(); // the keys count up to their release
    m_flyKeys = 0;
}

// True means the picture on the surface is up to date, whether or not this call drew it; false
// means there is no surface or its context could not be made current. The camera moves in either
// case.
bool World::RunFrame()
{
    AdvanceCamera();
    // Nothing is drawn without a surface.
    IRenderSurface* surface = m_desc.window;
    if (!surface)
        return false;
    // Built before the context is touched, so an unchanged frame costs no context switch and no
    // swap.
    FrameKey key;
    key.serial = m_map->Serial();
    key.revision = m_map->Revision();
    key.viewProjection = m_camera.Projection() * m_camera.View();
    key.width = surface->PixelWidth();
    key.height = surface->PixelHeight();
    // A new exposure of the window forces a redraw even when the scene is the same.
    key.exposed = surface->ExposeCount();
    key.state = CurrentFrameState();
    key.mode = m_manipulator.Mode();
    key.hover = static_cast<int>(m_manipulator.Hover());
    key.dragging = m_manipulator.IsDragging();
    key.fullDetail = m_fullDetail;
    // Nothing changed since the last frame: nothing to draw.
    if (m_renderer && key == m_lastFrame)
        return true;
    if (!surface->MakeCurrent())
        return false;
    // Made at the first frame drawn, because its GL objects need a current context.
    if (!m_renderer)
        m_renderer = std::make_unique<Renderer>();
    m_renderer->SetFullDetail(m_fullDetail);
    Manipulator::Shape gizmo;
    const bool hasGizmo = m_manipulator.GetShape(m_camera, gizmo);
    m_renderer->Draw(*m_map, m_camera, key.state, hasGizmo ? &gizmo : nullptr, m_manipulator.Hover(),
                     surface->DefaultFramebuffer(), key.width, key.height);
    surface->SwapBuffers();
    surface->DoneCurrent();
    // Stored after the drawing: if the context fails above, the old key stays and the next call
    // tries again.
    m_lastFrame = key;
    ++m_framesDrawn;
    return true;
}

// Nothing to prepare; the renderer waits for the first frame that has a surface.
bool World::Initialize()
{
    return true;
}

void World::Shutdown()
{
    ReleaseRenderer();
    m_manipulator.Attach({});
}

// The old warning is cleared first, so it cannot be mistaken for this save's if SaveMapFile
// throws. The return value is true whenever that call returns; a warning is fetched through
// GetSaveWarning.
bool World::SaveMap(const std::string& path)
{
    m_saveWarning.clear();
    SaveOptions options;
    options.progress = m_fileProgress;
    m_saveWarning = SaveMapFile(*m_map, path, options).warning;
    return true;
}

bool World::SaveMapOverReadOnly(const std::string& path)
{
    m_saveWarning.clear();
    SaveOptions options;
    options.replaceReadOnly = true;
    options.progress = m_fileProgress;
    m_saveWarning = SaveMapFile(*m_map, path, options).warning;
    return true;
}

bool World::LoadMap(const std::string& path)
{
    // Built aside; the current map is replaced only when the file was good.
    return UseLoadedMap(path, LoadMapFile(path, m_library));
}

// Takes over a map read earlier, perhaps on another thread. If what is handed over is null, of
// another type or already emptied, the file is read here from its path instead.
bool World::LoadMap(const std::string& path, std::unique_ptr<IMapFile> read)
{
    auto* given = dynamic_cast<ReadMap*>(read.get());
    if (!given || !given->map)
        return LoadMap(path);
    std::unique_ptr<MapModel> map = std::move(given->map);
    if (map->LibraryPtr() != m_library)
        map->SetLibrary(m_library); // read against the built-in library alone
    return UseLoadedMap(path, std::move(map));
}

// The replacement comes first, since the camera frames the new map's bounds, and leftover saves
// are removed once the new map is in use.
bool World::UseLoadedMap(const std::string& path, std::shared_ptr<MapModel> loaded)
{
    ReplaceMap(std::move(loaded));
    m_camera.Frame(m_map->Bounds());
    RemoveLeftoverSaves(path);
    return true;
}

// There is one preview at a time, so a former one ends first. Without a finite position the new
// preview is not marked as shown here, and CurrentFrameState leaves it out while that is so.
ObjHandle<edit::IMapObject> World::StartPreview(const std::string& kindKey, const glm::vec3* at)
{
    EndPreview();
    m_preview = std::make_shared<PlacementPreview>();
    m_preview->kindKey = kindKey;
    m_preview->bounds = BoundsOfKind(m_map->Library().Find(kindKey));
    if (at && IsFinite(*at))
    {
        m_preview->transform.position = *at;
        m_preview->shown = true;
    }
    return MakePreviewHandle(m_preview, m_map->LibraryPtr());
}

// The handle given out shares the preview's state and may outlive it here; the flag tells such a
// holder that the preview is over.
void World::EndPreview()
{
    if (m_preview)
        m_preview->alive = false;
    m_preview.reset();
}

// The map must not be null, nor the one in use: the loop below waits for its revision to pass the
// current one's, which no map can do against itself. With the old map at 40 and the new at 3,
// changes are recorded until the new one is beyond 40.
void World::ReplaceMap(std::shared_ptr<MapModel> map)
{
    // What belongs to the old map goes first, while that map still exists: ghost, preview, the
    // gizmo's control and the facade's own state.
    m_ghost.reset();
    EndPreview();
    m_manipulator.Attach({});
    m_facade->ForgetMap();
    // Keep the revision moving forward so watchers see the change.
    while (map->Revision() <= m_map->Revision())
        map->RecordChange();
    m_history.Attach(nullptr); // before the old map may go
    m_map = std::move(map);
    // Another map: its history starts empty.
    m_history.Attach(m_map.get());
}

ICamera::Placement World::GetPlacement()
{
    Placement view;
    view.mode = m_camera.Mode();
    const glm::vec3 t = m_camera.Target();
    view.target[0] = t.x;
    view.target[1] = t.y;
    view.target[2] = t.z;
    view.distance = m_camera.Distance();
    view.yaw = m_camera.Yaw();
    view.pitch = m_camera.Pitch();
    return view;
}

// Gives the two world axes nearest to the view's directions on the ground. A look along (0.3,
// -0.5, -0.8) flattens to (0.3, 0, -0.8), so forward is (0, 0, -1) and right is (1, 0, 0).
void World::GetGroundAxes(plat::Vector3& right, plat::Vector3& forward)
{
    // Forward is from the eye to the target; from straight above, the
    // screen's up (the view's own up vector then lies along the ground).
    glm::vec3 ahead = m_camera.Target() - m_camera.Eye();
    ahead.y = 0;
    // Measured against the camera's distance, so the test for looking straight down works alike at
    // every zoom. The fourth component of 0 in the line below turns the vector without moving it.
    if (glm::length(ahead) < 1e-4f * m_camera.Distance())
        ahead = glm::vec3(glm::inverse(m_camera.View()) * glm::vec4(0, 1, 0, 0));
    // Keeps the longer of x and z with its sign; on a tie x wins. The result is an exact unit
    // axis, which makes the cross product below one too.
    const auto level = [](glm::vec3 v) {
        v.y = 0;
        const bool alongX = std::abs(v.x) >= std::abs(v.z);
        return alongX ? glm::vec3(v.x < 0 ? -1 : 1, 0, 0) : glm::vec3(0, 0, v.z < 0 ? -1 : 1);
    };
    const glm::vec3 f = level(ahead);
    const glm::vec3 r = glm::cross(f, glm::vec3(0, 1, 0));
    forward = {f.x, f.y, f.z};
    right = {r.x, r.y, r.z};
}

void World::SetPlacement(const Placement& view)
{
    m_camera.Place(view.mode, {view.target[0], view.target[1], view.target[2]}, view.distance, view.yaw, view.pitch);
}

// Takes the size alone; the window stays the one given at construction.
void World::Resize(const Desc& desc)
{
    m_desc.width = desc.width;
    m_desc.height = desc.height;
    m_camera.SetViewport(desc.width, desc.height);
}

// Button 1 steers the camera and button 0 edits; others are left to the caller. A press of button
// 0 is offered to waypoint editing first and to the gizmo last.
bool World::MouseButton(int button, int up, const POINT* point, bool shift, bool ctrl)
{
    const glm::vec2 p = ToVec(point);
    if (button == 1)
    {
        if (up)
            StopFlying();
        m_rightDrag = !up;
        // MouseMove measures from here, so the first move of a drag does not jump from an older
        // point.
        m_lastPoint = p;
        return true;
    }
    if (button != 0)
        return false;
    if (up)
        return m_manipulator.Release();

    if (m_facade->GetTraceEditing() && ctrl)
    {
        const Ray ray = m_camera.RayThrough(p.x, p.y);
        // A ray that misses the ground adds nothing, and the press goes on to the gizmo.
        if (const auto ground = IntersectGround(ray))
            return m_facade->AddWayPointAt(m_manipulator.Magnet() ? m_manipulator.SnapPosition(*ground) : *ground);
    }
    if (m_facade->GetTraceEditing() && shift)
    {
        // Waypoint 0 means no marker was hit. Then, or when the node is not appended, the press
        // falls through to the gizmo with Shift still set.
        const int number = markers::Pick(*m_map, m_camera, p);
        if (number && m_facade->AppendNodeFor(number))
            return true;
    }
    return m_manipulator.Press(m_camera, p, shift);
}

// A right drag pans an orthographic view, turns the eye in place while fly keys are held and
// circles the target otherwise. The gizmo gets the moves outside such a drag.
bool World::MouseMove(const POINT* point, bool, bool)
{
    const glm::vec2 p = ToVec(point);
    if (m_rightDrag)
    {
        const glm::vec2 d = p - m_lastPoint;
        m_lastPoint = p;
        if (m_camera.IsOrthographic())
            m_camera.Pan(d.x, d.y);
        else if (m_flyKeys)
            m_camera.LookAround(d.x, d.y);
        else
            m_camera.Orbit(d.x, d.y);
        return true;
    }
    return m_manipulator.Move(m_camera, p);
}

// Shift sets the flying speed but is not consumed, so the caller still gets false for it.
bool World::Key(UINT virtualKey, int up, int)
{
    if (virtualKey == VK_SHIFT)
        m_flyFast = !up;
    if (virtualKey == 'V' && !IsFlying())
        m_manipulator.SetVertexSnap(!up); // and the view's keys go on
    // A release counts even after flying has ended, for instance through a switch to an
    // orthographic view, so that its bit does not stay set. A repeated press sets a bit that is
    // already there.
    if (const unsigned bit = FlyKeyBit(virtualKey); bit && (IsFlying() || (up && (m_flyKeys & bit))))
    {
        AdvanceCamera(); // the keys held so far count up to now
        m_flyKeys = up ? m_flyKeys & ~bit : m_flyKeys | bit;
        return true;
    }
    if (up)
        return false;
    // In view points, as MouseMove pans: the left arrow acts like a drag of 10 points to the
    // right.
    const float step = 10;
    switch (virtualKey)
    {
    case VK_ESCAPE: return m_manipulator.Cancel();
    case VK_LEFT: m_camera.Pan(step, 0); return true;
    case VK_RIGHT: m_camera.Pan(-step, 0); return true;
    case VK_UP: m_camera.Pan(0, -step); return true;
    case VK_DOWN: m_camera.Pan(0, step); return true;
    case VK_PRIOR: m_camera.Zoom(1); return true;
    case VK_NEXT: m_camera.Zoom(-1); return true;
    default: return false;
    }
}

// When there is no such point, the result is false and `at` keeps its value.
bool World::GetRestPoint(const POINT& point, plat::Vector3& at)
{
    const std::optional<glm::vec3> rest = m_manipulator.RestPoint(m_camera, ToVec(&point));
    if (!rest)
        return false;
    at = {rest->x, rest->y, rest->z};
    return true;
}

// False, with `offset` untouched, when the gizmo has no offset to give.
bool World::GetDragOffset(plat::Vector3& offset)
{
    const std::optional<glm::vec3> moved = m_manipulator.DragOffset();
    if (!moved)
        return false;
    offset = {moved->x, moved->y, moved->z};
    return true;
}

// Both corners are needed; leaving out either one removes the band.
void World::SetSelectionBand(const POINT* corner, const POINT* opposite)
{
    if (corner && opposite)
        m_band = glm::vec4(ToVec(corner), ToVec(opposite));
    else
        m_band.reset();
}

// While flying, the wheel sets the speed instead of zooming. A notch is 120 units: two notches up
// take 10 to 15.625, one down takes it to 8, and the power lets fine wheels send parts of a notch.
bool World::MouseWheel(const POINT*, int delta)
{
    if (IsFlying())
    {
        const float notches = static_cast<float>(delta) / 120.0f;
        m_flySpeed = std::clamp(m_flySpeed * std::pow(SpeedPerNotch, notches), SlowestFlight, FastestFlight);
        return true;
    }
    m_camera.Zoom(static_cast<float>(delta) / 120.0f);
    return true;
}

edit::ILibrary* World::GetLibrary()
{
    return m_libraryFacade.get();
}

edit::IHistory* World::GetHistory()
{
    return m_historyFacade.get();
}

edit::IMap* World::GetMap()
{
    return m_facade.get();
}

std::unique_ptr<edit::IPreviewMaker> World::CreatePreviewMaker()
{
    return std::make_unique<PreviewMaker>(m_library);
}

// Reads and puts to use in one blocking call. The wrapper returns true each time, so this read is
// not stopped halfway, and it also covers the case where no progress function is set.
int World::SetLibraryFolders(const std::vector<std::string>& folders)
{
    const std::function<void(double)> progress = m_fileProgress;
    return UseLibrary(ReadLibrary(folders, m_meshCacheFolder, [progress](double share) {
        if (progress)
            progress(share);
        return true;
    }));
}

// Returns the number of models read from folders. Null or a foreign object gives 0 and leaves the
// library in use, so 0 alone does not tell a refusal from a read without models.
int World::UseLibrary(std::unique_ptr<edit::ILibraryRead> read)
{
    auto* given = dynamic_cast<LibraryRead*>(read.get());
    if (!given || !given->library)
        return 0;
    m_replacedKinds = given->replaced;
    // The kind definitions set earlier are put on again, as the given library was read without
    // them. This makes another library and leaves the given one as it is.
    m_library = m_builtinDefinitions.empty() ? given->library : given->library->WithBaseDefinitions(m_builtinDefinitions);
    // The map must follow at once: LoadMap compares library pointers to decide whether a map needs
    // binding anew.
    m_map->SetLibrary(m_library);
    return given->models;
}

// Returns an empty text on success, or the error's message. The file is read into a local value,
// so after an error the old definitions and library are still in place. An empty path reads
// nothing, and the empty set then replaces the earlier definitions.
std::string World::SetKindDefinitionsFile(const std::string& path)
{
    KindDefinitions read;
    const zep::QuietErrors quiet; // the caller tells of a refusal, once
    try
    {
        if (!path.empty())
            read = ReadKindDefinitionsFile(path);
    }
    catch (const zep::Error& e)
    {
        return e.what();
    }
    m_builtinDefinitions = std::move(read);
    m_library = m_library->WithBaseDefinitions(m_builtinDefinitions);
    m_map->SetLibrary(m_library);
    return {};
}

} // namespace vel::game
