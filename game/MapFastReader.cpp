#include "game/MapFastReader.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string_view>

#include "game/MapObjectLines.h"

namespace vel::game
{

namespace
{

using namespace reading;

constexpr std::string_view ObjectsOpen = "\n  \"objects\": [\n";
constexpr std::string_view ListClose = "\n  ]";
// The lines of a text in memory are read this much at a time.
constexpr std::size_t SliceBytes = std::size_t{4} << 20;

// The rest of the map around an empty object list, by `readSkeleton`;
// null when it is refused or holds objects.
std::unique_ptr<MapModel> ReadAround(std::string_view head, std::string_view tail, const SkeletonReader& readSkeleton)
{
    // Layers and groups named after the objects are refused by the exact
    // reader (they must come first): so is any mention of them there here.
    if (tail.find("\"layers\"") != std::string_view::npos || tail.find("\"groups\"") != std::string_view::npos)
        return nullptr;
    std::string skeleton;
    skeleton.reserve(head.size() + ObjectsOpen.size() + tail.size());
    skeleton.append(head);
    skeleton += "\n  \"objects\": [";
    skeleton.append(tail);
    std::unique_ptr<MapModel> map = readSkeleton(skeleton);
    return map && map->ObjectCount() == 0 ? std::move(map) : nullptr;
}

// What `read` gives, or null where the fast path leaves the map to the
// exact reader.
template <class Read>
std::unique_ptr<MapModel> UnlessRefused(Read read)
{
    try
    {
        // As the exact reader ends: copies named by reference get their objects.
        std::unique_ptr<MapModel> map = read();
        if (map)
            map->ExpandLinkedCopies();
        return map;
    }
    catch (const NotTaken&)
    {
        return nullptr;
    }
    catch (const ParseFailure&)
    {
        return nullptr;
    }
}

// Batches handed from the reading thread to the inserting one, a few in
// flight at most, so that memory stays at a few chunks whatever the map.
class BatchHandoff
{
public:
    explicit BatchHandoff(int batches)
    {
        for (int i = 0; i < batches; ++i)
            m_free.push_back(std::make_unique<ObjectBatch>());
    }

    // The reading side. Null once the inserting side has stopped.
    std::unique_ptr<ObjectBatch> TakeFree()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || !m_free.empty(); });
        if (m_stopped)
            return nullptr;
        std::unique_ptr<ObjectBatch> batch = std::move(m_free.front());
        m_free.pop_front();
        return batch;
    }
    void PutFull(std::unique_ptr<ObjectBatch> batch, bool last)
    {
        std::lock_guard lock(m_mutex);
        m_full.push_back(std::move(batch));
        m_finished = last;
        m_changed.notify_all();
    }
    void Fail(std::exception_ptr failure)
    {
        std::lock_guard lock(m_mutex);
        m_failure = std::move(failure);
        m_changed.notify_all();
    }

    // The inserting side: the next batch in order, null after the last;
    // rethrows what stopped the reading side.
    std::unique_ptr<ObjectBatch> TakeFull()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_full.empty() || m_finished || m_failure; });
        if (!m_full.empty())
        {
            std::unique_ptr<ObjectBatch> batch = std::move(m_full.front());
            m_full.pop_front();
            return batch;
        }
        if (m_failure)
            std::rethrow_exception(m_failure);
        return nullptr;
    }
    void PutFree(std::unique_ptr<ObjectBatch> batch)
    {
        std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(batch));
        m_changed.notify_all();
    }
    void Stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<ObjectBatch>> m_free, m_full;
    bool m_finished = false, m_stopped = false;
    std::exception_ptr m_failure;
};

