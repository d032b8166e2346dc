// The whole program started as scripts/run.sh starts it (every module of the program's folder
// registered, here into a private registry, with a runtime folder of its own), timed from its
// start until its main window is mapped on a private X server; beside a bare frame of the window
// layer (zepbareframe) started the same way. ZepMain with no file and with the million-note file
// (bench/midifile/MillionNoteFile.h), each with a private JACK server (jackd on its dummy
// driver) running and without one. The program is killed once its window is mapped; each start
// has a fresh runtime folder, so none hands its file to one before it. An untimed first start,
// closed as the user closes it, leaves the plug-in scan's cache and the profile behind first.
// The exit: ZepMain with no file (an unmodified song), started and left to settle, timed from
// SIGTERM, or from the key that picks File > Exit in the opened File menu, until the process has
// ended; beside the bare frame ended the same way (SIGTERM ends it as the signal's default does).
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/midifile/MillionNoteFile.h"
#include "bench/support/Spawn.h"

namespace {

using Clock = std::chrono::steady_clock;
using zep::bench::ProgramFolder;
using zep::bench::RunProgram;

// An environment built from this process's with some names set.
class Environment {
 public:
  Environment() {
    for (char** e = environ; *e; ++e) m_entries.emplace_back(*e);
  }
  void Set(const std::string& name, const std::string& value) {
    const std::string head = name + "=";
    for (std::string& e : m_entries)
      if (e.compare(0, head.size(), head) == 0) {
        e = head + value;
        return;
      }
    m_entries.push_back(head + value);
  }
  char** Get() {
    m_pointers.clear();
    for (std::string& e : m_entries) m_pointers.push_back(e.data());
    m_pointers.push_back(nullptr);
    return m_pointers.data();
  }

 private:
  std::vector<std::string> m_entries;
  std::vector<char*> m_pointers;
};

// Started with its output on /dev/null; its descriptors without close-on-exec go with it.
pid_t Start(const std::vector<std::string>& args, char** env) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// A server the run starts (the X server, jackd): as Start, and told to end when this process
// does, however it ends (killed too), so that none is left behind to fill the machine's table of
// JACK servers.
pid_t StartServer(const std::vector<std::string>& args, char** env) {
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: only calls that are safe between fork and exec.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  execvpe(argv[0], argv.data(), env);
  _exit(127);
}

// Ends the process with `signal`; one that is still there after five seconds is killed.
void Stop(pid_t pid, int signal) {
  if (pid <= 0) return;
  kill(pid, signal);
  int status = 0;
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid, &status, WNOHANG) != 0) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

// A private X server that picks its display itself, watched for top-level windows being mapped.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    m_pid = StartServer({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x900x24", "-nolisten", "tcp",
                   "-noreset"},
                  environ);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (m_pid > 0 && Clock::now() < end && number.find('\n') == std::string::npos) {
      if (poll(&p, 1, 200) <= 0) continue;
      char c = 0;
      if (read(fds[0], &c, 1) != 1) break;
      number += c;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) return;
    m_name = ":" + number;
    m_display = XOpenDisplay(m_name.c_str());
    if (!m_display) return;
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    XSync(m_display, False);
  }
  ~XServer() {
    if (m_display) XCloseDisplay(m_display);
    Stop(m_pid, SIGTERM);
  }
  bool Ready() const { return m_display != nullptr; }
  const std::string& Name() const { return m_name; }
  void Drain() {
    XSync(m_display, False);
    while (XPending(m_display)) {
      XEvent e;
      XNextEvent(m_display, &e);
    }
  }
  // Waits until a top-level window whose name holds `title` is mapped: the window, or 0 after
  // `seconds`.
  Window WaitMapped(const std::string& title, double seconds) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    pollfd p{ConnectionNumber(m_display), POLLIN, 0};
    while (Clock::now() < end) {
      while (XPending(m_display)) {
        XEvent e;
        XNextEvent(m_display, &e);
        if (e.type != MapNotify) continue;
        char* name = nullptr;
        const bool named = XFetchName(m_display, e.xmap.window, &name) && name;
        const bool found = named && std::strstr(name, title.c_str());
        if (name) XFree(name);
        if (found) return e.xmap.window;
      }
      poll(&p, 1, 5);
    }
    return 0;
  }
  // Waits until any top-level window is mapped (a menu's popup): false after `seconds`.
  bool WaitAnyMapped(double seconds) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    pollfd p{ConnectionNumber(m_display), POLLIN, 0};
    while (Clock::now() < end) {
      while (XPending(m_display)) {
        XEvent e;
        XNextEvent(m_display, &e);
        if (e.type == MapNotify) return true;
      }
      poll(&p, 1, 5);
    }
    return false;
  }
  // Asks the window to close as a window manager does (WM_DELETE_WINDOW).
  void Close(Window window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &e);
    XFlush(m_display);
  }

 private:
  pid_t m_pid = -1;
  std::string m_name;
  Display* m_display = nullptr;
};

