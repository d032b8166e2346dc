// Test helper: a private JACK server on the dummy backend, started and stopped by the test.
// Clients of this process reach it through JACK_DEFAULT_SERVER; child processes are given its
// name in an environment of their own (SpawnChild), never the user's server of the default name.
#pragma once

#include <jack/jack.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/media/asio/tests/ServerCycles.h"
#include "platform/media/asio/tests/SpawnChild.h"
#include "testing/ToolCheck.h"

namespace media::test {

class JackServer final : public ServerCycles {
 public:
  static bool Installed() { return access("/usr/bin/jackd", X_OK) == 0 || access("/usr/local/bin/jackd", X_OK) == 0; }

  // Starts `jackd -d dummy` at the rate and period under the first name of a small set that no
  // running server holds, under real-time scheduling where the system grants it (elsewhere the
  // server runs without, and a loaded machine makes it miss cycles); false when none comes up in 10 s. The system keeps only a few server
  // entries, and a server that dies without leaving (killed, or its test ended by force) keeps its
  // entry until a server of the same name takes it over: the names are reused, not made afresh
  // for every process, so such entries do not pile up until no server can start.
  bool Start(int rate, int period) {
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int k = 0; k < kNames && std::chrono::steady_clock::now() < deadline; ++k) {
      name_ = "zeptest-" + std::to_string(k);
      setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
      if (Answers()) continue;  // another test's server
      if (!Spawn(rate, period)) return false;
      while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Ended at once: another test took the name in the meantime.
        if (waitpid(pid_, &status, WNOHANG) == pid_) break;
        if (Answers()) {
          if (waitpid(pid_, &status, WNOHANG) == 0) return true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (waitpid(pid_, nullptr, WNOHANG) == 0) Stop();
      pid_ = 0;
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
    probe_ = jack_client_open("cycles", JackNoStartServer, &status);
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
  static constexpr int kNames = 6;  // the system holds eight servers; two stay for the others

  bool Spawn(int rate, int period) {
    pid_ = SpawnChild({"jackd", "-R", "-n", name_, "-d", "dummy", "-r", std::to_string(rate), "-p",
                       std::to_string(period)},
                      name_, "/dev/null");
    return pid_ > 0;
  }
  // Whether a server of the current name takes a client.
  static bool Answers() {
    jack_status_t status;
    jack_client_t* c = jack_client_open("probe", JackNoStartServer, &status);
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
