#pragma once

#include "engine/Manipulator.h"
#include "game/Camera.h"
#include "game/Controls.h"
#include "game/Surfaces.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vel::game
{

// The gizmo and its drags. Points are view input coordinates.
class Manipulator
{
public:
    enum class Handle
    {
        None,
        AxisX, AxisY, AxisZ,
        PlaneXY, PlaneYZ, PlaneXZ,
        Centre,
    };

    // The gizmo of the current mode in world space, as it is drawn and as
    // the cursor hits it.
    struct Shape
    {
        struct Line
        {
            glm::vec3 a, b;
            Handle handle;
        };
        struct Quad
        {
            glm::vec3 corners[4];
            Handle handle;
        };
        int mode = 0;
        glm::vec3 centre{0};
        float size = 0;       // world units of one arrow
        bool hasCentre = false;
        std::vector<Line> lines;                         // arrows and rings
        std::vector<Quad> planes;                        // mode 2
        std::vector<std::pair<glm::vec3, Handle>> knobs; // mode 4: the ends of the axes
    };
    // False when no gizmo shows (no target, or a mode without one).
    bool GetShape(const Camera& camera, Shape& shape) const;

    int Mode() const { return m_mode; }
    void SetMode(int mode);
    bool Magnet() const { return m_magnet; }
    void SetMagnet(bool on) { m_magnet = on; }
    float GridStep() const { return m_gridStep; }
    void SetGridStep(float step);
    // Placement and the centre handle rest what they move on the surface
    // under the cursor (the map's shown objects, else the ground), turned
    // to the surface's normal when AlignToNormal is on; held off (Alt)
    // they use the ground and the view's plane as before.
    bool Surfaces() const { return m_surfaces; }
    void SetSurfaces(bool on) { m_surfaces = on; }
    bool AlignToNormal() const { return m_alignToNormal; }
    void SetAlignToNormal(bool on) { m_alignToNormal = on; }
    void SetSurfacesHeldOff(bool off) { m_surfacesHeldOff = off; }
    // Where surfaces come from: the world's current map (null: the ground).
    void SetSurfaceMap(std::function<const MapModel*()> map) { m_surfaceMap = std::move(map); }
    // The gizmo along the object's own axes rather than the world's (a
    // group's: its primary object's, except for scaling).
    bool LocalAxes() const { return m_localAxes; }
    void SetLocalAxes(bool on) { m_localAxes = on; }
    // While held (V), a move puts the nearest corner of what it moves on
    // the nearest corner of the object under the cursor.
    void SetVertexSnap(bool held);
    // How far the move being dragged has taken its target; empty outside one.
    std::optional<glm::vec3> DragOffset() const;
    // Where placement would set an object's base under the point: on the
    // surface there (or the ground, as SurfacesInUse says), snapped by the
    // magnet; empty when the ray meets neither.
    std::optional<glm::vec3> RestPoint(const Camera& camera, const glm::vec2& point) const;

    void Attach(const ObjHandle<edit::IControl>& control);
    Control* Attached() const;

    // The gizmo's size in world units at its position: constant on screen.
    float GizmoSize(const Camera& camera) const;
    Handle HitTest(const Camera& camera, const glm::vec2& point) const;
    Handle Hover() const { return m_hover; }
    bool IsDragging() const { return m_dragging; }

    // Each returns true when it consumed the event.
    bool Press(const Camera& camera, const glm::vec2& point, bool shift);
    bool Move(const Camera& camera, const glm::vec2& point);
    bool Release();
    bool Cancel();

    // Rounds to the magnet's grid: the grid step, 15 degrees, 0.1 of scale.
    glm::vec3 SnapPosition(const glm::vec3& p) const;
    static float SnapAngle(float radians);
    static glm::vec3 SnapScale(const glm::vec3& s);

private:
    glm::vec3 Axis(Handle h) const;
    // The rotation from the world's axes to the ones the gizmo shows.
    glm::quat Axes() const;
    bool Placement(const Camera& camera, const glm::vec2& point);
    bool PlaceOnGround(const Ray& ray, Transform& t) const;
    // The ground point under the ray, snapped by the magnet.
    std::optional<glm::vec3> GroundUnder(const Ray& ray) const;
    bool SurfacesInUse() const { return m_surfaces && !m_surfacesHeldOff; }
    // The surface under the ray with its point snapped by the magnet within
    // the surface's plane, passing over `skip` (sorted).
    std::optional<SurfaceHit> SurfaceUnder(const Ray& ray, const std::vector<ObjectId>& skip) const;
    // The ids the surface search passes over: what the control moves.
    const std::vector<ObjectId>& Moved(Control& control) const;
    // `t` resting on the surface under the ray (its base on it, snapped in
    // the surface's plane, turned from `unaligned` when aligning); false
    // when the ray meets nothing.
    bool RestOnSurface(const Ray& ray, Control& control, const glm::quat& unaligned, Transform& t) const;
    // The vertex snap's move of `t`; false when there is no corner to take.
    bool SnapToVertex(const Camera& camera, const glm::vec2& point, Control& control, Transform& t);

    int m_mode = 0;
    bool m_magnet = false;
    float m_gridStep = 1;
    bool m_surfaces = true;
    bool m_alignToNormal = false;
    bool m_surfacesHeldOff = false;
    bool m_localAxes = false;
    bool m_vertexSnap = false;
    std::optional<glm::vec3> m_snapFrom; // the corner taken, from the target's position
    mutable std::vector<ObjectId> m_movedOne; // Moved()'s list for one object
    std::function<const MapModel*()> m_surfaceMap;
    glm::quat m_axes{1, 0, 0, 0};        // the gizmo's axes while a drag lasts
    glm::quat m_unaligned{1, 0, 0, 0};   // placement's rotation before any turn to a surface
    glm::quat m_turned{1, 0, 0, 0};      // and the one placement gave it last
    ObjHandle<edit::IControl> m_control;

    bool m_dragging = false;
    bool m_cloned = false; // the drag moves a copy made when it began
    Handle m_hover = Handle::None;
    Handle m_drag = Handle::None;
    Transform m_start;
    glm::vec3 m_grab{0};
    glm::vec2 m_pressPoint{0};
    float m_gizmoSize = 1;
};

} // namespace vel::game
