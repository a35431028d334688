#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "game/MapFile.h"

namespace vel::game
{

namespace
{

void Number(std::string& out, float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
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

std::string WriteMapText(const MapModel& map)
{
    std::string out;
    out.reserve(map.ObjectCount() * 140 + 256);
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
    return out;
}

void WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Write through a link to the file it names, keeping the link.
    fs::path target(path);
    if (fs::is_symlink(target, error))
        target = fs::canonical(target, error);
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();

    std::string temp = (dir / ("." + target.filename().string() + ".saving-XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw zep::Error("Cannot save " + path + ": " + SystemReason());

    auto fail = [&](const std::string& reason) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw zep::Error("Cannot save " + path + ": " + reason);
    };

    struct stat old{};
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    if (::fchmod(fd, mode) != 0)
        fail(SystemReason());

    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0)
    {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            fail(SystemReason());
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0)
        fail(SystemReason());
    if (::close(fd) != 0)
    {
        const std::string reason = SystemReason();
        ::unlink(temp.c_str());
        throw zep::Error("Cannot save " + path + ": " + reason);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0)
    {
        const std::string reason = SystemReason();
        ::unlink(temp.c_str());
        throw zep::Error("Cannot save " + path + ": " + reason);
    }
    // Make the rename itself durable.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0)
    {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void SaveMapFile(const MapModel& map, const std::string& path)
{
    WriteFileAtomically(path, WriteMapText(map));
}

} // namespace vel::game
