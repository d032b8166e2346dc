// The section as the embedding editor drives it: registration, the answers of its interfaces,
// the rows it adds and removes, the lane factory, the kind menu, the splitters, the coalesced
// header refresh, the value mapping and the step graph a lane paints.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/doc/Lists.h"
#include "framework/doc/PlugModule.h"
#include "plugins/controllane/EventLanes.h"
#include "plugins/controllane/tests/LaneKindCases.h"
#include "plugins/controllane/tests/SectionFixture.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/afx/ui/Menu.h"
#include "platform/com/Register.h"
#include "platform/win32/CodePage.h"

namespace ctrllane::test {
namespace {

CString ClsidText(REFCLSID clsid) {
  CString text;
  ClsidToString(clsid, text);
  return text;
}

TEST(Registration, TheSectionKeyWithType18AndBothClassesThenTheirRemoval) {
  ASSERT_EQ(CallModule("ControlLane.so", "DllRegisterServer"), S_OK);
  const CString section = CString(zep::com::kControlSectionKey) + "\\" + ClsidText(kDocument);
  DWORD type = 0;
  ASSERT_TRUE(ReadRegDwordValue(HKEY_LOCAL_MACHINE, section, "Type", &type));
  EXPECT_EQ(type, 18u);
  // The editors find the section by its class's name; it is no window plug-in.
  const struct {
    const CLSID* clsid;
    const char* name;
  } classes[] = {{&kDocument, kControlSectionName}, {&kPage, "Brevano Ctrl Section Property Page"}};
  for (const auto& c : classes) {
    CString name;
    EXPECT_TRUE(ReadRegDefaultValue(HKEY_CLASSES_ROOT, CString("CLSID\\") + ClsidText(*c.clsid), name));
    EXPECT_EQ(name, CString(c.name));
    EXPECT_FALSE(ReadRegDwordValue(HKEY_LOCAL_MACHINE, CString(zep::com::kPluginsKey) + "\\" + ClsidText(*c.clsid),
                                   "Type", &type));
  }
  EXPECT_EQ(CallModule("ControlLane.so", "DllUnregisterServer"), S_OK);
  DWORD gone = 0;
  EXPECT_FALSE(ReadRegDwordValue(HKEY_LOCAL_MACHINE, section, "Type", &gone));
  // Nothing left to remove: the first step fails.
  EXPECT_EQ(CallModule("ControlLane.so", "DllUnregisterServer"), SELFREG_E_CLASS);
}

TEST_F(SectionTest, InterfaceAnswersAtTheirEdges) {
  int freed = 12345;
  EXPECT_EQ(section->AddOrRemoveLane(FALSE, &freed), E_FAIL);
  EXPECT_EQ(freed, 12345);
  EXPECT_EQ(section->AddOrRemoveLane(TRUE, nullptr), E_INVALIDARG);
  auto* colours = static_cast<int*>(CoTaskMemAlloc(127 * sizeof(int)));
  EXPECT_EQ(section->SetNoteColors(colours, 127), E_INVALIDARG);
  EXPECT_EQ(section->SetNoteColors(nullptr, 128), E_INVALIDARG);
  // The count travels as a byte: 384 reads as 128, 383 as 127.
  colours = static_cast<int*>(CoTaskMemAlloc(128 * sizeof(int)));
  EXPECT_EQ(section->SetNoteColors(colours, 383), E_INVALIDARG);
  colours = static_cast<int*>(CoTaskMemAlloc(128 * sizeof(int)));
  for (int n = 0; n < 128; ++n) colours[n] = RGB(n, 0, 0);
  EXPECT_EQ(section->SetNoteColors(colours, 384), S_OK);
  EXPECT_EQ(section->SetPenStyle(0, 3), S_OK);
  EXPECT_EQ(view->m_penInterval, 1);
  EXPECT_EQ(view->m_penShape, 3);
  EXPECT_EQ(section->SetDisplay(nullptr), E_INVALIDARG);
  EXPECT_EQ(section->SelectAllInLane(0x9C01), E_INVALIDARG);
  EXPECT_EQ(section->SetLaneKind(1, 8), E_INVALIDARG);
  void* list = nullptr;
  EXPECT_EQ(section->GetLaneKinds(nullptr, &list), E_INVALIDARG);
  int info[2] = {0, 0};
  EXPECT_EQ(section2->GetLaneInfo(0, nullptr), E_POINTER);
  EXPECT_EQ(section2->GetLaneInfo(1, info), E_INVALIDARG);
  ASSERT_EQ(section2->GetLaneInfo(0, info), S_OK);
  EXPECT_EQ(info[0], kKindVelocity);
  EXPECT_EQ(info[1], kLaneHeight);
  EXPECT_EQ(section2->ShowLaneKindMenu(3), E_INVALIDARG);
  // A page whose window exists refuses a second activation.
  const RECT r{0, 0, 10, 10};
  EXPECT_NE(pageFace->Activate(parent.GetSafeHwnd(), &r, FALSE), S_OK);
  EXPECT_EQ(page->m_view, view);
}

TEST_F(SectionTest, APageWithoutItsViewFailsWhatNeedsIt) {
  CCtrlPropPage* lone = new CCtrlPropPage;
  IControlSection* s = nullptr;
  lone->GetIdentity()->QueryInterface(IID_IControlSection, reinterpret_cast<void**>(&s));
  ASSERT_NE(s, nullptr);
  int freed = 0;
  EXPECT_EQ(s->AddOrRemoveLane(TRUE, &freed), E_FAIL);
  EXPECT_EQ(s->ScrollBy(1, 0), E_FAIL);
  IPropertyPage* face = nullptr;
  s->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&face));
  IUnknown* none[1] = {nullptr};
  EXPECT_EQ(face->SetObjects(0, none), E_UNEXPECTED);
  IUnknown* notADocument = host->Identity();
  EXPECT_EQ(face->SetObjects(1, &notADocument), E_NOINTERFACE);
  face->Release();
  s->Release();
}

