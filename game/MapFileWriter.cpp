/*
 * Turns a map, or a snapshot of one, into its text form and puts that text on disk. ModelSource
 * and SnapshotSource give the same calls over the two kinds of input, so that one template,
 * WriteMapChunks, can write either; it hands over its text whenever a chunk has filled up. For a
 * regular file the chunks go to an AtomicFile, which gathers them in a locked temporary beside the
 * target and renames it into place on Commit; a device or a pipe is written straight away. After a
 * committed rename, temporaries left by earlier saves of the same target are removed. Commit has
 * to be the last step, because an AtomicFile destroyed without it throws its temporary away.
 */
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "game/MapFile.h"
#include "game/MapFileLines.h"
#include "game/MapNumbers.h"
#include "game/MapPrefabs.h"

namespace vel::game
{

namespace fs = std::filesystem;

namespace
{

using namespace writing;

std::string SystemReason()
{
    return std::strerror(errno);
}

} // namespace

namespace
{

// What the writer reads: a map, or a snapshot of one.
// The groups as a file lists them: linked copies with their frames.
std::vector<AssemblyRecord> AssembliesToWrite(const MapModel& map)
{
    // A copy, so that the frames are filled in without touching the map. A group with no entry in
    // the frames keeps the frame it has.
    std::vector<AssemblyRecord> records = map.Assemblies();
    const std::unordered_map<AssemblyId, Transform> frames = map.CopyFrames();
    for (AssemblyRecord& a : records)
        if (const auto frame = frames.find(a.id); frame != frames.end())
            a.frame = frame->second;
    return records;
}

// Reads straight from a live map, which it holds by reference: the map has to outlive it and stay
// unchanged while it is written, since the object count and the group list are worked out once, in
// the constructor.
struct ModelSource
{
    explicit ModelSource(const MapModel& model)
        : map(model), derived(LeftOutCopies(model)), assemblies(AssembliesToWrite(model))
    {
        objects = map.ObjectCount();
        // The walk is needed only when some copies are left out. With 10 objects of which
        // OwnRecord turns down 3, the count ends at 7.
        if (!derived.empty())
            for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s))
                objects -= OwnRecord(&map.Slot(s), derived) ? 0 : 1;
    }
    const MapModel& map;
    const std::unordered_set<AssemblyId> derived;
    const std::vector<AssemblyRecord> assemblies;
    // Has to match the number of objects ForEachObject hands out: WriteMapChunks divides by it for
    // progress and picks the closing bracket of the list by it.
    std::size_t objects = 0;
    std::size_t ObjectCount() const { return objects; }
    template <class F>
    void ForEachObject(F each) const
    {
        // Kept outside the loop and filled again for each object that has properties, so the
        // pointer passed to the callback holds good only during that call.
        PropertyList properties;
        for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s))
        {
            const MapObjectRecord& r = map.Slot(s);
            if (!OwnRecord(&r, derived))
                continue;
            const bool has = map.PropertyTable().CountAt(s) != 0;
            if (has)
                properties = map.PropertiesAt(s);
            each(r.id, map.KindKey(r), r.name, r.transform, MapModel::LayerStateOf(r), has ? &properties : nullptr);
        }
    }
    const std::vector<LayerRecord>& Layers() const { return map.Layers(); }
    const std::vector<AssemblyRecord>& Assemblies() const { return assemblies; }
    // WriteMapChunks compares this number with the layers and groups versions to decide whether
    // those lists are written at all, so a map that uses neither feature can keep an older form.
    int Version() const
    {
        return FormatVersionFor(map.UsesLayers(), map.UsesProperties(), !map.Conflicts().empty(),
                                map.UsesAssemblies(), map.UsesPrefabs());
    }
    const std::vector<WayPointRecord>& WayPoints() const { return map.WayPoints(); }
    const std::vector<PathRecord>& Paths() const { return map.Paths(); }
    const auto& Conflicts() const { return map.Conflicts(); }
    // Memory names a path by id, the file by its place in the list. The reader turns it back with
    // 1 as the first path and 0 as none.
    std::size_t PathPlace(std::uint32_t id) const { return PlaceOfPath(map.Paths(), id); }
};

