#pragma once

#include <functional>
#include <memory>

#include <string>
#include <vector>

#include "engine/Export.h"
#include "engine/RenderSurface.h"
#include "platform/Types.h"
#include "platform/VectorMath.h"

namespace vel
{
namespace edit
{
class IEdit;
class ILibraryRead;
}

namespace game
{

// The 3D view's input and size. Points are client coordinates of the view.
class IView
{
public:
    struct Desc
    {
        IRenderSurface* window = nullptr; // null: headless, nothing is drawn
        int width = 0;
        int height = 0;
        bool flag = false;
    };

    // Sent only when both sides exceed 100.
    virtual void Resize(const Desc& desc) = 0;
    // button 0 left, 1 right; up 0 press, 1 release. True: consumed.
    virtual bool MouseButton(int button, int up, const POINT* point, bool shift, bool ctrl) = 0;
    virtual bool MouseMove(const POINT* point, bool shift, bool ctrl) = 0;
    // The third argument is always 0. True: consumed.
    virtual bool Key(UINT virtualKey, int up, int zero) = 0;
    // Wheel turned over the view; delta in eighths of a degree (120 per
    // notch), positive away from the user. True: consumed.
    virtual bool MouseWheel(const POINT* point, int delta) = 0;
    // The rubber band of a selection drag, drawn over the view between two
    // client points; null hides it.
    virtual void SetSelectionBand(const POINT* corner, const POINT* opposite) = 0;
    // The ground grid: lines a unit apart, every tenth stronger, fading
    // with distance from the eye.
    virtual void SetGridVisible(bool on) = 0;
    virtual bool IsGridVisible() = 0;

protected:
    ~IView() = default;
};

// Camera modes: 0 perspective orbit, 3 top, 4 isometric.
class ICamera
{
public:
    virtual int GetCameraMode() = 0;
    virtual void SetCameraMode(int mode) = 0;
    // Everything that places the camera, to keep it with a map and put it
    // back when the map is opened again.
    struct Placement
    {
        int mode = 0;
        float target[3] = {0, 0, 0};
        float distance = 40;
        float yaw = 0.6f;   // radians about the vertical
        float pitch = 0.6f; // radians above the ground
    };
    virtual Placement GetPlacement() = 0;
    // The level world axes (X or Z, signed) nearest the view's right and
    // its forward along the ground: what arrow keys move along.
    virtual void GetGroundAxes(plat::Vector3& right, plat::Vector3& forward) = 0;
    virtual void SetPlacement(const Placement& placement) = 0;
    // Moves the camera, over a quarter of a second, to show the box
    // filling `fill` of the view's smaller side (a half for a selection,
    // all of it for the whole map); its direction stays. An empty box
    // (min above max) heads for the view a new map starts with.
    virtual void FrameBox(const plat::Vector3& min, const plat::Vector3& max, float fill) = 0;
    // Flying: while the right button is held in the perspective camera,
    // W A S D move forward, left, back and right, Q and E down and up, the
    // mouse looks around, Shift moves four times as fast and the wheel
    // changes the speed (world units per second).
    virtual bool IsFlying() = 0;
    virtual float GetFlySpeed() = 0;
    // A framing is on its way or fly keys are held: frames must go on
    // even while nothing else changes.
    virtual bool IsMoving() = 0;

protected:
    ~ICamera() = default;
};

// A map file read apart from any world, on any thread: the editor reads the
// map named at its start while its window is being built.
class IMapFile
{
public:
    virtual ~IMapFile() = default;
};

class IWorld
{
public:
    // Advances and, when something changed, renders one frame.
    virtual bool RunFrame() = 0;
    // Frames drawn so far: a frame that changed nothing is not drawn, and
    // an editor with nothing changing need not call RunFrame again.
    virtual unsigned long long GetFrameCount() = 0;
    virtual bool Initialize() = 0;
    virtual void Shutdown() = 0;
    // Both throw zep::Error naming the file and the reason on failure; a
    // file without write permission is refused with zep::ReadOnlyFileError.
    // Loading also removes what killed saves of that map left beside it.
    virtual bool SaveMap(const std::string& path) = 0;
    virtual bool LoadMap(const std::string& path) = 0;
    // LoadMap with the file read already (by ReadMapFile); the map is bound
    // to this world's library as it stands.
    virtual bool LoadMap(const std::string& path, std::unique_ptr<IMapFile> read) = 0;
    // Saves over a file without write permission too (the user said so).
    virtual bool SaveMapOverReadOnly(const std::string& path) = 0;
    // Told how far long file work has come (0 to 1): a save about every
    // megabyte written, reading library folders after each model file.
    // Empty: nobody.
    virtual void SetFileProgress(const std::function<void(double)>& progress) = 0;
    // What the last save wants the user to know (the file's other hard
    // links keep the old content); empty when nothing.
    virtual std::string GetSaveWarning() = 0;
    // Null while the world has no view.
    virtual IView* GetView() = 0;
    virtual edit::IEdit* GetEdit() = 0;
    virtual ICamera* GetCamera() = 0;

protected:
    ~IWorld() = default;
};

} // namespace game

// A world that renders into desc.window (headless when it is null). Call
// Initialize once; release with ReleaseWorld after Shutdown.
VEL_API game::IWorld* CreateWorld(const game::IView::Desc& desc, bool flag);
VEL_API void ReleaseWorld(game::IWorld* world);
// Reads a map file on any thread, against the built-in library; throws
// zep::Error as IWorld::LoadMap does. `progress` hears how far it has come
// (0 to 1) every few thousand objects; when it returns false the read
// stops with a zep::Error.
VEL_API std::unique_ptr<game::IMapFile> ReadMapFile(const std::string& path,
                                                    const std::function<bool(double)>& progress = {});
// Reads the built-in library and the model files of these folders, in
// order, on any thread, touching no world (`meshCacheFolder` as
// IEdit::SetMeshCacheFolder). `progress` hears the share of model files
// tried; when it returns false the read stops and null is returned.
VEL_API std::unique_ptr<edit::ILibraryRead> ReadLibraryFolders(const std::vector<std::string>& folders,
                                                               const std::string& meshCacheFolder,
                                                               const std::function<bool(double)>& progress = {});

} // namespace vel
