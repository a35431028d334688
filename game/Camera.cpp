/*
 * An orbiting camera described by a target, a distance, a yaw and a pitch, from which the eye and
 * the matrices are computed afresh at each call. Mode 3 looks straight down and mode 4 uses a
 * fixed oblique angle; other modes use the stored angles. Screen points and world positions are
 * converted through the same two matrices, so picking and projecting agree with what is drawn.
 * Movement and framing only alter or report those stored values.
 */
#include "game/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace vel::game
{

namespace
{

constexpr float FieldOfView = glm::radians(50.0f);
constexpr float IsoYaw = glm::radians(45.0f);
const float IsoPitch = std::atan(1.0f / std::sqrt(2.0f)); // 35.26 degrees
constexpr float MinDistance = 1, MaxDistance = 1e6f;
// Orbiting keeps the eye above the ground; flying may look up.
const float OrbitLowest = glm::radians(5.0f), Steepest = glm::radians(89.0f);
// 0.29 degrees per point: a drag across half the view turns it about a
// quarter, fine enough to aim (it was 0.57, too fast to place a view).
constexpr float RadiansPerPoint = 0.005f;

// Unit vector from the target to the eye: yaw 0 and pitch 0 give +Z, a quarter turn of yaw gives
// +X.
glm::vec3 EyeDirection(float yaw, float pitch)
{
    return {std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
}

} // namespace

void Camera::SetMode(int mode)
{
    m_mode = mode;
}

void Camera::SetViewport(int width, int height)
{
    // At least 1, as both sizes are used as divisors.
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
}

glm::vec3 Camera::Eye() const
{
    float yaw = m_yaw, pitch = m_pitch;
    // The fixed modes override the angles only locally, so leaving them brings back the earlier
    // yaw and pitch.
    if (m_mode == 3)
    {
        yaw = 0;
        pitch = glm::radians(90.0f);
    }
    else if (m_mode == 4)
    {
        yaw = IsoYaw;
        pitch = IsoPitch;
    }
    return m_target + EyeDirection(yaw, pitch) * m_distance;
}

glm::mat4 Camera::View() const
{
    // Looking straight down, "up" on screen is -Z (north).
    const glm::vec3 up = m_mode == 3 ? glm::vec3(0, 0, -1) : glm::vec3(0, 1, 0);
    return glm::lookAt(Eye(), m_target, up);
}

glm::mat4 Camera::Projection() const
{
    const float aspect = static_cast<float>(m_width) / static_cast<float>(m_height);
    if (IsOrthographic())
    {
        // The height a perspective view shows at the target, so switching projection keeps the
        // target's size. At distance 40 this is about 18.7.
        const float halfHeight = m_distance * std::tan(FieldOfView / 2);
        const float halfWidth = halfHeight * aspect;
        return glm::ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, 0.1f, m_distance * 4 + 1000);
    }
    // The planes move with the distance, to keep depth precision usable at every scale: distance
    // 40 gives 0.08 and 2800.
    return glm::perspective(FieldOfView, aspect, std::max(0.05f, m_distance * 0.002f), m_distance * 20 + 2000);
}

Ray Camera::RayThrough(float x, float y) const
{
    // The centre of the point's pixel.
    const float ndcX = 2 * (x + 0.5f) / static_cast<float>(m_width) - 1;
    // Screen y grows downward, clip y upward: in a view 100 high, y = 0 gives 0.99 and y = 99
    // gives -0.99.
    const float ndcY = 1 - 2 * (y + 0.5f) / static_cast<float>(m_height);
    const glm::mat4 inverse = glm::inverse(Projection() * View());
    glm::vec4 nearPoint = inverse * glm::vec4(ndcX, ndcY, -1, 1);
    glm::vec4 farPoint = inverse * glm::vec4(ndcX, ndcY, 1, 1);
    // Undoes the perspective; without it the two points would not be world positions.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    Ray ray;
    ray.origin = glm::vec3(nearPoint);
    ray.direction = glm::normalize(glm::vec3(farPoint - nearPoint));
    return ray;
}

glm::vec3 Camera::Project(const glm::vec3& world) const
{
    glm::vec4 clip = Projection() * View() * glm::vec4(world, 1);
    // A point level with the eye has w near 0, and the substitute keeps the division finite.
    if (std::abs(clip.w) < 1e-9f)
        clip.w = 1e-9f;
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // The half subtracted mirrors the half added in RayThrough, so the two undo each other. Depth
    // runs from 0 at the near plane to 1 at the far one.
    return {(ndc.x + 1) * 0.5f * static_cast<float>(m_width) - 0.5f,
            (1 - ndc.y) * 0.5f * static_cast<float>(m_height) - 0.5f, (ndc.z + 1) * 0.5f};
}

float Camera::WorldPerPoint(const glm::vec3& at) const
{
    // In an orthographic view the scale is the same everywhere, so `at` matters only in
    // perspective.
    const float halfHeight = IsOrthographic() ? m_distance * std::tan(FieldOfView / 2)
                                              : glm::length(Eye() - at) * std::tan(FieldOfView / 2);
    return 2 * halfHeight / static_cast<float>(m_height);
}

void Camera::Orbit(float dx, float dy)
{
    m_yaw -= dx * RadiansPerPoint;
    // A view left looking up by flying is not snapped down.
    m_pitch = std::clamp(m_pitch + dy * RadiansPerPoint, std::min(OrbitLowest, m_pitch), Steepest);
}

void Camera::LookAround(float dx, float dy)
{
    // Taken before the angles change; the target is then moved so that the eye stays in place.
    const glm::vec3 eye = Eye();
    m_yaw -= dx * RadiansPerPoint;
    m_pitch = std::clamp(m_pitch + dy * RadiansPerPoint, -Steepest, Steepest);
    m_target = eye - EyeDirection(m_yaw, m_pitch) * m_distance;
}

glm::vec3 Camera::Forward() const
{
    return glm::normalize(m_target - Eye());
}

glm::vec3 Camera::Right() const
{
    const glm::vec3 forward = Forward();
    const glm::vec3 right = glm::cross(forward, glm::vec3(0, 1, 0));
    const float length = glm::length(right);
    // Looking straight down: the right of the view's yaw.
    return length > 1e-4f ? right / length : glm::vec3(std::cos(m_yaw), 0, -std::sin(m_yaw));
}

void Camera::SetDistance(float distance)
{
    if (std::isfinite(distance))
        m_distance = std::clamp(distance, MinDistance, MaxDistance);
}

void Camera::Place(int mode, const glm::vec3& target, float distance, float yaw, float pitch)
{
    // The mode is applied even when the numbers below are rejected.
    SetMode(mode == 3 || mode == 4 ? mode : 0);
    const bool finite = std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z) &&
                        std::isfinite(distance) && std::isfinite(yaw) && std::isfinite(pitch);
    if (!finite)
        return;
    m_target = target;
    m_distance = std::clamp(distance, MinDistance, MaxDistance);
    m_yaw = yaw;
    m_pitch = std::clamp(pitch, -Steepest, Steepest);
}

