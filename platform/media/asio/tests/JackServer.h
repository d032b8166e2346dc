// Test helper: a private JACK server on the dummy backend, started and stopped by the test.
// Clients of this process reach it through JACK_DEFAULT_SERVER; child processes are given its
// name in an environment of their own (SpawnChild), never the user's server of the default name.
#pragma once

#include <jack/jack.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/media/JackClientOpen.h"
#include "platform/media/asio/tests/ServerCycles.h"
#include "platform/media/asio/tests/SpawnChild.h"
#include "testing/ToolCheck.h"

namespace media::test {

class JackServer final : public ServerCycles {
 public:
  static bool Installed() { return access("/usr/bin/jackd", X_OK) == 0 || access("/usr/local/bin/jackd", X_OK) == 0; }

  // Starts `jackd -d dummy` at the rate and period under the first name of a small set that no
  // other test holds, under real-time scheduling where the system grants it (elsewhere the
  // server runs without, and a loaded machine makes it miss cycles); false when none comes up
  // in time. The system keeps only a few server entries, and a server that dies without leaving
  // (killed, or its test ended by force) keeps its entry until a server of the same name takes
  // it over: the names are reused, not made afresh for every process, so such entries do not
  // pile up until no server can start. The set and its locks are shared with the Xvfb scripts
  // (main/shell/tests/zepmain_xvfb.py): a name's lock passes to the server, so it is taken
  // exactly while that server runs and tests side by side never meet on one server.
  bool Start(int rate, int period) {
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    // All names held: tests beside this one end within their limits and free theirs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      for (int k = 0; k < kNames; ++k) {
        name_ = k < kNames / 2 ? "zeptest-" + std::to_string(k) : "zepbars-" + std::to_string(k - kNames / 2);
        const int lock = LockName(name_);
        if (lock < 0) continue;
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        const bool foreign = Answers();  // a server nobody's lock stands for: the user's own
        const bool spawned = !foreign && Spawn(rate, period);
        close(lock);
        if (foreign) continue;
        if (!spawned) return false;
        if (Started()) return true;
        if (waitpid(pid_, nullptr, WNOHANG) == 0) Stop();
        pid_ = 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    Stop();
    return false;
  }
  // The server's name, for the programs a test starts as its clients.
  const std::string& Name() const { return name_; }

  // A second client that counts the server's cycles, to tell a slow server from a slow engine,
  // and the cycles it missed (xruns) or began late: a measurement across either proves nothing.
  bool StartProbe() {
    jack_status_t status;
    probe_ = OpenJackClient("cycles", JackNoStartServer, &status);
    if (!probe_) return false;
    jack_set_process_callback(probe_, [](jack_nframes_t, void* arg) {
      auto* self = static_cast<JackServer*>(arg);
      jack_nframes_t frames = 0;
      jack_time_t start = 0, next = 0;
      float period = 0;
      if (jack_get_cycle_times(self->probe_, &frames, &start, &next, &period) == 0) {
        const int64_t lag = (static_cast<int64_t>(jack_get_time()) - static_cast<int64_t>(start)) * 1000;
        for (int64_t seen = self->maxLag_.load(); lag > seen && !self->maxLag_.compare_exchange_weak(seen, lag);) {
        }
      }
      ++self->cycles_;
      return 0;
    }, this);
    jack_set_xrun_callback(probe_, [](void* arg) {
      ++static_cast<JackServer*>(arg)->xruns_;
      return 0;
    }, this);
    return jack_activate(probe_) == 0;
  }
  int Cycles() const override { return cycles_; }
  int Xruns() const { return xruns_.load(); }
  // The longest delay of a cycle's start since the last ResetLag, in nanoseconds.
  int64_t MaxLag() const { return maxLag_.load(); }
  void ResetLag() { maxLag_ = 0; }

  void Stop() {
    if (probe_) {
      jack_deactivate(probe_);
      jack_client_close(probe_);
      probe_ = nullptr;
    }
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = 0;
  }
  // The server dies without telling its clients (a crash).
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
  }
  ~JackServer() { Stop(); }

 private:
  // More names than the system's eight server entries: every name a test ever gave a server, so
  // that an entry left by a killed server is taken back by the next server of its name.
  static constexpr int kNames = 12;

  // Synchronous (-S): a cycle ends once every client has run it. On a busy machine a client that
  // comes late then makes the cycle late instead of missing it, and what its input port held in
  // that cycle is not lost (the asynchronous server goes on without it and drops that input).
  bool Spawn(int rate, int period) {
    pid_ = SpawnChild({"jackd", "-R", "-S", "-n", name_, "-d", "dummy", "-r", std::to_string(rate), "-p",
                       std::to_string(period)},
                      name_, "/dev/null");
    return pid_ > 0;
  }
  // Waits until the spawned server takes clients; false when it ended or did not within 10 s.
  bool Started() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) return false;
      if (Answers()) return waitpid(pid_, &status, WNOHANG) == 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // An open descriptor holding the name's lock (inherited by the server spawned next), or -1
  // when another test holds it.
  static int LockName(const std::string& name) {
    const char* tmp = getenv("TMPDIR");
    const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/zep-jack-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    const int fd = open((folder + "/" + name + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }
  // Whether a server of the current name takes a client.
  static bool Answers() {
    jack_status_t status;
    jack_client_t* c = OpenJackClient("probe", JackNoStartServer, &status);
    if (c) jack_client_close(c);
    return c != nullptr;
  }

  std::string name_;
  pid_t pid_ = 0;
  jack_client_t* probe_ = nullptr;
  std::atomic<int> cycles_{0};
  std::atomic<int> xruns_{0};
  std::atomic<int64_t> maxLag_{0};
};

}  // namespace media::test

// In a test body: without jackd the test fails under CI (CI=true) and is skipped elsewhere.
#define ZEP_NEED_JACKD() ZEP_REQUIRE_TOOL(media::test::JackServer::Installed(), "jackd (package jackd2)")
