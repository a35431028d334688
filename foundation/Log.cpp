/*
 * Opens the log's file for one write at a time and cuts the written text into whole lines for a
 * listener. With a fixed path a failed open throws at once; otherwise the executable's folder is
 * tried first and the working directory second. The mutex covers the listener and its unfinished
 * line.
 */
#include "foundation/Log.h"

#include "foundation/Error.h"
#include "foundation/Strings.h"

namespace zep
{

namespace
{

// Reports the log's own failure without logging it.
class LogFileError : public Error
{
public:
    explicit LogFileError(const std::string& message) : Error(Unlogged{}, message) {}
};

std::ios::openmode ModeOf(LogOpenFlags flags)
{
    return std::ios::out | (flags == Truncate ? std::ios::trunc : std::ios::app);
}

} // namespace

std::unique_ptr<std::ofstream> OpenLogFile(const std::string& fileName, LogOpenFlags flags)
{
    const std::ios::openmode mode = ModeOf(flags);
    auto stream = std::make_unique<std::ofstream>(GetModuleDirectoryUtf8() + fileName, mode);
    if (stream->fail())
    {
        stream->clear();
        stream->open(fileName, mode);
    }
    if (stream->fail())
        throw LogFileError("Unable to write file " + fileName);
    return stream;
}

Log::Log(const char* name) : fileName(name)
{
}

Log::~Log()
{
    // A volatile store: the compiler may not drop it as a write to an object
    // that is going away, and writes made after this point must see it.
    *const_cast<volatile bool*>(&destroyed) = true;
}

std::unique_ptr<std::ofstream> Log::Open(LogOpenFlags flags) const
{
    if (!fixedPath)
        return OpenLogFile(fileName, flags);
    auto stream = std::make_unique<std::ofstream>(fileName, ModeOf(flags));
    if (stream->fail())
        throw LogFileError("Unable to write file " + fileName);
    return stream;
}

void Log::SetListener(std::function<void(const std::string&)> newListener)
{
    const std::lock_guard<std::mutex> lock(listenerMutex);
    listener = std::move(newListener);
    // Otherwise the new listener's first line could begin with text written before it was set.
    pendingLine.clear();
}

bool Log::HasListener()
{
    const std::lock_guard<std::mutex> lock(listenerMutex);
    return static_cast<bool>(listener);
}

// Text written as "a\nb" and then "c\n" reaches the listener as "a" and then "bc". The listener
// runs with the mutex held, so it must not write to this log or call SetListener.
void Log::Tell(const std::string& text)
{
    const std::lock_guard<std::mutex> lock(listenerMutex);
    if (!listener)
        return;
    pendingLine += text;
    std::size_t start = 0;
    for (std::size_t end; (end = pendingLine.find('\n', start)) != std::string::npos; start = end + 1)
        listener(pendingLine.substr(start, end - start));
    pendingLine.erase(0, start);
}

void Log::Truncate()
{
    // Opening in this mode is what empties the file. The qualifier is needed because the method
    // hides the enumerator.
    if (!destroyed && !off)
        Open(zep::Truncate);
}

Log appLog;

} // namespace zep