// Fills batches by `produce` (false after the last one) and hands each to
// `consume` in order: with `parallel`, reading and parsing run on a thread
// of their own while this one inserts, so that a big map uses both cores.
void ProduceAndConsume(const std::function<bool(ObjectBatch&)>& produce,
                       const std::function<void(const ObjectBatch&)>& consume, bool parallel)
{
    if (!parallel)
    {
        ObjectBatch batch;
        for (bool more = true; more;)
        {
            batch.Clear();
            more = produce(batch);
            consume(batch);
        }
        return;
    }
    BatchHandoff handoff(3);
    std::thread reader([&] {
        try
        {
            for (bool more = true; more;)
            {
                std::unique_ptr<ObjectBatch> batch = handoff.TakeFree();
                if (!batch)
                    return;
                batch->Clear();
                more = produce(*batch);
                handoff.PutFull(std::move(batch), !more);
            }
        }
        catch (...)
        {
            handoff.Fail(std::current_exception());
        }
    });
    // However this side ends (the last batch, a refusal, a cancel), the
    // reader is stopped and joined before what it uses goes away.
    struct Joiner
    {
        BatchHandoff& handoff;
        std::thread& thread;
        ~Joiner()
        {
            handoff.Stop();
            thread.join();
        }
    } joiner{handoff, reader};
    while (std::unique_ptr<ObjectBatch> batch = handoff.TakeFull())
    {
        consume(*batch);
        handoff.PutFree(std::move(batch));
    }
}

