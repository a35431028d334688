#pragma once

#include <optional>

#include <memory>

#include "engine/Engine.h"
#include "game/Camera.h"
#include "game/EditHistory.h"
#include "game/HistoryFacade.h"
#include "game/Manipulator.h"
#include "game/MapModel.h"
#include "game/PlacementPreview.h"
#include "game/Renderer.h"

namespace vel::game
{

// What ReadMapFile hands over.
struct ReadMap final : IMapFile
{
    std::unique_ptr<MapModel> map;
};

// What ReadLibraryFolders hands over.
struct LibraryRead final : edit::ILibraryRead
{
    std::shared_ptr<const LibraryData> library;
    int models = 0;   // read from the folders
    int replaced = 0; // built-in kinds whose place a model took
};

// Reads the built-in library and the folders' model files, on any thread;
// null when `progress` said stop.
std::unique_ptr<LibraryRead> ReadLibrary(const std::vector<std::string>& folders, const std::string& meshCache,
                                         const std::function<bool(double)>& progress);

class MapFacade;
class LibraryFacade;

// The engine's world: one map, its library, the camera and the gizmo.
class World final : public IWorld, public IView, public ICamera, public edit::IEdit, public edit::IManipulator
{
public:
    explicit World(const IView::Desc& desc);
    ~World();

    // IWorld
    bool RunFrame() override;
    unsigned long long GetFrameCount() override { return m_framesDrawn; }
    bool Initialize() override;
    void Shutdown() override;
    bool SaveMap(const std::string& path) override;
    bool LoadMap(const std::string& path) override;
    bool LoadMap(const std::string& path, std::unique_ptr<IMapFile> read) override;
    void SetFileProgress(const std::function<void(double)>& progress) override { m_fileProgress = progress; }
    bool SaveMapOverReadOnly(const std::string& path) override;
    std::string GetSaveWarning() override { return m_saveWarning; }
    IView* GetView() override { return this; }
    edit::IEdit* GetEdit() override { return this; }
    ICamera* GetCamera() override { return this; }

    // IView
    void Resize(const Desc& desc) override;
    bool MouseButton(int button, int up, const POINT* point, bool shift, bool ctrl) override;
    bool MouseMove(const POINT* point, bool shift, bool ctrl) override;
    bool Key(UINT virtualKey, int up, int zero) override;
    bool MouseWheel(const POINT* point, int delta) override;
    void SetSelectionBand(const POINT* corner, const POINT* opposite) override;
    void SetGridVisible(bool on) override { m_grid = on; }
    bool IsGridVisible() override { return m_grid; }

    // ICamera
    int GetCameraMode() override { return m_camera.Mode(); }
    void SetCameraMode(int mode) override { m_camera.SetMode(mode); }
    Placement GetPlacement() override;
    void GetGroundAxes(plat::Vector3& right, plat::Vector3& forward) override;
    void SetPlacement(const Placement& view) override;
    void FrameBox(const plat::Vector3& min, const plat::Vector3& max, float fill) override;
    bool IsFlying() override { return m_rightDrag && !m_camera.IsOrthographic(); }
    float GetFlySpeed() override { return m_flySpeed; }
    bool IsMoving() override { return m_flight.has_value() || (m_flyKeys && IsFlying()); }

    // IEdit
    edit::ILibrary* GetLibrary() override;
    edit::IMap* GetMap() override;
    edit::IManipulator* GetManipulator() override { return this; }
    edit::IHistory* GetHistory() override;
    int SetLibraryFolders(const std::vector<std::string>& folders) override;
    std::unique_ptr<edit::IPreviewMaker> CreatePreviewMaker() override;
    void SetMeshCacheFolder(const std::string& folder) override { m_meshCacheFolder = folder; }
    int GetReplacedKindCount() override { return m_replacedKinds; }
    int UseLibrary(std::unique_ptr<edit::ILibraryRead> read) override;
    std::string SetKindDefinitionsFile(const std::string& path) override;

    // IManipulator
    void Attach(const ObjHandle<edit::IControl>& control) override { m_manipulator.Attach(control); }
    int GetMode() override { return m_manipulator.Mode(); }
    void SetMode(int mode) override { m_manipulator.SetMode(mode); }
    bool GetMagnetOption() override { return m_manipulator.Magnet(); }
    void SetMagnetOption(bool on) override { m_manipulator.SetMagnet(on); }
    float GetGridStep() override { return m_manipulator.GridStep(); }
    void SetGridStep(float step) override { m_manipulator.SetGridStep(step); }
    bool GetSurfaceOption() override { return m_manipulator.Surfaces(); }
    void SetSurfaceOption(bool on) override { m_manipulator.SetSurfaces(on); }
    bool GetAlignToNormalOption() override { return m_manipulator.AlignToNormal(); }
    void SetAlignToNormalOption(bool on) override { m_manipulator.SetAlignToNormal(on); }
    void SetSurfacesHeldOff(bool off) override { m_manipulator.SetSurfacesHeldOff(off); }
    bool GetLocalAxesOption() override { return m_manipulator.LocalAxes(); }
    void SetLocalAxesOption(bool on) override { m_manipulator.SetLocalAxes(on); }
    bool GetRestPoint(const POINT& point, plat::Vector3& at) override;
    bool GetDragOffset(plat::Vector3& offset) override;

