// The editor as a designer meets it, in a real window (run under Xvfb):
// how long a map adds to the start, the memory it adds per object, what an
// idle editor costs, and closing a big map; next to the engine's own load
// of the same files (velmap info), run the same way (fresh processes, the
// files warm in the page cache).
//   editor_bench [OBJECTS...]   (default 100000 1000000 10000000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using Clock = std::chrono::steady_clock;

namespace
{

std::string g_bin;
std::string g_home;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int keepFd = -1)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    envStrings.insert(envStrings.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01 /*O_WRONLY*/, 0);
    (void)keepFd;
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Wait(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Wall time of one run of a command, in seconds.
double TimeRun(const std::vector<std::string>& args)
{
    const auto start = Clock::now();
    const pid_t pid = Spawn(args, {});
    if (pid < 0 || Wait(pid) != 0)
        return -1;
    return Seconds(start);
}

// The middle of three runs.
double MedianRun(const std::vector<std::string>& args)
{
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(TimeRun(args));
    std::sort(runs.begin(), runs.end());
    return runs[1];
}

// A number from a /proc status file ("/proc/PID" or a thread's path).
long StatusField(const std::string& proc, const char* field)
{
    std::ifstream in(proc + "/status");
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::string(field).size());
    }
    return 0;
}

// Calls `each` with the /proc path of every thread of the process.
template <class Each>
void ForEachThread(pid_t pid, Each each)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return;
    while (dirent* e = readdir(dir))
    {
        if (e->d_name[0] != '.')
            each(tasks + "/" + e->d_name);
    }
    closedir(dir);
}

// CPU seconds of the whole process, to the nanosecond (the clock ticks of
// /proc/PID/stat are 10 ms: a tenth of the idle goal).
double CpuSeconds(pid_t pid)
{
    double total = 0;
    ForEachThread(pid, [&](const std::string& task) {
        std::ifstream in(task + "/schedstat");
        double ns = 0;
        in >> ns;
        total += ns / 1e9;
    });
    return total;
}

// Times any thread of the process was switched in: its wake-ups.
long WakeUps(pid_t pid)
{
    long total = 0;
    ForEachThread(pid, [&](const std::string& task) {
        total += StatusField(task, "voluntary_ctxt_switches:") + StatusField(task, "nonvoluntary_ctxt_switches:");
    });
    return total;
}

struct EditorRun
{
    double ready = -1; // seconds from exec to the first frame with the panes filled
    long rssKb = 0;
    double idleCpu = 0, idleWakeUps = 0, idleSeconds = 0;
    long idleFrames = -1;
    double closeMs = -1;
};

EditorRun RunEditor(const std::string& map, int idleSeconds)
{
    EditorRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return run;
    const auto start = Clock::now();
    const pid_t pid = Spawn({g_bin + "/MapEditor", map},
                            {"VEL_PROBE_FD=" + std::to_string(pipeFds[1]), "VEL_PROBE_IDLE=" + std::to_string(idleSeconds),
                             "XDG_CONFIG_HOME=" + g_home + "/config", "XDG_DATA_HOME=" + g_home + "/data",
                             "XDG_CACHE_HOME=" + g_home + "/cache"});
    close(pipeFds[1]);
    if (pid < 0)
        return run;
    FILE* probe = fdopen(pipeFds[0], "r");
    char line[256];
    double cpuAtStart = 0;
    long wakeUpsAtStart = 0;
    Clock::time_point idleStart;
    while (std::fgets(line, sizeof line, probe))
    {
        const std::string said(line);
        if (said.rfind("ready", 0) == 0)
        {
            run.ready = Seconds(start);
            run.rssKb = StatusField("/proc/" + std::to_string(pid), "VmRSS:");
        }
        else if (said.rfind("idle-start", 0) == 0)
        {
            cpuAtStart = CpuSeconds(pid);
            wakeUpsAtStart = WakeUps(pid);
            idleStart = Clock::now();
        }
        else if (said.rfind("idle-end", 0) == 0)
        {
            run.idleSeconds = Seconds(idleStart);
            run.idleCpu = CpuSeconds(pid) - cpuAtStart;
            run.idleWakeUps = static_cast<double>(WakeUps(pid) - wakeUpsAtStart);
            run.idleFrames = std::atol(line + 9);
        }
        else if (said.rfind("closed", 0) == 0)
            run.closeMs = std::atof(line + 7);
    }
    fclose(probe);
    Wait(pid);
    return run;
}