// What every start shares: the X server, a work folder with the registry that scripts/run.sh
// would write (every module of the program's folder registered), and the JACK server once asked.
struct Session {
  Session() {
    char dir[] = "/tmp/zep-bench-startup-XXXXXX";
    if (!mkdtemp(dir)) return;
    work = dir;
    env.Set("ZEP_REGISTRY_DIR", work + "/reg");
    env.Set("ZEP_BIN_DIR", bin);
    env.Set("XDG_DATA_HOME", work + "/data");
    env.Set("XDG_CONFIG_HOME", work + "/config");
    env.Set("QT_QPA_PLATFORM", "xcb");
    env.Set("DISPLAY", x.Name());
    env.Set("JACK_NO_AUDIO_RESERVATION", "1");
    for (const std::string& folder : {bin, bin + "/staff"}) {
      DIR* d = opendir(folder.c_str());
      if (!d) continue;
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() < 4 || name.compare(name.size() - 3, 3, ".so") != 0 || name.rfind("lib", 0) == 0) continue;
        RunProgram({bin + "/zepregsvr", "-s", folder + "/" + name}, env.Get());
      }
      closedir(d);
    }
    RunProgram({bin + "/zepregkey", "Software\\Veltra\\DatabaseManager", "{9815CF9D-B24E-40E8-8450-9B63E8BF9C89}"},
               env.Get());
    // A first start, untimed, ended as the user ends it: the plug-in scan's cache and the profile
    // are kept, as for every start but a new installation's first.
    if (!x.Ready()) return;
    const std::string runtime = work + "/first";
    mkdir(runtime.c_str(), 0700);
    x.Drain();
    const pid_t pid = Start({bin + "/ZepMain"}, Env(false, runtime));
    if (const Window w = pid > 0 ? x.WaitMapped("Song1", 120) : 0) x.Close(w);
    const auto end = Clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (pid > 0 && Clock::now() < end && waitpid(pid, &status, WNOHANG) == 0) usleep(50000);
    if (pid > 0 && waitpid(pid, &status, WNOHANG) == 0) Stop(pid, SIGKILL);
  }
  ~Session() {
    Stop(jack, SIGTERM);
    std::error_code ec;
    if (!work.empty()) std::filesystem::remove_all(work, ec);
  }
  // The private JACK server, started when first asked: false when it does not answer.
  bool Jack() {
    if (jack <= 0 && !jackTried) {
      jackTried = true;
      env.Set("JACK_DEFAULT_SERVER", Server());
      env.Set("JACK_NO_START_SERVER", "1");
      jack = StartServer({"jackd", "-n", Server(), "-d", "dummy", "-r", "48000", "-p", "256"}, env.Get());
      const auto end = Clock::now() + std::chrono::seconds(30);
      while (jack > 0 && Clock::now() < end && !RunProgram({"jack_lsp"}, env.Get()).ok) usleep(100000);
      if (!RunProgram({"jack_lsp"}, env.Get()).ok) {
        Stop(jack, SIGTERM);
        jack = -1;
      }
    }
    return jack > 0;
  }
  std::string Server() const { return "zep-bench-startup-" + std::to_string(getpid()); }
  // The environment of a start with or without the private JACK server.
  char** Env(bool withJack, const std::string& runtime) {
    env.Set("JACK_DEFAULT_SERVER", withJack ? Server() : Server() + "-none");
    env.Set("JACK_NO_START_SERVER", "1");
    env.Set("XDG_RUNTIME_DIR", runtime);
    return env.Get();
  }

  XServer x;
  std::string bin = ProgramFolder();
  std::string work;
  Environment env;
  pid_t jack = -1;
  bool jackTried = false;
};

Session* g_session = nullptr;

// Made at the first benchmark's start and ended at the process's exit, so that its JACK server
// and folders go with the run, one whose benchmark failed too.
Session& TheSession() {
  if (!g_session) {
    g_session = new Session;
    std::atexit([] {
      delete g_session;
      g_session = nullptr;
    });
  }
  return *g_session;
}

// The session with its X server (and the JACK server when asked), or null with the benchmark
// skipped for what is missing.
Session* ReadySession(benchmark::State& state, bool withJack) {
  Session& s = TheSession();
  if (!s.x.Ready()) {
    state.SkipWithError("no private X server (Xvfb)");
    return nullptr;
  }
  if (withJack && !s.Jack()) {
    state.SkipWithError("no private JACK server (jackd)");
    return nullptr;
  }
  return &s;
}

// Each start: a fresh runtime folder, the program started, the time until its window named
// `title` is mapped, the program killed.
void Starts(benchmark::State& state, const std::vector<std::string>& args, const std::string& title, bool withJack) {
  Session* ready = ReadySession(state, withJack);
  if (!ready) return;
  Session& s = *ready;
  for (auto _ : state) {
    const std::string runtime = s.work + "/run-" + std::to_string(state.iterations());
    mkdir(runtime.c_str(), 0700);
    char** env = s.Env(withJack, runtime);
    s.x.Drain();
    const auto start = Clock::now();
    const pid_t pid = Start(args, env);
    const bool mapped = pid > 0 && s.x.WaitMapped(title, 60) != 0;
    const auto end = Clock::now();
    Stop(pid, SIGKILL);
    std::error_code ec;
    std::filesystem::remove_all(runtime, ec);
    if (!mapped) {
      state.SkipWithError("no window was mapped");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

// Waits for the child's end: false when it is still there after `seconds`.
bool Ended(pid_t pid, double seconds) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > end) return false;
    usleep(200);
  }
  return true;
}