// The same calls over a snapshot, also held by reference. TakeSnapshot has already dropped the
// left-out copies, so the objects need no filter here and their count is simply the size of the
// list.
struct SnapshotSource
{
    const MapSnapshot& snapshot;
    std::size_t ObjectCount() const { return snapshot.objects.size(); }
    template <class F>
    void ForEachObject(F each) const
    {
        PropertyList properties;
        for (const MapSnapshot::Object& o : snapshot.objects)
        {
            // Properties are found by the slot the object had in the map, not by its index in this
            // list; the two differ as soon as a copy has been left out.
            const bool has = snapshot.properties.CountAt(o.slot) != 0;
            if (has)
                properties = snapshot.properties.Get(o.slot);
            each(o.id, snapshot.kinds[o.kind], o.name, o.transform, o.layerState, has ? &properties : nullptr);
        }
    }
    const std::vector<LayerRecord>& Layers() const { return snapshot.layers; }
    int Version() const
    {
        return FormatVersionFor(snapshot.usesLayers, snapshot.properties.Any(), !snapshot.conflicts.empty(),
                                !snapshot.assemblies.empty(),
                                std::any_of(snapshot.assemblies.begin(), snapshot.assemblies.end(),
                                            [](const AssemblyRecord& a) { return !a.prefab.empty(); }));
    }
    const std::vector<AssemblyRecord>& Assemblies() const { return snapshot.assemblies; }
    const std::vector<WayPointRecord>& WayPoints() const { return snapshot.wayPoints; }
    const std::vector<PathRecord>& Paths() const { return snapshot.paths; }
    const auto& Conflicts() const { return snapshot.conflicts; }
    std::size_t PathPlace(std::uint32_t id) const { return PlaceOfPath(snapshot.paths, id); }
};

// Builds the text in `out`, handing it to `flush` whenever it passes
// `chunk` bytes, so a big map never needs its whole text in memory.
template <class Source>
void WriteMapChunks(const Source& map, std::string& out, std::size_t chunk,
                    const std::function<void(std::string&)>& flush, const std::function<void(double)>& progress = {})
{
    std::size_t written = 0;
    out += "{\n  \"format\": \"velMap\",\n  \"version\": ";
    out += std::to_string(map.Version());
    out += ",\n";
    // Goes before each item: a bare line break for the first, a comma and a line break for the
    // rest. That way no comma follows the last item, which JSON does not allow.
    const char* separator = "\n";
    if (map.Version() >= LayersMapFormatVersion)
    {
        out += "  \"layers\": [";
        for (const LayerRecord& l : map.Layers())
        {
            out += separator;
            out += "    ";
            LayerLine(out, l);
            separator = ",\n";
        }
        out += "\n  ],\n";
    }
    if (map.Version() >= AssembliesMapFormatVersion)
    {
        out += "  \"groups\": [";
        separator = "\n";
        for (const AssemblyRecord& a : ParentsFirst(map.Assemblies()))
        {
            out += separator;
            out += "    ";
            AssemblyLine(out, a);
            separator = ",\n";
        }
        out += map.Assemblies().empty() ? "],\n" : "\n  ],\n";
    }
    out += "  \"objects\": [";
    separator = "\n";
    map.ForEachObject([&](ObjectId id, const std::string& kind, const std::string& name, const Transform& t,
                          ObjectLayerState layerState, const PropertyList* properties) {
        out += separator;
        out += "    ";
        ObjectLine(out, id, kind, name, t, layerState, properties);
        separator = ",\n";
        ++written;
        // Checked after a whole line has been added, so the text may pass the limit by up to one
        // line. The flush has to empty it, or every later object would flush again.
        if (out.size() >= chunk)
        {
            flush(out);
            // Reported only when a chunk is handed over: 5000 of 20000 objects written gives 0.25,
            // and a map whose objects never fill a chunk reports nothing.
            if (progress)
                progress(static_cast<double>(written) / static_cast<double>(map.ObjectCount()));
        }
    });
    out += map.ObjectCount() ? "\n  ],\n" : "],\n";

    // From here on nothing is flushed until the end, so the waypoints, paths and conflicts gather
    // in memory behind the last objects.
    out += "  \"waypoints\": [";
    separator = "\n";
    for (const WayPointRecord& w : map.WayPoints())
    {
        out += separator;
        out += "    ";
        WayPointLine(out, w);
        separator = ",\n";
    }
    out += map.WayPoints().empty() ? "],\n" : "\n  ],\n";

    out += "  \"paths\": [";
    separator = "\n";
    for (const PathRecord& p : map.Paths())
    {
        out += separator;
        out += "    ";
        std::vector<int> numbers;
        for (const PathNodeRecord& n : p.nodes)
            numbers.push_back(n.wayPoint);
        PathLine(out, numbers);
        separator = ",\n";
    }
    out += map.Paths().empty() ? "]" : "\n  ]";
    // The list is left out when there are no conflicts, which is why the comma after the paths is
    // written here and not with their closing bracket.
    if (!map.Conflicts().empty())
    {
        out += ",\n  \"conflicts\": [";
        separator = "\n";
        for (const auto& c : map.Conflicts())
        {
            out += separator;
            ConflictLines(out, *c, map.PathPlace(c->id));
            separator = ",\n";
        }
        out += "\n  ]";
    }
    out += "\n}\n";
    flush(out);
}

} // namespace