TEST_F(SectionTest, AddedRowsTakeTheFirstKindNotShownAndRemovalKeepsOne) {
  std::vector<int> kinds;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(section->AddOrRemoveLane(TRUE, &scratch) == S_OK, true);
    int info[2] = {0, 0};
    ASSERT_EQ(section2->GetLaneInfo(i + 1, info), S_OK);
    kinds.push_back(info[0]);
  }
  EXPECT_EQ(kinds, (std::vector<int>{kKindPitchBend, 12, kKindVoice, kKindVelocity}));
  EXPECT_EQ(view->GetSlotCount(), 5);
  // Each new row sits at the top; the others move down by a row and a splitter.
  EXPECT_EQ(view->m_slots.back()->m_row.top, 0);
  EXPECT_EQ(view->m_slots[3]->m_row.top, kRowStep);
  ASSERT_EQ(view->m_splitters.size(), 4u);
  int freed = 0;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(section->AddOrRemoveLane(FALSE, &freed), S_OK);
    EXPECT_EQ(freed, kLaneHeight + kSplitterHeight);
  }
  EXPECT_EQ(section->AddOrRemoveLane(FALSE, &freed), E_FAIL);
  EXPECT_TRUE(view->m_splitters.empty());
  EXPECT_EQ(view->m_slots[0]->m_row.top, 0);
}

TEST_F(SectionTest, TheFactoryMakesALaneOnlyForKnownKindsAndDefinedParameters) {
  CLaneHeader header;
  for (const cases::FactoryRow& row : cases::FactoryRows()) {
    std::unique_ptr<CLaneWnd> lane(CLaneSlot::CreateLane(row.kind, doc, &header));
    EXPECT_EQ(lane != nullptr, row.made) << row.kind;
  }
  std::unique_ptr<CLaneWnd> pan(CLaneSlot::CreateLane(11, doc, &header));
  EXPECT_NE(dynamic_cast<CPanLane*>(pan.get()), nullptr);
  std::unique_ptr<CLaneWnd> cc11(CLaneSlot::CreateLane(12, doc, &header));
  ASSERT_NE(dynamic_cast<CCtrlLane*>(cc11.get()), nullptr);
  EXPECT_EQ(static_cast<CCtrlLane*>(cc11.get())->m_controller, 11);
  header.m_rpnDefinitions.push_back({0, 127, 0, 0, 2, 0});
  header.m_nrpnDefinitions.push_back({0, 127, 1, 255, 0, 0});
  std::unique_ptr<CLaneWnd> rpn(CLaneSlot::CreateLane(147, doc, &header)), rpn2(CLaneSlot::CreateLane(148, doc, &header));
  EXPECT_NE(dynamic_cast<CRpnLane*>(rpn.get()), nullptr);
  EXPECT_EQ(rpn2, nullptr);
  std::unique_ptr<CLaneWnd> nrpn(CLaneSlot::CreateLane(404, doc, &header));
  EXPECT_NE(dynamic_cast<CNrpnLane*>(nrpn.get()), nullptr);
  // A parameter kind the header knows nothing of leaves the row's lane as it was.
  CLaneWnd* before = view->LaneAt(0);
  EXPECT_EQ(section->SetLaneKind(0, 147), E_FAIL);
  EXPECT_EQ(view->LaneAt(0), before);
}

// The kind cases the program's plug-in host runs as well.
TEST_F(SectionTest, TheInterfacesAnswerAtTheirEdgesAndAddedRowsTakeTheKindsNotShown) {
  cases::ExpectInterfaceEdges(section);
  cases::ExpectAddedRowKinds(section);
}

TEST_F(SectionTest, KindsSetThroughTheInterfaceMakeALaneOrLeaveTheRow) {
  cases::ExpectFactoryRows(section);
  cases::ExpectFixedKindList(section);
}

