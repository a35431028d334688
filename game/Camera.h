#pragma once

#include "game/Geometry.h"

namespace vel::game
{

// The view's camera. Modes: 0 perspective orbit, 3 top (orthographic,
// looking straight down), 4 isometric (orthographic). The same matrices
// serve drawing and picking, so what is picked is what is drawn.
class Camera
{
public:
    int Mode() const { return m_mode; }
    void SetMode(int mode);

    // Size of the view in input coordinates (points).
    void SetViewport(int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    glm::vec3 Target() const { return m_target; }
    void SetTarget(const glm::vec3& target) { m_target = target; }
    glm::vec3 Eye() const;
    bool IsOrthographic() const { return m_mode == 3 || m_mode == 4; }

    glm::mat4 View() const;
    glm::mat4 Projection() const;

    // The ray through a point of the view (input coordinates).
    Ray RayThrough(float x, float y) const;
    // Where a world point appears in the view; z is the depth in [0, 1].
    glm::vec3 Project(const glm::vec3& world) const;
    // World units per view point at a world position (for constant-size gizmos).
    float WorldPerPoint(const glm::vec3& at) const;

    void Orbit(float dxPoints, float dyPoints);
    // Turns the view about the eye (flying): the eye stays, the target moves.
    void LookAround(float dxPoints, float dyPoints);
    void Pan(float dxPoints, float dyPoints);
    void Zoom(float steps); // positive: closer
    // Moves eye and target together.
    void MoveBy(const glm::vec3& delta) { m_target += delta; }
    // The unit direction looked along, and the level direction to its right.
    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    // Shows the box whole.
    void Frame(const Aabb& box);
    // The target and distance that show the box filling `fill` of the
    // view's smaller side (the view as it looks now otherwise); an empty
    // box gives the view a new map starts with.
    void Framing(const Aabb& box, float fill, glm::vec3& target, float& distance) const;
    void SetDistance(float distance);

    float Distance() const { return m_distance; }
    float Yaw() const { return m_yaw; }
    float Pitch() const { return m_pitch; }
    // Puts the camera where it was (values out of range are brought in).
    void Place(int mode, const glm::vec3& target, float distance, float yaw, float pitch);

private:
    int m_mode = 0;
    int m_width = 800;
    int m_height = 600;
    glm::vec3 m_target{0};
    float m_distance = 40;
    float m_yaw = 0.6f;   // radians about Y
    float m_pitch = 0.6f; // radians above the ground (negative: the eye looks up)
};

} // namespace vel::game
