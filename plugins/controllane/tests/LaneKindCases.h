// Cases of the section that run through its interfaces and its lane's window alone, so that the
// same rows run on the framework's test host and on the program's plug-in host: which kinds make
// a lane (a refused kind leaves the row as it was), the fixed kind list without a database, a
// kind chosen from the row's open kind menu, the interfaces' answers at their edges, the kinds
// added rows take, copying, cutting and pasting a lane's points, a point dragged in time, a
// velocity bar's length dragged and the rows values take in a lane.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/tests/support/DropOnWindow.h"
#include "framework/tests/support/MessageBoxes.h"
#include "interfaces/Sections.h"
#include "platform/com/Com.h"
#include "platform/afx/ui/Keyboard.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/win32/CodePage.h"
#include "plugins/controllane/LaneWnd.h"

namespace ctrllane::cases {

inline constexpr int kRowHeight = 90, kSplitter = 7;  // a new row and the splitter above it
inline constexpr int kVelocity = 129, kPitchBend = 130, kChannelPressure = 141, kSysEx = 143, kFirstRpn = 147,
                     kFirstNrpn = 404;

struct FactoryRow {
  int kind;
  bool made;
};

// Without a database no parameter kind makes a lane.
inline const std::vector<FactoryRow>& FactoryRows() {
  static const std::vector<FactoryRow> rows = {
      {0, false},   {1, true},    {11, true},   {12, true},   {128, true},  {129, true},
      {130, true},  {131, false}, {132, false}, {133, false}, {134, false}, {135, false},
      {136, false}, {137, false}, {138, false}, {139, false}, {140, true},  {141, true},
      {142, true},  {143, true},  {144, true},  {145, true},  {146, true},  {kFirstRpn, false},
      {kFirstNrpn, false}, {661, false}};
  return rows;
}

// The kind of the section's bottom row, -1 when it cannot be read.
inline int BottomKind(IControlSection* section) {
  IControlSection2* two = nullptr;
  if (FAILED(section->QueryInterface(IID_IControlSection2, reinterpret_cast<void**>(&two))) || !two) return -1;
  int info[2] = {-1, 0};
  const HRESULT hr = two->GetLaneInfo(0, info);
  two->Release();
  return hr == S_OK ? info[0] : -1;
}

inline void ExpectFactoryRows(IControlSection* section) {
  for (const FactoryRow& row : FactoryRows()) {
    ASSERT_EQ(section->SetLaneKind(0, kVelocity), S_OK);
    EXPECT_EQ(section->SetLaneKind(0, row.kind), row.made ? S_OK : E_FAIL) << row.kind;
    EXPECT_EQ(BottomKind(section), row.made ? row.kind : kVelocity) << row.kind;
  }
}

// The kind list in its order: (identifier, text).
inline std::vector<std::pair<int, std::string>> KindList(IControlSection* section) {
  int count = 0;
  void* list = nullptr;
  std::vector<std::pair<int, std::string>> out;
  if (section->GetLaneKinds(&count, &list) != S_OK) return out;
  struct Entry {  // the section's (text, identifier) pairs
    WCHAR* name;
    int id;
  };
  auto* entries = static_cast<Entry*>(list);
  for (int i = 0; i < count; ++i) {
    out.emplace_back(entries[i].id, zep::FromUtf16(std::u16string_view(entries[i].name)));
    CoTaskMemFree(entries[i].name);
  }
  CoTaskMemFree(entries);
  return out;
}

// Velocity, the 128 controllers by number, then the other fixed kinds; a kind chosen from the
// row's open menu becomes the row's.
inline void ExpectFixedKindList(IControlSection* section) {
  const std::vector<std::pair<int, std::string>> kinds = KindList(section);
  ASSERT_EQ(kinds.size(), 1u + 128 + 8);
  EXPECT_EQ(kinds[0].first, kVelocity);
  for (int cc = 0; cc < 128; ++cc) EXPECT_EQ(kinds[static_cast<size_t>(cc) + 1].first, cc + 1) << cc;
  EXPECT_EQ(kinds[8].second, "No. 7");
  EXPECT_EQ(kinds[129].first, kPitchBend);
  EXPECT_EQ(kinds[136].first, kChannelPressure);
  IControlSection2* two = nullptr;
  ASSERT_EQ(section->QueryInterface(IID_IControlSection2, reinterpret_cast<void**>(&two)), S_OK);
  CMenu::SetAutoChoice(kPitchBend);
  EXPECT_EQ(two->ShowLaneKindMenu(0), S_OK);
  CMenu::SetAutoChoice(0);
  two->Release();
  EXPECT_EQ(BottomKind(section), kPitchBend);
}

// The section's answers to calls at the edges of what they take, with one row shown: nothing
// changes where a call is refused.
inline void ExpectInterfaceEdges(IControlSection* section) {
  IControlSection2* two = nullptr;
  ASSERT_EQ(section->QueryInterface(IID_IControlSection2, reinterpret_cast<void**>(&two)), S_OK);
  int freed = 12345, info[2] = {0, 0};
  void* list = nullptr;
  struct Row {
    const char* what;
    std::function<HRESULT()> call;
    HRESULT result;
  };
  const Row rows[] = {
      {"removing the last row", [&] { return section->AddOrRemoveLane(FALSE, &freed); }, E_FAIL},
      {"adding without a height", [&] { return section->AddOrRemoveLane(TRUE, nullptr); }, E_INVALIDARG},
      {"127 note colours",
       [&] { return section->SetNoteColors(static_cast<int*>(CoTaskMemAlloc(127 * sizeof(int))), 127); }, E_INVALIDARG},
      {"no note colours", [&] { return section->SetNoteColors(nullptr, 128); }, E_INVALIDARG},
      {"no display settings", [&] { return section->SetDisplay(nullptr); }, E_INVALIDARG},
      {"a lane code past the bottom lane", [&] { return section->SelectAllInLane(0x9C01); }, E_INVALIDARG},
      {"the kind of a row not shown", [&] { return section->SetLaneKind(1, 8); }, E_INVALIDARG},
      {"kinds without a count", [&] { return section->GetLaneKinds(nullptr, &list); }, E_INVALIDARG},
      {"lane info without room", [&] { return two->GetLaneInfo(0, nullptr); }, E_POINTER},
      {"lane info of a row not shown", [&] { return two->GetLaneInfo(1, info); }, E_INVALIDARG},
      {"the kind menu of a row not shown", [&] { return two->ShowLaneKindMenu(3); }, E_INVALIDARG},
      {"an interval of 0", [&] { return section->SetPenStyle(0, 3); }, S_OK},
  };
  for (const Row& row : rows) EXPECT_EQ(row.call(), row.result) << row.what;
  EXPECT_EQ(freed, 12345);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(BottomKind(section), kVelocity);
  two->Release();
}

// Each added row takes the first kind of the list no row shows; removing rows keeps the last.
inline void ExpectAddedRowKinds(IControlSection* section) {
  IControlSection2* two = nullptr;
  ASSERT_EQ(section->QueryInterface(IID_IControlSection2, reinterpret_cast<void**>(&two)), S_OK);
  std::vector<int> kinds;
  int height = 0;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(section->AddOrRemoveLane(TRUE, &height), S_OK) << i;
    int info[2] = {0, 0};
    ASSERT_EQ(two->GetLaneInfo(i + 1, info), S_OK) << i;
    kinds.push_back(info[0]);
  }
  EXPECT_EQ(kinds, (std::vector<int>{kPitchBend, 12, 140, kVelocity}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(section->AddOrRemoveLane(FALSE, &height), S_OK) << i;
  EXPECT_EQ(section->AddOrRemoveLane(FALSE, &height), E_FAIL);
  two->Release();
}

// A note of the section's block as the velocity lane shows it.
struct LaneNote {
  int time, length, velocity;
  auto operator<=>(const LaneNote&) const = default;
};

// What a case needs of the host's song: control changes and notes at song times in the
// section's block, the song position, and the bottom row's lane window.
class LaneSong {
 public:
  using Points = std::vector<std::pair<int, int>>;  // (time, value)
  virtual ~LaneSong() = default;
  virtual void AddControls(int controller, const Points& points) = 0;
  virtual Points Controls(int controller) = 0;  // in time order
  virtual void AddNote(int time, int key, int velocity, int length) = 0;
  virtual std::vector<LaneNote> Notes() = 0;  // in time order
  // The notes at these times selected alone.
  virtual void SelectNotes(const std::vector<int>& times) = 0;
  // The controller's events selected alone, or the times of its selected events.
  virtual void SelectControls(int controller, const std::vector<int>& times) = 0;
  virtual std::vector<int> SelectedControls(int controller) = 0;  // in time order
  // A link block whose source is the block of the lane's events: (its track, the block).
  virtual std::pair<POSITION, POSITION> LinkBlock() = 0;
  // The block's system exclusive messages: (time, the bytes after F0), in time order.
  using Messages = std::vector<std::pair<int, std::vector<BYTE>>>;
  virtual Messages SysEx() = 0;
  // The bottom lane's client x of a song time, as the editor above it places the time.
  virtual int X(int time) = 0;
  virtual void Locate(int time) = 0;
  virtual HWND Lane() = 0;
  // The section's window, which holds the rows and their splitters.
  virtual HWND View() = 0;
  // The bottom lane's tool: 0 arrow, 1 pencil, 2 eraser.
  virtual void SelectTool(int tool) = 0;
  // Lets the host deliver what the last step posted.
  virtual void Settle() {}
  // The song's meters from these measures on: (measure, numerator, power of two of the note).
  struct Meter {
    int measure, numerator, exponent;
  };
  virtual void SetMeters(const std::vector<Meter>& meters) = 0;
  // The editor shows `ticks` to the pixel (a power of two from 8).
  virtual void SetTicksPerPixel(int ticks) = 0;
  // The host tells the section of the selection changed, without running the windows' queue.
  virtual void NoticeSelection() = 0;
};

inline constexpr UINT kCut = 57635, kCopy = 57634, kPaste = 57637, kDelete = 57632;

// Copy, paste at the song position, cut and paste again, in a controller 7 lane beside another
// controller's event that no step touches: pasted points keep their distances, and each
// command takes only the lane's selected points.
inline void ExpectCopyCutPaste(IControlSection* section, LaneSong& song) {
  ASSERT_EQ(section->SetLaneKind(0, 8), S_OK);
  song.AddControls(10, {{600, 5}});
  song.AddControls(7, {{480, 10}, {960, 20}});
  song.Settle();
  struct Step {
    const char* what;
    UINT command;
    int locate;  // the song position before the command, -1 to leave it
    LaneSong::Points after;
  };
  const Step steps[] = {
      {"copy", kCopy, -1, {{480, 10}, {960, 20}}},
      {"paste at 3840", kPaste, 3840, {{480, 10}, {960, 20}, {3840, 10}, {4320, 20}}},
      {"cut", kCut, -1, {}},
      {"paste at 0", kPaste, 0, {{0, 10}, {480, 20}, {3360, 10}, {3840, 20}}},
  };
  for (const Step& step : steps) {
    if (step.command != kPaste) {
      ASSERT_EQ(section->SelectAllInLane(0x9C00), S_OK) << step.what;
    }
    if (step.locate >= 0) song.Locate(step.locate);
    song.Settle();
    const HWND lane = song.Lane();
    ASSERT_NE(lane, nullptr) << step.what;
    ::SendMessage(lane, WM_COMMAND, step.command, 0);
    song.Settle();
    EXPECT_EQ(song.Controls(7), step.after) << step.what;
  }
  EXPECT_EQ(song.Controls(10), (LaneSong::Points{{600, 5}}));
}

// The splitter between two rows dragged with the mouse: released beyond the rows it changes
// nothing, released inside the bottom row the rows meet there and keep their joint height.
inline void ExpectSplitterDrag(IControlSection* section, LaneSong& song) {
  IControlSection2* two = nullptr;
  ASSERT_EQ(section->QueryInterface(IID_IControlSection2, reinterpret_cast<void**>(&two)), S_OK);
  // Room for two rows, as an editor gives the section the height it asks for.
  const HWND view = song.View();
  ASSERT_NE(view, nullptr);
  RECT client{};
  ::GetClientRect(view, &client);
  ::SetWindowPos(view, nullptr, 0, 0, static_cast<int>(client.right), 2 * kRowHeight + kSplitter, SWP_NOMOVE | SWP_NOZORDER);
  int added = 0;
  ASSERT_EQ(section->AddOrRemoveLane(TRUE, &added), S_OK);
  song.Settle();
  const auto heights = [&] {
    int top[2] = {0, 0}, bottom[2] = {0, 0};
    EXPECT_EQ(two->GetLaneInfo(1, top), S_OK);
    EXPECT_EQ(two->GetLaneInfo(0, bottom), S_OK);
    return std::pair{top[1], bottom[1]};
  };
  const auto [top, bottom] = heights();
  ASSERT_GT(bottom, 40);
  const int splitter = top + 3;  // inside the splitter below the top row
  ::SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, splitter));
  ::SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, top + bottom + 60));
  ::SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(10, top + bottom + 60));
  song.Settle();
  EXPECT_EQ(heights(), (std::pair{top, bottom}));
  const int y = top + kSplitter + 40;
  ::SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, splitter));
  ::SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(10, y));
  song.Settle();
  const auto [newTop, newBottom] = heights();
  EXPECT_EQ(newTop, y - 4);
  EXPECT_EQ(newTop + newBottom, top + bottom);
  int freed = 0;
  EXPECT_EQ(section->AddOrRemoveLane(FALSE, &freed), S_OK);
  two->Release();
}

