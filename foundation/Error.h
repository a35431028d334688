#pragma once

#include <exception>
#include <memory>
#include <string>

namespace zep
{

// The editor's exception. Building one writes "Error: " and the message to
// the application log, so the log holds every error, also those a handler
// only shows or passes over.
class Error : public std::exception
{
public:
    explicit Error(const char* message);
    explicit Error(const std::string& message);

    const char* what() const noexcept override;

protected:
    // Builds an error without logging it: the log reports its own failure
    // this way, so that it is never re-entered while it fails.
    struct Unlogged
    {
    };
    Error(Unlogged, const std::string& message);

private:
    void WriteToLog() const;

    // Shared so that copying an error (as throwing does) cannot fail.
    std::shared_ptr<const std::string> m_message;
};

// While one lives on a thread, errors built on that thread are not logged:
// for work that reports its failures itself, once (a backup retried every
// minute into a full disk).
class QuietErrors
{
public:
    QuietErrors();
    ~QuietErrors();
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
};

// A file that the user may not write: saving over it needs their say-so.
class ReadOnlyFileError : public Error
{
public:
    using Error::Error;
};

} // namespace zep