std::string WriteMapText(const MapModel& map)
{
    std::string text;
    // A starting guess of 180 bytes an object, to save regrowing: 1000 objects reserve 180256
    // bytes. Longer text still fits, as the string grows.
    text.reserve(map.ObjectCount() * 180 + 256);
    // With a limit that is never reached and a flush that does nothing, the whole text stays in
    // the string.
    WriteMapChunks(ModelSource(map), text, SIZE_MAX, [](std::string&) {});
    return text;
}

namespace
{

// The file a path names, following symbolic links, dangling ones too: a
// save through a link writes the file it names and keeps the link.
fs::path FollowLinks(fs::path path)
{
    std::error_code error;
    // The limit on hops ends a ring of links, which would otherwise be followed forever.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, error)); ++hops)
    {
        const fs::path to = fs::read_symlink(path, error);
        if (error)
            break;
        // A relative link counts from the folder the link is in: /maps/a pointing to b/c means
        // /maps/b/c.
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    return path;
}

// The file's own permission bits for this user, as editors read them (the
// super-user too: the bits say what the file's owner wants).
bool HasWritePermission(const struct stat& file)
{
    // The first class that matches decides alone: with mode 0464 the owner is refused although the
    // group may write.
    if (file.st_uid == ::geteuid())
        return file.st_mode & S_IWUSR;
    if (file.st_gid == ::getegid())
        return file.st_mode & S_IWGRP;
    return file.st_mode & S_IWOTH;
}

// Hidden temporaries of saves of `target`: ".NAME.saving-XXXXXX".
std::string TemporaryPrefix(const fs::path& target)
{
    // AtomicFile names its temporaries by this and RemoveLeftoverSaves finds them by it, so both
    // have to go on using the same form.
    std::string prefix(1, '.');
    prefix += target.filename().string();
    prefix += ".saving-";
    return prefix;
}

// A file written beside its target and renamed over it only when every byte
// is on disk, so a failed save leaves the old file as it was. The temporary
// is locked while it is written, so that a clean-up never takes a running
// save's file for a leftover.
class AtomicFile
{
public:
    AtomicFile(const std::string& path, const SaveOptions& options) : m_path(path)
    {
        m_target = FollowLinks(fs::path(path));
        // A bare file name has no parent, so the current folder stands in. The temporary has to be
        // in the target's own folder because a rename cannot cross file systems.
        m_dir = m_target.parent_path().empty() ? fs::path(".") : m_target.parent_path();

        struct stat old{};
        const bool exists = ::stat(m_target.c_str(), &old) == 0;
        if (exists && !S_ISREG(old.st_mode))
        {
            // A device or a pipe takes the bytes as they come; nothing else
            // that is not a file is ever replaced.
            if (!S_ISCHR(old.st_mode) && !S_ISFIFO(old.st_mode))
                Fail(S_ISDIR(old.st_mode) ? "is a folder" : "is not a regular file");
            OpenStream(S_ISFIFO(old.st_mode));
            return;
        }
        // Renaming over a file asks for permission on the folder, not on the file, so without this
        // check a read-only map would be replaced with no word said.
        if (exists && !HasWritePermission(old) && !options.replaceReadOnly)
            throw zep::ReadOnlyFileError("Cannot save " + m_path + ": is read-only");
        // The rename gives the target a new file: other hard links keep
        // the old one.
        if (exists && S_ISREG(old.st_mode) && old.st_nlink > 1)
            m_report.warning = m_path + " had " + std::to_string(old.st_nlink - 1) +
                               " other name(s) (hard links); they keep the old content";

        for (;;)
        {
            // Built anew on each try, because mkstemp overwrites the six X's in place with the
            // name it chose.
            m_temp = (m_dir / (TemporaryPrefix(m_target) + "XXXXXX")).string();
            m_fd = ::mkstemp(m_temp.data());
            if (m_fd < 0)
                throw zep::Error("Cannot save " + m_path + ": " + SystemReason());
            // Locked, and still there: a clean-up may have removed it
            // between its making and the lock.
            struct stat made{};
            if (::flock(m_fd, LOCK_EX) == 0 && ::fstat(m_fd, &made) == 0 && made.st_nlink > 0)
                break;
            ::close(m_fd);
        }

        // mkstemp makes a file only its owner can use, so the mode is set by hand: the old file's
        // bits, or for a new file what the umask leaves, as 0666 with a umask of 022 gives 0644.
        const mode_t mode = exists ? (old.st_mode & 07777) : [] {
            // The umask can be read only by setting one, so it is set to 0 and put back at once.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            return static_cast<mode_t>(0666 & ~mask);
        }();
        if (::fchmod(m_fd, mode) != 0)
            Fail(SystemReason());
    }

    const SaveReport& Report() const { return m_report; }
    // Written straight to a device or a pipe: no temporary, no rename.
    bool Streamed() const { return m_streamed; }

    // A copy would close the same descriptor and remove the same temporary a second time.
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // An unfinished file is thrown away.
    ~AtomicFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_committed && !m_streamed)
            ::unlink(m_temp.c_str());
    }

