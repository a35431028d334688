#pragma once

#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Watches the script runs from a thread of its own: a run still going after
// the limit has `ask` called there (the window waits for the script), and
// when it answers true, `stop` (thread-safe) ends the script.
class ScriptWatch
{
public:
    ScriptWatch(int milliseconds, std::function<bool(const QString& file, const std::function<bool()>& running)> ask,
                std::function<void()> stop);
    ~ScriptWatch();
    void Started(const QString& file);
    void Ended();

private:
    void Loop();
    bool Running(unsigned long long run);

    const int m_limit;
    std::function<bool(const QString&, const std::function<bool()>&)> m_ask;
    std::function<void()> m_stop;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned long long m_run = 0; // counts runs; odd while one goes on
    QString m_file;
    bool m_quit = false;
    std::thread m_thread;
};
