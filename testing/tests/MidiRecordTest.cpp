// zepmidirec against a private JACK server: a client of the test sends its events, and the file
// must hold each of them, in order, with the frame it was sent at.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/media/asio/tests/JackServer.h"
#include "testing/MidiRecorder.h"

namespace {

using Message = std::vector<unsigned char>;

// A JACK client with a MIDI output that sends the messages it is given, all in one cycle, each
// at its offset in that cycle.
class Sender {
 public:
  bool Open() {
    jack_status_t status;
    client_ = media::OpenJackClient("sender", JackNoStartServer, &status);
    if (!client_) return false;
    out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client_, [](jack_nframes_t n, void* self) { return static_cast<Sender*>(self)->Process(n); },
                              this);
    return out_ && jack_activate(client_) == 0;
  }
  ~Sender() { Close(); }
  void Close() {
    if (client_) jack_client_close(client_);
    client_ = nullptr;
  }
  jack_nframes_t Period() const { return jack_get_buffer_size(client_); }
  bool Connect(const std::string& to) { return jack_connect(client_, jack_port_name(out_), to.c_str()) == 0; }
  bool Connected() const { return jack_port_connected(out_) > 0; }
  // The next cycle takes this long, far past its end.
  void Stall(int ms) { stallMs_ = ms; }

