#pragma once

#include "engine/Manipulator.h"
#include "game/Camera.h"
#include "game/Controls.h"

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
    bool Placement(const Camera& camera, const glm::vec2& point);

    int m_mode = 0;
    bool m_magnet = false;
    float m_gridStep = 1;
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
