/*
 * Fills a library with a fixed set of simple shapes, sorted into top-level groups and subgroups.
 * Each group is added first, then a Builder bound to its index makes entries from a mesh, a name
 * and a colour. BuiltinLibrary keeps one shared, read-only instance, while AddBuiltinLibrary can
 * also append the same set to a library that already has groups.
 */
#include "game/LibraryData.h"
#include "game/MeshShapes.h"

namespace vel::game
{

namespace
{

struct Builder
{
    LibraryData& library;
    // Index of the top-level group, passed on for entries in its subgroups too.
    int top;

    void Add(LibraryGroupData& group, const std::string& path, const std::string& name, Mesh mesh,
             glm::vec3 colour)
    {
        LibraryEntry e;
        // The key spells out the path, as in "Buildings/Ruins/Column", so equal names in different
        // groups stay apart.
        e.key = path + "/" + name;
        e.name = name;
        e.colour = colour;
        e.mesh = std::make_shared<const Mesh>(std::move(mesh));
        library.AddEntry(group, top, std::move(e));
    }
};

// The subgroup is held by pointer, so the returned reference stays good when the parent gets
// further subgroups.
LibraryGroupData& Subgroup(LibraryGroupData& parent, const std::string& name)
{
    parent.subgroups.push_back(std::make_unique<LibraryGroupData>());
    parent.subgroups.back()->name = name;
    return *parent.subgroups.back();
}

Mesh House()
{
    Mesh m = MakeBox({4, 3, 4});
    // The roof is raised by 3, the height of the box.
    Append(m, MakeCone(3.2f, 2, 4), {0, 3, 0});
    return m;
}

Mesh Tree(float trunk, float crown)
{
    Mesh m = MakeCylinder(0.25f, trunk, 8);
    // The crown's height follows its radius: with trunk 1.5 and crown 1.2 the cone is 2.64 high
    // and raised by 1.5.
    Append(m, MakeCone(crown, crown * 2.2f, 10), {0, trunk, 0});
    return m;
}

Mesh Lamp()
{
    Mesh m = MakeCylinder(0.1f, 3, 6);
    Append(m, MakeSphere(0.3f, 6, 8), {0, 3, 0});
    return m;
}

} // namespace

void AddBuiltinLibrary(LibraryData& library)
{
    // Read before AddGroup, when the count equals the index the new group will get. The later
    // indices count on from it, so they must follow the order of the AddGroup calls: in a library
    // with two groups, the four here become 2 to 5.
    const int buildings = static_cast<int>(library.Groups().size());
    {
        LibraryGroupData& g = library.AddGroup("Buildings");
        Builder b{library, buildings};
        b.Add(g, "Buildings", "House", House(), {0.80f, 0.62f, 0.45f});
        b.Add(g, "Buildings", "Tower", MakeCylinder(1.5f, 8, 12), {0.62f, 0.62f, 0.70f});
        b.Add(g, "Buildings", "Wall", MakeBox({6, 2.5f, 0.5f}), {0.72f, 0.70f, 0.65f});
        b.Add(g, "Buildings", "Ramp", MakeWedge({4, 1.5f, 3}), {0.55f, 0.55f, 0.50f});
        LibraryGroupData& ruins = Subgroup(g, "Ruins");
        b.Add(ruins, "Buildings/Ruins", "Broken Wall", MakeBox({4, 1.2f, 0.5f}), {0.58f, 0.52f, 0.46f});
        b.Add(ruins, "Buildings/Ruins", "Column", MakeCylinder(0.4f, 4, 10), {0.85f, 0.83f, 0.78f});
    }
    const int nature = buildings + 1;
    {
        LibraryGroupData& g = library.AddGroup("Nature");
        Builder b{library, nature};
        b.Add(g, "Nature", "Pine", Tree(1.5f, 1.2f), {0.20f, 0.52f, 0.25f});
        b.Add(g, "Nature", "Bush", MakeSphere(0.8f, 6, 10), {0.35f, 0.62f, 0.28f});
        LibraryGroupData& stones = Subgroup(g, "Stones");
        b.Add(stones, "Nature/Stones", "Boulder", MakeSphere(1.2f, 5, 7), {0.50f, 0.50f, 0.52f});
        b.Add(stones, "Nature/Stones", "Pebble", MakeSphere(0.3f, 4, 6), {0.66f, 0.64f, 0.60f});
        b.Add(stones, "Nature/Stones", "Slab", MakeBox({2, 0.3f, 1.4f}), {0.45f, 0.47f, 0.50f});
    }
    const int props = nature + 1;
    {
        LibraryGroupData& g = library.AddGroup("Props");
        Builder b{library, props};
        b.Add(g, "Props", "Crate", MakeBox({1, 1, 1}), {0.74f, 0.53f, 0.28f});
        b.Add(g, "Props", "Barrel", MakeCylinder(0.45f, 1.2f, 12), {0.55f, 0.33f, 0.18f});
        b.Add(g, "Props", "Lamp", Lamp(), {0.95f, 0.85f, 0.35f});
        LibraryGroupData& fences = Subgroup(g, "Fences");
        b.Add(fences, "Props/Fences", "Fence", MakeBox({3, 1, 0.1f}), {0.60f, 0.45f, 0.30f});
        b.Add(fences, "Props/Fences", "Post", MakeCylinder(0.1f, 1.2f, 6), {0.50f, 0.38f, 0.25f});
    }
    const int markers = props + 1;
    {
        LibraryGroupData& g = library.AddGroup("Markers");
        Builder b{library, markers};
        b.Add(g, "Markers", "Spawn", MakeCone(0.6f, 1.6f, 8), {0.20f, 0.45f, 0.90f});
        b.Add(g, "Markers", "Flag", MakeCylinder(0.05f, 2.5f, 6), {0.90f, 0.20f, 0.20f});
        b.Add(g, "Markers", "Trigger", MakeBox({2, 2, 2}), {0.75f, 0.30f, 0.80f});
    }
}

std::shared_ptr<const LibraryData> BuiltinLibrary()
{
    // Built on the first call; C++ guarantees that a local static is initialised once, even with
    // several threads.
    static const std::shared_ptr<const LibraryData> library = [] {
        auto l = std::make_shared<LibraryData>();
        AddBuiltinLibrary(*l);
        return l;
    }();
    return library;
}

} // namespace vel::game