  // Sends the messages in the next cycle, message i at offsets[i]; the cycle's first frame, or
  // nothing when the server took them not within the time.
  bool Send(const std::vector<Message>& messages, const std::vector<jack_nframes_t>& offsets, uint64_t* cycleStart) {
    messages_ = messages;
    offsets_ = offsets;
    sent_ = false;
    pending_ = true;
    for (int i = 0; i < 500 && !sent_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    *cycleStart = start_;
    return sent_ && written_ == messages.size();
  }

 private:
  int Process(jack_nframes_t frames) {
    if (const int ms = stallMs_.exchange(0)) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    void* buffer = jack_port_get_buffer(out_, frames);
    jack_midi_clear_buffer(buffer);
    if (pending_.exchange(false)) {
      start_ = jack_last_frame_time(client_);
      written_ = 0;
      for (size_t i = 0; i < messages_.size(); ++i)
        if (jack_midi_event_write(buffer, offsets_[i], messages_[i].data(), messages_[i].size()) == 0) ++written_;
      sent_ = true;
    }
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* out_ = nullptr;
  std::vector<Message> messages_;
  std::vector<jack_nframes_t> offsets_;
  std::atomic<bool> pending_{false}, sent_{false};
  std::atomic<int> stallMs_{0};
  uint64_t start_ = 0;
  size_t written_ = 0;
};

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line the recorder writes for a message at a frame.
std::string Line(uint64_t frame, const Message& m) {
  char head[32];
  std::snprintf(head, sizeof head, "%7llu:", static_cast<unsigned long long>(frame));
  std::string line = head;
  for (unsigned char b : m) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02x", b);
    line += hex;
  }
  return line;
}

int WaitExit(pid_t pid) {
  int status = 0;
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

class MidiRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    ZEP_NEED_JACKD();
    ZEP_REQUIRE_TOOL(zep::testing::HaveMidiRecorder(), "zepmidirec (built with the tree)");
    dir = ::testing::TempDir() + "zepmidirec-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    file = dir + "/heard.txt";
    ASSERT_TRUE(server.Start(48000, 256));
    ASSERT_TRUE(sender.Open());
    recorder = media::test::SpawnChild(zep::testing::MidiRecorderCommand("rec", file), server.Name(), "/dev/null");
    ASSERT_GT(recorder, 0);
    bool joined = false;
    for (int i = 0; i < 500 && !joined; ++i) {
      joined = sender.Connect("rec:input");
      if (!joined) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(joined) << "the recorder's port never came up";
    // The server takes a new connection into its cycles a little later: active sensing goes
    // until the recorder has heard it, and the tests read what comes after.
    bool heard = false;
    for (int i = 0; i < 100 && !heard; ++i) {
      uint64_t start = 0;
      ASSERT_TRUE(sender.Send({{0xFE}}, {0}, &start));
      for (int k = 0; k < 10 && !(heard = !Lines(file).empty()); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(heard) << "the recorder heard nothing through its connection";
    // Probes sent before the first was written may still come: the count settles first.
    for (size_t seen = 0; seen != Lines(file).size();) {
      seen = Lines(file).size();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    skip = Lines(file).size();
  }
  void TearDown() override {
    if (recorder > 0 && waitpid(recorder, nullptr, WNOHANG) == 0) {
      kill(recorder, SIGKILL);
      waitpid(recorder, nullptr, 0);
    }
    std::filesystem::remove_all(dir);
  }

  // The recorder's event lines after the probes once it holds `count` of them (or after the
  // time). A late cycle's count (a loaded machine) is a line of its own, no event.
  std::vector<std::string> Heard(size_t count) {
    std::vector<std::string> lines;
    auto events = [&] {
      lines = Lines(file);
      lines.erase(lines.begin(), lines.begin() + std::min(skip, lines.size()));
      std::erase_if(lines, [](const std::string& l) { return l.rfind("# xruns ", 0) == 0; });
      return lines.size();
    };
    for (int i = 0; i < 1000 && events() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return lines;
  }

  media::test::JackServer server;
  Sender sender;
  pid_t recorder = 0;
  std::string dir, file;
  size_t skip = 0;
};

// Far more messages in one cycle than one a frame, beside a long system-exclusive message and a
// two-byte one: every one is written, in order, at its frame.
TEST_F(MidiRecord, EveryEventOfABurstInOneCycleIsWrittenWithItsFrame) {
  const jack_nframes_t period = sender.Period();
  std::vector<Message> messages;
  std::vector<jack_nframes_t> offsets;
  const int burst = 600;
  for (int i = 0; i < burst; ++i) {
    messages.push_back({static_cast<unsigned char>(0x90 | (i % 16)), static_cast<unsigned char>(i % 128),
                        static_cast<unsigned char>(i / 128 + 1)});
    offsets.push_back(static_cast<jack_nframes_t>(uint64_t(i) * period / (burst + 2)));
  }
  Message sysex(700, 0x55);
  sysex.front() = 0xF0;
  sysex.back() = 0xF7;
  messages.push_back(sysex);
  offsets.push_back(period - 2);
  messages.push_back({0xC3, 0x05});
  offsets.push_back(period - 1);

  uint64_t start = 0;
  ASSERT_TRUE(sender.Send(messages, offsets, &start)) << "the server did not take the burst";
  std::vector<std::string> want;
  for (size_t i = 0; i < messages.size(); ++i) want.push_back(Line(start + offsets[i], messages[i]));
  const std::vector<std::string> heard = Heard(want.size());
  ASSERT_EQ(heard.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(heard[i], want[i]) << "event " << i;

  // A second cycle's events come after the first's.
  uint64_t next = 0;
  ASSERT_TRUE(sender.Send({{0x80, 0x40, 0x00}}, {0}, &next));
  EXPECT_GT(next, start);
  EXPECT_EQ(Heard(want.size() + 1).back(), Line(next, {0x80, 0x40, 0x00}));
}

// How the recorder ends: asked to, it writes out what it holds and reports success; when the
// server goes away it ends by itself and says so.
TEST_F(MidiRecord, EndsCleanlyWhenAskedAndWhenTheServerGoes) {
  uint64_t start = 0;
  ASSERT_TRUE(sender.Send({{0x90, 0x3C, 0x64}}, {5}, &start));
  ASSERT_EQ(Heard(1).size(), 1u);
  kill(recorder, SIGTERM);
  EXPECT_EQ(WaitExit(recorder), 0);
  EXPECT_EQ(Heard(1), std::vector<std::string>{Line(start + 5, {0x90, 0x3C, 0x64})});

  recorder = media::test::SpawnChild(zep::testing::MidiRecorderCommand("rec2", file), server.Name(), "/dev/null");
  ASSERT_GT(recorder, 0);
  bool joined = false;
  for (int i = 0; i < 500 && !joined; ++i) {
    joined = sender.Connect("rec2:input");
    if (!joined) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(joined);
  sender.Close();
  server.Kill();
  EXPECT_EQ(WaitExit(recorder), 2);
}

// Without a server to join it fails at once and writes nothing.
TEST(MidiRecordAlone, WithoutAServerItFails) {
  ZEP_REQUIRE_TOOL(zep::testing::HaveMidiRecorder(), "zepmidirec (built with the tree)");
  const std::string file = ::testing::TempDir() + "zepmidirec-alone-" + std::to_string(getpid()) + ".txt";
  const pid_t pid = media::test::SpawnChild(zep::testing::MidiRecorderCommand("rec", file), "zep-no-server", "/dev/null");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitExit(pid), 1);
  EXPECT_TRUE(Lines(file).empty());
  std::remove(file.c_str());
}

// A client that runs late makes the server report a late cycle: the recorder writes how many it
// has seen, on a line no reader takes for an event.
TEST_F(MidiRecord, ALateCycleIsCountedOnALineOfItsOwn) {
  sender.Stall(100);
  std::vector<std::string> lines;
  auto counted = [&] {
    lines = Lines(file);
    return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("# xruns ", 0) == 0; });
  };
  bool seen = false;
  for (int i = 0; i < 300 && !(seen = counted()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(seen) << "no late cycle written after a 100 ms stall";
  const auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("# xruns ", 0) == 0; });
  EXPECT_GE(std::stoi(at->substr(8)), 1);
}

}  // namespace