struct PenShapeRow {
  int shape;
  int middle;  // the value inserted halfway along the line, -1 for nothing inserted
};
inline const std::vector<PenShapeRow>& PenShapeRows() {
  static const std::vector<PenShapeRow> rows = {{0, 63}, {2, 31}, {3, 89}, {6, -1}};
  return rows;
}

// The pencil pressed at the lane's bottom left and released 480 pixels right at its top, every
// 240 ticks a value: the point halfway holds the shape's middle value, the last one the top.
inline void ExpectPenShapes(IControlSection* section, LaneSong& song) {
  ASSERT_EQ(section->SetLaneKind(0, 8), S_OK);
  song.Settle();
  for (const PenShapeRow& row : PenShapeRows()) {
    // The last row's points go first: a press on one would drag it.
    const HWND lane = song.Lane();
    ASSERT_NE(lane, nullptr);
    ASSERT_EQ(section->SelectAllInLane(0x9C00), S_OK);
    ::SendMessage(lane, WM_COMMAND, kDelete, 0);
    song.Settle();
    ASSERT_EQ(song.Controls(7), LaneSong::Points{}) << row.shape;
    ASSERT_EQ(section->SetPenStyle(240, row.shape), S_OK);
    song.SelectTool(1);
    RECT client{};
    ::GetClientRect(lane, &client);
    const int x0 = 8, y0 = static_cast<int>(client.bottom) - 1;
    POINT end{x0 + 480, 0};
    ::ClientToScreen(lane, &end);
    ::SetCursorPos(end.x, end.y);
    for (int step : {1, 2}) ::PostMessage(lane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x0 + step, y0));
    ::PostMessage(lane, WM_LBUTTONUP, 0, MAKELPARAM(x0, y0));
    ::SendMessage(lane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
    MSG rest{};
    while (::PeekMessage(&rest, lane, WM_MOUSEMOVE, WM_LBUTTONUP, PM_REMOVE)) {
    }
    song.SelectTool(0);
    song.Settle();
    const LaneSong::Points points = song.Controls(7);
    if (row.middle < 0) {
      EXPECT_TRUE(points.empty()) << row.shape;
      continue;
    }
    ASSERT_GE(points.size(), 3u) << row.shape;
    const int half = (points.front().first + points.back().first) / 2;
    const auto middle = std::min_element(points.begin(), points.end(), [half](const auto& a, const auto& b) {
      return std::abs(a.first - half) < std::abs(b.first - half);
    });
    EXPECT_NEAR(middle->second, row.middle, 5) << row.shape;
    EXPECT_NEAR(points.back().second, 127, 1) << row.shape;
    EXPECT_LE(points.front().second, 2) << row.shape;
  }
}

