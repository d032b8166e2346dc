// A save killed at any moment leaves the song it replaces, or the new one, whole; and the
// file it was writing goes with the next save.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/files/tests/SongBuilder.h"

extern char** environ;

using namespace songtest;

namespace {

constexpr long kNotes = 1000000;

// The helper process that saves a song of `notes` notes to `target` in a loop.
class Saver {
 public:
  Saver(const std::string& helper, const std::string& target) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string notes = std::to_string(kNotes);
    char* args[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(target.c_str()),
                    const_cast<char*>(notes.c_str()), nullptr};
    if (posix_spawn(&m_pid, helper.c_str(), &actions, nullptr, args, environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    m_out = fdopen(fds[0], "r");
  }
  ~Saver() {
    Kill();
    if (m_out) fclose(m_out);
  }
  // The next line the helper printed; empty when it ended.
  std::string Line() {
    char buf[64];
    if (!m_out || !fgets(buf, sizeof buf, m_out)) return std::string();
    return buf;
  }
  void Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
  }
  bool Started() const { return m_pid > 0 && m_out; }

 private:
  pid_t m_pid = -1;
  FILE* m_out = nullptr;
};

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool Loads(const std::string& path) {
  CBrevanoDoc doc;
  SongFileState state;
  return LoadSongFile(doc, path.c_str(), &state) && doc.Tracks().GetCount() >= 2;
}

// A folder with one small song saved in it, and the helper that saves the large one.
class SaveKill : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("ZEP_BIN_DIR");
    helper = std::string(bin ? bin : ".") + "/save_kill_helper";
    ASSERT_TRUE(std::filesystem::exists(helper)) << helper << " is not built";
    SetFileMessageSink([](const char*) {});
    dir = (std::filesystem::temp_directory_path() / ("zep-savekill-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    target = dir + "/song.amq";
    ASSERT_TRUE(Build(small, {Conductor(), Track(0, {Block(0, 960, {Note(0, 0, 60, 100, 10)})})}));
    ASSERT_TRUE(SaveSongFile(small, target.c_str(), FILETYPE_SONG, state));
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    SetFileMessageSink(nullptr);
  }
  std::string helper, dir, target;
  CBrevanoDoc small;
  SongFileState state;
};

}  // namespace

TEST_F(SaveKill, KilledSavesLeaveALoadableSongAndNoPendingFileAfterTheNextSave) {
  // How long one save takes, so that the kills fall inside saves.
  std::chrono::steady_clock::duration save{};
  {
    Saver s(helper, target);
    ASSERT_TRUE(s.Started());
    ASSERT_EQ(s.Line(), "ready\n");
    ASSERT_EQ(s.Line(), "saved\n");
    const auto from = std::chrono::steady_clock::now();
    ASSERT_EQ(s.Line(), "saved\n");
    save = std::chrono::steady_clock::now() - from;
  }
  ASSERT_TRUE(Loads(target));

  // Each song left by a kill is kept under a second name and loaded by a worker while the
  // next saves run.
  const std::string kept = dir + "-kept";
  std::filesystem::remove_all(kept);
  std::filesystem::create_directories(kept);
  std::mutex lock;
  std::condition_variable ready;
  std::deque<std::string> toLoad;
  std::vector<std::string> failed;
  bool done = false;
  auto worker = [&] {
    for (;;) {
      std::string path;
      {
        std::unique_lock<std::mutex> g(lock);
        ready.wait(g, [&] { return done || !toLoad.empty(); });
        if (toLoad.empty()) return;
        path = toLoad.front();
        toLoad.pop_front();
      }
      const bool ok = Loads(path);
      std::lock_guard<std::mutex> g(lock);
      if (!ok) failed.push_back(path);
    }
  };
  std::thread workers[1] = {std::thread(worker)};

  std::set<ino_t> seen;
  std::mt19937 random(20261217);
  const long long span = std::chrono::duration_cast<std::chrono::microseconds>(save).count() * 6 / 5;
  std::uniform_int_distribution<long long> moment(0, span);
  for (int kill = 0; kill < 25; ++kill) {
    SCOPED_TRACE(kill);
    {
      Saver s(helper, target);
      ASSERT_TRUE(s.Started());
      ASSERT_EQ(s.Line(), "ready\n");
      std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
      s.Kill();
    }
    // At most the one pending file of this target is left.
    for (const std::string& name : Entries(dir)) EXPECT_TRUE(name == "song.amq" || name == "song.amq.saving") << name;
    // A song file is never changed once in place: one that was already kept needs no load.
    struct stat st{};
    ASSERT_EQ(stat(target.c_str(), &st), 0) << "the song is gone";
    if (!seen.insert(st.st_ino).second) continue;
    const std::string copy = kept + "/" + std::to_string(kill) + ".amq";
    ASSERT_EQ(link(target.c_str(), copy.c_str()), 0);
    {
      std::lock_guard<std::mutex> g(lock);
      toLoad.push_back(copy);
    }
    ready.notify_one();
  }
  {
    std::lock_guard<std::mutex> g(lock);
    done = true;
  }
  ready.notify_all();
  for (std::thread& t : workers) t.join();
  EXPECT_TRUE(failed.empty()) << failed.size() << " songs left by a kill do not load, " << (failed.empty() ? std::string() : failed.front());
  std::filesystem::remove_all(kept);

  ASSERT_TRUE(SaveSongFile(small, target.c_str(), FILETYPE_SONG, state));
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"song.amq"});
  EXPECT_TRUE(Loads(target));
}

// While one save of a target runs, another save of the same target is refused and leaves the
// running one's file alone.
TEST_F(SaveKill, SecondSaveOfTheSameTargetIsRefusedWhileOneRuns) {
  {
    Saver s(helper, target);
    ASSERT_TRUE(s.Started());
    ASSERT_EQ(s.Line(), "ready\n");
    // While the helper writes its pending file, a save of ours meets it held. (Between two of
    // the helper's saves ours may get in first; then the helper's next one is refused.)
    const std::string pending = target + ".saving";
    bool refused = false;
    for (int attempt = 0; attempt < 20 && !refused; ++attempt) {
      for (int i = 0; i < 20000 && !std::filesystem::exists(pending); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      refused = !SaveSongFile(small, target.c_str(), FILETYPE_SONG, state);
    }
    EXPECT_TRUE(refused);
    std::string line;
    while ((line = s.Line()) == "refused\n") {
    }
    EXPECT_EQ(line, "saved\n");
  }
}
