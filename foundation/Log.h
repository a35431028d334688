#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

namespace zep
{

enum LogOpenFlags
{
    Append = 1,
    Truncate = 2,
};

// Opens `fileName` beside the executable, or in the working directory when
// that fails. Throws Error "Unable to write file <fileName>" (without logging
// it) when neither place can be written.
std::unique_ptr<std::ofstream> OpenLogFile(const std::string& fileName, LogOpenFlags flags);

// The application log. Keeps no file open between writes: every insertion
// opens the file, appends and closes it, so a line is on disk as soon as it
// is written. Writes after static destruction has begun are dropped.
class Log
{
public:
    explicit Log(const char* fileName = "appLog.txt");
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    template <class T>
    Log& operator<<(const T& value)
    {
        if (!destroyed && !off)
        {
            const std::unique_ptr<std::ofstream> stream = Open(Append);
            *stream << value;
            if (HasListener())
            {
                std::ostringstream text;
                text << value;
                Tell(text.str());
            }
        }
        return *this;
    }

    // Empties the file (the start of a run).
    void Truncate();
    // Called with every whole line written from now on (without its line
    // break), from the thread that wrote it; null: nobody.
    void SetListener(std::function<void(const std::string&)> listener);
    // Writes exactly to `path` from now on (no folder is tried instead).
    void SetPath(const std::string& path) { fileName = path; fixedPath = true; }
    // No file at all from here on: for command-line tools, which report on
    // standard error instead.
    void TurnOff() { off = true; }

    bool IsDestroyed() const { return destroyed; }
    const std::string& FileName() const { return fileName; }

private:
    std::unique_ptr<std::ofstream> Open(LogOpenFlags flags) const;
    bool HasListener();
    void Tell(const std::string& text);
    std::mutex listenerMutex;
    std::function<void(const std::string&)> listener;
    std::string pendingLine; // written so far without a line break

    bool destroyed = false;
    bool off = false;
    bool fixedPath = false;
    std::string fileName;
};

extern Log appLog;

} // namespace zep
