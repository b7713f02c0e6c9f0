// Start-up of the program, measured from outside as a user meets it: from the process start
// to its main window shown (offscreen, warm data folder: the second and later starts), and
// the peak resident memory of the whole run. Beside each, in the same run, a bare
// QMainWindow + QMdiArea program does the same. Also the headless mode (start, first showing,
// shutdown at the end of an empty input) beside a bare QCoreApplication.
//
// The summary at the end gives the ratios (aim: at most 1.5 times the time and 1.3 times the
// memory of the bare window).
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Run
{
    double seconds = 0; // to the "shown" line (or to the end when there is none)
    long peakKb = 0;
    bool ok = false;
};

// Starts `program` with `arguments`, times the first "shown" on its standard output (or its
// end), and reads its peak resident memory when it has ended.
Run runOnce(const std::string &program, const std::vector<std::string> &arguments, bool untilShown)
{
    Run run;
    int out[2];
    if (::pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return run;
    }
    std::string text;
    char buffer[4096];
    bool shown = false;
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
        if (untilShown && !shown && text.find("shown") != std::string::npos) {
            shown = true;
            run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    ::close(out[0]);
    int status = 0;
    struct rusage usage = {};
    ::wait4(pid, &status, 0, &usage);
    if (!untilShown)
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && (shown || !untilShown);
    return run;
}

struct Totals
{
    double seconds = 0;
    double peakKb = 0;
    int runs = 0;
};
std::map<std::string, Totals> totals;

void measure(benchmark::State &state, const char *name, const std::string &program,
             const std::vector<std::string> &arguments, bool untilShown)
{
    // One start first, so every measured start is a warm one (data folder made, files cached).
    runOnce(program, arguments, untilShown);
    double peak = 0;
    for (auto _ : state) {
        const Run run = runOnce(program, arguments, untilShown);
        if (!run.ok) {
            state.SkipWithError("the program did not start and end cleanly");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak += double(run.peakKb);
        Totals &t = totals[name];
        t.seconds += run.seconds;
        t.peakKb += double(run.peakKb);
        ++t.runs;
    }
    state.counters["peak_rss_kb"] = peak / double(state.iterations());
}

void BM_BareWindowStart(benchmark::State &state)
{
    measure(state, "bare window", BARE_BINARY, {}, true);
}
void BM_KivoWindowStart(benchmark::State &state)
{
    measure(state, "kivo window", KIVO_BINARY, {}, true);
}
void BM_BareCoreStart(benchmark::State &state)
{
    measure(state, "bare core", BARE_BINARY, {"--headless"}, false);
}
void BM_KivoHeadlessStart(benchmark::State &state)
{
    measure(state, "kivo headless", KIVO_BINARY, {"--headless"}, false);
}

BENCHMARK(BM_BareWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_KivoWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_BareCoreStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_KivoHeadlessStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void summary(const char *what, const char *reference)
{
    const Totals &a = totals[what];
    const Totals &b = totals[reference];
    if (a.runs == 0 || b.runs == 0)
        return;
    const double time = (a.seconds / a.runs) / (b.seconds / b.runs);
    const double memory = (a.peakKb / a.runs) / (b.peakKb / b.runs);
    std::printf("%-14s %7.1f ms %8.0f kB   vs %-12s %7.1f ms %8.0f kB   time x%.2f  memory x%.2f\n", what,
                1000 * a.seconds / a.runs, a.peakKb / a.runs, reference, 1000 * b.seconds / b.runs,
                b.peakKb / b.runs, time, memory);
}

} // namespace

int main(int argc, char **argv)
{
    // Every run in one temporary profile, on the offscreen platform, away from the user's
    // desktop settings and running client.
    QTemporaryDir home;
    const std::string root = home.path().toStdString();
    for (const char *sub : {"/appdata", "/data", "/config", "/runtime"})
        QDir().mkpath(QString::fromStdString(root + sub));
    ::chmod((root + "/runtime").c_str(), 0700);
    ::setenv("APPDATA", (root + "/appdata").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("KIVO_QUIT_AFTER_SHOW", "1", 1);
    ::setenv("KIVO_IDENT_LISTEN", "127.0.0.1:0", 1);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n");
    summary("kivo window", "bare window");
    summary("kivo headless", "bare core");
    return 0;
}