    // For the facades and tools.
    const std::shared_ptr<MapModel>& Map() const { return m_map; }
    EditHistory& History() { return m_history; }
    const std::shared_ptr<const LibraryData>& Library() const { return m_library; }
    Camera& GetCameraState() { return m_camera; }
    Manipulator& GetManipulatorState() { return m_manipulator; }
    void ReplaceMap(std::shared_ptr<MapModel> map);
    // The placement's object that follows the mouse (IMap's placement
    // preview): null while there is none.
    ObjHandle<edit::IMapObject> StartPreview(const std::string& kindKey, const glm::vec3* at);
    void EndPreview();
    const std::shared_ptr<PlacementPreview>& Preview() const { return m_preview; }
    // Another version of an object drawn as a ghost beside the map (a merge
    // conflict's other side); null: none.
    void SetGhost(const ObjectSnapshot* object);
    bool UseLoadedMap(const std::string& path, std::shared_ptr<MapModel> loaded);
    // What the last frame drew; null before the first.
    const Renderer::Stats* LastFrameStats() const { return m_renderer ? &m_renderer->LastFrame() : nullptr; }
    // Every object drawn in full, as before far objects became points: the
    // baseline of the frame benchmarks.
    void SetFullDetail(bool on) { m_fullDetail = on; }
    // Seconds from any fixed start; camera flights and flying follow it
    // (tests drive it by hand).
    void SetClock(std::function<double()> clock) { m_clock = std::move(clock); }
    // Moves the camera along a flight or by the held fly keys up to now;
    // each frame does this first.
    void AdvanceCamera();

private:
    // What the last frame showed; a frame is drawn only when this changes.
    struct FrameKey
    {
        std::uint64_t serial = 0, revision = 0;
        glm::mat4 viewProjection{0};
        int width = 0, height = 0;
        unsigned long long exposed = 0;
        FrameState state;
        int mode = 0;
        int hover = 0;
        bool dragging = false;
        bool fullDetail = false;
        bool operator==(const FrameKey&) const = default;
    };
    FrameState CurrentFrameState();
    void ReleaseRenderer();
    double Now() const { return m_clock(); }
    // A key of flying (one bit each), or 0.
    static unsigned FlyKeyBit(UINT virtualKey);
    void StopFlying();

    // A framing on its way: the target and distance it left from and heads for.
    struct Flight
    {
        glm::vec3 fromTarget{0}, toTarget{0};
        float fromDistance = 1, toDistance = 1;
        double start = 0;
        glm::vec3 lastTarget{0}; // as the flight last put them: anything else moved the camera
        float lastDistance = 1;
    };
    std::optional<Flight> m_flight;
    std::function<double()> m_clock;
    double m_lastTick = 0;
    unsigned m_flyKeys = 0;
    bool m_flyFast = false;
    float m_flySpeed = 10;
    bool m_grid = true;
    std::string m_meshCacheFolder;
    int m_replacedKinds = 0;
    KindDefinitions m_builtinDefinitions; // SetKindDefinitionsFile's

    IView::Desc m_desc;
    std::shared_ptr<const LibraryData> m_library;
    std::shared_ptr<MapModel> m_map;
    std::shared_ptr<PlacementPreview> m_preview;
    std::optional<ObjectSnapshot> m_ghost;
    Camera m_camera;
    Manipulator m_manipulator;
    std::unique_ptr<MapFacade> m_facade;
    std::unique_ptr<LibraryFacade> m_libraryFacade;
    EditHistory m_history;
    std::unique_ptr<HistoryFacade> m_historyFacade;
    std::unique_ptr<Renderer> m_renderer;
    FrameKey m_lastFrame;
    unsigned long long m_framesDrawn = 0;
    bool m_fullDetail = false;
    std::function<void(double)> m_fileProgress;
    std::optional<glm::vec4> m_band; // corner x, y, opposite x, y (points)
    bool m_rightDrag = false;
    glm::vec2 m_lastPoint{0};
    std::string m_saveWarning;
};

} // namespace vel::game
