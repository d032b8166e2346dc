// Test helper: a private JACK server on the dummy backend, started and stopped by the test.
// Clients of this process reach it through JACK_DEFAULT_SERVER.
#pragma once

#include <jack/jack.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/media/asio/tests/ServerCycles.h"
#include "testing/ToolCheck.h"

extern char** environ;

namespace media::test {

class JackServer final : public ServerCycles {
 public:
  static bool Installed() { return access("/usr/bin/jackd", X_OK) == 0 || access("/usr/local/bin/jackd", X_OK) == 0; }

  // Starts `jackd -d dummy` at the rate and period; false when it does not come up in 10 s.
  bool Start(int rate, int period) {
    name_ = "zeptest" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    const std::string r = std::to_string(rate), p = std::to_string(period);
    const char* argv[] = {"jackd", "--no-realtime", "-n", name_.c_str(), "-d", "dummy", "-r", r.c_str(), "-p", p.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid_, "jackd", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = 0;
      return false;
    }
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    for (int i = 0; i < 200; ++i) {
      jack_status_t status;
      if (jack_client_t* c = jack_client_open("probe", JackNoStartServer, &status)) {
        jack_client_close(c);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Stop();
    return false;
  }
  // A second client that counts the server's cycles, to tell a slow server from a slow engine.
  bool StartProbe() {
    jack_status_t status;
    probe_ = jack_client_open("cycles", JackNoStartServer, &status);
    if (!probe_) return false;
    jack_set_process_callback(probe_, [](jack_nframes_t, void* arg) {
      ++*static_cast<std::atomic<int>*>(arg);
      return 0;
    }, &cycles_);
    return jack_activate(probe_) == 0;
  }
  int Cycles() const override { return cycles_; }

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
  std::string name_;
  pid_t pid_ = 0;
  jack_client_t* probe_ = nullptr;
  std::atomic<int> cycles_{0};
};

}  // namespace media::test

// In a test body: without jackd the test fails under CI (CI=true) and is skipped elsewhere.
#define ZEP_NEED_JACKD() ZEP_REQUIRE_TOOL(media::test::JackServer::Installed(), "jackd (package jackd2)")
