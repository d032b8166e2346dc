// Effects loaded on two threads at once while a third calls the host for an effect already
// loaded: each load answers its own folder and identifier, and the loaded list is walked and
// changed under its lock (run under the thread checker as well).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "main/host/vst/VstModule.h"

using namespace zep::vst;

namespace {

struct Answers {
  char folder[260];
  intptr_t id;
};

std::string Library() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return std::string(dir ? dir : ".") + "/vstfixtures/zep_vst_threaded_fixture.so";
}

TEST(VstLoading, LoadsOnTwoThreadsEachSeeTheirOwnContextWhileAThirdCallsTheHost) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(fs::exists(Library())) << Library();
  const fs::path root = fs::temp_directory_path() / ("zep-vst-threads-" + std::to_string(getpid()));
  fs::remove_all(root);
  // Copies in folders of their own are separate libraries to the loader.
  std::string paths[3];
  for (int i = 0; i < 3; ++i) {
    fs::create_directories(root / std::to_string(i));
    paths[i] = (root / std::to_string(i) / "fx.so").string();
    fs::copy_file(Library(), paths[i]);
  }
  CVstModule resident;
  ASSERT_EQ(resident.Load(paths[2].c_str(), 48000, 256, 0), S_OK);
  AEffect* residentEffect = nullptr;
  ASSERT_EQ(resident.GetEffect(&residentEffect), S_OK);
  const std::string residentFolder = resident.GetFolder();

  std::atomic<bool> stop{false};
  std::atomic<int> wrongHost{0};
  std::thread caller([&] {
    while (!stop) {
      const intptr_t folder = VstHostCallback(residentEffect, audioMasterGetDirectory, 0, 0, nullptr, 0.0f);
      if (!folder || residentFolder != reinterpret_cast<const char*>(folder)) ++wrongHost;
    }
  });
  std::atomic<int> wrongContext[2] = {0, 0}, loaded[2] = {0, 0};
  auto loader = [&](int n) {
    const std::string expected = zep::vsthost::FolderOfPath(paths[n].c_str());
    for (int i = 0; i < 300; ++i) {
      CVstModule module;
      if (module.Load(paths[n].c_str(), 48000, 256, 1000 + n) != S_OK) continue;
      ++loaded[n];
      AEffect* effect = nullptr;
      module.GetEffect(&effect);
      const auto* answers = static_cast<const Answers*>(effect->user);
      if (expected != answers->folder || answers->id != 1000 + n) ++wrongContext[n];
      if (zep::vsthost::FindLoadedModule(effect) != &module) ++wrongContext[n];
    }
  };
  std::thread first(loader, 0), second(loader, 1);
  first.join();
  second.join();
  stop = true;
  caller.join();
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(loaded[n], 300) << n;
    EXPECT_EQ(wrongContext[n], 0) << n;
  }
  EXPECT_EQ(wrongHost, 0);
  resident.Unload();
  fs::remove_all(root);
}

}  // namespace
