// Cases of the section that run through its interfaces and its lane's window alone, so that the
// same rows run on the framework's test host and on the program's plug-in host: which kinds make
// a lane (a refused kind leaves the row as it was), the fixed kind list without a database, a
// kind chosen from the row's open kind menu, the interfaces' answers at their edges, the kinds
// added rows take, and copying, cutting and pasting a lane's points.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/Sections.h"
#include "platform/com/Com.h"
#include "platform/afx/ui/Menu.h"
#include "platform/win32/CodePage.h"

namespace ctrllane::cases {

inline constexpr int kRowHeight = 90, kSplitter = 7;  // a new row and the splitter above it
inline constexpr int kVelocity = 129, kPitchBend = 130, kChannelPressure = 141, kFirstRpn = 147, kFirstNrpn = 404;

struct FactoryRow {
  int kind;
  bool made;
};

// Without a database no parameter kind makes a lane.
inline const std::vector<FactoryRow>& FactoryRows() {
  static const std::vector<FactoryRow> rows = {
      {0, false},   {1, true},    {11, true},   {12, true},   {128, true},  {129, true},
      {130, true},  {131, false}, {139, false}, {140, true},  {141, true},  {142, true},
      {143, true},  {144, true},  {145, true},  {kFirstRpn, false}, {kFirstNrpn, false}, {661, false}};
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

// What a case needs of the host's song: control changes at song times in the section's block,
// the song position, and the bottom row's lane window.
class LaneSong {
 public:
  using Points = std::vector<std::pair<int, int>>;  // (time, value)
  virtual ~LaneSong() = default;
  virtual void AddControls(int controller, const Points& points) = 0;
  virtual Points Controls(int controller) = 0;  // in time order
  virtual void Locate(int time) = 0;
  virtual HWND Lane() = 0;
  // The section's window, which holds the rows and their splitters.
  virtual HWND View() = 0;
  // The bottom lane's tool: 0 arrow, 1 pencil, 2 eraser.
  virtual void SelectTool(int tool) = 0;
  // Lets the host deliver what the last step posted.
  virtual void Settle() {}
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

}  // namespace ctrllane::cases