    void Write(const char* data, std::size_t size)
    {
        // One call may take fewer bytes than offered: if 600 of 1000 are taken, the next round
        // offers the remaining 400.
        while (size > 0)
        {
            const ssize_t written = ::write(m_fd, data, size);
            if (written < 0)
            {
                if (errno == EINTR)
                    continue;
                Fail(SystemReason());
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }

    void Commit()
    {
        if (m_streamed)
        {
            // Given up before the close, so that the destructor does not close it again when the
            // close reports an error.
            const int fd = std::exchange(m_fd, -1);
            if (::close(fd) != 0)
                Fail(SystemReason());
            m_committed = true;
            return;
        }
        // The bytes have to be on disk before the rename; otherwise a crash could leave the map's
        // name on a file with missing content.
        if (::fsync(m_fd) != 0)
            Fail(SystemReason());
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 || ::rename(m_temp.c_str(), m_target.c_str()) != 0)
            Fail(SystemReason());
        // Set only once the rename has worked, so that after a failure the destructor still
        // removes the temporary.
        m_committed = true;
        // Make the rename itself durable.
        const int dirFd = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY);
        // Errors are not reported from here on, as the new content already stands under the map's
        // name.
        if (dirFd >= 0)
        {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    }

private:
    [[noreturn]] void Fail(const std::string& reason) const
    {
        throw zep::Error("Cannot save " + m_path + ": " + reason);
    }

    void OpenStream(bool pipe)
    {
        // A pipe with nobody reading would hold the save forever: it is
        // refused at once instead.
        m_fd = ::open(m_target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (pipe ? O_NONBLOCK : 0));
        if (m_fd < 0)
            Fail(pipe && errno == ENXIO ? "nothing reads from the pipe" : SystemReason());
        // Not blocking was wanted for the open alone. Left on, a slow reader would make Write fail
        // with EAGAIN instead of waiting.
        if (pipe)
            ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        m_streamed = true;
    }

    std::string m_path;
    fs::path m_target;
    fs::path m_dir;
    std::string m_temp;
    int m_fd = -1;
    bool m_committed = false;
    bool m_streamed = false;
    SaveReport m_report;
};

} // namespace

