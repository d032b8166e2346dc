// The lanes over a song made by csvmidi with tempo, meter and marker events: each label at the
// x the track window gives its time, white on the lane's colour, the ruler's measure labels,
// and the picture saved for looking at (ZEP_SHOT_DIR).
#include <gtest/gtest.h>

#include <cstdlib>

#include "main/song/BrevanoDoc.h"
#include "main/trackwin/TrkBlkRoll.h"
#include "plugins/condtrack/tests/SectionFixture.h"
#include "platform/afx/ui/WindowImage.h"

namespace condtrack::test {
namespace {

// 480 to the quarter in the file, 960 in the song: file ticks count double.
const char* kConductorCsv =
    "0, 0, Header, 1, 2, 480\n"
    "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Marker_t, \"Intro\"\n"
    "1, 3840, Tempo, 600000\n1, 3840, Marker_t, \"Verse\"\n1, 7680, Time_signature, 3, 2, 24, 8\n"
    "1, 7680, End_track\n"
    "2, 0, Start_track\n2, 0, Title_t, \"Piano\"\n2, 0, Note_on_c, 0, 60, 90\n2, 1920, Note_off_c, 0, 60, 0\n"
    "2, 1920, End_track\n"
    "0, 0, End_of_file\n";

constexpr uint32_t kLaneColour = 0xFF7B7C87;  // RGB(123, 124, 135)

bool HasWhite(const CWindowImage& image, int x0, int x1, int y0, int y1) {
  for (int y = std::max(0, y0); y < y1 && y < image.height; ++y)
    for (int x = std::max(0, x0); x < x1 && x < image.width; ++x)
      if ((image.Pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) return true;
  return false;
}

class LaneDrawingTest : public SectionTest {
 protected:
  CTrkBlkView* OpenSong() {
    const std::string mid = MakeMidi("conductor.mid", kConductorCsv);
    if (mid.empty()) return nullptr;
    if (!zep::shell::test::App().OpenFromUser(mid.c_str())) return nullptr;
    frame = dynamic_cast<CMainFrame*>(zep::shell::test::App().m_pMainWnd);
    view = frame ? dynamic_cast<CTrkBlkView*>(frame->Splitter().GetPane(0, 1)) : nullptr;
    return view;
  }
  CWindowImage Grab() {
    AfxPumpPending();
    AfxProcessEvents(50);
    return AfxGrabWindow(Pane()->GetSafeHwnd());
  }
  void Save(const CWindowImage& image, const char* name) {
    if (const char* dir = std::getenv("ZEP_SHOT_DIR")) image.SavePng(std::string(dir) + "/" + name);
  }
  int XOf(int tick) { return view->GetRoll()->ContentXOfTick(tick) - view->GetRoll()->m_originX; }
};

TEST_F(LaneDrawingTest, LabelsStandAtTheirTimes) {
  ASSERT_NE(OpenSong(), nullptr) << "csvmidi missing";
  ASSERT_TRUE(view->HasSection());
  // The marker lane as well, from the View menu's first item.
  frame->SendMessage(WM_COMMAND, ID_SECTION_FIRST + 0, 0);
  const CWindowImage image = Grab();
  ASSERT_FALSE(image.IsNull());
  Save(image, "lanes.png");
  ASSERT_EQ(Shown().front(), CString("Marker"));
  const std::vector<LaneWindow> lanes = Lanes(true);
  ASSERT_GE(lanes.size(), 5u);
  auto rowOf = [&](int id) {
    for (const LaneWindow& l : lanes)
      if (l.id == id && l.visible) return l.rect;
    return CRect(0, 0, 0, 0);
  };
  const CRect markers = rowOf(kLaneMarker), tempo = rowOf(kLaneTempo), meter = rowOf(kLaneTimeSig);
  ASSERT_FALSE(markers.IsRectEmpty());
  // Each label starts one pixel right of its time's x, and nothing is written just left of it.
  const struct {
    CRect row;
    int tick;
  } labels[] = {{markers, 0}, {markers, 7680}, {tempo, 0}, {tempo, 7680}, {meter, 0}, {meter, 15360}};
  for (const auto& l : labels) {
    const int x = XOf(l.tick);
    EXPECT_TRUE(HasWhite(image, x + 1, x + 30, l.row.top + 1, l.row.bottom - 2)) << l.tick << " at " << x;
    if (x > 4) {
      EXPECT_FALSE(HasWhite(image, x - 3, x, l.row.top + 1, l.row.bottom - 2)) << l.tick;
    }
  }
  // The lane's own colour between the labels.
  const int gap = (XOf(0) + XOf(7680)) / 2 + 20;
  EXPECT_EQ(image.Pixel(gap, tempo.top + 11) | 0xFF000000, kLaneColour) << gap << "," << tempo.top;
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

TEST_F(LaneDrawingTest, JumpsBetweenMarkersSkipTheOneTheSongStandsOn) {
  ASSERT_NE(OpenSong(), nullptr) << "csvmidi missing";
  ICondTrackSection2* section2 = Pane()->m_section2;
  ASSERT_NE(section2, nullptr);
  CBrevanoDoc* song = frame->GetSong();
  const struct {
    int from;
    BOOL forward;
    HRESULT result;
    int to;
  } cases[] = {{3840, TRUE, S_OK, 7680}, {7680, TRUE, E_FAIL, 7680}, {7680, FALSE, S_OK, 0},
               {0, FALSE, E_FAIL, 0},     {0, TRUE, S_OK, 7680}};
  for (const auto& c : cases) {
    song->Locate(c.from);
    EXPECT_EQ(section2->JumpToMarker(c.forward), c.result) << c.from << (c.forward ? " forward" : " back");
    EXPECT_EQ(song->GetSongPosition(), c.to) << c.from;
  }
  BOOL selected = TRUE;
  EXPECT_EQ(Section()->HasSelection(&selected), S_OK);
  EXPECT_FALSE(selected);
}

// A press and release on the loop lane, with the pointer where the mouse messages say.
void PressOnLane(HWND lane, int fromX, int toX, int y) {
  POINT to{toX, y};
  ::ClientToScreen(lane, &to);
  ::SetCursorPos(to.x, to.y);
  ::PostMessage(lane, WM_LBUTTONUP, 0, MAKELPARAM(toX, y));
  ::SendMessage(lane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fromX, y));
}

// A drag over the loop lane sets the loop, drawn as one bar per measure with a cut before each
// measure start; a click without a drag turns it off.
TEST_F(LaneDrawingTest, TheLoopIsCutAtMeasuresAndAClickTurnsItOff) {
  ASSERT_NE(OpenSong(), nullptr) << "csvmidi missing";
  ASSERT_TRUE(view->HasSection());
  LaneWindow loop{};
  for (const LaneWindow& l : Lanes(true))
    if (l.id == kLaneLoop && l.visible) loop = l;
  ASSERT_NE(loop.hwnd, nullptr);
  constexpr uint32_t kOrange = 0xFFA82E;
  // Measures of 3840 ticks up to the 3/4 at 15360, then 2880: a loop from measure 2 to 6.
  const int start = 3840, end = 18240, y = 6;
  PressOnLane(loop.hwnd, XOf(start) - loop.rect.left, XOf(end) - loop.rect.left, y);
  CWindowImage image = Grab();
  ASSERT_FALSE(image.IsNull());
  Save(image, "loop.png");
  const int bar = loop.rect.top + 4;
  auto orange = [&](int x) { return (image.Pixel(x, bar) & 0xFFFFFF) == kOrange; };
  // The bar's own start, within a few pixels of the roll's x for its time; the cuts are found
  // at the same distance from the roll's x of each measure start.
  int first = XOf(start) - 8;
  while (first < XOf(start) + 8 && !orange(first)) ++first;
  const int shift = first - XOf(start);
  ASSERT_EQ(shift, 0) << "the loop bar starts away from its time";
  EXPECT_FALSE(orange(XOf(end) + shift + 2));
  EXPECT_TRUE(orange(XOf(end) + shift - 3));
  for (int tick : {start, 7680, 11520, 15360}) {
    EXPECT_TRUE(orange(XOf(tick) + shift)) << tick;
    EXPECT_TRUE(orange(XOf(tick) + shift + 30)) << tick;
    if (tick != start) {
      EXPECT_FALSE(orange(XOf(tick) + shift - 1)) << "no cut before " << tick;
      EXPECT_TRUE(orange(XOf(tick) + shift - 2)) << tick;
    }
  }
  PressOnLane(loop.hwnd, XOf(11520) - loop.rect.left, XOf(11520) - loop.rect.left, y);
  image = Grab();
  for (int x = XOf(0); x < XOf(end) + 10; ++x) ASSERT_FALSE(orange(x)) << "still looped at " << x;
}

}  // namespace
}  // namespace condtrack::test