// The client row of a value in a lane of 0..127: the lane's height inside margins of 4 pixels,
// 127 one step below the top margin.
inline int ValueRow(HWND lane, int value) {
  RECT client{};
  ::GetClientRect(lane, &client);
  const int top = static_cast<int>(client.top) + 4, bottom = static_cast<int>(client.bottom) - 4;
  return bottom - value * (bottom - top) / 128;
}

// The bottom row's header: the window left of its lane, at its top.
inline HWND RowHeader(LaneSong& song) {
  const HWND lane = song.Lane();
  if (!lane) return nullptr;
  RECT row{};
  ::GetWindowRect(lane, &row);
  for (HWND w = ::GetWindow(::GetParent(lane), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    RECT r{};
    ::GetWindowRect(w, &r);
    if (w != lane && ::IsWindowVisible(w) && r.right == row.left && r.top == row.top) return w;
  }
  return nullptr;
}

// Text typed into a header's value (mode 1) or second-value (mode 2) box, and Enter.
inline void TypeIntoHeader(HWND header, int mode, const char* text) {
  ::SendMessage(header, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, mode == 1 ? 57 : 85));
  const HWND edit = ::GetDlgItem(header, 11005);
  ASSERT_NE(edit, nullptr) << "no edit over box " << mode;
  ::SetWindowText(edit, text);
  ::SendMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
}

// Deletes the bottom lane's events (its points or notes) through its Delete command.
inline void ClearLane(IControlSection* section, LaneSong& song) {
  ASSERT_EQ(section->SelectAllInLane(0x9C00), S_OK);
  song.Settle();
  const HWND lane = song.Lane();
  ASSERT_NE(lane, nullptr);
  ::SendMessage(lane, WM_COMMAND, kDelete, 0);
  song.Settle();
}