std::string Generate(long objects)
{
    const std::string path = "/tmp/velmor-editor-bench-" + std::to_string(objects) + ".velMap";
    if (TimeRun({g_bin + "/velmap", "generate", "--objects", std::to_string(objects), path}) < 0)
    {
        std::fprintf(stderr, "cannot generate %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    const std::string self = argv[0];
    g_bin = self.substr(0, self.rfind('/'));
    char home[] = "/tmp/velmor-editor-bench-XXXXXX";
    if (!mkdtemp(home))
        return 1;
    g_home = home;
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atol(argv[i]));
    if (sizes.empty())
        sizes = {100000, 1000000, 10000000};

    const std::string empty = Generate(0);
    const double infoEmpty = MedianRun({g_bin + "/velmap", "info", empty});
    EditorRun emptyRun = RunEditor(empty, 0);
    for (int i = 0; i < 2; ++i) // the fastest of three empty starts
    {
        const EditorRun again = RunEditor(empty, 0);
        if (again.ready > 0 && again.ready < emptyRun.ready)
            emptyRun = again;
    }
    std::printf("empty map: editor start %.3f s, %ld KB; velmap info %.3f s\n", emptyRun.ready, emptyRun.rssKb,
                infoEmpty);
    for (const long n : sizes)
    {
        const std::string map = Generate(n);
        const double info = MedianRun({g_bin + "/velmap", "info", map});
        const bool idleHere = n == 100000;
        const EditorRun run = RunEditor(map, idleHere ? 10 : 0);
        if (run.ready < 0)
        {
            std::printf("%ld objects: the editor did not start\n", n);
            continue;
        }
        const double added = run.ready - emptyRun.ready, load = info - infoEmpty;
        std::printf("%ld objects: editor start %.3f s (map adds %.3f s); velmap info %.3f s (load %.3f s)\n", n,
                    run.ready, added, info, load);
        // The biggest map is held to the tighter goal: by then the reader is all the open does.
        const double goal = n >= 10000000 ? 1.2 : 1.5;
        std::printf("  %-52s %8.2f  (goal <= %g) %s\n", "start added by the map / velmap info's load", added / load,
                    goal, Verdict(added / load <= goal));
        const double perObject = static_cast<double>(run.rssKb - emptyRun.rssKb) * 1024 / static_cast<double>(n);
        std::printf("  %-52s %8.0f  %s\n", "editor bytes per object above the empty editor", perObject,
                    n >= 1000000 ? (perObject <= 450 ? "(goal <= 450) met" : "(goal <= 450) MISSED") : "");
        if (run.closeMs >= 0)
            std::printf("  %-52s %8.1f  %s\n", "closing the map (File > New), ms", run.closeMs,
                        n == 1000000 ? (run.closeMs < 500 ? "(goal < 500) met" : "(goal < 500) MISSED")
                                     : "(the goal is at 1M)");
        if (idleHere && run.idleFrames >= 0)
        {
            const double perSecond = run.idleWakeUps / run.idleSeconds;
            const double core = run.idleCpu / run.idleSeconds * 100;
            std::printf("  idle %.0f s: %ld frames drawn (goal 0) %s; %.1f wake-ups a second (goal < 5) %s; "
                        "%.3f %% of a core (goal < 0.1) %s\n",
                        run.idleSeconds, run.idleFrames, Verdict(run.idleFrames == 0), perSecond,
                        Verdict(perSecond < 5), core, Verdict(core < 0.1));
        }
        std::remove(map.c_str());
    }
    std::remove(empty.c_str());
    const std::string cleanup = "rm -rf " + g_home;
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
