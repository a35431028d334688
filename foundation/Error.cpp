#include "foundation/Error.h"

#include "foundation/Log.h"

namespace zep
{

namespace
{
thread_local int quiet = 0;
}

QuietErrors::QuietErrors()
{
    ++quiet;
}

QuietErrors::~QuietErrors()
{
    --quiet;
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
    if (quiet > 0)
        return;
    // Three separate writes, each skipped once static destruction began. If
    // the log cannot be written, its own error replaces this one.
    appLog << "Error: ";
    appLog << what();
    appLog << '\n';
}

} // namespace zep
