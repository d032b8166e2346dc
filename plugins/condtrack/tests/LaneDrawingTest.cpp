// The lanes over a song made by csvmidi with tempo, meter and marker events: each label at the
// x the track window gives its time, white on the lane's colour, the ruler's measure labels,
// and the picture saved for looking at (ZEP_SHOT_DIR).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/ui/EditorBars.h"
#include "framework/ui/MenuEx.h"
#include "main/song/BrevanoDoc.h"
#include "main/trackwin/TrkBlkRoll.h"
#include "plugins/condtrack/CondTrackLanes.h"
#include "plugins/condtrack/tests/SectionFixture.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/win32/Registry.h"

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
  CTrkBlkView* OpenSong(const std::string& csv = kConductorCsv) {
    const std::string mid = MakeMidi("conductor.mid", csv);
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

namespace condtrack::test {
namespace {

// Eighteen markers, one a measure, at a tempo of 96 (a measure lasts 2.5 seconds).
std::string ManyMarkersCsv() {
  std::string csv = "0, 0, Header, 1, 2, 480\n1, 0, Start_track\n1, 0, Tempo, 625000\n";
  for (int m = 0; m < 18; ++m) csv += "1, " + std::to_string(m * 1920) + ", Marker_t, \"M" + std::to_string(m + 1) + "\"\n";
  csv += "1, 34560, End_track\n2, 0, Start_track\n2, 0, Note_on_c, 0, 60, 90\n2, 1920, Note_off_c, 0, 60, 0\n"
         "2, 1920, End_track\n0, 0, End_of_file\n";
  return csv;
}

// The items of the lanes' context menu as it opens: the "&Marker" and "&Job" submenus.
struct MenuItem {
  UINT id;
  std::string text;
  bool operator==(const MenuItem&) const = default;
};
std::vector<MenuItem> g_markerItems, g_jobItems;

std::vector<MenuItem> ItemsOf(HMENU menu) {
  std::vector<MenuItem> items;
  CMenu* m = menu ? CMenu::FromHandle(menu) : nullptr;
  for (int i = 0; m && i < m->GetMenuItemCount(); ++i) {
    CString text;
    m->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    // Items the section's menu draws itself carry their text in their item data.
    if (m->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_OWNERDRAW)
      if (auto* data = reinterpret_cast<const MenuItemData*>(m->GetItemData(static_cast<UINT>(i), MF_BYPOSITION)))
        text = data->text;
    items.push_back({m->GetMenuItemID(i), std::string(text)});
  }
  return items;
}

LRESULT RecordMenu(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->message == WM_INITMENUPOPUP) {
    const HMENU popup = reinterpret_cast<HMENU>(sent->wParam);
    g_markerItems = ItemsOf(::GetSubMenu(popup, kMenuMarkerPosition));
    g_jobItems = ItemsOf(::GetSubMenu(popup, kMenuJobPosition));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A MIDI plug-in of the registry's list: its class name and "Type" bits.
void RegisterPlugin(const std::string& clsid, const char* name, DWORD type) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, ("Software\\MIDI Plugins\\" + clsid).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "Type", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&type), sizeof type);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ("CLSID\\" + clsid).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(name), static_cast<DWORD>(strlen(name) + 1));
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ("CLSID\\" + clsid + "\\InprocServer32").c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char* path = "/nowhere/plugin.so";
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), static_cast<DWORD>(strlen(path) + 1));
  RegCloseKey(key);
}