TEST_F(SectionTest, TheKindMenuListsFixedKindsAndBothControllerHalves) {
  CLaneHeader* header = view->m_slots[0]->m_header;
  int count = 0;
  void* list = nullptr;
  ASSERT_EQ(section->GetLaneKinds(&count, &list), S_OK);
  auto* entries = static_cast<LaneKindEntry*>(list);
  ASSERT_EQ(count, 1 + 128 + 8);
  EXPECT_EQ(entries[0].id, kKindVelocity);
  EXPECT_EQ(entries[1].id, 1);
  EXPECT_EQ(entries[128].id, 128);
  EXPECT_EQ(entries[129].id, kKindPitchBend);
  EXPECT_EQ(entries[136].id, kKindChannelPressure);
  EXPECT_EQ(zep::FromUtf16(std::u16string_view(entries[8].name)), "No. 7");
  for (int i = 0; i < count; ++i) CoTaskMemFree(entries[i].name);
  CoTaskMemFree(entries);

  CMenu menu;
  ASSERT_TRUE(header->BuildKindMenu(&menu));
  CMenu* low = menu.GetSubMenu(1);
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->GetMenuItemCount(), 64);
  // Four columns of sixteen.
  for (int i : {16, 32, 48}) EXPECT_TRUE(low->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_MENUBARBREAK) << i;
  EXPECT_FALSE(low->GetMenuState(15, MF_BYPOSITION) & MF_MENUBARBREAK);
  EXPECT_TRUE(menu.GetMenuState(kKindVelocity, MF_BYCOMMAND) & MF_CHECKED);
  menu.DestroyMenu();

  ASSERT_EQ(section->SetLaneKind(0, 8), S_OK);
  EXPECT_EQ(header->m_kind, 8);
  EXPECT_EQ(header->m_name, CString("No. 7"));
  ASSERT_TRUE(header->BuildKindMenu(&menu));
  EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_FALSE(menu.GetMenuState(2, MF_BYPOSITION) & MF_CHECKED);
  menu.DestroyMenu();
  // Chosen from the open menu, the row takes the kind.
  CMenu::SetAutoChoice(kKindPitchBend);
  EXPECT_EQ(section2->ShowLaneKindMenu(0), S_OK);
  CMenu::SetAutoChoice(0);
  EXPECT_EQ(header->m_kind, kKindPitchBend);
  EXPECT_NE(dynamic_cast<CPitchBendLane*>(view->LaneAt(0)), nullptr);
  EXPECT_EQ(header->m_subMax, 8192);
}

TEST_F(SectionTest, TheHeadersTipsNameTheLaneAndItsSecondValueCutToTheirBuffer) {
  CLaneHeader* header = view->m_slots[0]->m_header;
  // The mouse over the name, value and second-value boxes, then off every tool.
  const auto shownAt = [&](int x, int y) {
    header->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(1, 120));
    header->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    return std::string(static_cast<LPCSTR>(header->m_toolTip.GetShownText()));
  };
  constexpr int kNameX = 30, kNameY = 26, kValueY = 57, kSubY = 85;
  const std::string long79(79, 'k'), long80(80, 'n'), long120(120, 'm');
  struct Case {
    int kind;
    const char* name;  // set on the header after the kind, when not null
    int y;
    std::string shown;
  };
  const Case cases[] = {
      {kKindVelocity, nullptr, kNameY, "Velocity"},
      {kKindVelocity, nullptr, kValueY, ""},
      {kKindVelocity, nullptr, kSubY, "Note Filter"},
      {kKindPitchBend, nullptr, kSubY, "Input Quantize"},
      {kKindPolyPressure, nullptr, kSubY, "Note Number"},
      {8, nullptr, kNameY, "No. 7"},
      {8, nullptr, kSubY, ""},  // a controller lane has no second value
      {8, "", kNameY, ""},
      {8, long79.c_str(), kNameY, long79},
      {8, long80.c_str(), kNameY, std::string(79, 'n')},
      {8, long120.c_str(), kNameY, std::string(79, 'm')},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(section->SetLaneKind(0, c.kind), S_OK);
    if (c.name) header->m_name = c.name;
    EXPECT_EQ(shownAt(kNameX, c.y), c.shown) << c.kind << " at y " << c.y;
  }
  // A click ends the tip; a double click is not relayed and leaves it.
  ASSERT_EQ(section->SetLaneKind(0, kKindVelocity), S_OK);
  ASSERT_EQ(shownAt(kNameX, kSubY), "Note Filter");
  header->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(kNameX, kSubY + 20));
  EXPECT_EQ(header->m_toolTip.GetShownText(), CString("Note Filter"));
  header->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(kNameX, kSubY + 20));
  EXPECT_EQ(header->m_toolTip.GetShownText(), CString(""));
}