// Bytes [from, from + want) of the file into `into`; how many came.
std::size_t ReadAt(int fd, std::size_t from, char* into, std::size_t want)
{
    std::size_t got = 0;
    while (got < want)
    {
        const ssize_t n = ::pread(fd, into + got, want - got, static_cast<off_t>(from + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

} // namespace

std::unique_ptr<MapModel> ReadMapTextFast(const std::string& text, const SkeletonReader& readSkeleton,
                                          const ReadProgress& progress, double progressFrom, std::size_t parallelFrom)
{
    const std::size_t open = text.find(ObjectsOpen);
    if (open == std::string::npos)
        return nullptr;
    const std::size_t first = open + ObjectsOpen.size();
    // Where the list closes: no line of an object holds a line break (no
    // string of the form may), so the first line that closes a list closes
    // it; the lines must end exactly there.
    const std::size_t close = text.find(ListClose, first);
    if (close == std::string::npos)
        return nullptr;
    return UnlessRefused([&]() -> std::unique_ptr<MapModel> {
        // The rest of the map (its layers first of all) by the exact reader,
        // around an empty list; then the lines, straight into the map.
        std::unique_ptr<MapModel> map =
            ReadAround(std::string_view(text).substr(0, open), std::string_view(text).substr(close + 3), readSkeleton);
        if (!map)
            return nullptr;
        const std::size_t lines = static_cast<std::size_t>(std::count(
                                      text.begin() + static_cast<std::ptrdiff_t>(first),
                                      text.begin() + static_cast<std::ptrdiff_t>(close), '\n')) +
                                  1;
        map->Reserve(lines);
        const double span = static_cast<double>(close - first);
        ObjectInserter inserter(*map, [&](std::size_t read) {
            if (progress && !progress(progressFrom + (1 - progressFrom) * static_cast<double>(read) / span))
                throw MapReadCancelled();
        });
        // The lines a slice at a time, each slice's batch pointing into the text.
        ObjectLineParser parser;
        const char* at = text.data() + first;
        const char* const stop = text.data() + close + 1;
        bool done = false;
        const auto produce = [&](ObjectBatch& batch) {
            const char* sliceEnd = static_cast<std::size_t>(stop - at) > SliceBytes ? at + SliceBytes : stop;
            const char* next = parser.Parse(at, sliceEnd, done, batch);
            if (next == at)
                next = parser.Parse(at, stop, done, batch); // a line longer than a slice
            at = next;
            return !done && at < stop;
        };
        ProduceAndConsume(produce, [&](const ObjectBatch& batch) { inserter.Insert(batch); },
                          lines >= parallelFrom);
        if (at != stop || !done)
            return nullptr;
        return inserter.ReferencesHold() ? std::move(map) : nullptr;
    });
}

std::unique_ptr<MapModel> ReadMapFileFast(const std::string& path, const SkeletonReader& readSkeleton,
                                          const ReadProgress& progress, std::size_t chunkBytes,
                                          std::size_t parallelFrom)
{
    // Never blocking: a named pipe is no map (the caller says so).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    const auto size = static_cast<std::size_t>(info.st_size);
    chunkBytes = std::max<std::size_t>(chunkBytes, 16);
    std::string chunk(chunkBytes, '\0');
    const auto readAt = [&](std::size_t from, std::size_t want) {
        return std::string_view(chunk.data(), ReadAt(fd, from, chunk.data(), want));
    };
    // The next chunk from `at` on (empty at the file's end), `at` moved past it.
    std::size_t at = 0;
    const auto next = [&] {
        const std::string_view part = readAt(at, std::min(chunkBytes, size - std::min(size, at)));
        at += part.size();
        return part;
    };
    return UnlessRefused([&]() -> std::unique_ptr<MapModel> {
        // First pass: the head up to the object list, where the list closes
        // (the first line closing a list after it, as in a text) and the
        // tail after it; the lines are only counted.
        constexpr std::size_t HeadLimit = std::size_t{64} << 20;
        std::string head, tail;
        std::size_t open = std::string::npos, close = std::string::npos, lineBreaks = 0;
        while (open == std::string::npos)
        {
            const std::string_view part = next();
            if (part.empty() || head.size() > HeadLimit)
                return nullptr;
            head.append(part);
            const std::size_t from = head.size() > part.size() + ObjectsOpen.size() ? head.size() - part.size() - ObjectsOpen.size() : 0;
            open = head.find(ObjectsOpen, from);
        }
        const std::size_t first = open + ObjectsOpen.size();
        // What of the head lies past the list's opening is looked at again
        // with the rest.
        std::string window = head.substr(first);
        head.resize(open);
        std::size_t windowAt = first; // the file's offset of window[0]
        for (;;)
        {
            const std::size_t found = window.find(ListClose);
            if (found != std::string::npos)
            {
                close = windowAt + found;
                lineBreaks += static_cast<std::size_t>(std::count(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(found), '\n'));
                tail.assign(window, found + 3, std::string::npos);
                break;
            }
            // Keep the last bytes: the closing may straddle two chunks.
            const std::size_t keep = std::min(window.size(), ListClose.size() - 1);
            lineBreaks += static_cast<std::size_t>(std::count(window.begin(), window.end() - static_cast<std::ptrdiff_t>(keep), '\n'));
            window.erase(0, window.size() - keep);
            windowAt = at - window.size();
            const std::string_view part = next();
            if (part.empty())
                return nullptr;
            window.append(part);
        }
        window = std::string();
        for (std::string_view part = next(); !part.empty(); part = next())
            tail.append(part);
        std::unique_ptr<MapModel> map = ReadAround(head, tail, readSkeleton);
        head = tail = std::string();
        if (!map)
            return nullptr;
        map->Reserve(lineBreaks + 1);

        // Second pass: the lines, a chunk at a time, each chunk's batch
        // owning its text; the chunk is freed before the first pass's.
        chunk = std::string();
        const std::size_t end = close + 1; // after the last line's break
        const double span = static_cast<double>(end - first);
        ObjectInserter inserter(*map, [&](std::size_t read) {
            if (progress && !progress(static_cast<double>(read) / span))
                throw MapReadCancelled();
        });
        ObjectLineParser parser;
        std::string carry; // an incomplete line's start, read again with the next chunk
        std::size_t from = first;
        bool done = false;
        const auto produce = [&](ObjectBatch& batch) {
            batch.text.assign(carry);
            const std::size_t had = batch.text.size(), want = std::min(chunkBytes, end - from);
            batch.text.resize(had + want);
            const std::size_t got = ReadAt(fd, from, batch.text.data() + had, want);
            if (got == 0)
                throw NotTaken{}; // the file shrank under us
            batch.text.resize(had + got);
            from += got;
            const char* textEnd = batch.text.data() + batch.text.size();
            carry.assign(parser.Parse(batch.text.data(), textEnd, done, batch), textEnd);
            return from < end;
        };
        ProduceAndConsume(produce, [&](const ObjectBatch& batch) { inserter.Insert(batch); },
                          lineBreaks + 1 >= parallelFrom);
        if (!done || !carry.empty())
            return nullptr;
        return inserter.ReferencesHold() ? std::move(map) : nullptr;
    });
}

} // namespace vel::game
