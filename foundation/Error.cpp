#include "foundation/Error.h"

#include "foundation/Log.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace zep
{

namespace
{

// The threads under a QuietErrors, by id: no thread_local here, whose
// dynamic storage in this shared library the leak checker's tracer reads
// badly at exit.
std::mutex quietLock;
std::vector<std::thread::id>& QuietThreads()
{
    static std::vector<std::thread::id> threads;
    return threads;
}

bool IsQuiet()
{
    const std::lock_guard<std::mutex> guard(quietLock);
    const auto& threads = QuietThreads();
    return std::find(threads.begin(), threads.end(), std::this_thread::get_id()) != threads.end();
}

} // namespace

QuietErrors::QuietErrors()
{
    const std::lock_guard<std::mutex> guard(quietLock);
    QuietThreads().push_back(std::this_thread::get_id());
}

QuietErrors::~QuietErrors()
{
    const std::lock_guard<std::mutex> guard(quietLock);
    auto& threads = QuietThreads();
    const auto at = std::find(threads.begin(), threads.end(), std::this_thread::get_id());
    if (at != threads.end())
        threads.erase(at);
}

Error::Error(const char* message) : Error(std::string(message ? message : ""))
{
}

Error::Error(const std::string& message) : m_message(std::make_shared<const std::string>(message))
{
    WriteToLog();
}

Error::Error(Unlogged, const std::string& message)
    : m_message(std::make_shared<const std::string>(message))
{
}

const char* Error::what() const noexcept
{
    return m_message->c_str();
}

void Error::WriteToLog() const
{
    if (IsQuiet())
        return;
    // Three separate writes, each skipped once static destruction began. If
    // the log cannot be written, its own error replaces this one.
    appLog << "Error: ";
    appLog << what();
    appLog << '\n';
}

} // namespace zep
