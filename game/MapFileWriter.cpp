#include <cerrno>
#include <cstdint>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "game/MapFile.h"

namespace vel::game
{

namespace fs = std::filesystem;

namespace
{

void Number(std::string& out, float value)
{
    char buffer[32];
    // Adding zero turns -0 into 0: readers take "-0" for the integer 0, so
    // the sign would not survive a reload and the text would not be stable.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0f);
    out.append(buffer, result.ptr);
}

void Numbers(std::string& out, std::initializer_list<float> values)
{
    out += '[';
    bool first = true;
    for (float v : values)
    {
        if (!first)
            out += ", ";
        first = false;
        Number(out, v);
    }
    out += ']';
}

void Quoted(std::string& out, const std::string& text)
{
    out += '"';
    for (unsigned char c : text)
    {
        switch (c)
        {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20)
            {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\u%04x", c);
                out += hex;
            }
            else
                out += static_cast<char>(c);
        }
    }
    out += '"';
}

std::string SystemReason()
{
    return std::strerror(errno);
}

} // namespace

namespace
{

// Builds the text in `out`, handing it to `flush` whenever it passes
// `chunk` bytes, so a big map never needs its whole text in memory.
void WriteMapChunks(const MapModel& map, std::string& out, std::size_t chunk,
                    const std::function<void(std::string&)>& flush)
{
    out += "{\n  \"format\": \"velMap\",\n  \"version\": ";
    out += std::to_string(MapFormatVersion);
    out += ",\n  \"objects\": [";
    const char* separator = "\n";
    for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s))
    {
        const MapObjectRecord& r = map.Slot(s);
        const Transform& t = r.transform;
        out += separator;
        out += "    {\"id\": ";
        out += std::to_string(r.id);
        out += ", \"kind\": ";
        Quoted(out, map.KindKey(r));
        out += ", \"name\": ";
        Quoted(out, r.name);
        out += ", \"position\": ";
        Numbers(out, {t.position.x, t.position.y, t.position.z});
        out += ", \"rotation\": ";
        Numbers(out, {t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w});
        out += ", \"scale\": ";
        Numbers(out, {t.scale.x, t.scale.y, t.scale.z});
        out += '}';
        separator = ",\n";
        if (out.size() >= chunk)
            flush(out);
    }
    out += map.ObjectCount() ? "\n  ],\n" : "],\n";

    out += "  \"waypoints\": [";
    separator = "\n";
    for (const WayPointRecord& w : map.WayPoints())
    {
        out += separator;
        out += "    {\"number\": ";
        out += std::to_string(w.number);
        out += ", \"position\": ";
        Numbers(out, {w.position.x, w.position.y, w.position.z});
        out += ", \"parameter\": ";
        Number(out, w.parameter);
        out += '}';
        separator = ",\n";
    }
    out += map.WayPoints().empty() ? "],\n" : "\n  ],\n";

    out += "  \"paths\": [";
    separator = "\n";
    for (const PathRecord& p : map.Paths())
    {
        out += separator;
        out += "    {\"nodes\": [";
        for (std::size_t i = 0; i < p.nodes.size(); ++i)
        {
            if (i)
                out += ", ";
            out += std::to_string(p.nodes[i].wayPoint);
        }
        out += "]}";
        separator = ",\n";
    }
    out += map.Paths().empty() ? "]\n" : "\n  ]\n";
    out += "}\n";
    flush(out);
}

} // namespace

std::string WriteMapText(const MapModel& map)
{
    std::string text;
    text.reserve(map.ObjectCount() * 180 + 256);
    WriteMapChunks(map, text, SIZE_MAX, [](std::string&) {});
    return text;
}

namespace
{

// A file written beside its target and renamed over it only when every byte
// is on disk, so a failed save leaves the old file as it was.
class AtomicFile
{
public:
    explicit AtomicFile(const std::string& path) : m_path(path)
    {
        std::error_code error;
        // Write through a link to the file it names, keeping the link.
        m_target = fs::path(path);
        if (fs::is_symlink(m_target, error))
            m_target = fs::canonical(m_target, error);
        m_dir = m_target.parent_path().empty() ? fs::path(".") : m_target.parent_path();

        std::string name = m_target.filename().string();
        name.insert(0, 1, '.');
        name += ".saving-XXXXXX";
        m_temp = (m_dir / name).string();
        m_fd = ::mkstemp(m_temp.data());
        if (m_fd < 0)
            throw zep::Error("Cannot save " + m_path + ": " + SystemReason());

        struct stat old{};
        const mode_t mode = ::stat(m_target.c_str(), &old) == 0 ? (old.st_mode & 07777) : [] {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            return static_cast<mode_t>(0666 & ~mask);
        }();
        if (::fchmod(m_fd, mode) != 0)
            Fail(SystemReason());
    }

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // An unfinished file is thrown away.
    ~AtomicFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_committed)
            ::unlink(m_temp.c_str());
    }

    void Write(const char* data, std::size_t size)
    {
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
        if (::fsync(m_fd) != 0)
            Fail(SystemReason());
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 || ::rename(m_temp.c_str(), m_target.c_str()) != 0)
            Fail(SystemReason());
        m_committed = true;
        // Make the rename itself durable.
        const int dirFd = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY);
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

    std::string m_path;
    fs::path m_target;
    fs::path m_dir;
    std::string m_temp;
    int m_fd = -1;
    bool m_committed = false;
};

} // namespace

void WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    AtomicFile file(path);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}

void SaveMapFile(const MapModel& map, const std::string& path)
{
    AtomicFile file(path);
    std::string chunk;
    constexpr std::size_t ChunkBytes = 1 << 20;
    chunk.reserve(ChunkBytes + 4096);
    WriteMapChunks(map, chunk, ChunkBytes, [&](std::string& text) {
        file.Write(text.data(), text.size());
        text.clear();
    });
    file.Commit();
}

} // namespace vel::game
