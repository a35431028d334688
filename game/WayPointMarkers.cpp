/*
 * Turns the map's waypoints into vertex data and finds the one under a view point. Each waypoint
 * is projected through the camera to a centre, a depth and a radius in view points; picking tests
 * the point against that circle, and drawing fills the same circle and writes the number on it in
 * small square cells. The rings skip the projection and are built in world space from the
 * waypoint's own radius. Nothing is kept between calls, so the results follow the map, camera and
 * look passed in.
 */
#include "game/WayPointMarkers.h"

#include <cmath>
#include <optional>
#include <string>

#include "game/RenderHelpers.h"

namespace vel::game::markers
{

namespace
{

// Digits of three by five cells, the top row in the highest bits.
constexpr unsigned short Digits[10] = {0b111101101101111, 0b010110010010111, 0b111001111100111, 0b111001111001111,
                                       0b101101111001001, 0b111100111001111, 0b111100111101111, 0b111001001001001,
                                       0b111101111101111, 0b111101111001111};
constexpr float Cell = 2;      // view points of a digit's cell
constexpr float DigitGap = 1;  // view points between digits
constexpr int CircleSteps = 16;
constexpr int RingSteps = 48;

struct Placed
{
    glm::vec2 centre; // view points
    float depth;      // clip w: larger is farther
    float radius;     // view points
};

float TextWidth(const std::string& text)
{
    // The last digit has no gap after it: "7" is 6 points wide, "12" is 13 and "100" is 20.
    return static_cast<float>(text.size()) * (3 * Cell + DigitGap) - DigitGap;
}

// Gives nothing for a waypoint that is not to be drawn or picked, so callers must test the result
// first.
std::optional<Placed> Place(const WayPointRecord& w, const glm::mat4& viewProjection, const Camera& camera)
{
    const glm::vec4 clip = viewProjection * glm::vec4(w.position, 1);
    // Ruled out before the division below: a point at or behind the eye would divide by zero or
    // come out mirrored.
    if (clip.w <= 1e-4f)
        return std::nullopt;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // The margin beyond 1 keeps a marker whose centre is just outside the view but whose edge
    // still shows. In a view 1000 points wide, centres up to 100 points past either side are kept.
    if (std::abs(ndc.x) > 1.2f || std::abs(ndc.y) > 1.2f)
        return std::nullopt;
    // Normalised y grows upwards and view points grow downwards, hence 1 - y: the top edge, y = 1,
    // becomes 0.
    const glm::vec2 centre((ndc.x + 1) * 0.5f * static_cast<float>(camera.Width()),
                           (1 - ndc.y) * 0.5f * static_cast<float>(camera.Height()));
    // Three points are left on either side of the text. Two digits need 6.5 + 3 = 9.5 and stay at
    // the minimum of 10; three need 10 + 3 = 13.
    return Placed{centre, clip.w, std::max(Radius, TextWidth(std::to_string(w.number)) / 2 + 3)};
}

glm::mat4 ViewProjection(const Camera& camera)
{
    return camera.Projection() * camera.View();
}

} // namespace

int Pick(const MapModel& map, const Camera& camera, const glm::vec2& point)
{
    const glm::mat4 viewProjection = ViewProjection(camera);
    int best = 0;
    float bestDepth = INFINITY;
    for (const WayPointRecord& w : map.WayPoints())
    {
        const auto placed = Place(w, viewProjection, camera);
        // The comparison is strict, so of two markers at equal depth the earlier in the map's list
        // wins.
        if (placed && glm::length(placed->centre - point) <= placed->radius && placed->depth < bestDepth)
        {
            bestDepth = placed->depth;
            best = w.number;
        }
    }
    return best;
}

void AddMarkers(std::vector<float>& triangles, const MapModel& map, const Camera& camera, const Look& look)
{
    const glm::mat4 viewProjection = ViewProjection(camera);
    const glm::vec2 size(static_cast<float>(camera.Width()), static_cast<float>(camera.Height()));
    // The inverse of the mapping in Place, from view points back to normalised coordinates.
    const auto ndc = [&](const glm::vec2& p) { return glm::vec3(2 * p.x / size.x - 1, 1 - 2 * p.y / size.y, 0); };
    const auto disc = [&](const glm::vec2& centre, float radius, const glm::vec4& colour) {
        // A fan of separate triangles around the centre; step i + 1 of the last one comes back to
        // the full turn and closes the disc.
        for (int i = 0; i < CircleSteps; ++i)
        {
            const float a = 6.2831853f * static_cast<float>(i) / CircleSteps;
            const float b = 6.2831853f * static_cast<float>(i + 1) / CircleSteps;
            render::AddVertex(triangles, ndc(centre), colour);
            render::AddVertex(triangles, ndc(centre + radius * glm::vec2(std::cos(a), std::sin(a))), colour);
            render::AddVertex(triangles, ndc(centre + radius * glm::vec2(std::cos(b), std::sin(b))), colour);
        }
    };
    const auto cell = [&](const glm::vec2& corner, const glm::vec4& colour) {
        const glm::vec3 a = ndc(corner), b = ndc(corner + glm::vec2(Cell, 0)), c = ndc(corner + glm::vec2(Cell)),
                        d = ndc(corner + glm::vec2(0, Cell));
        for (const glm::vec3& p : {a, b, c, a, c, d})
            render::AddVertex(triangles, p, colour);
    };
    for (const WayPointRecord& w : map.WayPoints())
    {
        const auto placed = Place(w, viewProjection, camera);
        if (!placed)
            continue;
        const bool edited = w.number == look.editWayPoint;
        const glm::vec4 fill = edited              ? glm::vec4(1, 0.3f, 0.1f, 1)
                               : look.traceEditing ? glm::vec4(1, 0.85f, 0.2f, 0.95f)
                                                   : glm::vec4(0.85f, 0.8f, 0.55f, 0.7f);
        const glm::vec4 ink = edited ? glm::vec4(1, 1, 1, 1) : glm::vec4(0.12f, 0.1f, 0.08f, fill.a);
        // The dark rim goes in first, 1.5 points larger, so that the fill and then the digits are
        // drawn over it.
        disc(placed->centre, placed->radius + 1.5f, glm::vec4(0.1f, 0.1f, 0.1f, 0.8f * fill.a));
        disc(placed->centre, placed->radius, fill);
        const std::string text = std::to_string(w.number);
        // The text's top left corner: digits are five cells high, so half of that lies above the
        // centre.
        glm::vec2 corner = placed->centre - glm::vec2(TextWidth(text) / 2, 2.5f * Cell);
        for (const char c : text)
        {
            const unsigned bits = c >= '0' && c <= '9' ? Digits[c - '0'] : 0b000000111000000u; // '-'
            // Row 0, column 0 tests bit 14 and row 4, column 2 tests bit 0, matching the order of
            // the table.
            for (int row = 0; row < 5; ++row)
                for (int column = 0; column < 3; ++column)
                    if (bits & (1u << (14 - row * 3 - column)))
                        cell(corner + glm::vec2(static_cast<float>(column), static_cast<float>(row)) * Cell, ink);
            corner.x += 3 * Cell + DigitGap;
        }
    }
}

void AddRings(std::vector<float>& lines, const MapModel& map, const Look& look)
{
    for (const WayPointRecord& w : map.WayPoints())
    {
        const bool edited = w.number == look.editWayPoint;
        const glm::vec4 colour = edited              ? glm::vec4(1, 0.3f, 0.1f, 0.9f)
                                 : look.traceEditing ? glm::vec4(1, 0.85f, 0.2f, 0.7f)
                                                     : glm::vec4(0.85f, 0.8f, 0.55f, 0.35f);
        const float r = WayPointRadius(w);
        // Lifted slightly so that the ring does not lie in the same plane as ground at the
        // waypoint's height.
        const glm::vec3 centre = w.position + glm::vec3(0, 0.05f, 0);
        for (int i = 0; i < RingSteps; ++i)
        {
            const float a = 6.2831853f * static_cast<float>(i) / RingSteps;
            const float b = 6.2831853f * static_cast<float>(i + 1) / RingSteps;
            render::AddLine(lines, centre + r * glm::vec3(std::cos(a), 0, std::sin(a)),
                            centre + r * glm::vec3(std::cos(b), 0, std::sin(b)), colour);
        }
    }
}

} // namespace vel::game::markers
