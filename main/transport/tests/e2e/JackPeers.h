// The peers of the transport's end-to-end runs on a private JACK server: child processes
// started on that server and ended by id, waiting for a client's port, and the lines JACK's MIDI
// monitor prints with absolute frames.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "main/files/tests/SongBuilder.h"
#include "platform/media/asio/tests/SpawnChild.h"
#include "platform/media/midi/MidiDevices.h"

namespace transporte2e {

using namespace std::chrono_literals;
using songtest::RunCommand;

// A client program on the server `server`, its output to `out`.
inline pid_t Spawn(const std::string& server, const std::vector<std::string>& args, const std::string& out,
                   int* in = nullptr) {
  return media::test::SpawnChild(args, server, out, in);
}

inline void End(pid_t& pid, int sig = SIGINT) {
  if (pid <= 0) return;
  kill(pid, sig);
  int status = 0;
  for (int i = 0; i < 150 && waitpid(pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(20ms);
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  pid = 0;
}

inline bool WaitForPort(const std::string& server, const std::string& name) {
  for (int i = 0; i < 200; ++i) {
    if (RunCommand("jack_lsp -s '" + server + "' 2>/dev/null").find(name) != std::string::npos) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// One message the monitor printed: its frame and bytes.
struct Dumped {
  int64_t frame;
  std::vector<int> bytes;
};
inline std::vector<Dumped> ReadDump(const std::string& path) {
  std::vector<Dumped> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    Dumped d;
    try {
      d.frame = std::stoll(line.substr(0, colon));
    } catch (...) {
      continue;
    }
    std::istringstream hex(line.substr(colon + 1));
    std::string word;
    while (hex >> word && word.size() == 2 && std::isxdigit(static_cast<unsigned char>(word[0])))
      d.bytes.push_back(std::stoi(word, nullptr, 16));
    if (!d.bytes.empty()) out.push_back(d);
  }
  return out;
}

// The engine's output device of that name (a JACK port by its full name), -1 when none.
inline int OutputDeviceNamed(const std::string& name) {
  auto& devices = media::MidiDevices::Instance();
  for (int i = 0; i < devices.OutputCount(); ++i) {
    std::string n;
    if (devices.OutputName(i, &n) && n == name) return i;
  }
  return -1;
}

}  // namespace transporte2e