// Follows links just as AtomicFile does, so it looks in the folder where the temporaries were
// made. Returns how many it removed; a folder that cannot be listed gives 0 and no exception.
int RemoveLeftoverSaves(const std::string& mapPath)
{
    const fs::path target = FollowLinks(fs::path(mapPath));
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string prefix = TemporaryPrefix(target);
    std::error_code error;
    int removed = 0;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        // The name has to be the prefix and exactly the six characters mkstemp fills in: for a map
        // named "a" the prefix has 10 characters, so only names of 16 are looked at.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // A symbolic link by such a name is not followed, and a pipe does not hold up the open;
        // the check for a regular file comes after.
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info{};
        // Only a regular file that no running save holds locked.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(it->path().c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

// For bytes that already stand whole in memory. If a step before the end of the commit throws, the
// destructor of the AtomicFile clears its temporary away.
SaveReport WriteFileAtomically(const std::string& path, const std::string& bytes, const SaveOptions& options)
{
    AtomicFile file(path, options);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
    if (!file.Streamed())
        RemoveLeftoverSaves(path);
    return file.Report();
}

namespace
{

template <class Source>
SaveReport SaveSource(const Source& source, const std::string& path, const SaveOptions& options)
{
    AtomicFile file(path, options);
    std::string chunk;
    constexpr std::size_t ChunkBytes = 1 << 20;
    // The spare 4096 bytes leave room for the line that passes the limit, so that the buffer
    // seldom has to grow.
    chunk.reserve(ChunkBytes + 4096);
    WriteMapChunks(
        source, chunk, ChunkBytes,
        [&](std::string& text) {
            file.Write(text.data(), text.size());
            // Clearing keeps the buffer's memory for the next chunk.
            text.clear();
        },
        options.progress);
    file.Commit();
    if (!file.Streamed())
        RemoveLeftoverSaves(path);
    return file.Report();
}

} // namespace

SaveReport SaveMapFile(const MapModel& map, const std::string& path, const SaveOptions& options)
{
    return SaveSource(ModelSource(map), path, options);
}

void TakeSnapshot(const MapModel& map, MapSnapshot& snapshot)
{
    // Kind keys once each, by the map's own numbering. Filled in place, so
    // that a snapshot taken into the last one's memory touches no new pages.
    snapshot.kinds = map.KindKeys();
    // Sized for every object first and cut down at the end to those really taken: with 10 objects
    // and 3 left out, 10 places are made and 7 kept.
    snapshot.objects.resize(map.ObjectCount());
    const std::unordered_set<AssemblyId> derived = LeftOutCopies(map);
    std::size_t i = 0;
    for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s))
    {
        const MapObjectRecord& r = map.Slot(s);
        if (!OwnRecord(&r, derived))
            continue;
        MapSnapshot::Object& o = snapshot.objects[i];
        o.id = r.id;
        o.kind = r.kind;
        o.name = r.name;
        o.transform = r.transform;
        o.layerState = MapModel::LayerStateOf(r);
        // Kept because the property table below is copied whole and still goes by the map's slots.
        o.slot = s;
        ++i;
    }
    snapshot.objects.resize(i);
    snapshot.properties = map.PropertyTable();
    snapshot.layers = map.Layers();
    snapshot.usesLayers = map.UsesLayers();
    snapshot.assemblies = AssembliesToWrite(map);
    snapshot.wayPoints = map.WayPoints();
    snapshot.paths = map.Paths();
    snapshot.conflicts = map.Conflicts();
}

// Starts from an empty snapshot, so it reuses no memory; for repeated snapshots the form above,
// given the last one, does.
MapSnapshot TakeSnapshot(const MapModel& map)
{
    MapSnapshot snapshot;
    TakeSnapshot(map, snapshot);
    return snapshot;
}

// Everything written comes from the snapshot, the format version included; no MapModel is read
// here.
SaveReport SaveSnapshotFile(const MapSnapshot& snapshot, const std::string& path, const SaveOptions& options)
{
    return SaveSource(SnapshotSource{snapshot}, path, options);
}

} // namespace vel::game
