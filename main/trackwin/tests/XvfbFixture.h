// The track window's fixture song on a private X server (run under xvfb-run with the xcb
// platform), shown, with xdotool to drive it as a user does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "main/trackwin/tests/TrackWindowFixture.h"
#include "testing/ToolCheck.h"

namespace zep::trackwin::test {

class XvfbTrackWindowTest : public TrackWindowTest {
 protected:
  void SetUp() override {
    ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("xdotool"), "xdotool (package xdotool)");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    ZEP_REQUIRE_TOOL(platform && std::string(platform) == "xcb" && std::getenv("DISPLAY"), "an X server (xvfb-run)");
    TrackWindowTest::SetUp();
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    Settle(500);
  }
  // Lets the window layer take what the X server has queued.
  static void Settle(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      AfxProcessEvents(20);
      AfxPumpPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  void Xdo(const std::string& args, int settle = 150) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
    Settle(settle);
  }
};

}  // namespace zep::trackwin::test
