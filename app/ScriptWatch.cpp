/*
 * Times script runs on a separate thread and asks about one that passes the limit. Started and
 * Ended change the run number under the mutex and wake Loop, which compares numbers to tell
 * whether the run it timed is still on. Destruction waits for an open question to return.
 */
#include "app/ScriptWatch.h"

#include <chrono>

// m_thread is declared last in the class, so the members Loop uses exist before it starts.
ScriptWatch::ScriptWatch(int milliseconds,
                         std::function<bool(const QString&, const std::function<bool()>&)> ask,
                         std::function<void()> stop)
    : m_limit(milliseconds), m_ask(std::move(ask)), m_stop(std::move(stop)), m_thread([this] { Loop(); })
{
}

ScriptWatch::~ScriptWatch()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ScriptWatch::Started(const QString& file)
{
    {
        std::lock_guard lock(m_mutex);
        m_file = file;
        m_run |= 1;
    }
    m_changed.notify_all();
}

void ScriptWatch::Ended()
{
    {
        std::lock_guard lock(m_mutex);
        // Moves to a fresh even number: run 1 ends at 2, and another Ended without a start gives
        // (2 | 1) + 1 = 4.
        m_run = (m_run | 1) + 1;
    }
    m_changed.notify_all();
}

bool ScriptWatch::Running(unsigned long long run)
{
    std::lock_guard lock(m_mutex);
    return m_run == run;
}

void ScriptWatch::Loop()
{
    std::unique_lock lock(m_mutex);
    for (;;)
    {
        m_changed.wait(lock, [this] { return m_quit || (m_run & 1); });
        if (m_quit)
            return;
        const unsigned long long run = m_run;
        if (m_changed.wait_for(lock, std::chrono::milliseconds(m_limit), [&] { return m_quit || m_run != run; }))
            continue;
        const QString file = m_file;
        // Running and Ended take this mutex too; held during the question, it would block them.
        lock.unlock();
        const bool stop = m_ask(file, [this, run] { return Running(run); });
        lock.lock();
        // The run may have ended while the question was open; the answer must not stop a later
        // one.
        if (stop && m_run == run)
            m_stop();
        // Asked once per run: wait for this one to end.
        m_changed.wait(lock, [&] { return m_quit || m_run != run; });
    }
}
