// ALSA's "null" PCM replaced, through ALSA_CONFIG_PATH, by the tests' plug-in
// (libasound_module_pcm_zeptest.so, found through ZEP_BIN_DIR): a device that takes what it is
// given and then never plays a frame ("stall"), or one that will not start ("refuse"), as a
// failing sound card does. The replacement holds while the object lives.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace zep::testing {

class FailingAlsaPcm {
 public:
  explicit FailingAlsaPcm(const std::string& mode) {
    const char* bin = std::getenv("ZEP_BIN_DIR");
    if (!bin) return;
    config_ = ::testing::TempDir() + "zep_alsa_" + mode + ".conf";
    std::ofstream(config_) << "pcm_type.zeptest { lib \"" << bin << "/libasound_module_pcm_zeptest.so\" }\n"
                           << "pcm.null { type zeptest mode \"" << mode << "\" }\n";
    setenv("ALSA_CONFIG_PATH", config_.c_str(), 1);
  }
  ~FailingAlsaPcm() {
    if (config_.empty()) return;
    unsetenv("ALSA_CONFIG_PATH");
    std::remove(config_.c_str());
  }
  FailingAlsaPcm(const FailingAlsaPcm&) = delete;
  FailingAlsaPcm& operator=(const FailingAlsaPcm&) = delete;
  // False when the tests were started without ZEP_BIN_DIR, so the plug-in cannot be found.
  bool InPlace() const { return !config_.empty(); }

 private:
  std::string config_;
};

}  // namespace zep::testing
