/*
 * Runs a fixed chain of measurements and writes each result as a line to a file descriptor taken
 * from the environment. An idle handler waits for the first frame, then nested one-shot timers
 * count the frames of an idle stretch and time the replacement of the map. Timers, not sleeps,
 * keep the event loop running, so the editor can draw as usual meanwhile.
 */
#include "app/BenchProbe.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "engine/Engine.h"

namespace
{

int g_fd = -1;

void Say(const std::string& line)
{
    const std::string text = line + "\n";
    if (::write(g_fd, text.data(), text.size()) < 0)
        std::perror("probe");
}

unsigned long long Frames()
{
    return theApp.m_pWorld ? theApp.m_pWorld->GetFrameCount() : 0;
}

void MeasureIdleThenClose()
{
    const char* seconds = std::getenv("VEL_PROBE_IDLE");
    const int idleMs = (seconds ? std::atoi(seconds) : 10) * 1000;
    QTimer::singleShot(1000, [idleMs] {
        const unsigned long long before = Frames();
        Say("idle-start");
        QTimer::singleShot(idleMs, [before] {
            Say("idle-end " + std::to_string(Frames() - before));
            const auto start = std::chrono::steady_clock::now();
            // Called on the document itself, so the save prompt of DocumentManager::OnFileNew
            // neither blocks the run nor counts in the time.
            theApp.GetDocument()->OnNewDocument();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            Say("closed " + std::to_string(ms));
            // Out without closing windows, which would ask about changes.
            QCoreApplication::exit(0);
        });
    });
}

} // namespace

void BenchProbe::StartIfAsked()
{
    const char* fd = std::getenv("VEL_PROBE_FD");
    if (!fd)
        return;
    g_fd = std::atoi(fd);
    auto ready = std::make_shared<bool>(false);
    // Idle handlers run after the idle pass's frame: the first pass that
    // follows a drawn frame also has every pane filled.
    theApp.AddIdleHandler([ready] {
        // The handler stays registered, so the shared flag makes the sequence start only once.
        if (*ready || Frames() == 0)
            return;
        *ready = true;
        Say("ready");
        MeasureIdleThenClose();
    });
}