// Only the first sixteen markers go into "&Marker", ahead of its own items, each locating the
// song to its marker; "&Job" lists the MIDI plug-ins whose "Type" has the bits 0x1, 0x40 and
// 0x400, numbered by their place in the registry's list.
TEST_F(LaneDrawingTest, TheContextMenuListsSixteenMarkersAndTheJobPlugins) {
  RegisterPlugin("{10000000-0000-0000-0000-000000000001}", "Humanize", 0x441);
  RegisterPlugin("{10000000-0000-0000-0000-000000000002}", "Without 0x400", 0x041);
  RegisterPlugin("{10000000-0000-0000-0000-000000000003}", "Without 0x1", 0x440);
  RegisterPlugin("{10000000-0000-0000-0000-000000000004}", "Quantize", 0xC45);
  ASSERT_NE(OpenSong(ManyMarkersCsv()), nullptr) << "csvmidi missing";
  ASSERT_TRUE(view->HasSection());
  frame->SendMessage(WM_COMMAND, ID_SECTION_FIRST + 0, 0);  // the marker lane
  HWND lane = nullptr;
  for (const LaneWindow& l : Lanes())
    if (l.id == kLaneMarker && l.visible) lane = l.hwnd;
  ASSERT_NE(lane, nullptr);
  CBrevanoDoc* song = frame->GetSong();
  HHOOK hook = SetWindowsHookEx(WH_CALLWNDPROC, &RecordMenu, nullptr, 0);
  ASSERT_NE(hook, nullptr);
  auto choose = [&](UINT command) {
    g_markerItems.clear();
    g_jobItems.clear();
    POINT at{40, 5};
    ::ClientToScreen(lane, &at);
    CMenu::SetAutoChoice(command);
    ::SendMessage(lane, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(lane), MAKELPARAM(at.x, at.y));
    CMenu::SetAutoChoice(0);
  };
  song->Locate(960);
  choose(kCmdMarkerFirst + 15);
  UnhookWindowsHookEx(hook);
  ASSERT_GE(g_markerItems.size(), 16u);
  for (UINT n = 0; n < 16; ++n) {
    EXPECT_EQ(g_markerItems[n].id, kCmdMarkerFirst + n) << n;
    EXPECT_EQ(g_markerItems[n].text, "M" + std::to_string(n + 1)) << n;
  }
  // After the markers the submenu's own items, none of them from the command range.
  for (size_t n = 16; n < g_markerItems.size(); ++n)
    EXPECT_FALSE(g_markerItems[n].id >= kCmdMarkerFirst && g_markerItems[n].id <= kCmdMarkerLast) << n;
  EXPECT_EQ(song->GetSongPosition(), 15 * 3840);
  EXPECT_EQ(g_jobItems, (std::vector<MenuItem>{{kCmdJobFirst + 0, "Humanize"}, {kCmdJobFirst + 3, "Quantize"}}));
  // The ids past the sixteenth marker are never given out: choosing one does nothing.
  choose(kCmdMarkerFirst + 16);
  EXPECT_EQ(song->GetSongPosition(), 15 * 3840);
  choose(kCmdMarkerFirst + 2);
  EXPECT_EQ(song->GetSongPosition(), 2 * 3840);
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

// Where the ruler's picture at (x, y) and text drawn as the ruler draws its labels differ: the
// pixels of the label colour in one and not the other, over the text's box; -1 when the text
// has no such pixels at all.
int LabelMismatch(const CWindowImage& image, HWND ruler, int x, int y, const char* text) {
  CWnd* wnd = CWnd::FromHandle(ruler);
  int points = 9;
  {
    CClientDC probe(wnd);
    TEXTMETRIC tm{};
    if (probe.GetTextMetrics(&tm) && tm.tmHeight > 18) points = 8;
  }
  CFont font;
  CreateLocalizedFont(&font, points, wnd, 600, "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "Arial");
  CClientDC screen(wnd);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CFont* oldFont = dc.SelectObject(&font);
  const CSize size = dc.GetTextExtent(CString(text));
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, size.cx + 2, size.cy + 2);
  CBitmap* oldBitmap = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, size.cx + 2, size.cy + 2, RGB(123, 124, 135));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 168, 46));
  dc.TextOut(0, 0, CString(text));
  int ink = 0, mismatch = 0;
  for (int dy = 0; dy < size.cy; ++dy)
    for (int dx = 0; dx < size.cx; ++dx) {
      const bool want = dc.GetPixel(dx, dy) == RGB(255, 168, 46);
      const int px = x + dx, py = y + dy;
      const bool got = px < image.width && py < image.height && (image.Pixel(px, py) & 0xFFFFFF) == 0xFFA82E;
      ink += want;
      mismatch += want != got;
    }
  dc.SelectObject(oldBitmap);
  dc.SelectObject(oldFont);
  return ink ? mismatch : -1;
}

// With "&Time Display" the ruler labels a measure with its real time: at 96 to the quarter the
// second measure starts at 2.5 seconds and reads 0:2:500; without it, its number.
// With the Japanese interface the lanes' labels take "MS P Gothic" named in the Japanese code
// page, as the window layer's face map reads faces: a face in any other encoding names no font.
TEST_F(LaneDrawingTest, TheLabelsFaceIsNamedInTheJapaneseCodePage) {
  const LANGID language = AfxGetUILanguage();
  AfxSetUILanguage(0x411);
  const bool opened = Open() != nullptr;
  AfxSetUILanguage(language);
  ASSERT_TRUE(opened);
  int checked = 0;
  for (const LaneWindow& lane : Lanes()) {
    auto* wnd = dynamic_cast<CCondTrackLane*>(CWnd::FromHandlePermanent(lane.hwnd));
    if (!wnd) continue;
    LOGFONT lf{};
    ASSERT_TRUE(wnd->m_labelFont.GetLogFont(&lf)) << lane.id;
    EXPECT_EQ(std::string(lf.lfFaceName), "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e") << lane.id;
    EXPECT_EQ(lf.lfCharSet, 128) << lane.id;
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no conductor lane was made";
}

TEST_F(LaneDrawingTest, TimeDisplayLabelsAMeasureWithItsRealTime) {
  ASSERT_NE(OpenSong(ManyMarkersCsv()), nullptr) << "csvmidi missing";
  ASSERT_TRUE(view->HasSection());
  // The ruler is the lowest shown lane.
  LaneWindow ruler{};
  for (const LaneWindow& l : Lanes(true))
    if (l.visible) ruler = l;
  ASSERT_NE(ruler.hwnd, nullptr);
  // Every measure is labelled at this zoom (40 pixels or less apart would skip some).
  ASSERT_GT(XOf(3840) - XOf(0), 40) << "zoom too small for a label on every measure";
  const struct {
    bool timeDisplay;
    const char* label;
    const char* other;  // what it must not read
  } rows[] = {{false, "2", "0:2:500"}, {true, "0:2:500", "2"}};
  for (const auto& row : rows) {
    if (row.timeDisplay) {
      POINT at{40, 5};
      ::ClientToScreen(ruler.hwnd, &at);
      CMenu::SetAutoChoice(kCmdTimeDisplay);
      ::SendMessage(ruler.hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(ruler.hwnd), MAKELPARAM(at.x, at.y));
      CMenu::SetAutoChoice(0);
    }
    const CWindowImage image = Grab();
    ASSERT_FALSE(image.IsNull());
    Save(image, row.timeDisplay ? "ruler_time.png" : "ruler.png");
    const int x = XOf(3840) + 1, y = ruler.rect.top + 1;
    EXPECT_EQ(LabelMismatch(image, ruler.hwnd, x, y, row.label), 0) << row.label;
    EXPECT_GT(LabelMismatch(image, ruler.hwnd, x, y, row.other), 0) << row.other;
  }
}

}  // namespace
}  // namespace condtrack::test