// The header's value and second-value boxes edited by a double click: only Enter writes what
// was typed; Esc or the focus going elsewhere leaves the lane's events and the header as they
// were, and a lane without a value range (system exclusive, lyrics) opens no value edit.
TEST_F(SectionTest, AHeaderEditWritesOnlyWhenEndedByEnter) {
  // The toolkit's focus changes delivered, and what they posted.
  const auto Settle = [] {
    AfxProcessEvents(10);
    AfxPumpPending();
  };
  // Shown as an editor shows it, so that its windows take the focus.
  if (CWnd* top = view->GetTopLevelParent()) {
    top->ShowWindow(SW_SHOW);
    top->SetActiveWindow();
  }
  constexpr int kValueY = 57, kSubY = 85, kElsewhere = 0;
  struct Row {
    const char* what;
    int kind;
    int y;
    int key;  // the key that ends the edit, kElsewhere for the focus leaving it
    bool opens;
    int point, filter;  // the controller point's value and the header's note filter after it
  };
  const Row rows[] = {
      {"a value ended by Enter", 8, kValueY, VK_RETURN, true, 80, 0},
      {"a value ended by Esc", 8, kValueY, VK_ESCAPE, true, 50, 0},
      {"a value left for the lane", 8, kValueY, kElsewhere, true, 50, 0},
      {"a note filter ended by Enter", kKindVelocity, kSubY, VK_RETURN, true, 50, 60},
      {"a note filter ended by Esc", kKindVelocity, kSubY, VK_ESCAPE, true, 50, -1},
      {"a note filter left for the lane", kKindVelocity, kSubY, kElsewhere, true, 50, -1},
      {"the value of a system exclusive lane", kKindSysEx, kValueY, VK_RETURN, false, 50, 0},
      {"the value of a lyrics lane", kKindLyrics, kValueY, VK_RETURN, false, 50, 0},
  };
  for (const Row& row : rows) {
    block->events.clear();
    Add(480, MPEVENT_CONTROL, 7, 50).selected = true;
    CLaneWnd* lane = Show(row.kind);
    ASSERT_NE(lane, nullptr) << row.what;
    CLaneHeader* header = view->m_slots[0]->m_header;
    if (row.kind == 8) header->SetValue(50);
    const int filterBefore = header->m_subValue;
    Settle();
    header->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, row.y));
    CWnd* edit = header->GetDlgItem(11005);
    EXPECT_EQ(edit != nullptr && header->m_editMode != 0, row.opens) << row.what;
    if (edit && header->m_editMode) {
      edit->SetWindowText(row.kind == 8 ? "80" : "60");
      if (row.key == kElsewhere) lane->SetFocus();
      else edit->SendMessage(WM_KEYDOWN, row.key, 0);
    }
    Settle();
    EXPECT_EQ(header->m_editMode, 0) << row.what;
    EXPECT_EQ(header->GetDlgItem(11005), nullptr) << row.what;
    EXPECT_EQ(block->events[0].velocity, row.point) << row.what;
    if (row.kind == kKindVelocity) EXPECT_EQ(header->m_subValue, row.filter) << row.what;
    else EXPECT_EQ(header->m_subValue, filterBefore) << row.what;
    if (row.kind == 8) EXPECT_EQ(header->m_value, row.point) << row.what;
  }
}

TEST_F(SectionTest, SelectAllInTheBottomLaneSelectsItsEventsOnly) {
  Add(0, MPEVENT_NOTE, 60, 100);
  Add(480, MPEVENT_CONTROL, 7, 100);
  ASSERT_EQ(section->AddOrRemoveLane(TRUE, &scratch), S_OK);
  ASSERT_EQ(section->SelectAllInLane(0x9C00), S_OK);
  EXPECT_TRUE(block->events[0].selected);
  EXPECT_FALSE(block->events[1].selected);
}

TEST_F(SectionTest, ASplitterDragIsClampedToItsRowsAndCancelledBeyondThem) {
  ASSERT_EQ(section->AddOrRemoveLane(TRUE, &scratch), S_OK);
  view->MoveWindow(0, 0, kWidth, 2 * kLaneHeight + kSplitterHeight, TRUE);
  const CRect splitter = view->m_splitters[0];
  const CRect bottomRow = view->m_slots[0]->m_row;
  // The band over the pressed splitter is a halftone: every other pixel inverted.
  const auto bandRow = [&](int y) {
    CClientDC dc(view);
    std::vector<COLORREF> row;
    for (int x = 10; x < 18; ++x) row.push_back(dc.GetPixel(x, y) & 0x00FFFFFFu);
    return row;
  };
  const int bandY = splitter.top + 2;
  const std::vector<COLORREF> plain = bandRow(bandY);
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, splitter.top + 3));
  ASSERT_EQ(view->m_dragSplitter, 0);
  const std::vector<COLORREF> banded = bandRow(bandY);
  std::vector<bool> flipped;
  for (size_t i = 0; i < plain.size(); ++i) {
    flipped.push_back(banded[i] == (plain[i] ^ 0x00FFFFFFu));
    EXPECT_TRUE(flipped.back() || banded[i] == plain[i]) << i;
    if (i > 0) {
      EXPECT_NE(flipped[i], flipped[i - 1]) << "neighbours at " << i;
    }
  }
  view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, bottomRow.bottom + 50));
  EXPECT_EQ(view->m_dragY, bottomRow.bottom);
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, bottomRow.bottom + 50));
  EXPECT_EQ(view->m_slots[0]->m_row, bottomRow);
  EXPECT_EQ(view->m_splitters[0], splitter);
  // Released inside: the rows meet at the new place.
  const int y = bottomRow.top + 40;
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, splitter.top + 3));
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, y));
  EXPECT_EQ(view->m_slots[0]->m_row.top, y + 3);
  EXPECT_EQ(view->m_slots[1]->m_row.bottom, y - 4);
  EXPECT_EQ(view->m_splitters[0], CRect(0, y - 4, kWidth, y + 3));
}