enum class Ending { kSignal, kMenu };

// Each exit (one an iteration, seven repetitions: a busy disk's slow sync shows in the mean, the
// median stays): a fresh runtime folder, the program started until its window named `title` is
// mapped and left to settle, then the time from SIGTERM (or from the key that picks Exit in the
// File menu opened with Alt+F) until the process has ended.
void Exits(benchmark::State& state, const std::string& program, const std::string& title, bool withJack, Ending how) {
  Session* ready = ReadySession(state, withJack);
  if (!ready) return;
  Session& s = *ready;
  std::vector<std::string> args{program};
  if (program.find("zepbareframe") != std::string::npos) args.push_back(title);
  for (auto _ : state) {
    const std::string runtime = s.work + "/exit-" + std::to_string(state.iterations());
    mkdir(runtime.c_str(), 0700);
    char** env = s.Env(withJack, runtime);
    s.x.Drain();
    const pid_t pid = Start(args, env);
    const Window window = pid > 0 ? s.x.WaitMapped(title, 60) : 0;
    const char* problem = window ? nullptr : "no window was mapped";
    usleep(1500000);  // the start-up's own notices are handled
    if (!problem && how == Ending::kMenu) {
      s.x.Drain();
      const std::string id = std::to_string(window);
      if (!RunProgram({"xdotool", "windowfocus", "--sync", id}, env).ok || !RunProgram({"xdotool", "key", "alt+f"}, env).ok ||
          !s.x.WaitAnyMapped(10))
        problem = "the File menu did not open";
    }
    const auto start = Clock::now();
    if (!problem) {
      if (how == Ending::kSignal)
        kill(pid, SIGTERM);
      else
        RunProgram({"xdotool", "key", "x"}, env);
      if (!Ended(pid, 20)) problem = "the program did not end";
    }
    const auto end = Clock::now();
    Stop(pid, SIGKILL);
    std::error_code ec;
    std::filesystem::remove_all(runtime, ec);
    if (problem) {
      state.SkipWithError(problem);
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

std::string Base(const std::string& path) { return path.substr(path.rfind('/') + 1); }

void BM_StartBareFrame(benchmark::State& state) {
  Starts(state, {TheSession().bin + "/zepbareframe", "Bare Frame"}, "Bare Frame", false);
}
void BM_StartZepMainEmpty(benchmark::State& state) {
  Starts(state, {TheSession().bin + "/ZepMain"}, "Song1", false);
}
void BM_StartZepMainEmptyWithJack(benchmark::State& state) {
  Starts(state, {TheSession().bin + "/ZepMain"}, "Song1", true);
}
void BM_StartZepMainMillionNotes(benchmark::State& state) {
  const std::string& file = zep::bench::MillionNoteFile();
  Starts(state, {TheSession().bin + "/ZepMain", file}, Base(file), false);
}
void BM_StartZepMainMillionNotesWithJack(benchmark::State& state) {
  const std::string& file = zep::bench::MillionNoteFile();
  Starts(state, {TheSession().bin + "/ZepMain", file}, Base(file), true);
}

void BM_ExitBareFrameBySignal(benchmark::State& state) {
  Exits(state, TheSession().bin + "/zepbareframe", "Bare Frame", false, Ending::kSignal);
}
void BM_ExitZepMainBySignal(benchmark::State& state) {
  Exits(state, TheSession().bin + "/ZepMain", "Song1", false, Ending::kSignal);
}
void BM_ExitZepMainBySignalWithJack(benchmark::State& state) {
  Exits(state, TheSession().bin + "/ZepMain", "Song1", true, Ending::kSignal);
}
void BM_ExitBareFrameFromMenu(benchmark::State& state) {
  Exits(state, TheSession().bin + "/zepbareframe", "Bare Frame", false, Ending::kMenu);
}
void BM_ExitZepMainFromMenu(benchmark::State& state) {
  Exits(state, TheSession().bin + "/ZepMain", "Song1", false, Ending::kMenu);
}
void BM_ExitZepMainFromMenuWithJack(benchmark::State& state) {
  Exits(state, TheSession().bin + "/ZepMain", "Song1", true, Ending::kMenu);
}

}  // namespace

BENCHMARK(BM_StartBareFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartZepMainEmpty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartZepMainEmptyWithJack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartZepMainMillionNotes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartZepMainMillionNotesWithJack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExitBareFrameBySignal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExitZepMainBySignal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExitZepMainBySignalWithJack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExitBareFrameFromMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExitZepMainFromMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExitZepMainFromMenuWithJack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
