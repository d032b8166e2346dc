// The staff window's note palette on a real song with the registered staff palette component:
// the bar and its settings as the profile holds them, the palette commands, the bar's toggle,
// and the page's answers without a palette.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/Register.h"
#include "plugins/staff/tests/StaffPageHosted.h"
#include "plugins/staff/tests/modules/FakeStaffPalette.h"

namespace zep::staff::test {
namespace {

class StaffPalette : public StaffPageHosted {
 protected:
  void SetUp() override {
    StaffPageHosted::SetUp();
    if (HasFatalFailure()) return;
    m_paletteFn = reinterpret_cast<StaffPaletteFn>(dlsym(m_staff, kStaffPaletteSymbol));
    ASSERT_NE(m_paletteFn, nullptr);
  }
  void RegisterPalette() {
    ASSERT_EQ(std::system((fwtest::BinDir() + "/zepregsvr -s '" + fwtest::BinDir() + "/notepalette.so'").c_str()), 0);
  }
  StaffPaletteFacts Palette(HWND frame) {
    StaffPaletteFacts p{};
    EXPECT_TRUE(m_paletteFn(frame, &p));
    return p;
  }
  static StaffInputSetting Input(const BYTE (&bytes)[10]) {
    StaffInputSetting s;
    std::memcpy(&s, bytes, sizeof s);
    return s;
  }
  StaffPaletteFn m_paletteFn = nullptr;
};

TEST_F(StaffPalette, WithoutAPaletteThePageAnswersItsDefaultsAndThePaletteCommandsDoNothing) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  for (UINT id : {40253u, 40272u, 40278u, 40282u, 32781u}) Command(frame, id);
  const StaffPaletteFacts p = Palette(frame);
  EXPECT_EQ(p.bar, 0);
  EXPECT_EQ(p.page, 0);
  const StaffInputSetting s = Input(p.input);

  EXPECT_EQ(s.note, 2);
  EXPECT_EQ(s.addNote, 255);
  EXPECT_EQ(LONG{s.dot}, 0);
  EXPECT_EQ(s.tuplet, 255);
  EXPECT_EQ(s.gate, 100);
  EXPECT_EQ(s.velocity, 5);
  EXPECT_EQ(s.velocityValue, 127) << "127 without a palette";
  EXPECT_EQ(std::memcmp(p.drum, p.input, 10), 0);
  EXPECT_EQ(p.note[0], 0);
  EXPECT_EQ(p.note[1], 0);
  EXPECT_EQ(p.note[2], 2);
  EXPECT_EQ(State(frame, 32781).second, 1) << "\"Palette\" shows checked without a bar";
}

TEST_F(StaffPalette, TheRegisteredPaletteTakesTheStoredSettingsAndKeepsThemForTheNextWindow) {
  RegisterPalette();
  WriteProfile("NP Note", 255);
  WriteProfile("DRNP Gate", 60);
  HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Facts(frame).paletteBar, 1);
  EXPECT_TRUE(Facts(frame).hooked);
  StaffPaletteFacts p = Palette(frame);
  EXPECT_EQ(p.bar, 1);
  EXPECT_EQ(p.shown, 1);
  EXPECT_EQ(p.floating, 0);
  StaffInputSetting s = Input(p.input);
  EXPECT_EQ(s.note, 2) << "a stored 255 restores the quarter note";
  EXPECT_EQ(s.velocityValue, 88) << "88 from an empty profile";
  EXPECT_EQ(s.gate, 100);
  EXPECT_EQ(Input(p.drum).note, 4);
  EXPECT_EQ(Input(p.drum).gate, 60);
  EXPECT_EQ(State(frame, 32781).second, 1);
  const CWindowImage shot = AfxGrabWindow(Windows(frame).page);
  ASSERT_FALSE(shot.IsNull());
  if (const char* dir = std::getenv("ZEP_SHOT_DIR")) shot.SavePng(std::string(dir) + "/staff_page_palette.png");
  Command(frame, 40259);  // dotted thirty-second
  Command(frame, 40275);  // f
  CloseStaff();
  EXPECT_EQ(ReadProfile("NP Note"), 5);
  EXPECT_EQ(ReadProfile("NP Dot"), 1);
  EXPECT_EQ(ReadProfile("NP Velo"), 5);
  EXPECT_EQ(ReadProfile("DRNP Gate"), 60);
  EXPECT_EQ(ReadProfile("DRNP AddNote"), -1) << "the percussion setting has no add-note value";
  frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  s = Input(Palette(frame).input);
  EXPECT_EQ(s.note, 5);
  EXPECT_EQ(LONG{s.dot}, 1);
  EXPECT_EQ(s.velocity, 5);
}