// A press at `from` and a drag to `to` with the left button: four moves toward `to` along the
// way it goes most (the first two tell a drag sideways from one up or down), the release at
// `to`, the pointer left there.
inline void DragInLane(HWND lane, POINT from, POINT to) {
  POINT screen = to;
  ::ClientToScreen(lane, &screen);
  ::SetCursorPos(screen.x, screen.y);
  const bool sideways = std::abs(to.x - from.x) >= std::abs(to.y - from.y);
  const int way = (sideways ? to.x < from.x : to.y < from.y) ? -1 : 1;
  const int reach = static_cast<int>(sideways ? std::abs(to.x - from.x) : std::abs(to.y - from.y));
  for (int d : {2, 30, 40, 50}) {
    const int step = way * std::min(d, reach);
    ::PostMessage(lane, WM_MOUSEMOVE, MK_LBUTTON,
                  sideways ? MAKELPARAM(from.x + step, from.y) : MAKELPARAM(from.x, from.y + step));
  }
  ::PostMessage(lane, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  ::SendMessage(lane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  MSG rest{};
  while (::PeekMessage(&rest, lane, WM_MOUSEMOVE, WM_LBUTTONUP, PM_REMOVE)) {
  }
}

// The arrow drags the first of two selected controller 7 points sideways and releases it inside
// the lane where 1440 is: the selection moves there keeping its distances, or with Ctrl held at
// the release is copied there; another controller's event stays.
inline void ExpectPointDragInTime(IControlSection* section, LaneSong& song) {
  ASSERT_EQ(section->SetLaneKind(0, 8), S_OK);
  song.AddControls(10, {{600, 5}});
  song.Settle();
  const struct {
    const char* what;
    bool copy;
    LaneSong::Points after;
  } rows[] = {{"moved", false, {{1440, 10}, {1920, 20}}},
              {"copied with Ctrl", true, {{480, 10}, {960, 20}, {1440, 10}, {1920, 20}}}};
  for (const auto& row : rows) {
    ClearLane(section, song);
    song.AddControls(7, {{480, 10}, {960, 20}});
    song.Settle();
    ASSERT_EQ(section->SelectAllInLane(0x9C00), S_OK);
    song.SelectTool(0);
    const HWND lane = song.Lane();
    ASSERT_NE(lane, nullptr);
    const int y = ValueRow(lane, 10);
    if (row.copy) keybd_event(VK_CONTROL, 0, 0, 0);
    DragInLane(lane, POINT{song.X(480), y}, POINT{song.X(1440), y});
    if (row.copy) keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    song.Settle();
    EXPECT_EQ(song.Controls(7), row.after) << row.what;
    EXPECT_EQ(song.Controls(10), (LaneSong::Points{{600, 5}})) << row.what;
  }
}

// The end of a velocity bar dragged left or right by the arrow: the note's length changes by as
// much; a drag past the note's start leaves one tick, a drag back to its start no length at all;
// the other note keeps its length.
inline void ExpectLengthDrag(IControlSection* section, LaneSong& song) {
  ASSERT_EQ(section->SetLaneKind(0, kVelocity), S_OK);
  song.Settle();
  const struct {
    int delta, length;
  } rows[] = {{-600, 1}, {-480, 0}, {-464, 16}, {-96, 384}, {240, 720}};
  for (const auto& row : rows) {
    ClearLane(section, song);
    song.AddNote(960, 60, 100, 480);
    song.AddNote(2400, 62, 90, 480);
    song.Settle();
    song.SelectTool(0);
    const HWND lane = song.Lane();
    ASSERT_NE(lane, nullptr);
    RECT client{};
    ::GetClientRect(lane, &client);
    const int y = static_cast<int>(client.bottom) - 3;
    DragInLane(lane, POINT{song.X(1440), y}, POINT{song.X(1440 + row.delta), y});
    song.Settle();
    EXPECT_EQ(song.Notes(), (std::vector<LaneNote>{{960, row.length, 100}, {2400, 480, 90}})) << row.delta;
  }
}

// Values and the lane's rows both ways: the step graph of controller 7 points at 0, 64 and 127
// runs on each value's row (in the lane's picture), and a pencil line drawn along a row writes
// that row's value (above the top margin 127, below the bottom one 0).
inline void ExpectValueRows(IControlSection* section, LaneSong& song) {
  ASSERT_EQ(section->SetLaneKind(0, 8), S_OK);
  song.Settle();
  ClearLane(section, song);
  const LaneSong::Points points = {{960, 0}, {1920, 64}, {2880, 127}};
  song.AddControls(7, points);
  song.Settle();
  HWND lane = song.Lane();
  ASSERT_NE(lane, nullptr);
  ::InvalidateRect(lane, nullptr, FALSE);
  song.Settle();
  const CWindowImage image = AfxGrabWindow(lane);
  ASSERT_FALSE(image.IsNull());
  constexpr uint32_t kLine = 0xFFFF6A00;
  for (const auto& [time, value] : points) {
    const int x = static_cast<int>((song.X(time) + 20) * image.scale);
    std::vector<int> rows;
    for (int y = 0; y < image.height; ++y)
      if ((image.Pixel(x, y) | 0xFF000000u) == kLine) rows.push_back(static_cast<int>(y / image.scale));
    EXPECT_EQ(rows, std::vector<int>{ValueRow(lane, value)}) << "the line after " << time;
  }

  RECT client{};
  ::GetClientRect(lane, &client);
  const struct {
    const char* what;
    int y;
    int value;
  } rows[] = {{"above the top margin", static_cast<int>(client.top) + 1, 127},
              {"the row of 100", ValueRow(lane, 100), 100},
              {"the row of 1", ValueRow(lane, 1), 1},
              {"below the bottom margin", static_cast<int>(client.bottom) - 2, 0}};
  ASSERT_EQ(section->SetPenStyle(240, 0), S_OK);
  for (const auto& row : rows) {
    ClearLane(section, song);
    song.SelectTool(1);
    lane = song.Lane();
    ASSERT_NE(lane, nullptr);
    DragInLane(lane, POINT{song.X(480), row.y}, POINT{song.X(1440), row.y});
    song.SelectTool(0);
    song.Settle();
    const LaneSong::Points drawn = song.Controls(7);
    ASSERT_FALSE(drawn.empty()) << row.what;
    for (const auto& [time, value] : drawn) EXPECT_NEAR(value, row.value, 1) << row.what << " at " << time;
  }
}

// Bar, beat and grid lines behind a lane through 4/4, 3/4, 6/8 and 4/4 again, an eighth-note
// grid, 16 ticks to the pixel: a measure line blue and a beat line grey over the lane's height,
// a grid step between beats dotted grey, nothing between steps (the scale's rows apart); in 6/8
// every eighth is a beat.
inline void ExpectGridLines(IControlSection* section, LaneSong& song) {
  ASSERT_EQ(section->SetLaneKind(0, 8), S_OK);
  song.Settle();
  ClearLane(section, song);
  song.SetMeters({{2, 3, 2}, {3, 6, 3}, {4, 4, 2}});
  song.SetTicksPerPixel(16);
  const SectionViewSettings eighths{3, 0, 0, kViewGrid};
  ASSERT_EQ(section->SetDisplay(&eighths), S_OK);
  const HWND lane = song.Lane();
  ASSERT_NE(lane, nullptr);
  ::InvalidateRect(lane, nullptr, FALSE);
  song.Settle();
  const CWindowImage image = AfxGrabWindow(lane);
  ASSERT_FALSE(image.IsNull());
  constexpr uint32_t kBlue = 0xFF0000FF, kGrey = 0xFFC0C0C0;
  const auto pixel = [&](int time, int y) {
    return image.Pixel(static_cast<int>(song.X(time) * image.scale), y) | 0xFF000000u;
  };
  // The rows of the lane's scale lines, read between two grid steps, do not count.
  std::vector<int> rows;
  for (int y = 0; y < image.height; ++y)
    if (pixel(6960, y) != kGrey) rows.push_back(y);
  ASSERT_GT(rows.size(), static_cast<size_t>(image.height) / 2);
  enum Line { kMeasure, kBeat, kStep, kNone };
  const struct {
    int time;
    Line line;
  } columns[] = {{3840, kMeasure}, {6720, kMeasure}, {9600, kMeasure}, {960, kBeat},  {2880, kBeat},
                 {4800, kBeat},    {5760, kBeat},    {7200, kBeat},    {8640, kBeat}, {480, kStep},
                 {3360, kStep},    {4320, kStep},    {6240, kStep},    {240, kNone},  {6600, kNone}};
  for (const auto& column : columns) {
    ASSERT_LT(static_cast<int>(song.X(column.time) * image.scale), image.width) << column.time;
    size_t blue = 0, grey = 0;
    for (int y : rows) {
      blue += pixel(column.time, y) == kBlue;
      grey += pixel(column.time, y) == kGrey;
    }
    switch (column.line) {
      case kMeasure: EXPECT_EQ(blue, rows.size()) << column.time; break;
      case kBeat: EXPECT_EQ(grey, rows.size()) << column.time; break;
      case kStep: EXPECT_TRUE(grey > 0 && grey < rows.size()) << column.time << ": " << grey; break;
      case kNone: EXPECT_EQ(blue + grey, 0u) << column.time; break;
    }
  }
}

// A flood of selection notices posts one header refresh (WM_USER + 1) to the section's window;
// handled, it shows the selected point's value in the header, and the next notice posts again.
inline void ExpectOneRefreshForAFlood(IControlSection* section, LaneSong& song) {
  ASSERT_EQ(section->SetLaneKind(0, 8), S_OK);
  song.Settle();
  ClearLane(section, song);
  song.AddControls(7, {{480, 77}});
  song.Settle();
  const HWND view = song.View();
  ASSERT_NE(view, nullptr);
  const auto posted = [view] {
    std::vector<MSG> out;
    MSG msg{};
    while (::PeekMessage(&msg, view, WM_USER + 1, WM_USER + 1, PM_REMOVE)) out.push_back(msg);
    return out;
  };
  ASSERT_EQ(section->SelectAllInLane(0x9C00), S_OK);
  for (int i = 0; i < 50; ++i) song.NoticeSelection();
  const std::vector<MSG> refreshes = posted();
  ASSERT_EQ(refreshes.size(), 1u);
  ::DispatchMessage(&refreshes[0]);
  // The header's value, as its value box opens for typing.
  const HWND header = RowHeader(song);
  ASSERT_NE(header, nullptr);
  ::SendMessage(header, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 57));
  const HWND edit = ::GetDlgItem(header, 11005);
  ASSERT_NE(edit, nullptr);
  char text[16] = {};
  ::GetWindowText(edit, text, sizeof text);
  EXPECT_STREQ(text, "77");
  ::SendMessage(edit, WM_KEYDOWN, VK_ESCAPE, 0);
  song.NoticeSelection();
  EXPECT_EQ(posted().size(), 1u);
}

// 190 controller points ten pixels apart (every 80 ticks at 8 ticks a pixel), the lane painted
// at the start and scrolled as an editor scrolls it, one screen right and then 100 pixels on:
// the paint of what a scroll uncovers walks the lane's items from the first one the paint before
// it drew, so the last one walks hardly more than the points from there to its end, never from
// the first point.
inline void ExpectScrollWalksFromTheCachedItem(IControlSection* section, LaneSong& song) {
  ASSERT_EQ(section->SetLaneKind(0, 8), S_OK);
  song.Settle();
  ClearLane(section, song);
  LaneSong::Points points;
  for (int i = 0; i < 190; ++i) points.emplace_back(i * 80, i % 128);
  song.AddControls(7, points);
  song.Settle();
  const HWND lane = song.Lane();
  ASSERT_NE(lane, nullptr);
  // The lane's own count of the items its paints walked.
  auto* wnd = static_cast<CLaneWnd*>(CWnd::FromHandlePermanent(lane));
  ASSERT_NE(wnd, nullptr);
  RECT client{};
  ::GetClientRect(lane, &client);
  const int width = static_cast<int>(client.right);
  ::InvalidateRect(lane, nullptr, FALSE);
  ::UpdateWindow(lane);
  const auto scroll = [&](int dx) {
    wnd->m_itemsWalked = 0;
    EXPECT_EQ(section->ScrollBy(dx, 0), S_OK);
    ::UpdateWindow(lane);
    return wnd->m_itemsWalked;
  };
  EXPECT_GT(scroll(width), 0);
  const long walked = scroll(100);
  const long fromScreenStart = (width + 100) / 10 + 1, fromFirst = std::min(190, (2 * width + 100) / 10 + 1);
  EXPECT_GE(walked, 10);
  EXPECT_LE(walked, fromScreenStart + 10) << "from the first point it walks " << fromFirst;
}

// Text typed into the system exclusive lane's edit and Enter, the edit opened by a double click
// where nothing is (a new message at that time) or on a message's square (that message edited):
// blank-separated digits are bytes, a leading F0 goes and F7 ends the message only where it is
// missing; blanks alone write nothing.
inline void ExpectTypedSysEx(IControlSection* section, LaneSong& song) {
  ASSERT_EQ(section->SetLaneKind(0, kSysEx), S_OK);
  song.Settle();
  const struct {
    const char* text;
    bool onTheMessage;  // the double click on the message typed before, else beside it
    LaneSong::Messages after;
  } rows[] = {
      {"f0 41 10 42 12 f7", false, {{960, {0x41, 0x10, 0x42, 0x12, 0xF7}}}},
      {"7", true, {{960, {0x07, 0xF7}}}},
      {"12 3 45", false, {{960, {0x12, 0x03, 0x45, 0xF7}}}},
      {"41 F7 ", false, {{960, {0x41, 0xF7}}}},
      {"   ", false, {}},
  };
  for (const auto& row : rows) {
    if (!row.onTheMessage) ClearLane(section, song);
    const HWND lane = song.Lane();
    ASSERT_NE(lane, nullptr);
    RECT client{};
    ::GetClientRect(lane, &client);
    const int y = row.onTheMessage ? static_cast<int>(client.bottom) - 2 : static_cast<int>(client.bottom) / 3;
    ::SendMessage(lane, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(song.X(960) + 2, y));
    const HWND edit = ::GetDlgItem(lane, 11005);
    ASSERT_NE(edit, nullptr) << row.text;
    ::SetWindowText(edit, row.text);
    ::SendMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
    song.Settle();
    EXPECT_EQ(song.SysEx(), row.after) << row.text;
  }
}

// The pencil drawn across the velocity lane sets the velocity of each note it crosses to the
// row's value inside 1..127, only of the note the header's second value names unless it is
// "Off", and inserts no note.
inline void ExpectVelocityPen(IControlSection* section, LaneSong& song) {
  ASSERT_EQ(section->SetLaneKind(0, kVelocity), S_OK);
  song.Settle();
  ClearLane(section, song);
  song.AddNote(480, 60, 100, 240);
  song.AddNote(1440, 62, 100, 240);
  song.AddNote(2400, 60, 100, 240);
  song.Settle();
  ASSERT_EQ(section->SetPenStyle(240, 0), S_OK);
  const HWND lane = song.Lane();
  ASSERT_NE(lane, nullptr);
  RECT client{};
  ::GetClientRect(lane, &client);
  const struct {
    const char* filter;
    int y;
    std::vector<LaneNote> after;
  } rows[] = {
      {"60", static_cast<int>(client.bottom) - 2, {{480, 240, 1}, {1440, 240, 100}, {2400, 240, 1}}},
      {"Off", static_cast<int>(client.top) + 1, {{480, 240, 127}, {1440, 240, 127}, {2400, 240, 127}}},
  };
  for (const auto& row : rows) {
    const HWND header = RowHeader(song);
    ASSERT_NE(header, nullptr);
    TypeIntoHeader(header, 2, row.filter);
    song.Settle();
    song.SelectTool(1);
    DragInLane(lane, POINT{song.X(240), row.y}, POINT{song.X(2880), row.y});
    song.SelectTool(0);
    song.Settle();
    EXPECT_EQ(song.Notes(), row.after) << row.filter;
  }
}

// A press of the arrow on a controller point, released where it was: without Ctrl the point
// becomes the selection alone (one of several selected ones too), with Ctrl it is added to the
// selection or taken away; no value changes.
inline void ExpectPressSelection(IControlSection* section, LaneSong& song) {
  ASSERT_EQ(section->SetLaneKind(0, 8), S_OK);
  song.Settle();
  const struct {
    const char* what;
    std::vector<int> before;
    bool ctrl;
    int pressed;
    std::vector<int> after;
  } rows[] = {
      {"a press on a free point", {}, false, 960, {960}},
      {"a press moves the selection", {480}, false, 960, {960}},
      {"a click on one of the selected points leaves it alone selected", {480, 960}, false, 960, {960}},
      {"Ctrl adds the point", {480}, true, 960, {480, 960}},
      {"Ctrl takes a selected point away", {480, 960}, true, 960, {480}},
      {"Ctrl on the only selected point leaves none", {1440}, true, 1440, {}},
  };
  const LaneSong::Points points = {{480, 40}, {960, 70}, {1440, 100}};
  for (const auto& row : rows) {
    ClearLane(section, song);
    song.AddControls(7, points);
    song.Settle();
    song.SelectControls(7, row.before);
    song.SelectTool(0);
    song.Settle();
    const HWND lane = song.Lane();
    ASSERT_NE(lane, nullptr);
    const auto at = std::find_if(points.begin(), points.end(), [&](const auto& p) { return p.first == row.pressed; });
    ASSERT_NE(at, points.end());
    const LPARAM where = MAKELPARAM(song.X(at->first), ValueRow(lane, at->second));
    if (row.ctrl) keybd_event(VK_CONTROL, 0, 0, 0);
    ::PostMessage(lane, WM_LBUTTONUP, row.ctrl ? MK_CONTROL : 0, where);
    ::SendMessage(lane, WM_LBUTTONDOWN, MK_LBUTTON | (row.ctrl ? MK_CONTROL : 0), where);
    if (row.ctrl) keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    MSG rest{};
    while (::PeekMessage(&rest, lane, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
    }
    song.Settle();
    EXPECT_EQ(song.SelectedControls(7), row.after) << row.what;
    EXPECT_EQ(song.Controls(7), points) << row.what;
  }
}

// The section showing a link block: the pencil, the Delete command and a value typed into the
// header each say "Unable to edit Link Block" and change nothing of the source block's points.
inline void ExpectLinkBlockRefusals(IControlSection* section, LaneSong& song) {
  ASSERT_EQ(section->SetLaneKind(0, 8), S_OK);
  song.Settle();
  ClearLane(section, song);
  const LaneSong::Points points = {{480, 40}, {960, 70}};
  song.AddControls(7, points);
  song.Settle();
  const auto [track, link] = song.LinkBlock();
  ASSERT_NE(link, nullptr);
  ASSERT_EQ(section->SetBlock(track, link, -1), S_OK);
  song.Settle();
  const HWND lane = song.Lane();
  ASSERT_NE(lane, nullptr);
  const struct {
    const char* what;
    std::function<void()> edit;
  } rows[] = {
      {"the pencil",
       [&] {
         song.SelectTool(1);
         DragInLane(lane, POINT{song.X(240), ValueRow(lane, 100)}, POINT{song.X(1440), ValueRow(lane, 100)});
         song.SelectTool(0);
       }},
      {"Delete",
       [&] {
         section->SelectAllInLane(0x9C00);
         ::SendMessage(lane, WM_COMMAND, kDelete, 0);
       }},
      {"a typed value",
       [&] {
         section->SelectAllInLane(0x9C00);
         if (const HWND header = RowHeader(song)) ::SendMessage(header, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 57));
       }},
  };
  AfxSetMessageBoxHook(zep::fwtest::RecordBox);
  for (const auto& row : rows) {
    zep::fwtest::RecordedBoxes().clear();
    row.edit();
    song.Settle();
    EXPECT_FALSE(zep::fwtest::RecordedBoxes().empty()) << row.what;
    for (const std::string& box : zep::fwtest::RecordedBoxes()) EXPECT_EQ(box, "Unable to edit Link Block") << row.what;
    EXPECT_EQ(song.Controls(7), points) << row.what;
  }
  AfxSetMessageBoxHook(nullptr);
  if (const HWND header = RowHeader(song)) {
    EXPECT_EQ(::GetDlgItem(header, 11005), nullptr) << "an edit opened";
  }
}

// Points copied, then pasted from the lane's context menu: they land at the grid step nearest
// to where the menu opened (an eighth-note grid), keeping their distances, beside the copied ones.
inline void ExpectPasteAtTheMenusGridTime(IControlSection* section, LaneSong& song) {
  ASSERT_EQ(section->SetLaneKind(0, 8), S_OK);
  const SectionViewSettings eighths{3, 0, 0, kViewGrid};
  ASSERT_EQ(section->SetDisplay(&eighths), S_OK);
  song.Settle();
  const struct {
    int at;  // where the menu opens
    LaneSong::Points after;
  } rows[] = {{3900, {{480, 10}, {960, 20}, {3840, 10}, {4320, 20}}},
              {4100, {{480, 10}, {960, 20}, {4320, 10}, {4800, 20}}}};
  for (const auto& row : rows) {
    ClearLane(section, song);
    song.AddControls(7, {{480, 10}, {960, 20}});
    song.Settle();
    ASSERT_EQ(section->SelectAllInLane(0x9C00), S_OK);
    const HWND lane = song.Lane();
    ASSERT_NE(lane, nullptr);
    ::SendMessage(lane, WM_COMMAND, kCopy, 0);
    POINT menu{song.X(row.at), 20};
    ::ClientToScreen(lane, &menu);
    CMenu::SetAutoChoice(kPaste);
    ::SendMessage(lane, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(lane), MAKELPARAM(menu.x, menu.y));
    CMenu::SetAutoChoice(0);
    song.Settle();
    EXPECT_EQ(song.Controls(7), row.after) << row.at;
  }
}

// A press of the eraser deletes the pressed point with the selection the press leaves (the point
// alone, with Ctrl added to the selection, a selected one with the others); beside the points it
// deletes nothing and leaves nothing selected.
inline void ExpectEraserPresses(IControlSection* section, LaneSong& song) {
  ASSERT_EQ(section->SetLaneKind(0, 8), S_OK);
  song.Settle();
  const LaneSong::Points points = {{480, 10}, {1600, 64}, {2400, 64}};
  const struct {
    const char* what;
    std::vector<int> selected;
    int pressed;  // the time of the point pressed, -1 beside them
    bool ctrl;
    LaneSong::Points left;
  } rows[] = {
      {"a point", {480}, 1600, false, {{480, 10}, {2400, 64}}},
      {"a point with Ctrl", {480}, 1600, true, {{2400, 64}}},
      {"a selected point", {480, 1600}, 480, false, {{2400, 64}}},
      {"beside the points", {480, 1600}, -1, false, points},
  };
  for (const auto& row : rows) {
    ClearLane(section, song);
    song.AddControls(7, points);
    song.Settle();
    song.SelectControls(7, row.selected);
    song.SelectTool(2);
    const HWND lane = song.Lane();
    ASSERT_NE(lane, nullptr);
    const auto at = std::find_if(points.begin(), points.end(), [&](const auto& p) { return p.first == row.pressed; });
    const LPARAM where = at == points.end() ? MAKELPARAM(song.X(1000), 3) : MAKELPARAM(song.X(at->first), ValueRow(lane, at->second));
    const WPARAM keys = row.ctrl ? MK_CONTROL : 0;
    if (row.ctrl) keybd_event(VK_CONTROL, 0, 0, 0);
    ::PostMessage(lane, WM_LBUTTONUP, keys, where);
    ::SendMessage(lane, WM_LBUTTONDOWN, MK_LBUTTON | keys, where);
    if (row.ctrl) keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    MSG rest{};
    while (::PeekMessage(&rest, lane, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
    }
    song.SelectTool(0);
    song.Settle();
    EXPECT_EQ(song.Controls(7), row.left) << row.what;
    if (row.pressed < 0) {
      EXPECT_EQ(song.SelectedControls(7), std::vector<int>{}) << row.what;
    }
  }
}

// The arrow dragged from beside the points draws a band: the points inside it are selected, the
// others not.
inline void ExpectBandSelection(IControlSection* section, LaneSong& song) {
  ASSERT_EQ(section->SetLaneKind(0, 8), S_OK);
  song.Settle();
  ClearLane(section, song);
  song.AddControls(7, {{800, 64}, {1600, 64}, {2400, 64}});
  song.Settle();
  song.SelectControls(7, {800});
  song.SelectTool(0);
  const HWND lane = song.Lane();
  ASSERT_NE(lane, nullptr);
  const int y = ValueRow(lane, 64);
  // The band starts where the pointer is at the press and follows the pointer: a window of the
  // case's own moves it, by a message the band's loop hands on, before the moves that follow.
  const POINT from{song.X(1200), y - 10}, to{song.X(2000), y + 10};
  class PointerMover : public CWnd {
   public:
    POINT at{};
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_USER + 7) ::SetCursorPos(at.x, at.y);
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } mover;
  ASSERT_TRUE(mover.CreateEx(0, nullptr, "pointer", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
  mover.at = to;
  ::ClientToScreen(lane, &mover.at);
  POINT screen = from;
  ::ClientToScreen(lane, &screen);
  ::SetCursorPos(screen.x, screen.y);
  ::PostMessage(lane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 1, from.y + 1));
  ::PostMessage(mover.GetSafeHwnd(), WM_USER + 7, 0, 0);
  ::PostMessage(lane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::PostMessage(lane, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  ::SendMessage(lane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  mover.DestroyWindow();
  MSG rest{};
  while (::PeekMessage(&rest, lane, WM_MOUSEMOVE, WM_LBUTTONUP, PM_REMOVE)) {
  }
  song.Settle();
  EXPECT_EQ(song.SelectedControls(7), std::vector<int>{1600});
}

// The arrow drags a selected point up or down: the lane's selected events change by the value
// at the release less the point's (velocities stay in 1..127); the unselected one keeps its value.
inline void ExpectArrowValueDrag(IControlSection* section, LaneSong& song) {
  const struct {
    int kind, to;
    std::vector<int> values;  // at 800, 1600 (both selected) and 2400
  } rows[] = {{8, 32, {32, 32, 64}}, {8, 120, {120, 120, 64}}, {kVelocity, 1, {1, 1, 64}}};
  for (const auto& row : rows) {
    ASSERT_EQ(section->SetLaneKind(0, row.kind), S_OK);
    song.Settle();
    ClearLane(section, song);
    std::vector<int> values;
    if (row.kind == kVelocity) {
      for (int time : {800, 1600, 2400}) song.AddNote(time, 60, 64, 240);
    } else {
      song.AddControls(7, {{800, 64}, {1600, 64}, {2400, 64}});
    }
    song.Settle();
    if (row.kind == kVelocity) {
      song.SelectNotes({800, 1600});
    } else {
      song.SelectControls(7, {800, 1600});
    }
    song.SelectTool(0);
    const HWND lane = song.Lane();
    ASSERT_NE(lane, nullptr);
    DragInLane(lane, POINT{song.X(800), ValueRow(lane, 64)}, POINT{song.X(800), ValueRow(lane, row.to)});
    song.Settle();
    if (row.kind == kVelocity) {
      for (const LaneNote& n : song.Notes()) values.push_back(n.velocity);
    } else {
      for (const auto& [time, value] : song.Controls(7)) values.push_back(value);
    }
    ASSERT_EQ(values.size(), 3u) << row.kind << " to " << row.to;
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(values[i], row.values[i], 2) << row.kind << " to " << row.to << ", event " << i;
    EXPECT_EQ(values[2], 64) << row.kind << " to " << row.to;
  }
}

// The pencil on a selected point, dragged: its drag runs between windows (here dropped on the
// lane itself, a move); mostly sideways the point moves in time only, mostly up or down in value
// only, and in the velocity lane always in value only.
inline void ExpectPencilPointDrag(IControlSection* section, LaneSong& song) {
  const struct {
    const char* what;
    int kind;
    int dx, dy;  // the two first moves' direction
    int dropTime, dropValue;
    bool timeMoves;
  } rows[] = {
      {"sideways", 8, 1, 0, 1440, 90, true},
      {"up", 8, 0, -1, 2400, 90, false},
      {"velocity, sideways", kVelocity, 1, 0, 1440, 40, false},
  };
  for (const auto& row : rows) {
    ASSERT_EQ(section->SetLaneKind(0, row.kind), S_OK);
    song.Settle();
    ClearLane(section, song);
    const bool notes = row.kind == kVelocity;
    if (notes) {
      song.AddNote(480, 60, 100, 240);
    } else {
      song.AddControls(7, {{480, 100}});
    }
    song.Settle();
    if (notes) song.SelectNotes({480});
    else song.SelectControls(7, {480});
    song.SelectTool(1);
    const HWND lane = song.Lane();
    ASSERT_NE(lane, nullptr);
    const int x = song.X(480), y = ValueRow(lane, 100);
    {
      zep::fwtest::DropOnWindow drop(lane, POINT{song.X(row.dropTime), ValueRow(lane, row.dropValue)});
      for (int step : {2, 30})
        ::PostMessage(lane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + row.dx * step, y + row.dy * step));
      ::SendMessage(lane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
      EXPECT_EQ(drop.drags, 1) << row.what;
      EXPECT_EQ(drop.effect, DROPEFFECT_MOVE) << row.what;
    }
    song.SelectTool(0);
    song.Settle();
    std::vector<std::pair<int, int>> after;  // (time, value)
    if (notes) {
      for (const LaneNote& n : song.Notes()) after.emplace_back(n.time, n.velocity);
    } else {
      after = song.Controls(7);
    }
    ASSERT_EQ(after.size(), 1u) << row.what;
    EXPECT_EQ(after[0].first, row.timeMoves ? row.dropTime : 480) << row.what;
    EXPECT_NEAR(after[0].second, row.timeMoves ? 100 : row.dropValue, 2) << row.what;  // a step of the scale
  }
}

}  // namespace ctrllane::cases