void Camera::Pan(float dx, float dy)
{
    const float scale = WorldPerPoint(m_target);
    const glm::mat4 view = View();
    // The rows of the view's rotation are the camera's axes in the world; glm indexes by column
    // first.
    const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
    const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
    m_target += (-dx * right + dy * up) * scale;
}

void Camera::Zoom(float steps)
{
    // A positive step comes closer, 40 becoming 34. The upper limit gives way to a larger distance
    // already set, so zooming does not jump.
    m_distance = std::clamp(m_distance * std::pow(0.85f, steps), MinDistance, std::max(100000.0f, m_distance));
}

void Camera::Frame(const Aabb& box)
{
    if (box.IsEmpty())
    {
        m_target = glm::vec3(0);
        m_distance = 40;
        return;
    }
    m_target = box.Center();
    const float radius = std::max(glm::length(box.Size()) * 0.5f, 1.0f);
    const float aspect = std::min(1.0f, static_cast<float>(m_width) / static_cast<float>(m_height));
    // A sphere touches the edges of the view at radius / sin(half angle), about 2.37 for radius 1.
    // A view narrower than high needs more, hence the aspect.
    m_distance = radius / std::sin(FieldOfView / 2) / aspect;
}

void Camera::Framing(const Aabb& box, float fill, glm::vec3& target, float& distance) const
{
    if (box.IsEmpty())
    {
        // An empty box gives the values of a newly made camera.
        target = Camera().Target();
        distance = Camera().Distance();
        return;
    }
    target = box.Center();
    // The box's bounding sphere spans `fill` of the smaller side.
    const float radius = std::max(glm::length(box.Size()) * 0.5f, 0.25f);
    const float aspect = std::min(1.0f, static_cast<float>(m_width) / static_cast<float>(m_height));
    const float halfSide = std::tan(FieldOfView / 2) * aspect; // tangent of half the smaller side's angle
    // Parallel rays need the tangent, converging ones the sine of the angle filled. With radius 1,
    // fill 1 and a square view that is about 2.14 against 2.37. `fill` must be above zero.
    if (IsOrthographic())
        distance = radius / (halfSide * fill);
    else
        distance = radius / std::sin(std::atan(halfSide * fill));
    distance = std::clamp(distance, MinDistance, MaxDistance);
}

} // namespace vel::game