// Each command from the page the palette shows: the page after it and what it set.
// A component without the palette interface gives no bar and is detached and released; one
// without the tuplet interface works, its tuplet commands doing nothing.
TEST_F(StaffPalette, AComponentLackingAnInterfaceGivesNoBarOrNoTuplets) {
  FakeStaffPaletteLog* log = RegisterFake(kFakeControlOnlyPalette);
  ASSERT_NE(log, nullptr);
  HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Facts(frame).paletteBar, 0);
  EXPECT_TRUE(Facts(frame).hooked) << "the frame is hooked after a failed palette";
  EXPECT_EQ(log->calls, "Attach;Detach;");
  EXPECT_EQ(log->live, 0) << "the object is released";
  CloseStaff();

  com::UnregisterDiscovery(kStaffPaletteKey, kFakeControlOnlyPalette);
  log = RegisterFake(kFakePaletteWithoutTuplets);
  frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Facts(frame).paletteBar, 1);
  EXPECT_EQ(log->live, 1);
  // The stored settings are read in, the percussion setting first.
  EXPECT_EQ(log->calls.rfind("Attach;", 0), 0u) << log->calls;
  EXPECT_NE(log->calls.find("GetDrumInputSetting;SetDrumInputSetting;GetInputSetting;SetInputSetting;"), std::string::npos)
      << log->calls;
  log->calls.clear();
  Command(frame, 40282);
  // Page 0 shown, no tuplet set; the broadcast reads the setting and its notification, which
  // reaches this window too, hands the same setting back.
  EXPECT_EQ(log->calls, "SetPage;GetInputSetting;GetInputSetting;SetInputSetting;");
  EXPECT_EQ(Input(Palette(frame).input).tuplet, 255);
  log->calls.clear();
  CloseStaff();
  EXPECT_EQ(log->calls, "GetInputSetting;GetDrumInputSetting;Detach;") << "both settings kept, then the palette let go";
  EXPECT_EQ(log->live, 0);
}

TEST_F(StaffPalette, PaletteCommandsSetTheValueOnTheirPage) {
  RegisterPalette();
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  struct Case {
    int fromPage;
    UINT command;
    int page, note, dot, tuplet, velocity;  // -1: not looked at
    bool drum;
  } cases[] = {
      {0, 40250, 0, 0, 0, 255, -1, false},  // whole
      {0, 40253, 0, 2, 1, 255, -1, false},  // dotted quarter
      {3, 40256, 0, 3, 0, 255, -1, false},  // an eighth from page 3 goes back to page 0
      {0, 40262, 0, 6, 0, 255, -1, false},
      {2, 40270, 0, -1, -1, -1, 0, false},  // ppp
      {0, 40277, 0, -1, -1, -1, 7, false},  // fff
      {0, 40282, 0, -1, 0, 2, -1, false},   // 5-tuplet
      {8, 40282, 8, -1, 0, 2, -1, true},    // on the percussion page it stays there
      {5, 40292, 0, -1, 0, 12, -1, false},
  };
  for (const Case& c : cases) {
    while (Palette(frame).page != c.fromPage) Command(frame, 40278);
    Command(frame, c.command);
    const StaffPaletteFacts p = Palette(frame);
    const StaffInputSetting s = Input(c.drum ? p.drum : p.input);
    EXPECT_EQ(p.page, c.page) << c.command;
    if (c.note >= 0) {
      EXPECT_EQ(s.note, c.note) << c.command;
    }
    if (c.dot >= 0) {
      EXPECT_EQ(LONG{s.dot}, c.dot) << c.command;
    }
    if (c.tuplet >= 0) {
      EXPECT_EQ(s.tuplet, c.tuplet) << c.command;
    }
    if (c.velocity >= 0) {
      EXPECT_EQ(s.velocity, c.velocity) << c.command;
    }
  }
  // The page command steps through the nine pages and round.
  while (Palette(frame).page != 8) Command(frame, 40278);
  Command(frame, 40278);
  EXPECT_EQ(Palette(frame).page, 0);
  EXPECT_EQ(Palette(frame).note[0], 0) << "page 0 enters notes";
}

TEST_F(StaffPalette, ThePaletteCommandShowsAndHidesTheBar) {
  RegisterPalette();
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  Command(frame, 32781);
  Settle();
  EXPECT_EQ(Palette(frame).shown, 0);
  EXPECT_EQ(State(frame, 32781).second, 0);
  Command(frame, 32781);
  Settle();
  EXPECT_EQ(Palette(frame).shown, 1);
  EXPECT_EQ(State(frame, 32781).second, 1);
}

TEST_F(StaffPalette, AStoredFloatingPlaceIsPulledIntoTheWorkArea) {
  RegisterPalette();
  WriteProfile("NP Floating", 1);
  WriteProfile("NP Float x", static_cast<DWORD>(-4000));
  WriteProfile("NP Float y", 90000);
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Palette(frame).floating, 1);
  CRect work;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  const long x = ReadProfile("NP Float x"), y = ReadProfile("NP Float y");
  // Recorded again by the float, where it was put: x at the left edge, y 20 above the bottom
  // (the bar's frame may sit a little off the point it was floated at).
  EXPECT_NEAR(static_cast<int>(x), work.left, 30);
  EXPECT_NEAR(static_cast<int>(y), work.bottom - 20, 30);
  EXPECT_EQ(ReadProfile("NP Floating"), 1);
}

}  // namespace
}  // namespace zep::staff::test