TEST_F(SectionTest, AFloodOfSelectionNoticesPostsOneHeaderRefresh) {
  Add(0, MPEVENT_NOTE, 60, 77).selected = true;
  view->m_refreshPosts = 0;
  tagMPNOTIFY n{};
  n.kind = MPNOTIFY_SELECT;
  n.level = 3;
  n.first = MPOBJECTID{Track(), Block(), nullptr};
  for (int i = 0; i < 50; ++i) view->OnSelect(n);
  EXPECT_EQ(view->m_refreshPosts, 1);
  MSG msg{};
  ASSERT_TRUE(::PeekMessage(&msg, view->GetSafeHwnd(), WM_USER + 1, WM_USER + 1, PM_REMOVE));
  ::DispatchMessage(&msg);
  EXPECT_FALSE(::PeekMessage(&msg, view->GetSafeHwnd(), WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
  EXPECT_EQ(view->m_refreshPending, 0);
  EXPECT_EQ(view->m_slots[0]->m_header->m_value, 77);
  view->OnSelect(n);
  EXPECT_EQ(view->m_refreshPosts, 2);
}

TEST_F(SectionTest, ValuesMapToTheRowInsideItsMargins) {
  CLaneWnd* lane = Show(8);
  ASSERT_NE(lane, nullptr);
  CRect client;
  lane->GetClientRect(&client);
  const int top = client.top + 4, bottom = client.bottom - 4;
  EXPECT_EQ(lane->ValueToY(127), bottom - 127 * (bottom - top) / 128);
  EXPECT_EQ(lane->ValueToY(0), bottom);
  EXPECT_EQ(lane->ValueToY(64), bottom - 64 * (bottom - top) / 128);
  EXPECT_EQ(lane->YToValue(top - 3), 127);
  EXPECT_EQ(lane->YToValue(bottom + 3), 0);
  for (int v : {0, 1, 63, 100, 127}) EXPECT_NEAR(lane->YToValue(lane->ValueToYInRect(v)), v, 1) << v;
}

TEST_F(SectionTest, AnEventOfAnotherControllerBecomesAnItemOnlyWhenItsNumberDoes) {
  FakeEvent& e = Add(960, MPEVENT_CONTROL, 8, 40);
  CLaneWnd* lane = Show(8);  // controller 7
  EXPECT_EQ(lane->GetItemCount(), 0);
  e.note = 7;
  tagMPEVENT r{};
  r.kind = MPEVENT_CONTROL;
  r.bytes[0] = 7;
  r.bytes[1] = 40;
  r.time = 960;
  EXPECT_TRUE(lane->UpdateItem(FakeHost::Handle(&e), 0, &r));
  ASSERT_EQ(lane->GetItemCount(), 1);
  EXPECT_EQ(lane->GetItemAt(0)->value, 40);
}

TEST_F(SectionTest, TheStepGraphAndItsSelectedPointsInPixels) {
  Add(800, MPEVENT_CONTROL, 7, 0);
  Add(1600, MPEVENT_CONTROL, 7, 127).selected = true;
  CLaneWnd* lane = Show(8);
  ASSERT_EQ(lane->GetItemCount(), 2);
  view->m_editPoint = 0;
  Canvas canvas(lane);
  CDC& dc = canvas.dc;
  const CRect client = canvas.client;
  lane->Draw(&dc, client);
  // From the first event at x 100 along value 0, up at x 200, on at 127 to the right edge.
  const int y0 = lane->ValueToYInRect(0), y127 = lane->ValueToYInRect(127);
  EXPECT_EQ(dc.GetPixel(150, y0), RGB(255, 106, 0));
  EXPECT_EQ(dc.GetPixel(200, (y0 + y127) / 2), RGB(255, 106, 0));
  EXPECT_EQ(dc.GetPixel(client.right - 2, y127), RGB(255, 106, 0));
  EXPECT_NE(dc.GetPixel(50, y0), RGB(255, 106, 0));
  // The selected point is filled even with "Edit Point" off; the other is not.
  EXPECT_EQ(dc.GetPixel(200 + 3, y127 + 3), RGB(0, 255, 213));
  EXPECT_NE(dc.GetPixel(100 + 3, y0 - 3), RGB(0, 255, 213));
}

// No event: only the background and the grid, no graph line at all; one event: a line from its
// x to the right edge at its value, nothing left of it.
TEST_F(SectionTest, AnEmptyLaneDrawsNoGraphAndOneEventRunsToTheRightEdge) {
  for (const bool oneEvent : {false, true}) {
    block->events.clear();
    if (oneEvent) Add(800, MPEVENT_CONTROL, 7, 64);
    CLaneWnd* lane = Show(8);
    ASSERT_EQ(lane->GetItemCount(), oneEvent ? 1 : 0);
    view->m_editPoint = 0;
    Canvas canvas(lane);
    CDC& dc = canvas.dc;
    const CRect client = canvas.client;
    lane->Draw(&dc, client);
    std::vector<CPoint> graph;
    for (int y = client.top; y < client.bottom; ++y)
      for (int x = client.left; x < client.right; ++x)
        if (dc.GetPixel(x, y) == RGB(255, 106, 0)) graph.emplace_back(x, y);
    if (!oneEvent) {
      EXPECT_TRUE(graph.empty()) << graph.size() << " pixels of graph, the first at " << graph[0].x << "," << graph[0].y;
      continue;
    }
    // It rises at its x from the lane's initial value, then runs on at its own.
    const int y64 = lane->ValueToYInRect(64), y0 = lane->ValueToYInRect(0);
    int rise = 0, run = 0;
    for (const CPoint& p : graph) {
      EXPECT_GE(p.x, 100) << p.y;
      if (p.x == 100) {
        ++rise;
        EXPECT_TRUE(p.y >= y64 && p.y <= y0) << p.y;
      } else {
        ++run;
        EXPECT_EQ(p.y, y64) << p.x;
      }
    }
    EXPECT_GE(rise, y0 - y64);
    EXPECT_EQ(run, client.right - 101);
  }
}

// With "Edit Point" on, a point is filled in its block's colour, white for a block that has none;
// a velocity bar's handle shows only once the editor gave the notes colours, each its note's.
TEST_F(SectionTest, PointsTakeTheBlocksColourAndBarsTheEditorsNoteColours) {
  Add(800, MPEVENT_CONTROL, 7, 64);
  FakeEvent& low = Add(1600, MPEVENT_NOTE, 60, 100);
  low.duration = 480;
  FakeEvent& high = Add(2400, MPEVENT_NOTE, 62, 50);
  high.duration = 480;
  EXPECT_EQ(view->m_blockColour, RGB(255, 255, 255));
  CLaneWnd* lane = Show(8);
  view->m_editPoint = 1;
  {
    Canvas canvas(lane);
    lane->Draw(&canvas.dc, canvas.client);
    EXPECT_EQ(canvas.dc.GetPixel(100 + 3, lane->ValueToYInRect(64) - lane->m_originY + 3), RGB(255, 255, 255));
  }
  const struct {
    const char* name;
    bool coloured;
    COLORREF low, high;  // at the handles of notes 60 and 62
  } rows[] = {{"no note colours: the lane's background", false, RGB(76, 78, 99), RGB(76, 78, 99)},
              {"the editor's colours", true, RGB(10, 20, 30), RGB(40, 50, 60)}};
  for (const auto& row : rows) {
    if (row.coloured) {
      auto* colours = static_cast<int*>(CoTaskMemAlloc(128 * sizeof(int)));
      for (int n = 0; n < 128; ++n) colours[n] = static_cast<int>(RGB(n, 0, 0));
      colours[60] = static_cast<int>(RGB(10, 20, 30));
      colours[62] = static_cast<int>(RGB(40, 50, 60));
      ASSERT_EQ(section->SetNoteColors(colours, 128), S_OK);
    }
    CLaneWnd* bars = Show(kKindVelocity);
    Canvas canvas(bars);
    bars->Draw(&canvas.dc, canvas.client);
    const auto at = [&](int time, int value) {
      return canvas.dc.GetPixel(bars->TimeToX(time) - bars->m_originX + 3, bars->ValueToYInRect(value) - bars->m_originY + 3);
    };
    EXPECT_EQ(at(1600, 100), row.low) << row.name;
    EXPECT_EQ(at(2400, 50), row.high) << row.name;
  }
}

// Bar, beat and grid lines through meters of 4/4, 3/4, 6/8 and 4/4 again, an eighth-note grid,
// 16 ticks to the pixel: a grid step on a beat is solid, between beats dotted; in 6/8 every
// eighth is a beat. Only measures followed by one in view get lines inside them.
TEST_F(SectionTest, BarBeatAndGridLinesFollowEachMeasuresMeter) {
  host->meterChanges = {{1, 4}, {2, 3}, {3, 6, 3}, {4, 4}};
  site.timeToX = [](int t) { return t / 16; };
  site.xToTime = [](int x) { return x * 16; };
  const SectionViewSettings eighths{3, 0, 0, kViewGrid};
  ASSERT_EQ(section->SetDisplay(&eighths), S_OK);
  std::vector<int> measures;
  for (const GridLine& m : view->m_measureLines) measures.push_back(m.x);
  // The view is 1127 pixels wide: measure 7 at 1320 is past its edge, so measure 6 gets no lines.
  EXPECT_EQ(measures, (std::vector<int>{0, 240, 420, 600, 840, 1080}));
  EXPECT_EQ(view->m_solidLines,
            (std::vector<int>{60, 120, 180, 300, 360, 450, 480, 510, 540, 570, 660, 720, 780, 900, 960, 1020}));
  EXPECT_EQ(view->m_dottedLines,
            (std::vector<int>{30, 90, 150, 210, 270, 330, 390, 630, 690, 750, 810, 870, 930, 990, 1050}));

  // Drawn behind a lane's data: measure lines blue, beat lines grey from top to bottom, the
  // grid's dotted lines grey with gaps.
  CLaneWnd* lane = view->LaneAt(0);
  ASSERT_NE(lane, nullptr);
  Canvas canvas(lane);
  CDC& dc = canvas.dc;
  const CRect client = canvas.client;
  dc.FillSolidRect(client, RGB(255, 255, 255));
  view->DrawLaneBackground(&dc, client);
  auto column = [&](int x, COLORREF colour) {
    int n = 0;
    for (int y = client.top; y < client.bottom; ++y) n += dc.GetPixel(x, y) == colour;
    return n;
  };
  const int height = client.Height();
  const struct {
    int x;
    COLORREF colour;
    bool whole;
  } cases[] = {{420, RGB(0, 0, 255), true}, {840, RGB(0, 0, 255), true}, {450, RGB(192, 192, 192), true},
               {300, RGB(192, 192, 192), true}, {270, RGB(192, 192, 192), false}};
  for (const auto& c : cases) {
    const int n = column(c.x, c.colour);
    if (c.whole) EXPECT_EQ(n, height) << c.x;
    else EXPECT_TRUE(n > 0 && n < height) << c.x << ": " << n;
  }
  EXPECT_EQ(column(435, RGB(255, 255, 255)), height) << "nothing between grid steps";
}

TEST_F(SectionTest, ScrollingRightPaintsFromTheCachedItem) {
  for (int i = 0; i < 400; ++i) Add(i * 80, MPEVENT_CONTROL, 7, static_cast<BYTE>(i % 128));
  CLaneWnd* lane = Show(8);
  ASSERT_EQ(lane->GetItemCount(), 400);
  Canvas canvas(lane);
  CDC& dc = canvas.dc;
  const CRect client = canvas.client;
  lane->Draw(&dc, client);
  // One screen (1000 px = 8000 ticks = 100 items) to the right: the walk starts near there.
  lane->m_originX = 2000;
  lane->m_itemsWalked = 0;
  lane->Draw(&dc, client);
  const long first = lane->m_itemsWalked;
  lane->m_originX = 2100;
  lane->m_itemsWalked = 0;
  lane->Draw(&dc, client);
  EXPECT_LT(lane->m_itemsWalked, first / 2 + 20);
  EXPECT_LE(lane->m_itemsWalked, 140);
}

int g_calls = 0, g_answer = 1;
int CountCall(CWnd*, UINT) {
  ++g_calls;
  return g_answer;
}

// The section opened with the Japanese interface: its fonts' faces are named in the Japanese
// code page, as the "Font" record and the window layer's face map read them, and the
// proportional face of the headers and voice boxes is drawn proportionally.
class JapaneseSectionTest : public SectionTest {
 protected:
  void SetUp() override {
    m_language = AfxGetUILanguage();
    AfxSetUILanguage(0x411);
    SectionTest::SetUp();
  }
  void TearDown() override {
    SectionTest::TearDown();
    AfxSetUILanguage(m_language);
  }
  LANGID m_language = 0;
};

TEST_F(JapaneseSectionTest, FacesAreNamedInTheJapaneseCodePage) {
  // "MS Gothic" and "MS P Gothic" in code page 932.
  const std::string gothic = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";
  const std::string proportional = "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";
  auto* voices = dynamic_cast<CVoiceLane*>(Show(kKindVoice));
  ASSERT_NE(voices, nullptr);
  CLaneHeader* header = view->m_slots[0]->m_header;
  const struct {
    const char* name;
    CFont* font;
    std::string face;
  } fonts[] = {{"the lanes' font", &view->m_font, gothic},
               {"the header's", &header->m_font, proportional},
               {"the voice boxes'", &voices->m_font, proportional}};
  for (const auto& f : fonts) {
    LOGFONT lf{};
    ASSERT_TRUE(f.font->GetLogFont(&lf)) << f.name;
    EXPECT_EQ(std::string(lf.lfFaceName), f.face) << f.name;
    EXPECT_EQ(lf.lfCharSet, 128) << f.name;
  }
  CClientDC dc(header);
  CFont* old = dc.SelectObject(&header->m_font);
  EXPECT_LT(dc.GetTextExtent(CString("iiiiiiii")).cx, dc.GetTextExtent(CString("MMMMMMMM")).cx);
  dc.SelectObject(old);
}

// The "Font" setting as the view finds it when it opens: a record of some size, its face
// filled with a number of letters and no terminating zero past them.
struct FontSetting {
  const char* what;
  UINT size;
  int faceLetters;
  bool taken;
};

class FontSettingTest : public SectionTest, public ::testing::WithParamInterface<FontSetting> {
 protected:
  static constexpr LONG kStoredHeight = -37;
  void SetUp() override {
    static_assert(sizeof(LOGFONT) == 60);
    // The program's application, whose profile the view reads and writes.
    m_app = std::make_unique<CWinApp>("ZepControlLaneFontTest");
    std::vector<BYTE> record(std::max<size_t>(GetParam().size, sizeof(LOGFONT)) + 8, 0);
    LOGFONT lf{};
    lf.lfHeight = kStoredHeight;
    lf.lfWeight = FW_BOLD;
    std::memset(lf.lfFaceName, 'Q', static_cast<size_t>(GetParam().faceLetters));
    std::memcpy(record.data(), &lf, sizeof lf);
    ASSERT_TRUE(AfxGetApp()->WriteProfileBinary("Settings", "Font", record.data(), GetParam().size));
    SectionTest::SetUp();
  }
  void TearDown() override {
    SectionTest::TearDown();
    m_app.reset();
  }
  std::unique_ptr<CWinApp> m_app;
};

TEST_P(FontSettingTest, OnlyASixtyByteRecordGivesTheFontAndTheFontIsKeptOnClosing) {
  const FontSetting& c = GetParam();
  LOGFONT shown{};
  ASSERT_TRUE(view->m_font.GetLogFont(&shown));
  if (c.taken) {
    EXPECT_EQ(shown.lfHeight, kStoredHeight);
    EXPECT_EQ(shown.lfWeight, FW_BOLD);
    EXPECT_EQ(std::string(shown.lfFaceName), std::string(static_cast<size_t>(std::min(c.faceLetters, 31)), 'Q'));
  } else {
    EXPECT_NE(shown.lfHeight, kStoredHeight);
    EXPECT_EQ(std::string(shown.lfFaceName).find('Q'), std::string::npos);
  }
  // Closing stores the font the view used, as a 60-byte record.
  section->Release();
  section2->Release();
  section = nullptr;
  section2 = nullptr;
  hosted.Close();
  LPBYTE data = nullptr;
  UINT size = 0;
  ASSERT_TRUE(AfxGetApp()->GetProfileBinary("Settings", "Font", &data, &size));
  ASSERT_EQ(size, 60u);
  LOGFONT stored{};
  std::memcpy(&stored, data, sizeof stored);
  delete[] data;
  EXPECT_EQ(stored.lfHeight, shown.lfHeight);
  EXPECT_STREQ(stored.lfFaceName, shown.lfFaceName);
}

INSTANTIATE_TEST_SUITE_P(Records, FontSettingTest,
                         ::testing::Values(FontSetting{"whole", 60, 8, true},
                                           FontSetting{"a face filling its 32 bytes", 60, 32, true},
                                           FontSetting{"a byte short", 59, 8, false},
                                           FontSetting{"a byte long", 61, 8, false},
                                           FontSetting{"empty", 0, 8, false}),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// A lane never scrolls itself: its scroll bar's line steps and a tracker's edge flags go to the
// editor, only the left and right bits and never the top and bottom ones.
TEST_F(SectionTest, ScrollRequestsOfALaneGoToTheEditor) {
  CLaneWnd* lane = view->LaneAt(0);
  ASSERT_NE(lane, nullptr);
  const struct {
    const char* what;
    std::function<void()> ask;
    std::vector<int> sent;
  } rows[] = {
      {"line up", [&] { lane->SendMessage(WM_VSCROLL, SB_LINEUP, 0); }, {1}},
      {"line down", [&] { lane->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0); }, {2}},
      {"page up", [&] { lane->SendMessage(WM_VSCROLL, SB_PAGEUP, 0); }, {}},
      {"thumb", [&] { lane->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5), 0); }, {}},
      {"left with top and bottom", [&] { lane->RequestScroll(0x0D); }, {1}},
      {"both sides", [&] { lane->RequestScroll(3); }, {3}},
      {"top and bottom only", [&] { lane->RequestScroll(0x0C); }, {}},
  };
  for (const auto& row : rows) {
    site.scrolls.clear();
    row.ask();
    EXPECT_EQ(site.scrolls, row.sent) << row.what;
  }
}

TEST_F(SectionTest, ARepeatButtonCallsAtThePressAndOnEveryTimerTickUntilReleased) {
  CRepeatBtn button;
  ASSERT_TRUE(button.Create(&parent, CRect(0, 0, 17, 11), 11003, 11003, &CountCall, WS_CHILD | WS_VISIBLE));
  g_calls = 0;
  g_answer = 0;  // an owner that refuses the press
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(button.m_pressed, 0);
  EXPECT_EQ(button.m_timer, 0u);
  EXPECT_NE(CWnd::GetCapture(), &button);
  g_answer = 1;
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(button.m_pressed, 1);
  ASSERT_NE(button.m_timer, 0u);
  for (int i = 0; i < 8; ++i) button.SendMessage(WM_TIMER, button.m_timer, 0);
  button.SendMessage(WM_TIMER, button.m_timer + 1, 0);  // another timer
  EXPECT_EQ(g_calls, 10);
  // Released outside the button: the capture brings the release, the press ends.
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 200));
  EXPECT_EQ(button.m_pressed, 0);
  EXPECT_EQ(button.m_timer, 0u);
  EXPECT_NE(CWnd::GetCapture(), &button);
  button.DestroyWindow();
}

}  // namespace
}  // namespace ctrllane::test
