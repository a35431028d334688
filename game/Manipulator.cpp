/*
 * Lets the user place, move, turn and scale the attached control with the cursor. In mode 1 the
 * control follows the cursor without a press; modes 2, 3 and 4 move, turn and scale it by handles
 * that GetShape builds and HitTest picks. Press records the starting transform, the axes and the
 * grabbed spot, and Move works out each drag step from that start, so rounding and snapping do not
 * pile up. Release keeps the result, while Cancel puts the start back or discards the copy.
 */
#include "game/Manipulator.h"

#include "game/Surfaces.h"

#include <cmath>
#include <optional>
#include <vector>

namespace vel::game
{

namespace
{

constexpr float GizmoPoints = 90;   // length of an arrow on screen
constexpr float HandlePoints = 7;   // how near the cursor must be to a handle
constexpr int RingSegments = 64;

// Clamping t keeps the nearest point on the segment: from (13, 4) to the segment (0, 0)-(10, 0), t
// is 1.3, held to 1, and the distance is 5. A segment of no length is measured as its point a.
float DistanceToSegment(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b)
{
    const glm::vec2 ab = b - a;
    const float lengthSquared = glm::dot(ab, ab);
    const float t = lengthSquared > 0 ? std::clamp(glm::dot(p - a, ab) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// The point is inside when it lies on the same side of all three edges. Either winding works, and
// a point on an edge counts as inside.
bool InTriangle(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, const glm::vec2& c)
{
    auto side = [](const glm::vec2& u, const glm::vec2& v, const glm::vec2& w) {
        return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
    };
    const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

std::optional<glm::vec3> IntersectPlane(const Ray& ray, const glm::vec3& point, const glm::vec3& normal)
{
    // A ray almost parallel to the plane has no usable hit, and a negative t below means the plane
    // lies behind the ray's origin.
    const float denom = glm::dot(normal, ray.direction);
    if (std::abs(denom) < 1e-6f)
        return std::nullopt;
    const float t = glm::dot(point - ray.origin, normal) / denom;
    if (t < 0)
        return std::nullopt;
    return ray.origin + ray.direction * t;
}

// Parameter along the line (origin, axis) of its point nearest to the ray.
std::optional<float> AxisParameter(const Ray& ray, const glm::vec3& origin, const glm::vec3& axis)
{
    // Both directions must have unit length for this formula. With the X axis through the origin
    // and a ray from (3, 0, 5) along -Z, b is 0 and d is -3, so the result is 3. Near-parallel
    // lines have no single nearest point and give nothing.
    const glm::vec3 w0 = origin - ray.origin;
    const float b = glm::dot(axis, ray.direction);
    const float d = glm::dot(axis, w0);
    const float e = glm::dot(ray.direction, w0);
    const float denom = 1 - b * b;
    if (std::abs(denom) < 1e-6f)
        return std::nullopt;
    return (b * e - d) / denom;
}

// A plane handle answers with its normal; the default covers AxisZ and PlaneXY.
glm::vec3 BaseAxis(Manipulator::Handle h)
{
    switch (h)
    {
    case Manipulator::Handle::AxisX: case Manipulator::Handle::PlaneYZ: return {1, 0, 0};
    case Manipulator::Handle::AxisY: case Manipulator::Handle::PlaneXZ: return {0, 1, 0};
    default: return {0, 0, 1};
    }
}

// The identity turn: GLM's constructor takes w first.
const glm::quat WorldAxes(1, 0, 0, 0);

} // namespace

void Manipulator::SetMode(int mode)
{
    // Changing the mode in the middle of a drag undoes the drag.
    Cancel();
    m_mode = mode;
    m_hover = Handle::None;
}

void Manipulator::Attach(const ObjHandle<edit::IControl>& control)
{
    // Must come before m_control changes, as Cancel restores whatever is attached at that moment.
    Cancel();
    m_control = control;
    m_hover = Handle::None;
    Control* attached = Attached();
    // m_unaligned is the turn before any surface tilts it and m_turned the one last seen on the
    // control; Placement compares them with the current turn.
    m_unaligned = m_turned = attached ? attached->Get().rotation : WorldAxes;
}

Control* Manipulator::Attached() const
{
    // The control can die while still held here, so callers fetch it through this method and test
    // for null.
    auto* control = dynamic_cast<Control*>(m_control.Get());
    return control && control->IsAlive() ? control : nullptr;
}

float Manipulator::GizmoSize(const Camera& camera) const
{
    const Control* control = Attached();
    const glm::vec3 at = control ? const_cast<Control*>(control)->Get().position : camera.Target();
    // The world length that spans GizmoPoints on screen: at 0.02 units per point the arrows are
    // 1.8 units long.
    return camera.WorldPerPoint(at) * GizmoPoints;
}

glm::vec3 Manipulator::Axis(Handle h) const
{
    return Axes() * BaseAxis(h);
}

glm::quat Manipulator::Axes() const
{
    // The axes are frozen during a drag; otherwise turning an object about its own axis would
    // shift the axes under the gesture.
    if (m_dragging)
        return m_axes;
    Control* control = Attached();
    if (!m_localAxes || !control || !control->CanRotateAndScale())
        return WorldAxes;
    if (control->TargetGroup().empty())
        return control->Get().rotation;
    // A group's pivot has no turn of its own to scale along.
    if (m_mode == 4)
        return WorldAxes;
    // A group borrows the turn of its primary object, or the world axes when that has no record.
    const MapModel* map = control->Map();
    const MapObjectRecord* primary = map ? map->Find(control->TargetObject()) : nullptr;
    return primary ? primary->transform.rotation : WorldAxes;
}

bool Manipulator::GetShape(const Camera& camera, Shape& shape) const
{
    Control* control = Attached();
    if (!control || m_mode < 2 || m_mode > 4)
        return false;
    if (m_mode != 2 && !control->CanRotateAndScale())
        return false;
    shape = Shape{};
    shape.mode = m_mode;
    shape.centre = control->Get().position;
    shape.size = GizmoSize(camera);
    shape.hasCentre = m_mode != 3;
    const glm::vec3 pos = shape.centre;
    const float size = shape.size;
    const glm::quat turn = Axes();
    const Handle axes[3] = {Handle::AxisX, Handle::AxisY, Handle::AxisZ};
    for (Handle h : axes)
    {
        const glm::vec3 a = turn * BaseAxis(h);
        if (m_mode == 3)
        {
            // u only has to be at right angles to the ring's axis, so the Y ring starts from X and
            // the others from Y. The cross product with the axis gives the second direction of the
            // circle.
            const glm::vec3 u = turn * (h == Handle::AxisY ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
            const glm::vec3 v = glm::cross(a, u);
            glm::vec3 previous = pos + u * size;
            // The last step reaches a full turn and so closes the ring.
            for (int i = 1; i <= RingSegments; ++i)
            {
                const float angle = 2 * glm::pi<float>() * static_cast<float>(i) / RingSegments;
                const glm::vec3 next = pos + (u * std::cos(angle) + v * std::sin(angle)) * size;
                shape.lines.push_back({previous, next, h});
                previous = next;
            }
            continue;
        }
        // Arrows start a little way out, so the centre stays free to grab.
        shape.lines.push_back({pos + a * (0.2f * size), pos + a * size, h});
        if (m_mode == 4)
            shape.knobs.push_back({pos + a * size, h});
    }
    if (m_mode == 2)
    {
        const Handle planes[3] = {Handle::PlaneYZ, Handle::PlaneXZ, Handle::PlaneXY};
        for (Handle h : planes)
        {
            const glm::vec3 n = BaseAxis(h);
            // Picks the two base axes that span the plane. For normal Y, u is X and the cross
            // product is -Z; abs makes it +Z, so the square lies between the positive arrows.
            const glm::vec3 baseU = n.x > 0.5f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
            const glm::vec3 u = turn * baseU, w = turn * glm::abs(glm::cross(n, baseU));
            // Each square runs from 0.2 to 0.45 of the gizmo's size along both axes, with its
            // corners in order around the edge, as HitTest's split into two triangles needs.
            shape.planes.push_back({{pos + (u * 0.2f + w * 0.2f) * size, pos + (u * 0.45f + w * 0.2f) * size,
                                     pos + (u * 0.45f + w * 0.45f) * size, pos + (u * 0.2f + w * 0.45f) * size},
                                    h});
        }
    }
    return true;
}

Manipulator::Handle Manipulator::HitTest(const Camera& camera, const glm::vec2& point) const
{
    Shape shape;
    if (!GetShape(camera, shape))
        return Handle::None;
    auto screen = [&](const glm::vec3& p) { return glm::vec2(camera.Project(p)); };
    // The first match wins, not the nearest: centre, then knobs, lines and planes. Small targets
    // are thus not hidden by larger ones that overlap them on screen.
    if (shape.hasCentre && glm::length(point - screen(shape.centre)) <= HandlePoints + 2)
        return Handle::Centre;
    for (const auto& [at, handle] : shape.knobs)
    {
        if (glm::length(point - screen(at)) <= HandlePoints + 2)
            return handle;
    }
    for (const Shape::Line& line : shape.lines)
    {
        if (DistanceToSegment(point, screen(line.a), screen(line.b)) <= HandlePoints)
            return line.handle;
    }
    for (const Shape::Quad& quad : shape.planes)
    {
        const glm::vec2 a = screen(quad.corners[0]), b = screen(quad.corners[1]), c = screen(quad.corners[2]),
                        d = screen(quad.corners[3]);
        // The two triangles share the diagonal from a to c.
        if (InTriangle(point, a, b, c) || InTriangle(point, a, c, d))
            return quad.handle;
    }
    return Handle::None;
}

bool Manipulator::Press(const Camera& camera, const glm::vec2& point, bool shift)
{
    // A further press during a drag is consumed without restarting it.
    if (m_dragging)
        return true;
    const Handle h = HitTest(camera, point);
    if (h == Handle::None)
        return false;
    Control* control = Attached();
    if (shift && m_mode == 2)
    {
        // With shift held the target is cloned first; the control is then fetched again, as it may
        // no longer be alive.
        m_cloned = control->CloneTarget();
        control = Attached();
        if (!control)
            return false;
    }
    m_start = control->Get();
    // Must run before m_dragging is set, since from then on Axes returns m_axes itself.
    m_axes = Axes();
    m_snapFrom.reset();
    m_gizmoSize = GizmoSize(camera);
    m_pressPoint = point;
    m_drag = h;
    const Ray ray = camera.RayThrough(point.x, point.y);
    const glm::vec3 pos = m_start.position;
    // What m_grab holds depends on the gesture: a world point for plane and centre moves, a vector
    // from the pivot for turning, and for a single axis the parameter along it, read back from x.
    // Where the ray misses, a fallback value lets the drag start anyway.
    m_grab = pos;
    // The range test needs the plane handles to stay together in the enum, from PlaneXY to
    // PlaneXZ.
    if (m_mode == 2 && h >= Handle::PlaneXY && h <= Handle::PlaneXZ)
        m_grab = IntersectPlane(ray, pos, Axis(h)).value_or(pos);
    else if (m_mode == 2 && h == Handle::Centre)
        m_grab = IntersectPlane(ray, pos, glm::normalize(camera.Eye() - camera.Target())).value_or(pos);
    else if (m_mode == 3)
        m_grab = IntersectPlane(ray, pos, Axis(h)).value_or(pos + glm::vec3(1, 0, 0)) - pos;
    else if (h != Handle::Centre)
        m_grab = glm::vec3(AxisParameter(ray, pos, Axis(h)).value_or(0));
    m_dragging = true;
    return true;
}

bool Manipulator::Move(const Camera& camera, const glm::vec2& point)
{
    if (!m_dragging)
    {
        if (m_mode == 1)
            return Placement(camera, point);
        m_hover = HitTest(camera, point);
        return false;
    }
    Control* control = Attached();
    // If the control dies mid-drag, the drag ends here with nothing written.
    if (!control)
    {
        m_dragging = false;
        m_cloned = false;
        return true;
    }
    const Ray ray = camera.RayThrough(point.x, point.y);
    const glm::vec3 pos = m_start.position;
    Transform t = m_start;
    const bool plane = m_drag >= Handle::PlaneXY && m_drag <= Handle::PlaneXZ;
    // When no surface takes the object, the test fails and the branch below moves it in the plane
    // facing the camera.
    if (m_mode == 2 && m_drag == Handle::Centre && SurfacesInUse() && RestOnSurface(ray, *control, m_start.rotation, t))
    {
        // Rests on what is under the cursor, snapped there.
    }
    else if (m_mode == 2)
    {
        if (plane || m_drag == Handle::Centre)
        {
            const glm::vec3 normal =
                plane ? Axis(m_drag) : glm::normalize(camera.Eye() - camera.Target());
            // Only the offset from the grabbed point is added, so the object does not jump to the
            // cursor. Without a hit it stays at its start.
            if (const auto hit = IntersectPlane(ray, pos, normal))
                t.position = pos + (*hit - m_grab);
        }
        else if (const auto s = AxisParameter(ray, pos, Axis(m_drag)))
            t.position = pos + Axis(m_drag) * (*s - m_grab.x);
        if (m_magnet)
        {
            // Only the axes the gesture moves snap; the others keep their
            // exact values. Along an object's own axes the distance moved
            // snaps, as no world grid runs along them.
            const glm::vec3 moved = plane ? glm::vec3(1) - BaseAxis(m_drag)
                                    : m_drag == Handle::Centre ? glm::vec3(1)
                                                               : BaseAxis(m_drag);
            // The mask picks the snapped value where it is 1: with a grid of 0.5, an X drag at
            // (1.3, 0.27, 2) gives (1.5, 0.27, 2).
            if (m_axes == WorldAxes || m_drag == Handle::Centre)
                t.position = glm::mix(t.position, SnapPosition(t.position), moved);
            else
            {
                // The offset is turned into the object's axes, rounded there and turned back: 0.7
                // along its X with a grid of 0.5 becomes 0.5 from the start.
                glm::vec3 along = glm::inverse(m_axes) * (t.position - pos);
                along = glm::mix(along, glm::round(along / m_gridStep) * m_gridStep, moved);
                t.position = pos + m_axes * along;
            }
        }
    }
    // Runs after grid snapping, so it works on the position already snapped.
    if (m_mode == 2 && m_vertexSnap)
        SnapToVertex(camera, point, *control, t);
    else if (m_mode == 3)
    {
        const glm::vec3 a = Axis(m_drag);
        if (const auto hit = IntersectPlane(ray, pos, a))
        {
            const glm::vec3 v0 = m_grab, v1 = *hit - pos;
            // The signed angle about a from the grabbed direction to the current one; their
            // lengths cancel out. About Z, from (1, 0, 0) to (0, 2, 0) gives 90 degrees.
            float angle = std::atan2(glm::dot(a, glm::cross(v0, v1)), glm::dot(v0, v1));
            if (m_magnet)
                angle = SnapAngle(angle);
            // The new turn multiplies from the left, so it acts about the world-space axis a, on
            // top of the starting rotation.
            t.rotation = glm::normalize(glm::angleAxis(angle, a) * m_start.rotation);
        }
    }
    else if (m_mode == 4)
    {
        if (m_drag == Handle::Centre)
        {
            // A y 50 less than at the press gives a factor of 1.5. The lower limit keeps the scale
            // from reaching zero or flipping sign.
            const float factor = std::max(0.01f, 1 + (m_pressPoint.y - point.y) / 100);
            t.scale = m_start.scale * factor;
        }
        else if (const auto s = AxisParameter(ray, pos, Axis(m_drag)))
        {
            const int i = m_drag == Handle::AxisX ? 0 : m_drag == Handle::AxisY ? 1 : 2;
            // Measured against the size at the press, so zooming does not alter it: with size 2,
            // going from 1.5 to 2.5 along the axis scales by 1.5.
            const float factor = std::max(0.01f, 1 + (*s - m_grab.x) / m_gizmoSize);
            t.scale[i] = m_start.scale[i] * factor;
        }
        if (m_magnet)
        {
            const glm::vec3 snapped = SnapScale(t.scale);
            const glm::vec3 moved = m_drag == Handle::Centre ? glm::vec3(1) : Axis(m_drag);
            t.scale = glm::mix(t.scale, snapped, moved);
        }
    }
    control->Set(t);
    return true;
}

bool Manipulator::Placement(const Camera& camera, const glm::vec2& point)
{
    Control* control = Attached();
    if (!control)
        return false;
    const Ray ray = camera.RayThrough(point.x, point.y);
    Transform t = control->Get();
    // A turn given since (a random angle for the next object) is its own.
    if (t.rotation != m_turned)
        m_unaligned = t.rotation;
    // Alignment starts from the untilted turn each time, so tilts from surfaces passed earlier do
    // not add up.
    if (SurfacesInUse() ? RestOnSurface(ray, *control, m_unaligned, t) : PlaceOnGround(ray, t))
    {
        control->Set(t);
        // Read back from the control, because the next call tests the rotation for exact equality.
        m_turned = control->Get().rotation;
    }
    return false;
}

bool Manipulator::PlaceOnGround(const Ray& ray, Transform& t) const
{
    const std::optional<glm::vec3> ground = GroundUnder(ray);
    if (!ground)
        return false;
    t.position = *ground;
    t.rotation = m_unaligned; // no surface turns it
    return true;
}

std::optional<glm::vec3> Manipulator::GroundUnder(const Ray& ray) const
{
    const auto ground = IntersectGround(ray);
    if (!ground)
        return std::nullopt;
    return m_magnet ? SnapPosition(*ground) : *ground;
}

bool Manipulator::Release()
{
    if (!m_dragging)
        return false;
    m_dragging = false;
    m_cloned = false;
    m_drag = Handle::None;
    return true;
}

bool Manipulator::Cancel()
{
    if (!m_dragging)
        return false;
    if (Control* control = Attached())
    {
        // A cancelled copy goes away; a moved object goes back.
        if (m_cloned)
            control->DiscardClone();
        else
            control->Set(m_start);
    }
    m_dragging = false;
    m_cloned = false;
    m_drag = Handle::None;
    return true;
}

void Manipulator::SetGridStep(float step)
{
    // Zero, negative and non-finite steps have no usable logarithm and leave the old step in
    // place.
    if (!std::isfinite(step) || step <= 0)
        return;
    // The nearest power of two in range: steps that halve and double
    // evenly, and land on the same lines at every size.
    const float power = std::round(std::log2(step));
    // For 0.3 the logarithm is about -1.74, which rounds to -2 and gives 0.25.
    m_gridStep = std::clamp(std::exp2(power), edit::IManipulator::MinGridStep, edit::IManipulator::MaxGridStep);
}

glm::vec3 Manipulator::SnapPosition(const glm::vec3& p) const
{
    return glm::round(p / m_gridStep) * m_gridStep;
}

float Manipulator::SnapAngle(float radians)
{
    const float step = glm::radians(15.0f);
    // Steps of 15 degrees: 40 becomes 45.
    return std::round(radians / step) * step;
}

glm::vec3 Manipulator::SnapScale(const glm::vec3& s)
{
    // Rounds to tenths, but no lower than 0.1: 1.26 becomes 1.3, and 0.04 becomes 0.1 instead of a
    // flat zero.
    return glm::max(glm::round(s * 10.0f) / 10.0f, glm::vec3(0.1f));
}

} // namespace vel::game
