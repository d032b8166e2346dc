// The staff window on a real song in the program's plug-in frame: what it builds, the page
// information, its commands' rules, zooms, cursor, settings and shortcut keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "framework/plugins/PluginTabDlg.h"
#include "framework/tests/modules/FwTestPlugins.h"
#include "framework/tests/support/CommandUpdate.h"
#include "framework/view/ScrlPlugPropPage.h"
#include "main/shell/tests/DialogScript.h"
#include "main/transport/testing/FakeEngineCore.h"
#include "platform/afx/ui/Caret.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Print.h"
#include "platform/afx/ui/PropPage.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/com/Register.h"
#include "platform/com/PropertyPage.h"
#include "platform/win32/Registry.h"
#include "plugins/staff/dialogs/MarkTextDlgs.h"
#include "plugins/staff/dialogs/PercSettingDlg.h"
#include "plugins/staff/dialogs/SongInfoDlg.h"
#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/notation/StaffLine.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffInput.h"
#include "plugins/staff/plugin/StaffPaletteBar.h"
#include "plugins/staff/plugin/StaffPropPage.h"
#include "plugins/staff/tests/StaffHostFixture.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"
#include "plugins/staff/tests/StaffPageHosted.h"
#include "plugins/staff/window/StaffEditWnd.h"
#include "plugins/staff/window/TrackNotes.h"
#include "plugins/staff/window/dialogs/SignatureDlgs.h"

namespace zep::staff::test {
namespace {

// A range band over the first measures, as a drag with the arrow would leave it.
const CRect kRangeBand(100, 0, 300, 0xFFFF);

class StaffPage : public StaffPageHosted {
 protected:
  // A staff page of the module by its class, as a page host makes one; null when it cannot.
  IPropertyPage* CreatePage() {
    using ClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
    auto classObject = reinterpret_cast<ClassObjectFn>(dlsym(m_staff, "DllGetClassObject"));
    IClassFactory* factory = nullptr;
    if (!classObject || classObject(kStaffPage, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK) return nullptr;
    IPropertyPage* page = nullptr;
    factory->CreateInstance(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&page));
    factory->Release();
    return page;
  }
  // The staff window's pane opened with the fake palette that answers the tool it is told;
  // null when either is missing.
  CStaffEditWnd* OpenOnFakePalette(FakeStaffPaletteLog** palette) {
    *palette = RegisterFake(kFakePaletteWithoutTuplets);
    const HWND frame = *palette ? OpenStaff() : nullptr;
    return PaneIn(frame);
  }
  CStaffEditWnd* PaneIn(HWND frame) {
    return frame ? dynamic_cast<CStaffEditWnd*>(CWnd::FromHandle(Windows(frame).staffPane)) : nullptr;
  }
  // A one-measure repeat in the measure from `bar` of the first track, written into the song's
  // score data by a staff document of the test's own (the caller disconnects and releases it).
  CStaffDoc* WriteRepeatMark(int bar) {
    CStaffDoc* marks = ConnectedStaffDoc();
    if (marks) WriteMark(marks, 39, bar, 71);
    return marks;
  }
  // A staff document of the test's own on the song (the caller disconnects and releases it).
  CStaffDoc* ConnectedStaffDoc() {
    auto* doc = new CStaffDoc;
    doc->GetIdentity()->AddRef();
    IMPClient* client = nullptr;
    doc->GetIdentity()->QueryInterface(IID_IMPClient, reinterpret_cast<void**>(&client));
    if (!client) return nullptr;
    DWORD flags = 0;
    EXPECT_EQ(client->Connect(m_doc->GetMasterPluginManager()->HostUnknown(), nullptr, 1, 0, &flags), S_OK);
    client->Release();
    return doc;
  }
  // A staff mark of a kind at a song time and key in the block of a track (the first unless
  // told), as its own step.
  void WriteMark(CStaffDoc* marks, BYTE kind, int time, BYTE key, size_t track = 0) {
    STAFFINFORECORD info{};
    EXPECT_TRUE(marks->GetStaffInfo(m_tracks[track], &info));
    FreeStaffInfoNames(info);
    SCOREMARKRECORD r{};
    r.kind = kind;
    r.value1 = r.value2 = key;
    r.time = time;
    EXPECT_TRUE(marks->BeginEdit(u"mark"));
    EXPECT_TRUE(marks->AddScoreMark(m_tracks[track], m_blocks[track], r, nullptr));
    EXPECT_TRUE(marks->EndEdit(TRUE));
    Settle();
  }
};

TEST_F(StaffPage, OpensInThePluginFrameWithItsBarsAndOneRowPerMidiTrack) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  const StaffWindows w = Windows(frame);
  for (HWND h : {w.view, w.staffPane, w.headerPane, w.trackBox, w.blockBox, w.gridBar, w.intervalBar, w.reBar, w.menuBar, w.statusBar})
    EXPECT_TRUE(h && ::IsWindow(h));
  const StaffFacts f = Facts(frame);
  EXPECT_EQ(f.rows, MidiTrackCount()) << "without selected blocks, one row per MIDI track of the song";
  EXPECT_EQ(f.trackBoxCount, f.rows);
  EXPECT_EQ(f.trackBoxSel, 0);
  EXPECT_EQ(f.currentRow, 0);
  EXPECT_EQ(f.blockCount, 1) << "the current row's block";
  EXPECT_EQ(f.statusPanes, 3);
  EXPECT_EQ(f.paletteBar, 0) << "no staff palette registered";
  EXPECT_TRUE(f.hooked) << "the frame is hooked also without a palette";
  EXPECT_EQ(f.zoomX, 8);
  EXPECT_EQ(f.zoomY, 2);
  EXPECT_EQ(f.displayQuantize, 5);
  EXPECT_EQ(f.repeatUpdate, 1);
  EXPECT_EQ(f.middleCIsC3, 1);
  EXPECT_EQ(f.grid, 3);
  // The header and the staves are drawn.
  const CWindowImage shot = AfxGrabWindow(w.page);
  ASSERT_FALSE(shot.IsNull());
  if (const char* dir = std::getenv("ZEP_SHOT_DIR")) shot.SavePng(std::string(dir) + "/staff_page.png");
}

// In the window layer's own page host, outside the program's frame, the page builds the same
// panes and bars on the staff document; the frame it makes is hooked, and taking the page away
// leaves no staff page behind.
TEST_F(StaffPage, InTheLayersPageHostThePageBuildsItsPanesAndBars) {
  const POSITION entry = m_registry->FindByClsid(GuidToString(kStaffDocument).c_str());
  ASSERT_NE(entry, nullptr);
  const POSITION instance = Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, FALSE);
  ASSERT_NE(instance, nullptr);
  IUnknown* client = Song().Instances().GetAt(instance)->m_info.client;
  ASSERT_NE(client, nullptr);
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "staff page", WS_POPUP, CRect(0, 0, 800, 600), nullptr, 0));
  CPropertyPageHost host;
  ASSERT_TRUE(host.Create(&parent, CRect(0, 0, 800, 600), 1));
  IPropertyPage* page = CreatePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(host.SetPage(page, 1, &client), S_OK);
  page->Release();
  parent.ShowWindow(SW_SHOW);
  Settle();
  const HWND at = host.GetSafeHwnd();
  const StaffWindows w = Windows(at);
  for (HWND h : {w.view, w.staffPane, w.headerPane, w.trackBox, w.blockBox, w.gridBar, w.intervalBar, w.reBar, w.menuBar, w.statusBar})
    EXPECT_TRUE(h && ::IsWindow(h));
  const StaffFacts f = Facts(at);
  EXPECT_EQ(f.rows, MidiTrackCount());
  EXPECT_EQ(f.statusPanes, 3);
  EXPECT_EQ(f.paletteBar, 0);
  EXPECT_TRUE(f.hooked);
  host.ReleasePage();
  Settle();
  StaffFacts gone{};
  EXPECT_FALSE(m_factsFn(at, &gone)) << "no staff page left in the host";
  host.DestroyWindow();
  parent.DestroyWindow();
  EXPECT_TRUE(Song().ClosePlugin(instance));
}

// Opened on the track window's selected block, the window shows that block's track.
TEST_F(StaffPage, OpenedOnASelectedBlockShowsItsTrack) {
  m_doc->SelectBlock(m_tracks[1], m_blocks[1]);
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  const StaffFacts f = Facts(frame);
  EXPECT_EQ(f.rows, 1);
  EXPECT_EQ(f.trackBoxCount, 1);
  EXPECT_EQ(f.currentRow, 0);
  EXPECT_EQ(f.blockCount, 1);
}

// The page asked for its information before it has a window gives the stored size, else 500 x 400.
TEST_F(StaffPage, PageInformationBeforeTheWindowIsTheStoredSize) {
  for (DWORD stored : {0u, 640u}) {
    if (stored) {
      WriteProfile("Window Width", stored);
      WriteProfile("Window Height", stored / 2);
    }
    IPropertyPage* page = CreatePage();
    ASSERT_NE(page, nullptr);
    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(info.cb, 28u);
    EXPECT_EQ(info.size.cx, stored ? 640 : 500);
    EXPECT_EQ(info.size.cy, stored ? 320 : 400);
    EXPECT_EQ(info.dwHelpContext, 3u);
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    // The page answers only for the staff document.
    IUnknown* none[1] = {page};
    EXPECT_EQ(page->SetObjects(1, none), E_NOINTERFACE);
    EXPECT_EQ(page->SetObjects(2, none), E_UNEXPECTED);
    page->Release();
  }
}

TEST_F(StaffPage, TheZoomCommandsFollowTheLaddersAndTheButtonsTheEnds) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  struct Step {
    int from;
    UINT command;
    int to;
  };
  // 40190 in, 40191 out (horizontal); 40192 in, 40193 out (vertical).
  const Step steps[] = {{12, ID_ZOOM_H_OUT, 16}, {16, ID_ZOOM_H_IN, 12}, {1, ID_ZOOM_H_IN, 1}, {3, ID_ZOOM_H_OUT, 4},
                        {4, ID_ZOOM_H_OUT, 6}, {28, ID_ZOOM_H_OUT, 32}, {32, ID_ZOOM_H_OUT, 32}, {5, ID_ZOOM_H_IN, 3}};
  for (const Step& s : steps) {
    m_zoomFn(frame, s.from, 0);
    Command(frame, s.command);
    const StaffFacts f = Facts(frame);
    EXPECT_EQ(f.zoomX, s.to) << s.from << " by " << s.command;
    EXPECT_EQ(f.zoomButtons[0], s.to > 1) << "zoom in at " << s.to;
    EXPECT_EQ(f.zoomButtons[1], s.to < 32) << "zoom out at " << s.to;
  }
  const Step vertical[] = {{1, ID_ZOOM_V_IN, 1}, {2, ID_ZOOM_V_IN, 1}, {3, ID_ZOOM_V_OUT, 4}, {4, ID_ZOOM_V_OUT, 4}};
  for (const Step& s : vertical) {
    m_zoomFn(frame, 0, s.from);
    Command(frame, s.command);
    const StaffFacts f = Facts(frame);
    EXPECT_EQ(f.zoomY, s.to) << s.from << " by " << s.command;
    EXPECT_EQ(f.zoomButtons[2], s.to > 1);
    EXPECT_EQ(f.zoomButtons[3], s.to < 4);
  }
}

// The program's zoom keys come to the active window as a zoom notification whose change code
// names the step, and act as the page's zoom buttons do.
TEST_F(StaffPage, TheProgramsZoomNotificationStepsAsTheZoomButtons) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  ASSERT_FALSE(m_instances.empty());
  IMPClient* client = Song().Instances().GetAt(m_instances.back())->m_info.client;
  ASSERT_NE(client, nullptr);
  IMPNotifySink* sink = nullptr;
  ASSERT_EQ(client->QueryInterface(IID_IMPNotifySink, reinterpret_cast<void**>(&sink)), S_OK);
  const struct {
    DWORD code;
    int fromX, fromY, toX, toY;
  } steps[] = {{0, 16, 3, 12, 3}, {1, 12, 3, 16, 3}, {2, 12, 3, 12, 2}, {3, 12, 3, 12, 4}, {7, 12, 3, 12, 3}};
  for (const auto& step : steps) {
    m_zoomFn(frame, step.fromX, step.fromY);
    tagMPNOTIFY record{};
    record.kind = MPNOTIFY_ZOOM;
    record.code = step.code;
    EXPECT_EQ(sink->OnNotify(&record), S_OK);
    Settle();
    const StaffFacts f = Facts(frame);
    EXPECT_EQ(f.zoomX, step.toX) << "code " << step.code;
    EXPECT_EQ(f.zoomY, step.toY) << "code " << step.code;
  }
  sink->Release();
}

// The four zoom buttons at the bars' ends draw their pictures: the faces of the enabled buttons
// carry the dark glyph on the button face, and zoom in and zoom out are told apart.
TEST_F(StaffPage, TheZoomButtonsDrawTheirPictures) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  // The splitter: the pane's nearest ancestor that holds the buttons.
  HWND splitter = Windows(frame).staffPane;
  while (splitter && !::GetDlgItem(splitter, static_cast<int>(IDC_ZOOM_H_IN))) splitter = ::GetParent(splitter);
  ASSERT_NE(splitter, nullptr);
  std::vector<std::vector<uint32_t>> faces;
  for (UINT id : {IDC_ZOOM_H_IN, IDC_ZOOM_H_OUT, IDC_ZOOM_V_IN, IDC_ZOOM_V_OUT}) {
    const HWND button = ::GetDlgItem(splitter, static_cast<int>(id));
    ASSERT_NE(button, nullptr) << id;
    ::InvalidateRect(button, nullptr, TRUE);
    Settle();
    const CWindowImage shot = AfxGrabWindow(button);
    ASSERT_FALSE(shot.IsNull()) << id;
    int dark = 0;
    for (int y = 2; y < shot.height - 2; ++y)
      for (int x = 2; x < shot.width - 2; ++x) {
        const uint32_t p = shot.Pixel(x, y);
        if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 64) ++dark;
      }
    EXPECT_GT(dark, 4) << "button " << id << " shows no picture";
    if (const char* dir = std::getenv("ZEP_SHOT_DIR")) shot.SavePng(std::string(dir) + "/zoom_" + std::to_string(id) + ".png");
    faces.push_back(shot.pixels);
  }
  EXPECT_NE(faces[0], faces[1]) << "zoom in and zoom out look alike";
  EXPECT_EQ(faces[0], faces[2]) << "both zoom ins show one picture";
}

// Zooming in keeps the earliest selected note that showed in the window, or without one the play
// position; zooming out moves nothing.
TEST_F(StaffPage, ZoomingInKeepsTheSelectedNoteInTheWindow) {
  ASSERT_TRUE(m_doc->BeginUndo("setup"));
  InsertNote(0, 4 * 1920, 67);
  m_doc->EndUndo(TRUE);
  struct Case {
    const char* what;
    bool select;
    int from, to;
    bool scrolls;
  };
  const Case cases[] = {{"in, the note selected", true, 16, 4, true},
                        {"in, nothing selected", false, 16, 4, false},
                        {"out, the note selected", true, 4, 6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_doc->ClearEventSelection();
    const HWND frame = OpenStaff();
    ASSERT_NE(frame, nullptr);
    m_zoomFn(frame, c.from, 0);
    if (c.select)
      for (POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]); p;) {
        const POSITION at = p;
        SongEventData d;
        if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
        if (d.kind == MPEVENT_NOTE && d.time == 4 * 1920) m_doc->SelectEvent(m_tracks[0], m_blocks[0], at);
      }
    Settle();
    ASSERT_EQ(Facts(frame).originX, 0) << "the window starts at the song's start";
    m_zoomFn(frame, c.to, 0);
    Settle();
    const StaffFacts f = Facts(frame);
    EXPECT_EQ(f.zoomX, c.to);
    // The fifth measure, the note's, starts four measures of four beats and a gap each in.
    const int measure = 1920 / c.to + 24;
    if (c.scrolls) {
      EXPECT_GT(f.originX, 3 * measure);
      EXPECT_LT(f.originX, 4 * measure + 24);
    } else {
      EXPECT_EQ(f.originX, 0);
    }
    CloseStaff();
  }
}

// The window opens scrolled sixteen line spaces down: the first staff, a grand staff here, has
// its top line nine line spaces under the pane's top. Where its lower stave would not show there,
// its top line comes four line spaces under the pane's top. The place follows the window's size
// until the staff is scrolled.
TEST_F(StaffPage, TheFirstStaffOpensWholeUnderItsSpaceForMarks) {
  CStaffDoc* settings = ConnectedStaffDoc();
  ASSERT_NE(settings, nullptr);
  STAFFINFORECORD info{};
  ASSERT_TRUE(settings->GetStaffInfo(m_tracks[0], &info));
  info.staffByte1 = 0;
  info.staffByte2 = 1;
  info.staffValue1 = (info.staffValue1 & ~0xFFu) | 10;
  // The score data takes the record's names.
  EXPECT_TRUE(settings->SetStaffInfo(m_tracks[0], info));
  settings->Disconnect();
  settings->GetIdentity()->Release();
  // The grand staff's lower stave ends 18 line spaces under its top line.
  const struct Case {
    const char* what;
    int zoom;
    RECT frame;
    int topLine;  // line spaces under the pane's top
  } cases[] = {
      {"a tall window at the middle size", 3, {20, 20, 820, 900}, 9},
      {"a small one at the middle size", 3, {20, 20, 820, 400}, 4},
      {"a tall window at the largest size", 1, {20, 20, 820, 900}, 9},
      {"the largest size in a smaller one", 1, {20, 20, 820, 500}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteProfile("Zoom Y", static_cast<DWORD>(c.zoom));
    const HWND frame = OpenStaff();
    ASSERT_NE(frame, nullptr);
    const int ls = (const int[]){12, 10, 8, 6}[c.zoom - 1];
    ASSERT_EQ(Facts(frame).zoomY, c.zoom);
    m_frames.MovePluginWindow(frame, c.frame);
    Settle();
    const StaffFacts f = Facts(frame);
    CRect client;
    ::GetClientRect(Windows(frame).staffPane, &client);
    const int top = 25 * ls - f.originY;
    EXPECT_EQ(top, c.topLine * ls) << "pane " << client.Height() << " high";
    EXPECT_LE(top + 18 * ls, client.bottom) << "the lower stave shows";
    CloseStaff();
  }
  // Made smaller the window's staff moves up; once scrolled by the user it stays where it is.
  WriteProfile("Zoom Y", 3);
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  m_frames.MovePluginWindow(frame, RECT{20, 20, 820, 900});
  Settle();
  EXPECT_EQ(25 * 8 - Facts(frame).originY, 9 * 8);
  m_frames.MovePluginWindow(frame, RECT{20, 20, 820, 400});
  Settle();
  EXPECT_EQ(25 * 8 - Facts(frame).originY, 4 * 8) << "made smaller";
  ::SendMessage(Windows(frame).headerPane, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
  Settle();
  const int scrolled = Facts(frame).originY;
  EXPECT_EQ(scrolled, 20 * 8) << "a line up";
  m_frames.MovePluginWindow(frame, RECT{20, 20, 820, 900});
  Settle();
  EXPECT_EQ(Facts(frame).originY, scrolled) << "the user's place stays";
  CloseStaff();
  // The print preview's Close brings the window back as it was: the first staff where it stood.
  m_doc->SelectBlock(m_tracks[0], m_blocks[0]);
  for (const RECT size : {RECT{20, 20, 820, 900}, RECT{20, 20, 820, 400}}) {
    const HWND shown = OpenStaff();
    ASSERT_NE(shown, nullptr);
    m_frames.MovePluginWindow(shown, size);
    Settle();
    const StaffFacts before = Facts(shown);
    CRect pane;
    ::GetWindowRect(Windows(shown).staffPane, &pane);
    Command(shown, ID_PRINT_PREVIEW);
    Settle();
    const HWND preview = Windows(shown).preview;
    ASSERT_NE(preview, nullptr) << "the preview opened";
    // Close pressed on the preview's tool bar, as a click presses the button.
    const HWND close = ::GetDlgItem(::GetDlgItem(preview, 1), AFX_ID_PREVIEW_CLOSE);
    ASSERT_NE(close, nullptr) << "the tool bar's Close";
    ASSERT_TRUE(::IsWindowVisible(close) && ::IsWindowEnabled(close));
    ::SendMessage(close, BM_CLICK, 0, 0);
    Settle();
    EXPECT_EQ(Windows(shown).preview, nullptr) << "one Close closes it";
    const StaffFacts after = Facts(shown);
    EXPECT_EQ(after.originY, before.originY) << "the first staff where it stood";
    EXPECT_EQ(25 * 8 - after.originY, (size.bottom == 900 ? 9 : 4) * 8);
    CRect back;
    ::GetWindowRect(Windows(shown).staffPane, &back);
    EXPECT_EQ(back, pane) << "the pane where it was";
    CloseStaff();
  }
}

// The stave header has its own zoom index, kept in step with the vertical zoom, its track-name
// font and a vertical scroll bar whose scrolling the view does (the header follows the pane).
TEST_F(StaffPage, TheStaveHeaderFollowsTheVerticalZoomAndHandsItsScrollingToTheView) {
  WriteProfile("Zoom Y", 3);
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  const StaffWindows w = Windows(frame);
  ASSERT_NE(w.headerPane, nullptr);
  EXPECT_NE(::GetWindowLong(w.headerPane, GWL_STYLE) & WS_VSCROLL, 0);
  StaffFacts f = Facts(frame);
  EXPECT_EQ(f.headerZoomIndex, 2) << "the stored zoom 3";
  EXPECT_EQ(f.headerTextFont, 1);
  for (int level : {1, 4, 2}) {
    m_zoomFn(frame, 0, level);
    EXPECT_EQ(Facts(frame).headerZoomIndex, level - 1) << "zoom " << level;
  }
  f = Facts(frame);
  const int before = f.originY;
  ::SendMessage(w.headerPane, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  Settle();
  f = Facts(frame);
  EXPECT_GT(f.originY, before) << "a line down in the header scrolls the staff pane";
  ::InvalidateRect(w.headerPane, nullptr, FALSE);
  ::UpdateWindow(w.headerPane);
  EXPECT_EQ(Facts(frame).headerOffset, f.originY);
}

// The wheel scrolls the staves under a pointer that stays where it is: the status bar tells at
// once the pitch now under it, as a move of the pointer would.
TEST_F(StaffPage, AWheelTurnTellsThePaneWhatIsNowUnderThePointer) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  const StaffWindows w = Windows(frame);
  auto* pane = dynamic_cast<CStaffEditWnd*>(CWnd::FromHandle(w.staffPane));
  ASSERT_NE(pane, nullptr);
  const CStaffLayout& layout = pane->m_layout;
  // On the first staff's middle line.
  const CPoint at(300, layout.StaffTop(0) + 2 * layout.LineSpace() - pane->m_originY);
  CPoint screen = at;
  pane->ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  pane->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  Settle();
  const CString before = pane->m_statusPitch;
  ASSERT_FALSE(before.IsEmpty());
  const int originY = Facts(frame).originY;
  ::SendMessage(w.view, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(screen.x, screen.y));
  Settle();
  ASSERT_GT(Facts(frame).originY, originY) << "the wheel turned towards the user scrolls down";
  EXPECT_NE(pane->m_statusPitch, before) << static_cast<LPCTSTR>(before);
}

TEST_F(StaffPage, StoredZoomsAreTakenWithinTheirBounds) {
  WriteProfile("Zoom X", 40);
  WriteProfile("Zoom Y", 0);
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  const StaffFacts f = Facts(frame);
  EXPECT_EQ(f.zoomX, 32);
  EXPECT_EQ(f.zoomButtons[1], 0) << "no zooming out past 32";
  EXPECT_EQ(f.zoomY, 1);
  EXPECT_EQ(f.zoomButtons[2], 0) << "no zooming in below 1";
  CloseStaff();
  EXPECT_EQ(ReadProfile("Zoom X"), 32);
  EXPECT_EQ(ReadProfile("Zoom Y"), 1);
}

// Measure play runs the song's measure from its first beat and ends with it, back where it was
// asked from; stopped by the transport before that, it is over and leaves no timer to stop and
// relocate the next playback.
TEST_F(StaffPage, MeasurePlayEndsAtTheMeasuresEndOrWhenTheTransportStops) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  zep::transport::testing::FakeEngineCore engine;
  m_doc->SetEngine(&engine);
  engine.FollowCommands(true);
  auto playing = [&] { return (m_doc->GetTransportFlags() & MPTRANSPORT_PLAY) != 0; };
  auto until = [&](auto done) {
    for (const auto start = std::chrono::steady_clock::now();
         !done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20);)
      Settle();
    return done();
  };
  for (const bool stoppedByTheUser : {false, true}) {
    SCOPED_TRACE(stoppedByTheUser ? "stopped by the transport" : "played to the measure's end");
    engine.SetPlayTick(1000);
    ASSERT_TRUE(m_doc->SetPosition(1000, FALSE));
    Settle();
    // Asked from the cursor when it is shown, else from the song position.
    const StaffFacts asked = Facts(frame);
    const int from = asked.caretShown ? asked.cursorTime : 1000;
    Command(frame, ID_MEASURE_PLAY);
    ASSERT_TRUE(playing());
    EXPECT_EQ(Facts(frame).measurePlaying, 1);
    if (stoppedByTheUser) {
      engine.SetPlayTick(2000);
      m_doc->SetTransportMode(m_doc->GetTransportFlags() & ~DWORD(MPTRANSPORT_PLAY));
      ASSERT_TRUE(until([&] { return !playing(); }));
      // The song's run state reaches its plug-ins as the main frame hands it on.
      tagMPNOTIFY r;
      InitNotifyRecord(&r);
      r.kind = MPNOTIFY_TRANSPORT;
      r.value = m_doc->GetTransportFlags();
      FireSongNotify(m_doc, &r);
      Settle();
      EXPECT_EQ(Facts(frame).measurePlaying, 0);
      ASSERT_TRUE(m_doc->SetPosition(5000, FALSE));
      engine.SetPlayTick(5000);
      Settle();
      EXPECT_EQ(m_doc->GetSongPosition(), 5000) << "not taken back by a timer left running";
    } else {
      engine.SetPlayTick(3840 + 10);
      ASSERT_TRUE(until([&] { return Facts(frame).measurePlaying == 0; }));
      EXPECT_FALSE(playing());
      EXPECT_EQ(m_doc->GetSongPosition(), from) << "back where it was asked from";
    }
  }
  m_doc->SetEngine(nullptr);
}

// Forward and rewind step the song position by the grid, snapped to it, or by a tick with the grid
// off; a step from inside a measure that would leave it stops at the bar line (4/4, 960 a quarter).
TEST_F(StaffPage, ForwardAndRewindStepByTheGridAndStopAtTheBarLine) {
  constexpr DWORD kQuarterGrid = 2, kWholeGrid = 0, kGridOff = 0x8000 | 2;
  struct Case {
    const char* what;
    DWORD grid;
    UINT command;
    int from, to;
  };
  const Case cases[] = {
      {"a quarter forward, snapped", kQuarterGrid, ID_FORWARD, 1000, 1920},
      {"forward over the bar line stops at it", kQuarterGrid, ID_FORWARD, 3600, 3840},
      {"forward from the bar line goes on", kQuarterGrid, ID_FORWARD, 3840, 4800},
      {"a whole step forward from inside stops at the bar line", kWholeGrid, ID_FORWARD, 1000, 3840},
      {"a whole step forward from the bar line is the next one", kWholeGrid, ID_FORWARD, 3840, 7680},
      {"a quarter back, snapped", kQuarterGrid, ID_REWIND, 2000, 960},
      {"back over the bar line stops at it", kQuarterGrid, ID_REWIND, 4000, 3840},
      {"back from the bar line goes on", kQuarterGrid, ID_REWIND, 3840, 2880},
      {"back below the song's start gives 0", kWholeGrid, ID_REWIND, 1000, 0},
      {"a whole step back from inside stops at its bar line", kWholeGrid, ID_REWIND, 5000, 3840},
      {"a tick forward with the grid off", kGridOff, ID_FORWARD, 1000, 1001},
      {"a tick back with the grid off", kGridOff, ID_REWIND, 1000, 999},
      {"no step back from 0 with the grid off", kGridOff, ID_REWIND, 0, 0},
  };
  for (const Case& c : cases) {
    WriteProfile("Grid", c.grid);
    const HWND frame = OpenStaff();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(m_doc->SetPosition(c.from, FALSE));
    Settle();
    Command(frame, c.command);
    Settle();
    EXPECT_EQ(m_doc->GetSongPosition(), c.to) << c.what;
    CloseStaff();
  }
}

// The page's own rules with tracks shown: the commands of the shown tracks, the keys, help and
// About are enabled; the menu lists them with the plug-in submenu filled.
// A MIDI plug-in run from the window's Job menu shows its pages in the staff's own template of
// the tabbed page host (dialog 10017, its tab control 10015), in English and in Japanese.
TEST_F(StaffPage, APluginJobShowsItsPagesInTheStaffsTabbedHost) {
  const std::string plugins = fwtest::BinDir() + "/testmodules/fwtestplugins.so";
  const CLSID plugin = fwtest::ClsidOf(fwtest::PluginKind::Delete);
  com::DeleteKeyTree(HKEY_LOCAL_MACHINE, com::kMidiPluginsKey);
  ASSERT_EQ(com::RegisterServer(plugin, "Test plug-in", "Both", plugins.c_str()), S_OK);
  ASSERT_EQ(com::RegisterDiscovery(com::kMidiPluginsKey, plugin, nullptr, {{"Type", 0x441}}), S_OK);
  for (auto page : {fwtest::PageKind::Small, fwtest::PageKind::Large, fwtest::PageKind::Narrow})
    ASSERT_EQ(com::RegisterServer(fwtest::PageClsidOf(page), "page", "Both", plugins.c_str()), S_OK);
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  UINT ids[400] = {};
  const int count = std::min(m_menuFn(frame, IDR_STAFF_MENU, ids, 400), 400);
  const auto job = std::find_if(ids, ids + count, [](UINT id) { return id >= ID_PLUGIN_FIRST && id <= ID_PLUGIN_LAST; });
  ASSERT_NE(job, ids + count) << "the plug-in in the Job menu";
  const struct {
    LANGID language;
    const char* cancel;
  } languages[] = {{1033, "Cancel"}, {1041, "\x83L\x83\x83\x83\x93\x83Z\x83\x8B" /* code page 932 */}};
  for (const auto& l : languages) {
    SCOPED_TRACE(l.language);
    AfxSetUILanguage(l.language);
    int tabs = -1;
    CWnd* framework = nullptr;
    CString cancel;
    const int shown = shell::test::DialogScript<CWnd>::Run(CWnd::FromHandle(Windows(frame).page), *job, [&](CWnd& d) {
      if (auto* control = static_cast<CTabCtrl*>(d.GetDlgItem(IDC_PLUGIN_PAGE_TABS))) tabs = control->GetItemCount();
      framework = d.GetDlgItem(static_cast<int>(IDC_PLUGIN_TABS));
      d.GetDlgItemText(IDCANCEL, cancel);
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(tabs, 3) << "the plug-in's three pages on the staff's tab control";
    EXPECT_EQ(framework, nullptr) << "not the framework's template";
    EXPECT_EQ(std::string(cancel), l.cancel);
  }
  AfxSetUILanguage(1033);
  CloseStaff();
  com::DeleteKeyTree(HKEY_LOCAL_MACHINE, com::kMidiPluginsKey);
}

TEST_F(StaffPage, CommandsOfTheShownTracksAreEnabled) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  for (UINT id : {ID_BLOCK_PROPERTIES, ID_SELECT_TRACK, ID_STAFF_SETTING, ID_KEY_TIME_SIGNATURE, ID_CLEF_SETTING,
                  ID_SHORTCUT_KEY, ID_ABOUT, ID_HELP_MANUAL, ID_REDRAW_REPEATS, ID_REPEAT, ID_MIDDLE_C, ID_CURSOR_SHOW,
                  ID_SELECT_SECTION_FIRST})
    EXPECT_EQ(State(frame, id).first, 1) << id;
  // The Same commands need a selected note of the current row to match.
  for (UINT id : {ID_SAME_TYPE, ID_SAME_EVENT, ID_SAME_CHANNEL, ID_SAME_LOCATION})
    EXPECT_EQ(State(frame, id).first, 0) << id << " with nothing selected";
  UINT ids[400] = {};
  const int count = m_menuFn(frame, IDR_STAFF_MENU, ids, 400);
  ASSERT_GT(count, 0);
  const std::vector<UINT> listed(ids, ids + std::min(count, 400));
  for (UINT id : {ID_SAME_TYPE, ID_SAME_EVENT, ID_NOTE_PROPERTIES, ID_BLOCK_PROPERTIES, ID_SHORTCUT_KEY, ID_ABOUT})
    EXPECT_NE(std::find(listed.begin(), listed.end(), id), listed.end()) << id;
  EXPECT_EQ(std::find(listed.begin(), listed.end(), ID_JOB_PLACEHOLDER), listed.end()) << "the Job placeholder is replaced";
  // The conductor track's rows join the View menu; its settings pages replace the Insert placeholder.
  const auto at = [&](UINT id) { return std::find(listed.begin(), listed.end(), id); };
  ASSERT_NE(at(ID_CONDTRACK_SHOW), listed.end());
  EXPECT_EQ(at(ID_CONDTRACK_SHOW) - at(ID_ADD_SECTION), 2) << "after the two section items and the separator";
  EXPECT_NE(at(ID_CONDTRACK_INSERT), listed.end());
  // The pane's context menu: its Job submenu filled the same way, the settings and score commands in it.
  const int context = m_menuFn(frame, IDR_CONTEXT_MENU, ids, 400);
  ASSERT_GT(context, 0);
  const std::vector<UINT> popup(ids, ids + std::min(context, 400));
  EXPECT_EQ(std::find(popup.begin(), popup.end(), ID_JOB_PLACEHOLDER), popup.end()) << "the Job placeholder is replaced";
  for (UINT id : {ID_STAFF_SETTING, ID_KEY_TIME_SIGNATURE, ID_CLEF_SETTING, ID_CHANGE_TO_SCORE, ID_EXPAND_TO_MIDI,
                  ID_NOTE_PROPERTIES, ID_BLOCK_PROPERTIES})
    EXPECT_NE(std::find(popup.begin(), popup.end(), id), popup.end()) << id;
}

// The menu's Print item and Ctrl+P carry the command that opens the print preview; the command
// that prints at once has no menu item. Both need a shown track.
TEST_F(StaffPage, ThePrintItemOpensThePreview) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  UINT ids[400] = {};
  const int count = m_menuFn(frame, IDR_STAFF_MENU, ids, 400);
  const std::vector<UINT> listed(ids, ids + std::clamp(count, 0, 400));
  EXPECT_NE(std::find(listed.begin(), listed.end(), ID_PRINT_PREVIEW), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), ID_PRINT), listed.end());
  EXPECT_EQ(KeyText(frame, ID_PRINT_PREVIEW), "Ctrl+P");
  for (UINT id : {ID_PRINT, ID_PRINT_PREVIEW}) EXPECT_EQ(State(frame, id).first, 1) << id;
}

// An open print preview follows the song: longer blocks give it more pages, and taking the
// change back leaves it one page, the page it showed past the end given up for the last one;
// the window then closes with its preview open.
TEST_F(StaffPage, AnOpenPreviewCountsItsPagesAgainWhenTheMeasuresChange) {
  for (size_t i = 0; i < 2; ++i) m_doc->SelectBlock(m_tracks[i], m_blocks[i]);
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(Facts(frame).rows, 2);
  Command(frame, ID_PRINT_PREVIEW);
  Settle();
  const HWND preview = Windows(frame).preview;
  ASSERT_NE(preview, nullptr) << "the preview opened";
  ASSERT_EQ(Facts(frame).previewPages, 1);
  ASSERT_TRUE(m_doc->BeginUndo("longer"));
  for (size_t i = 0; i < 2; ++i) ASSERT_TRUE(m_doc->ResizeBlock(m_tracks[i], m_blocks[i], 240 * 1920));
  m_doc->EndUndo(TRUE);
  Settle();
  const StaffFacts longer = Facts(frame);
  ASSERT_GT(longer.previewPages, 2);
  ::SendMessage(preview, WM_COMMAND, AFX_ID_PREVIEW_NEXT, 0);
  ::SendMessage(preview, WM_COMMAND, AFX_ID_PREVIEW_NEXT, 0);
  ASSERT_EQ(Facts(frame).previewPage, 3);
  ASSERT_TRUE(m_doc->Undo());
  Settle();
  const StaffFacts back = Facts(frame);
  EXPECT_EQ(back.previewPages, 1);
  EXPECT_EQ(back.previewPage, 1);
  // The window closed with its preview open.
  CloseStaff();
}

// Edit > Undo and Redo read the menu's "&Undo" and "&Redo" and the step's name; each first ends
// the editing in progress, so a range band over the notes goes before the step is taken back or
// made again.
TEST_F(StaffPage, UndoAndRedoNameTheStepAfterTheirOwnWords) {
  ASSERT_TRUE(m_doc->BeginUndo("setup"));
  InsertNote(0, 480, 60);
  m_doc->EndUndo(TRUE);
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  const HWND page = Windows(frame).page;
  CStaffEditWnd* pane = PaneIn(frame);
  ASSERT_NE(pane, nullptr);
  const CRect band = kRangeBand;
  EXPECT_EQ(fwtest::QueryUpdate(page, ID_EDIT_UNDO_CMD).text, "&Undo setup");
  EXPECT_FALSE(fwtest::QueryUpdate(page, ID_EDIT_REDO_CMD).enabled);
  pane->m_range = band;
  ::SendMessage(page, WM_COMMAND, ID_EDIT_UNDO_CMD, 0);
  EXPECT_EQ(pane->m_range.left, -1) << "undo";
  EXPECT_EQ(fwtest::QueryUpdate(page, ID_EDIT_REDO_CMD).text, "&Redo setup");
  EXPECT_FALSE(fwtest::QueryUpdate(page, ID_EDIT_UNDO_CMD).enabled);
  pane->m_range = band;
  ::SendMessage(page, WM_COMMAND, ID_EDIT_REDO_CMD, 0);
  EXPECT_EQ(pane->m_range.left, -1) << "redo";
  EXPECT_EQ(fwtest::QueryUpdate(page, ID_EDIT_UNDO_CMD).text, "&Undo setup");
}

// The page going inactive ends the editing in progress (the range band goes); coming back
// leaves it as it is.
TEST_F(StaffPage, DeactivationEndsTheEditingInProgress) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  const HWND page = Windows(frame).page;
  CStaffEditWnd* pane = PaneIn(frame);
  ASSERT_NE(pane, nullptr);
  const CRect band = kRangeBand;
  const struct {
    UINT state;
    bool kept;
  } cases[] = {{WA_ACTIVE, true}, {WA_INACTIVE, false}};
  for (const auto& c : cases) {
    pane->m_range = band;
    ::SendMessage(page, WM_ACTIVATE, MAKEWPARAM(c.state, 0), 0);
    EXPECT_EQ(pane->m_range.EqualRect(&band), c.kept) << c.state;
  }
}

// With a note of the current row selected, Same Type selects the notes of its note number and
// Same Event those of its pitch class, in any octave.
TEST_F(StaffPage, TheSameCommandsSelectByNoteNumberOrByPitchClass) {
  ASSERT_TRUE(m_doc->BeginUndo("setup"));
  InsertNote(0, 480, 60);
  InsertNote(0, 3360, 72);
  m_doc->EndUndo(TRUE);
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  const auto selected = [&] {
    std::vector<fwtest::SongNote> notes;
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
    while (p) {
      const POSITION at = p;
      SongEventData d;
      if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
      if (d.kind == MPEVENT_NOTE && m_doc->IsEventSelected(at)) notes.push_back({d.time, d.bytes[0]});
    }
    std::sort(notes.begin(), notes.end(), [](const fwtest::SongNote& a, const fwtest::SongNote& b) { return a.time < b.time; });
    return notes;
  };
  const std::pair<UINT, std::vector<fwtest::SongNote>> cases[] = {
      {ID_SAME_TYPE, {{0, 60}, {480, 60}}},
      {ID_SAME_EVENT, {{0, 60}, {480, 60}, {3360, 72}}},
  };
  for (const auto& [command, want] : cases) {
    m_doc->ClearEventSelection();
    m_doc->SelectEvent(m_tracks[0], m_blocks[0], m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]));
    Settle();
    ASSERT_EQ(selected(), (std::vector<fwtest::SongNote>{{0, 60}}));
    EXPECT_EQ(State(frame, command).first, 1) << command << " with a note selected";
    Command(frame, command);
    Settle();
    EXPECT_EQ(selected(), want) << command;
  }
}

// Select Following, Before, All and Invert are offered while they would take a note or a mark of
// the score data; Select Note only for notes.
TEST_F(StaffPage, TheSelectionCommandsCountTheMarksTheyWouldTake) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  int last = -1;
  for (POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]); p;) {
    SongEventData d;
    if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
    if (d.kind == MPEVENT_NOTE) last = std::max(last, static_cast<int>(d.time));
  }
  ASSERT_GE(last, 0);
  ASSERT_TRUE(m_doc->SetPosition(static_cast<DWORD>(last + 5), FALSE));
  Settle();
  EXPECT_EQ(State(frame, ID_FOLLOWING).first, 0) << "no note from the song position on";
  CStaffDoc* marks = ConnectedStaffDoc();
  ASSERT_NE(marks, nullptr);
  WriteMark(marks, 7, last + 10, 79);  // a forte after the last note
  for (UINT id : {ID_FOLLOWING, ID_SELECT_ALL, ID_INVERT}) EXPECT_EQ(State(frame, id).first, 1) << id;
  EXPECT_EQ(State(frame, ID_BEFORE).first, 1) << "the notes before the song position";
  Command(frame, ID_FOLLOWING);
  Settle();
  const CStaffEditWnd* pane = PaneIn(frame);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->m_layout.m_markItems.size(), 1u) << "the forte taken";
  marks->Disconnect();
  marks->GetIdentity()->Release();
}

TEST_F(StaffPage, ToolAndFlagCommandsCheckWhatTheyChose) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  for (UINT id = ID_SECTION_TOOL_FIRST; id <= ID_SECTION_TOOL_LAST; ++id) {
    Command(frame, id);
    EXPECT_EQ(Facts(frame).sectionMode, static_cast<int>(id - ID_SECTION_TOOL_FIRST));
    for (UINT other = ID_SECTION_TOOL_FIRST; other <= ID_SECTION_TOOL_LAST; ++other)
      EXPECT_EQ(State(frame, other).second, other == id ? 1 : 0) << id << " chosen, " << other << " asked";
  }
  // Link changes only its check; without a palette the palette command shows checked.
  EXPECT_EQ(State(frame, ID_LINK), std::make_pair(1, 0));
  Command(frame, ID_LINK);
  EXPECT_EQ(State(frame, ID_LINK), std::make_pair(1, 1));
  EXPECT_EQ(State(frame, ID_PALETTE_BAR).second, 1);
  for (UINT id = ID_QUANTIZE_FIRST; id <= ID_QUANTIZE_LAST; ++id) {
    Command(frame, id);
    EXPECT_EQ(Facts(frame).displayQuantize, static_cast<int>(id - 33078));
    EXPECT_EQ(State(frame, id).second, 1);
  }
  Command(frame, ID_MIDDLE_C);
  Command(frame, ID_REPEAT_UPDATE);
  const StaffFacts f = Facts(frame);
  EXPECT_EQ(f.middleCIsC3, 0);
  EXPECT_EQ(f.repeatUpdate, 0);
  CloseStaff();
  EXPECT_EQ(ReadProfile("Link"), 1);
  EXPECT_EQ(ReadProfile("Middle C"), 0);
  EXPECT_EQ(ReadProfile("Repmark Update"), 0);
  EXPECT_EQ(ReadProfile("CS Tool"), 5);
}

// While Update Partial Repeat Marks is on, the selection's edits by the page's commands (a
// semitone up, a delete) are followed by the update: a one-measure repeat in measure 2 takes
// measure 1 as the edit left it. With the update off the measure stays as it was.
TEST_F(StaffPage, TheSelectionsEditsAreFollowedByThePartialRepeatUpdateWhileItIsOn) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  const int bar = 3840;
  CStaffDoc* marks = WriteRepeatMark(bar);
  ASSERT_NE(marks, nullptr);
  struct Case {
    const char* what;
    UINT command;
    bool update;
    std::vector<fwtest::SongNote> want;
  };
  const Case cases[] = {
      {"a semitone up", ID_SEMITONE_UP, true,
       {{0, 61}, {960, 62}, {1920, 64}, {2880, 66}, {bar, 61}, {bar + 960, 62}, {bar + 1920, 64}, {bar + 2880, 66}}},
      {"a semitone up, the update off", ID_SEMITONE_UP, false, {{0, 61}, {960, 62}, {1920, 64}, {2880, 66}}},
      {"a delete", ID_EDIT_CLEAR_CMD, true,
       {{960, 62}, {1920, 64}, {2880, 66}, {bar + 960, 62}, {bar + 1920, 64}, {bar + 2880, 66}}},
  };
  const auto notes = [&] {
    std::vector<fwtest::SongNote> n = Notes(0);
    std::sort(n.begin(), n.end(), [](const fwtest::SongNote& a, const fwtest::SongNote& b) { return a.time < b.time; });
    return n;
  };
  const std::vector<fwtest::SongNote> before = notes();
  const int undo = m_doc->GetUndoIndex();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if ((Facts(frame).repeatUpdate != 0) != c.update) Command(frame, ID_REPEAT_UPDATE);
    ASSERT_EQ(Facts(frame).repeatUpdate != 0, c.update);
    m_doc->ClearEventSelection();
    m_doc->SelectEvent(m_tracks[0], m_blocks[0], m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]));
    Settle();
    Command(frame, c.command);
    Settle();
    EXPECT_EQ(notes(), c.want);
    // The edit and the update are one step: one undo takes both back.
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    while (m_doc->GetUndoIndex() > undo && m_doc->Undo()) {
    }
    Settle();
    EXPECT_EQ(notes(), before);
  }
  marks->Disconnect();
  marks->GetIdentity()->Release();
  CloseStaff();
}

// Each action of the pane, with the partial repeat update on and a repeat mark in the song, is
// one undo step under its own name, the update inside it (measure 2 repeats measure 1 as the
// action left it): one undo gives the song back (its notes, the staff's marks and the conductor
// track). With the update off the same. The dialogs an action asks in (a text, a tuplet, a
// clef) are answered before any edit opens.
// Group 2 alone holds D2 (38), the others unplaced: a percussion staff's group and the
// percussion palette's item 2.
void KeepOnlyGroupTwo(CStaffSetting* s) {
  for (int g = 0; g < s->GroupCount(); ++g) {
    s->Group(g)->RemoveAllNotes();
    s->Group(g)->m_position = 15;
  }
  s->Group(2)->AddNote(38);
  s->Group(2)->m_position = 6;
  s->Group(2)->m_primary = 0;
}

std::vector<std::string> g_paletteBoxes;
int RecordPaletteBox(LPCTSTR text, LPCTSTR, UINT) {
  g_paletteBoxes.emplace_back(text);
  return IDOK;
}

// With the percussion palette shown, a note the pen enters on a staff of any kind, or one put in
// at the cursor, is the note of the palette's item (through the staff's groups), wherever the
// pen is let go; a tablature asks for no fret and keeps the track's channel; an item of no group
// enters nothing and says so. Without it the pen enters the pitch under it, raised or lowered by
// the note palette's accidental.
TEST_F(StaffPage, WithThePercussionPaletteShownTheEnteredNoteIsTheItemsNote) {
  FakeStaffPaletteLog* palette = nullptr;
  CStaffEditWnd* pane = OpenOnFakePalette(&palette);
  ASSERT_NE(pane, nullptr);
  CStaffLayout& layout = pane->m_layout;
  CStaffSetting* staff = pane->GetRowSetting(0);
  ASSERT_NE(staff, nullptr);
  CStaffSetting plain;
  plain.CopyFrom(*staff);
  KeepOnlyGroupTwo(&plain);
  const int q = 960;
  g_paletteBoxes.clear();
  AfxSetMessageBoxHook(RecordPaletteBox);
  const struct Case {
    const char* what;
    bool tablature;
    int page;
    BYTE detail;
    bool atCursor;
    int note;  // -1: nothing entered, the user told; 0: the pitch under the pen
    BYTE accidental = 255;  // the note palette's: 0 sharp, 1 natural, 2 flat, other the key's
  } cases[] = {
      {"a plain staff: the item's group note", false, kStaffPalettePercussionPage, 2, false, 38},
      {"an item of no group", false, kStaffPalettePercussionPage, 5, false, -1},
      {"a tablature: no fret asked", true, kStaffPalettePercussionPage, 2, false, 38},
      {"at the cursor", false, kStaffPalettePercussionPage, 2, true, 38},
      {"the note palette: the pitch under the pen", false, 0, 2, false, 0},
      {"the note palette's sharp: a semitone above it", false, 0, 2, false, 0, 0},
      {"the note palette's flat: a semitone below it", false, 0, 2, false, 0, 2},
  };
  CMPStaffPropPage* page = nullptr;
  for (CWnd* w = pane->GetParent(); w && !page; w = w->GetParent()) page = dynamic_cast<CMPStaffPropPage*>(w);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->m_pPaletteBar, nullptr);
  // Between the track's notes (one a beat from 0) and each other's, clear of their heads.
  int at = q / 4 - q / 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    staff->CopyFrom(plain);
    if (c.tablature) MakeTablatureSetting(staff, 6, 3);
    pane->Relayout();
    Settle();
    palette->page = c.page;
    palette->note = StaffNoteSetting{0, 0, c.detail};
    StaffInputSetting input;
    input.addNote = c.accidental;
    page->m_pPaletteBar->SetInputSetting(input);
    g_paletteBoxes.clear();
    at += q / 2;
    layout.m_scrollX = pane->m_originX;
    layout.m_scrollY = pane->m_originY;
    const int x = layout.TimeToX(at) - layout.m_scrollX, y = layout.StaffTop(0) - layout.m_scrollY + 9 * layout.LineSpace();
    int want = c.note;
    if (!c.note) {
      CDocAccess read(layout.m_doc);
      want = layout.PenPitchAtPoint(x, y, c.accidental);
    }
    const std::vector<fwtest::SongNote> before = Notes(0);
    // A fret menu, were one asked, would take fret 5.
    CMenu::SetAutoChoice(24400 + 5);
    if (c.atCursor) {
      pane->SetCursor({at, 60, 1});
      pane->InsertNoteAtCursor(q, FALSE);
    } else {
      pane->SelectTool(1);
      CPoint screen(x, y);
      pane->ClientToScreen(&screen);
      ::SetCursorPos(screen.x, screen.y);
      for (int i = 0; i < 2; ++i) pane->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
      pane->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
      pane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
      pane->SelectTool(0);
    }
    CMenu::SetAutoChoice(0);
    Settle();
    std::vector<fwtest::SongNote> added;
    for (const fwtest::SongNote& n : Notes(0))
      if (std::find(before.begin(), before.end(), n) == before.end()) added.push_back(n);
    if (want < 0) {
      EXPECT_TRUE(added.empty());
      EXPECT_EQ(g_paletteBoxes, std::vector<std::string>{"The input note is not selected in Percussion Groupe."});
      continue;
    }
    ASSERT_EQ(added.size(), 1u) << (g_paletteBoxes.empty() ? "" : g_paletteBoxes[0]);
    EXPECT_EQ(added[0].note, want);
    EXPECT_TRUE(g_paletteBoxes.empty());
    if (c.tablature) {
      // The track's own channel, not a string's.
      POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
      SongEventData d;
      TrackData track;
      m_doc->GetTrackData(m_tracks[0], &track);
      while (p && m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE))
        if (d.kind == MPEVENT_NOTE && d.time == added[0].time && d.bytes[0] == added[0].note)
          EXPECT_EQ(static_cast<int>(d.channel), track.channel < 16 ? track.channel : 0);
    }
  }
  palette->page = -1;
  staff->CopyFrom(plain);
  AfxSetMessageBoxHook(nullptr);
}

// Insert puts the palette's tool in at the cursor as the pen would put it at the cursor's row and
// time: a note by the staff's kind (a tablature's string at the fret its menu picks, a percussion
// staff's group entry), a grace note, a palette mark reaching a measure on, a percussion palette
// item, a conductor mark; a tool that enters nothing there gives FALSE, so the cursor stays.
TEST_F(StaffPage, InsertPutsThePalettesToolInAtTheCursor) {
  FakeStaffPaletteLog* palette = nullptr;
  CStaffEditWnd* pane = OpenOnFakePalette(&palette);
  ASSERT_NE(pane, nullptr);
  CStaffLayout& layout = pane->m_layout;
  CStaffDoc* staffDoc = layout.m_doc;
  CStaffSetting* staff = pane->GetRowSetting(0);
  ASSERT_NE(staff, nullptr);
  CStaffSetting plain;
  plain.CopyFrom(*staff);
  const POSITION track = pane->GetRowTrack(0);
  const int q = 960, bar = 4 * q, at = bar + q;
  // What the song holds of the track and the conductor track, one line each.
  auto contents = [&] {
    std::vector<std::string> out;
    CDocAccess read(staffDoc);
    auto events = [&](POSITION t, const std::function<void(const tagMPEVENT&)>& visit) {
      POSITION block = nullptr, next = nullptr;
      _MPBLOCKINFO b{};
      if (!staffDoc->GetFirstBlock(t, &block, &b, &next, 31)) return;
      CoTaskMemFree(b.name);
      if (b.attach) b.attach->Release();
      POSITION event = nullptr;
      tagMPEVENT e{};
      for (BOOL ok = staffDoc->GetFirstEventEx(t, block, &event, &e, &next, 0x203F0FFF); ok && event;
           ok = next ? staffDoc->GetNextEventEx(t, block, &event, &e, &next, 0x203F0FFF) : FALSE) {
        visit(e);
        ClearEventRecord(&e);
      }
      ClearEventRecord(&e);
    };
    events(track, [&](const tagMPEVENT& e) {
      if (e.kind == MPEVENT_NOTE)
        out.push_back("note " + std::to_string(e.time) + " " + std::to_string(e.bytes[0]) + " ch" + std::to_string(e.channel));
    });
    POSITION conductor = nullptr, next = nullptr;
    _MPTRACKINFO t{};
    if (staffDoc->GetFirstTrack(&conductor, &t, &next, 31)) {
      CoTaskMemFree(t.name);
      if (t.attach) t.attach->Release();
      events(conductor, [&](const tagMPEVENT& e) {
        if (e.kind == MPEVENT_META && e.length == 8 && e.data && e.data[0] == 0x7F && e.data[1] == SEQSPEC_MAKER_ID)
          out.push_back("conductor " + std::to_string(e.data[4]) + " " + std::to_string(e.time));
      });
    }
    POSITION p = nullptr;
    if (staffDoc->GetScoreItemList(track, &p))
      for (int guard = 0; p && guard < 100; ++guard) {
        int art = -1, items = 0, groupTime = 0;
        if (staffDoc->FindScoreItem(track, p, &art) && art >= 0 && staffDoc->GetScoreItemCount(art, &items) &&
            staffDoc->GetScoreBlockTime(art, &groupTime))
          for (int i = 0; i < items; ++i) {
            SCOREITEMRECORD item{};
            if (staffDoc->GetScoreItem(art, i, &item) && item.objectClass == 2)
              out.push_back("grace " + std::to_string(groupTime + item.timeOffset) + " " + std::to_string(item.pitch));
          }
        if (!staffDoc->NextScoreItem(track, &p)) break;
      }
    if (staffDoc->GetScoreMarkList(track, &p))
      for (int guard = 0; p && guard < 100; ++guard) {
        int entry = -1, groupTime = 0;
        SCOREMARKRECORD r{};
        if (staffDoc->FindScoreMark(track, p, &entry) && entry >= 0 && staffDoc->GetScoreMark(entry, 0, &r) &&
            staffDoc->GetScoreBlockTime(entry, &groupTime))
          out.push_back("mark " + std::to_string(r.kind) + " " + std::to_string(groupTime + r.time) + " " +
                        std::to_string(r.length));
        CoTaskMemFree(r.text);
        if (!staffDoc->NextScoreMark(track, &p)) break;
      }
    std::sort(out.begin(), out.end());
    return out;
  };
  enum Staff { kPlain, kTablature, kPercussion };
  const struct Case {
    const char* what;
    Staff kind;
    int page;
    StaffNoteSetting tool;
    std::vector<std::string> added;
    int fretAgain = -1;  // a second Insert on what the first entered, picking this fret
  } cases[] = {
      {"a note at the cursor's row", kPlain, 0, {0, 0, 2}, {"note 4800 67 ch0"}},
      {"a tablature: the top string at the fret picked", kTablature, 0, {0, 0, 2}, {"note 4800 69 ch1"}},
      {"a tablature's note: its fret picked again", kTablature, 0, {0, 0, 2}, {"note 4800 71 ch1"}, 7},
      {"a percussion staff: the group entry at the row", kPercussion, 0, {0, 0, 2}, {"note 4800 38 ch0"}},
      {"a grace note of the score data, sounding", kPlain, 0, {1, 0, 1}, {"grace 4800 67", "note 4800 67 ch0"}},
      {"a mark reaching a measure on", kPlain, 0, {2, 0, 0}, {"mark 0 4800 3840"}},
      {"the percussion palette's item", kPlain, kStaffPalettePercussionPage, {6, 0, 2}, {"note 4800 38 ch0"}},
      {"a conductor mark", kPlain, 0, {7, 0, 3}, {"conductor 3 4800"}},
      {"the time shift enters nothing there", kPlain, 0, {5, 0, 2}, {}},
      {"a note command off any note enters nothing", kPlain, 0, {3, 0, 2}, {}},
  };
  CMPStaffPropPage* page = nullptr;
  for (CWnd* w = pane->GetParent(); w && !page; w = w->GetParent()) page = dynamic_cast<CMPStaffPropPage*>(w);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->m_pPaletteBar, nullptr);
  page->m_pPaletteBar->SetInputSetting(StaffInputSetting{});
  g_paletteBoxes.clear();
  AfxSetMessageBoxHook(RecordPaletteBox);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    staff->CopyFrom(plain);
    KeepOnlyGroupTwo(staff);
    if (c.kind == kTablature) MakeTablatureSetting(staff, 6, 3);
    if (c.kind == kPercussion) staff->m_byte0 = 2;
    pane->Relayout();
    Settle();
    palette->page = c.page;
    palette->note = c.tool;
    // The cursor's row: G4's, a tablature's top string, the percussion group's.
    int row = 35;
    if (c.kind == kTablature) {
      pane->ResetCursorRow();
      row = pane->m_cursorRow;
    }
    pane->SetCursor({at, row, 1});
    if (c.kind == kPercussion) {
      CDocAccess read(staffDoc);
      layout.m_scrollX = pane->m_originX;
      layout.m_scrollY = pane->m_originY;
      for (int r = 0; r <= 74; ++r) {
        pane->SetCursor({at, r, 1});
        CPoint p;
        pane->GetCursorPoint(&p);
        if (layout.PercussionNoteAtPoint(p.x, p.y + pane->GetRowHeight() / 2) == 38) break;
      }
    }
    const std::vector<std::string> before = contents();
    const int undo = m_doc->GetUndoIndex();
    g_paletteBoxes.clear();
    CMenu::SetAutoChoice(24400 + 5);
    BOOL entered = pane->InsertNoteAtCursor(q, FALSE);
    Settle();
    if (c.fretAgain >= 0) {
      CMenu::SetAutoChoice(24400 + c.fretAgain);
      entered = pane->InsertNoteAtCursor(q, FALSE);
      Settle();
    }
    CMenu::SetAutoChoice(0);
    std::vector<std::string> added;
    for (const std::string& line : contents())
      if (std::find(before.begin(), before.end(), line) == before.end()) added.push_back(line);
    EXPECT_EQ(added, c.added) << (g_paletteBoxes.empty() ? "" : g_paletteBoxes[0]);
    EXPECT_EQ(entered, c.added.empty() ? FALSE : TRUE);
    EXPECT_TRUE(g_paletteBoxes.empty());
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + (c.added.empty() ? 0 : c.fretAgain >= 0 ? 2 : 1)) << "one step each";
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
    Settle();
  }
  palette->page = -1;
  palette->note = StaffNoteSetting{};
  staff->CopyFrom(plain);
  AfxSetMessageBoxHook(nullptr);
}

// A grace note put in at the cursor keeps sounding until the preview timer fires half a second
// later; put in with the pen on a plain staff it is silenced as soon as it is in.
TEST_F(StaffPage, AGraceNoteAtTheCursorSoundsUntilThePreviewTimer) {
  FakeStaffPaletteLog* palette = nullptr;
  CStaffEditWnd* pane = OpenOnFakePalette(&palette);
  ASSERT_NE(pane, nullptr);
  CMPStaffPropPage* page = nullptr;
  for (CWnd* w = pane->GetParent(); w && !page; w = w->GetParent()) page = dynamic_cast<CMPStaffPropPage*>(w);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->m_pPaletteBar, nullptr);
  page->m_pPaletteBar->SetInputSetting(StaffInputSetting{});
  palette->page = 0;
  palette->note = {1, 0, 1};
  const int q = 960, bar = 4 * q;
  pane->SetCursor({bar + q, 35, 1});
  const int undo = m_doc->GetUndoIndex();
  ASSERT_TRUE(pane->InsertNoteAtCursor(q, FALSE));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  ASSERT_EQ(pane->m_previewNotes.size(), 1u) << "still sounding once it is in";
  EXPECT_EQ(pane->m_previewNotes[0].bytes[0], 67);
  EXPECT_NE(pane->m_previewTimer, 0u);
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = std::chrono::milliseconds(0);
  while (!pane->m_previewNotes.empty() && elapsed < std::chrono::seconds(3)) {
    AfxProcessEvents(10);
    AfxPumpPending();
    elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  }
  EXPECT_TRUE(pane->m_previewNotes.empty()) << "the timer silenced it";
  EXPECT_GE(elapsed.count(), 400) << "not before the half second";
  EXPECT_EQ(pane->m_previewTimer, 0u);

  // With the pen the preview ends with the entry.
  CPoint p;
  pane->SetCursor({2 * bar + q, 35, 1});
  pane->GetCursorPoint(&p);
  ASSERT_TRUE(pane->EnterGraceNote(1, CPoint(p.x + 5, p.y + pane->GetRowHeight() / 2)));
  EXPECT_TRUE(pane->m_previewNotes.empty());
  EXPECT_EQ(pane->m_previewTimer, 0u);

  // A MIDI note the same: it sounds on from the cursor, and from the pen stops once it is in.
  palette->note = StaffNoteSetting{};
  pane->SetCursor({bar + 2 * q, 35, 1});
  ASSERT_TRUE(pane->InsertNoteAtCursor(q, FALSE));
  EXPECT_EQ(pane->m_previewNotes.size(), 1u) << "a note at the cursor sounds on";
  EXPECT_NE(pane->m_previewTimer, 0u);
  pane->SetCursor({2 * bar + 2 * q, 35, 1});
  pane->GetCursorPoint(&p);
  ASSERT_TRUE(pane->EnterNote(CPoint(p.x + 5, p.y + pane->GetRowHeight() / 2), 2 * bar + 2 * q, q, palette->note));
  EXPECT_TRUE(pane->m_previewNotes.empty()) << "a pen note stops as it goes in";
  while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
  palette->page = -1;
  palette->note = StaffNoteSetting{};
  Settle();
}

// A note put in with the pen is the only note selected afterwards: what was selected before it
// is let go, as it is for the other things the pen puts in.
TEST_F(StaffPage, APenNoteIsTheOnlySelectedNoteOnceItIsIn) {
  ASSERT_TRUE(m_doc->BeginUndo("setup"));
  InsertNote(0, 480, 60);
  m_doc->EndUndo(TRUE);
  FakeStaffPaletteLog* palette = nullptr;
  CStaffEditWnd* pane = OpenOnFakePalette(&palette);
  ASSERT_NE(pane, nullptr);
  palette->page = 0;
  palette->note = StaffNoteSetting{};
  const int q = 960, bar = 4 * q;
  const auto selectedTimes = [&] {
    std::vector<int> times;
    for (POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]); p;) {
      const POSITION at = p;
      SongEventData d;
      if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
      if (d.kind == MPEVENT_NOTE && m_doc->IsEventSelected(at)) times.push_back(static_cast<int>(d.time));
    }
    std::sort(times.begin(), times.end());
    return times;
  };
  m_doc->SelectEvent(m_tracks[0], m_blocks[0], m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]));
  Settle();
  ASSERT_EQ(selectedTimes(), std::vector<int>{0});
  const int undo = m_doc->GetUndoIndex();
  const int time = 2 * bar + 2 * q;
  pane->SetCursor({time, 35, 1});
  CPoint p;
  pane->GetCursorPoint(&p);
  ASSERT_TRUE(pane->EnterNote(CPoint(p.x + 5, p.y + pane->GetRowHeight() / 2), time, q, palette->note));
  Settle();
  EXPECT_EQ(selectedTimes(), std::vector<int>{time});
  while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
  palette->page = -1;
  Settle();
}

// A note goes in on its track's channel; on a track of every channel on the one picked in the
// page's channel box, the first without a pick.
TEST_F(StaffPage, APenNoteOnATrackOfEveryChannelTakesTheBoxsChannel) {
  FakeStaffPaletteLog* palette = nullptr;
  CStaffEditWnd* pane = OpenOnFakePalette(&palette);
  ASSERT_NE(pane, nullptr);
  palette->page = 0;
  palette->note = StaffNoteSetting{};
  CComboBox* box = nullptr;
  for (CWnd* w = pane->GetParent(); w && !box; w = w->GetParent())
    if (auto* page = dynamic_cast<CMPStaffPropPage*>(w)) box = &page->m_gridBar.m_channels;
  ASSERT_TRUE(box && box->GetSafeHwnd());
  TrackData kept;
  m_doc->GetTrackData(m_tracks[0], &kept);
  const int q = 960, bar = 4 * q, time = 2 * bar + 2 * q;
  const struct {
    const char* what;
    DWORD trackChannel;
    int pick, channel;
  } cases[] = {{"every channel, 6 picked", static_cast<DWORD>(-1), 5, 5},
               {"every channel, nothing picked", static_cast<DWORD>(-1), -1, 0},
               {"channel 4, 6 picked", 3, 5, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TrackData d = kept;
    d.channel = c.trackChannel;
    m_doc->SetTrackData(m_tracks[0], &d, FALSE);
    Settle();
    box->SetCurSel(c.pick);
    const int undo = m_doc->GetUndoIndex();
    pane->SetCursor({time, 35, 1});
    CPoint p;
    pane->GetCursorPoint(&p);
    ASSERT_TRUE(pane->EnterNote(CPoint(p.x + 5, p.y + pane->GetRowHeight() / 2), time, q, palette->note));
    int channel = -1;
    for (POSITION at = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]); at;) {
      SongEventData e;
      if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &at, &e, FALSE)) break;
      if (e.kind == MPEVENT_NOTE && e.time == time) channel = static_cast<int>(e.channel);
    }
    EXPECT_EQ(channel, c.channel);
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
  }
  m_doc->SetTrackData(m_tracks[0], &kept, FALSE);
  palette->page = -1;
  Settle();
}

TEST_F(StaffPage, EachPaneActionIsOneUndoStepWithTheRepeatUpdateInside) {
  // A second C4 in measure 1 for the connection of the selected notes.
  ASSERT_TRUE(m_doc->BeginUndo("setup"));
  InsertNote(0, 480, 60);
  m_doc->EndUndo(TRUE);
  m_doc->ClearUndoHistory();
  // A palette whose choice the case sets: a note value, or a note command for Change to Score.
  FakeStaffPaletteLog* palette = RegisterFake(kFakePaletteWithoutTuplets);
  ASSERT_NE(palette, nullptr);
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  auto* pane = dynamic_cast<CStaffEditWnd*>(CWnd::FromHandle(Windows(frame).staffPane));
  ASSERT_NE(pane, nullptr);
  const int bar = 3840, q = 960;
  CStaffDoc* marks = WriteRepeatMark(bar);
  ASSERT_NE(marks, nullptr);
  // A forte in the fourth beat of measure 1 for the mark drag.
  constexpr int kForteGlyph = 22;
  WriteMark(marks, 7, 3 * q + q / 2, 67);
  // The second track a drum staff whose group 2 holds its C3 (48) and D3 (50), with a repeat of
  // its own in measure 2.
  WriteMark(marks, 39, bar, 71, 1);
  CStaffSetting* drums = pane->GetRowSetting(1);
  ASSERT_NE(drums, nullptr);
  AddDrumGroupNotes(drums, 2, {48, 50}, 6);
  pane->Relayout();
  Settle();
  // Every dialog is answered by the script the case sets; none may wait inside an open edit.
  shell::test::DialogScript<CDialog> dialogs;
  bool dialogInEdit = false;
  std::function<void(CDialog&)> answer = [](CDialog& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); };
  dialogs.script = [&](CDialog& d) {
    dialogInEdit = dialogInEdit || pane->m_layout.m_doc->IsEditOpen();
    answer(d);
  };
  AfxAddModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
  const auto selectFirst = [&] {
    m_doc->ClearEventSelection();
    m_doc->SelectEvent(m_tracks[0], m_blocks[0], m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]));
    Settle();
  };
  // The first track's notes that `wanted` takes become the selection.
  const auto selectNotes = [&](const std::function<bool(const SongEventData&)>& wanted) {
    m_doc->ClearEventSelection();
    for (POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]); p;) {
      const POSITION at = p;
      SongEventData d;
      if (!m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE)) break;
      if (d.kind == MPEVENT_NOTE && wanted(d)) m_doc->SelectEvent(m_tracks[0], m_blocks[0], at);
    }
    Settle();
  };
  const auto caretX = [&] {
    CPoint at;
    pane->GetCursorPoint(&at);
    return static_cast<int>(at.x);
  };
  CStaffLayout& layout = pane->m_layout;
  const auto x = [&](int time) { return layout.TimeToX(time) - layout.m_scrollX; };
  const auto top = [&] { return layout.StaffTop(0); };
  const auto space = [&] { return layout.LineSpace(); };
  // The pointer let go at `to` after a press at `at` with a tool: the release waits in the queue.
  const auto press = [&](int tool, CPoint at, CPoint to) {
    pane->SelectTool(tool);
    CPoint screen = to;
    pane->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    for (int i = 0; i < 2; ++i) pane->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    pane->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    pane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    pane->SelectTool(0);
  };
  const auto forteBox = [&] {
    CRect box;
    for (POSITION p = layout.m_rows[0].line->m_marks.m_marks.GetHeadPosition(); p;) {
      auto* m = static_cast<CMark*>(layout.m_rows[0].line->m_marks.m_marks.GetNext(p));
      if (m->m_glyph == kForteGlyph && !m->m_rect.IsRectEmpty() && (box.IsRectEmpty() || m->m_rect.left < box.left))
        box = m->m_rect;
    }
    return box;
  };
  const auto answerTuplet = [&] {
    answer = [](CDialog& d) {
      static_cast<CComboBox*>(d.GetDlgItem(IDC_TUPLET_NOTES))->SetCurSel(0);
      static_cast<CComboBox*>(d.GetDlgItem(IDC_TUPLET_UNIT))->SetCurSel(2);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
  };
  // A command whose dialog is answered with an entry of one of its lists.
  const auto chooseAndRun = [&](UINT list, int entry, UINT command) {
    answer = [list, entry](CDialog& d) {
      static_cast<CComboBox*>(d.GetDlgItem(static_cast<int>(list)))->SetCurSel(entry);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    pane->RunEditCommand(command);
  };
  // An action on the first track made a six-string tablature for it, its first string on the
  // channel of the track's first note.
  const auto asTablature = [&](const std::function<void()>& action) {
    CStaffSetting* staff = pane->GetRowSetting(0);
    ASSERT_NE(staff, nullptr);
    CStaffSetting kept;
    kept.CopyFrom(*staff);
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]);
    SongEventData d;
    ASSERT_TRUE(m_doc->GetNextEvent(m_tracks[0], m_blocks[0], &p, &d, FALSE));
    MakeTablatureSetting(staff, 6, 3);
    staff->m_group1[0] = static_cast<BYTE>(d.channel);
    pane->Relayout();
    Settle();
    action();
    staff->CopyFrom(kept);
    pane->Relayout();
  };
  // The first track's note at a time that sounds a note of the score data, and that note's
  // sounding pitch and channel.
  struct Scored {
    POSITION event = nullptr;
    int pitch = -1, channel = -1;
  };
  const auto scoredAt = [&](int time) {
    Scored found;
    CDocAccess read(marks);
    for (const TrackNote& n : NotesOf(marks, m_tracks[0])) {
      SCOREITEMRECORD item{};
      if (n.time == time && n.scored && marks->GetScoreItem(n.art, 0, &item))
        found = {n.event, CStaffLayout::SoundingPitch(item), static_cast<int>(item.channel)};
    }
    return found;
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* name;
    // What the action needs made first, in steps of its own.
    std::function<void()> prepare = nullptr;
    // The score data writes the action in a step of its own, the partial repeat update follows
    // in another: with the update on two steps, the last the update's.
    bool updateInAStepOfItsOwn = false;
  };
  const Case cases[] = {
      {"a note at the caret", [&] { pane->InsertNoteAtCursor(q, FALSE); }, "Insert Event"},
      {"the time shift from the caret", [&] { pane->ShiftFromPoint(2, caretX()); }, "Event change"},
      {"a length of the palette for the selection",
       [&] {
         selectFirst();
         pane->RunEditCommand(ID_PALETTE_NOTE_FIRST + 4);
       },
       "Event change"},
      {"the selection moved a step down by the keys",
       [&] {
         selectFirst();
         pane->MoveSelection(0, 1);
       },
       "Event change"},
      {"a paste",
       [&] {
         selectFirst();
         Command(frame, 57634);  // Copy
         Command(frame, 57637);  // Paste, at the song position 0
       },
       "Paste"},
      {"the pen's note", [&] { press(1, CPoint(x(q + q / 2), top()), CPoint(x(q + q / 2), top())); }, "Insert Event"},
      {"a new tuplet",
       [&] {
         answerTuplet();
         pane->EnterTuplet(x(q + q / 2 + 7), top() + space());
       },
       "Insert Event"},
      {"the notes of a tuplet expanded to MIDI", [&] { pane->RunEditCommand(ID_EXPAND_TO_MIDI); }, "Expand to MIDI",
       [&] {
         answerTuplet();
         pane->EnterTuplet(x(q + q / 2 + 7), top() + space());
         Settle();
         selectNotes([&](const SongEventData& d) { return d.time >= q && d.time < 2 * q; });
       }},
      {"the clef", [&] { chooseAndRun(IDC_CLEF_LIST, 1, ID_CLEF_SETTING); }, ""},  // the clef's undo name has no text
      {"a mark of the palette",
       [&] { pane->EnterPaletteMark(7, CPoint(x(q / 2), top() + space()), CPoint(x(q / 2), top() + space()), FALSE); },
       "Insert Event"},
      {"a text mark",
       [&] {
         answer = [](CDialog& d) {
           d.SetDlgItemText(IDC_MARK_TEXT, "dolce");
           d.SendMessage(WM_COMMAND, IDOK, 0);
         };
         pane->EnterPaletteMark(23, CPoint(x(q / 2), top() + space()), CPoint(x(q / 2), top() + space()), FALSE);
       },
       "Insert Event"},
      {"a conductor mark", [&] { pane->EnterConductorMark(1, CPoint(x(q / 2), top() + space())); }, "Insert Event"},
      {"a mark dragged a step up",
       [&] {
         const CRect box = forteBox();
         ASSERT_FALSE(box.IsRectEmpty()) << "the forte is drawn";
         press(0, box.CenterPoint(), box.CenterPoint() - CPoint(0, space()));
         pane->DeselectAll();
       },
       "Event change"},
      {"the brush",
       [&] {
         pane->BrushPress(x(q + q / 2) + 1, top());
         pane->BrushBegin(StaffNoteSetting{});
         for (int t : {q + q / 2, 2 * q + q / 2}) pane->BrushPaint(x(t) + 1, top());
         pane->BrushEnd();
       },
       "Insert Event"},
      {"the selected C4s connected",
       [&] {
         selectNotes([](const SongEventData& d) { return d.bytes[0] == 60; });
         pane->RunEditCommand(ID_APPEND_SELECTED);
       },
       "Connect notes"},
      {"the selected notes changed to score",
       [&] {
         selectNotes([&](const SongEventData& d) { return d.time >= 2 * q && d.time < bar; });
         palette->note = StaffNoteSetting{3, 2, 2};
         pane->RunEditCommand(ID_CHANGE_TO_SCORE);
         palette->note = StaffNoteSetting{};
       },
       "Chnage to Music sing"},
      {"a drum note changed to another of its group",
       [&] {
         int pick = -1;
         for (int k = 0; k < drums->Group(2)->GetNoteCount(); ++k)
           if (drums->Group(2)->GetNote(k) == 50) pick = k;
         answer = [pick](CDialog& d) {
           static_cast<CListBox*>(d.GetDlgItem(IDC_CHANGE_NOTES))->SetCurSel(pick);
           d.SendMessage(WM_COMMAND, IDOK, 0);
         };
         m_doc->ClearEventSelection();
         m_doc->SelectEvent(m_tracks[1], m_blocks[1], m_doc->GetFirstEventPosition(m_tracks[1], m_blocks[1]));
         Settle();
         pane->SetCurrentRow(1, TRUE);
         pane->RunEditCommand(ID_CHANGE_PERCUSSION);
         pane->SetCurrentRow(0, TRUE);
       },
       "Event change"},
      {"Insert Same Note",
       [&] {
         pane->MoveCaretTo(CPoint(x(3 * q + q / 4), top() + space()));
         pane->RunEditCommand(ID_INSERT_SAME_MOVE);
       },
       "Insert Event"},
      {"the first note's fret chosen from the menu on a tablature",
       [&] {
         asTablature([&] {
           CMenu::SetAutoChoice(24400 + 5);
           EXPECT_TRUE(pane->ChangeFretOfHitNote(m_blocks[0], m_doc->GetFirstEventPosition(m_tracks[0], m_blocks[0]),
                                                 10, 10));
           CMenu::SetAutoChoice(0);
         });
       },
       "Event change"},
      {"the fret of a note of the score data chosen from the menu on a tablature",
       [&] {
         asTablature([&] {
           const Scored before = scoredAt(0);
           ASSERT_NE(before.event, nullptr) << "the first note sounds the score data's";
           CMenu::SetAutoChoice(24400 + 5);
           EXPECT_TRUE(pane->ChangeFretOfHitNote(m_blocks[0], before.event, 10, 10));
           CMenu::SetAutoChoice(0);
           // The first string (E 64) at fret 5, asked of the score data: its note sounds A 69.
           const Scored after = scoredAt(0);
           EXPECT_EQ(after.pitch, 69);
           EXPECT_EQ(after.channel, before.channel);
         });
       },
       "Event change",
       [&] {
         selectFirst();
         palette->note = StaffNoteSetting{3, 2, 2};
         pane->RunEditCommand(ID_CHANGE_TO_SCORE);
         palette->note = StaffNoteSetting{};
       }},
      {"the forte's performance from Score Articulation",
       [&] {
         const CRect box = forteBox();
         ASSERT_FALSE(box.IsRectEmpty()) << "the forte is drawn";
         CStaffLayout::MarkItem forte;
         {
           CDocAccess read(marks);
           ASSERT_TRUE(layout.MarkAtPoint(box.CenterPoint().x, box.CenterPoint().y, &forte));
         }
         layout.SelectMark(forte, false);
         // The articulation's settings, asked for by the score data.
         answer = [](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK, 0); };
         pane->RunEditCommand(ID_SCORE_ARTICULATION);
         pane->DeselectAll();
       },
       "Score Articulation", nullptr, true},
      {"two grace notes before the second beat beamed", [&] { pane->RunEditCommand(ID_GRACE_BEAM); }, "Insert Event",
       [&] {
         EXPECT_TRUE(marks->BeginEdit(u"grace"));
         for (const int before : {90, 60}) {
           GRACEDATA grace{};
           grace.graceKind = 3;
           grace.time = q - before;
           grace.length = 30;
           grace.pitch = 64;
           grace.velocity = 80;
           EXPECT_TRUE(marks->AddScoreGrace(m_tracks[0], m_blocks[0], grace));
         }
         EXPECT_TRUE(marks->EndEdit(TRUE));
         Settle();
         selectNotes([&](const SongEventData& d) { return d.time < bar; });
       }},
      {"a key at the first measure", [&] { chooseAndRun(IDC_KEY, 9, ID_KEY_TIME_SIGNATURE); },
       "Key/Time Signature Settings"},
      {"a tablature's notes put on the channels of their strings",
       [&] {
         asTablature([&] {
           // Split to the staff's own strings: the notes stay on the staff.
           BYTE open[6], channels[6];
           std::copy_n(pane->GetRowSetting(0)->m_group2, 6, open);
           std::copy_n(pane->GetRowSetting(0)->m_group1, 6, channels);
           EXPECT_TRUE(pane->SplitTabChannels(m_tracks[0], 6, open, channels));
         });
       },
       "Event change"},
  };
  // The song as an action may change it: the first track's notes, its staff marks and the
  // events of the conductor track.
  using Marks = std::vector<std::tuple<int, int, int>>;
  using Events = std::vector<std::pair<int, int>>;
  const auto notes = [&] {
    std::vector<fwtest::SongNote> n = Notes(0);
    std::sort(n.begin(), n.end(), [](const fwtest::SongNote& a, const fwtest::SongNote& b) {
      return a.time != b.time ? a.time < b.time : a.note < b.note;
    });
    return n;
  };
  const auto staffMarks = [&] {
    Marks found;
    CDocAccess read(marks);
    POSITION p = nullptr;
    if (!marks->GetScoreMarkList(m_tracks[0], &p)) return found;
    for (int guard = 0; p && guard < 200; ++guard) {
      int entry = -1, groupTime = 0;
      SCOREMARKRECORD r{};
      if (marks->FindScoreMark(m_tracks[0], p, &entry) && entry >= 0 && marks->GetScoreMark(entry, 0, &r) &&
          marks->GetScoreBlockTime(entry, &groupTime))
        found.emplace_back(r.kind, groupTime + r.time, r.value1);
      CoTaskMemFree(r.text);
      if (!marks->NextScoreMark(m_tracks[0], &p)) break;
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  const auto conductor = [&] {
    Events found;
    const POSITION track = m_doc->Tracks().GetHeadPosition();
    for (POSITION b = m_doc->GetFirstBlockPosition(track); b;) {
      const POSITION block = b;
      POSITION e = m_doc->GetFirstEventPosition(track, block);
      SongEventData d;
      while (e && m_doc->GetNextEvent(track, block, &e, &d, FALSE)) found.emplace_back(d.time, d.kind);
      BlockData bd;
      if (!m_doc->GetNextBlockData(track, &b, &bd)) break;
    }
    return found;
  };
  const std::vector<fwtest::SongNote> notesBefore = notes();
  const Marks marksBefore = staffMarks();
  const Events conductorBefore = conductor();
  for (const bool update : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (update ? "" : ", the update off"));
      if ((Facts(frame).repeatUpdate != 0) != update) Command(frame, ID_REPEAT_UPDATE);
      ASSERT_EQ(Facts(frame).repeatUpdate != 0, update);
      const int start = m_doc->GetUndoIndex();
      if (c.prepare) {
        c.prepare();
        Settle();
      }
      const std::vector<fwtest::SongNote> notesHere = notes();
      const Marks marksHere = staffMarks();
      const Events conductorHere = conductor();
      const int undo = m_doc->GetUndoIndex();
      c.act();
      Settle();
      const int steps = update && c.updateInAStepOfItsOwn ? 2 : 1;
      EXPECT_EQ(m_doc->GetUndoIndex(), undo + steps) << (steps == 1 ? "one step" : "the action's step and the update's");
      std::string name;
      EXPECT_TRUE(m_doc->GetUndoName(&name));
      EXPECT_EQ(name, steps == 1 ? c.name : "update data");
      if (update) {
        // The update ran: measure 2 repeats measure 1 as the action left it, the notes the score
        // data keeps among them.
        for (const POSITION track : m_tracks) {
          std::vector<std::tuple<int, int, bool>> first, second;
          {
            CDocAccess read(marks);
            for (const TrackNote& n : NotesOf(marks, track))
              if (n.time < bar) first.emplace_back(n.time + bar, n.key, n.scored);
              else if (n.time < 2 * bar) second.emplace_back(n.time, n.key, n.scored);
          }
          std::sort(first.begin(), first.end());
          std::sort(second.begin(), second.end());
          EXPECT_EQ(second, first) << "the repeat made anew";
        }
      }
      for (int i = 1; i < steps; ++i) {
        EXPECT_TRUE(m_doc->Undo());
        EXPECT_TRUE(m_doc->GetUndoName(&name));
        EXPECT_EQ(name, c.name) << "the action's own step under the update's";
      }
      EXPECT_TRUE(m_doc->Undo());
      Settle();
      EXPECT_EQ(notes(), notesHere) << (steps == 1 ? "one undo gives the song back" : "so do its two undos");
      EXPECT_EQ(staffMarks(), marksHere);
      EXPECT_EQ(conductor(), conductorHere);
      while (m_doc->GetUndoIndex() > start && m_doc->Undo()) {
      }
      Settle();
      EXPECT_EQ(notes(), notesBefore) << "and its preparation undone, the song as it was";
      EXPECT_EQ(staffMarks(), marksBefore);
      EXPECT_EQ(conductor(), conductorBefore);
      m_doc->ClearEventSelection();
      answer = [](CDialog& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); };
    }
  AfxRemoveModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
  EXPECT_GE(dialogs.shown, 8) << "the text, tuplet, clef and key dialogs, twice each";
  EXPECT_FALSE(dialogInEdit) << "no dialog waits inside an open edit";
  marks->Disconnect();
  marks->GetIdentity()->Release();
  CloseStaff();
}

// A tool chosen in another view of the staff window is the pane's too, checked on the tool bar:
// the document's view notice that a section's site sends, its value the tool's number; a
// number the pane has no tool of gives the arrow.
TEST_F(StaffPage, AToolChosenInAnotherViewOfTheWindowIsThePanesToo) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  auto* pane = dynamic_cast<CStaffEditWnd*>(CWnd::FromHandle(Windows(frame).staffPane));
  ASSERT_NE(pane, nullptr);
  auto* doc = dynamic_cast<CPlugDoc*>(pane->m_layout.m_doc);
  ASSERT_NE(doc, nullptr);
  const struct {
    int told, tool;
  } cases[] = {{1, 1}, {2, 2}, {5, 5}, {7, 0}, {3, 3}, {255, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    ASSERT_TRUE(doc->NotifyViews(c.told));
    Settle();
    for (int tool = 0; tool < 6; ++tool) {
      EXPECT_EQ(pane->IsCurrentTool(tool) != FALSE, tool == c.tool) << "tool " << tool;
      EXPECT_EQ(State(frame, ID_TOOL_ARROW + static_cast<UINT>(tool)).second, tool == c.tool ? 1 : 0) << "tool " << tool;
    }
  }
  CloseStaff();
}

// The display-quantize box holds the pictures of a quarter to a 64th note and shows the one
// the commands choose.
TEST_F(StaffPage, TheDisplayQuantizeBoxShowsTheNotePicturesAndFollowsTheCommands) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  const HWND box = Windows(frame).quantizeBox;
  ASSERT_TRUE(box && ::IsWindow(box));
  const StaffFacts f = Facts(frame);
  ASSERT_EQ(f.quantizeEntries, 5);
  EXPECT_EQ(f.quantizeImages, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.quantizePicture[i], i) << "entry " << i;
  EXPECT_EQ(f.quantizeSel, f.displayQuantize - 3);
  std::vector<CWindowImage> shown;
  for (UINT id = ID_QUANTIZE_FIRST; id <= ID_QUANTIZE_LAST; ++id) {
    Command(frame, id);
    EXPECT_EQ(Facts(frame).quantizeSel, static_cast<int>(id - ID_QUANTIZE_FIRST));
    ::UpdateWindow(box);
    shown.push_back(AfxGrabWindow(box));
    ASSERT_FALSE(shown.back().IsNull());
  }
  // Each choice shows a picture of its own in the box.
  auto same = [](const CWindowImage& a, const CWindowImage& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  };
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_FALSE(same(shown[i - 1], shown[i])) << "entries " << i - 1 << " and " << i;
}

// The display-quantize box shows the current staff's value as the staff changes, however it is
// chosen (the page's track box, the stave header, a note on another staff).
TEST_F(StaffPage, ChoosingAnotherStaffShowsItsDisplayQuantize) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  auto* pane = dynamic_cast<CStaffEditWnd*>(CWnd::FromHandle(Windows(frame).staffPane));
  ASSERT_NE(pane, nullptr);
  ASSERT_GE(pane->GetRowCount(), 2);
  pane->GetRowSetting(0)->m_quantize = 4;
  pane->GetRowSetting(1)->m_quantize = 7;
  for (const int row : {1, 0, 1}) {
    ASSERT_TRUE(pane->SetCurrentRow(row, FALSE));
    Settle();
    EXPECT_EQ(Facts(frame).quantizeSel, pane->GetRowSetting(row)->m_quantize - 3) << "row " << row;
  }
}

// A track's staff setting stored from elsewhere (another window, the setting dialog) reaches the
// pane through the score data: the caret goes back to the top stave and the page's box shows the
// staff's new display quantize.
TEST_F(StaffPage, AStaffSettingStoredElsewhereResetsTheStaveAndShowsItsQuantize) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  auto* pane = dynamic_cast<CStaffEditWnd*>(CWnd::FromHandle(Windows(frame).staffPane));
  ASSERT_NE(pane, nullptr);
  CStaffSetting* staff = pane->GetRowSetting(pane->m_layout.m_curRow);
  ASSERT_NE(staff, nullptr);
  CStaffSetting changed;
  changed.CopyFrom(*staff);
  changed.m_byte1 = 1;
  ASSERT_TRUE(changed.Store(pane->m_layout.m_doc));
  Settle();
  for (const int quantize : {3, 7}) {
    SCOPED_TRACE(quantize);
    pane->m_layout.m_curStave = 1;
    changed.m_quantize = static_cast<BYTE>(quantize);
    ASSERT_TRUE(changed.Store(pane->m_layout.m_doc));
    Settle();
    EXPECT_EQ(pane->GetDisplayQuantize(), quantize);
    EXPECT_EQ(Facts(frame).quantizeSel, quantize - 3);
    EXPECT_EQ(pane->m_layout.m_curStave, 0);
  }
}

TEST_F(StaffPage, TheCursorIsOneCaretThatMovesByTheStaveSteps) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  StaffFacts f = Facts(frame);
  EXPECT_EQ(f.cursorMode, 1) << "the first start shows the cursor";
  EXPECT_EQ(f.caretShown, 1);
  EXPECT_EQ(f.caret.right - f.caret.left, 10) << "the pane owns the caret";
  Command(frame, ID_CURSOR_SHOW);
  f = Facts(frame);
  EXPECT_EQ(f.cursorMode, 0);
  EXPECT_EQ(f.caretShown, 0);
  EXPECT_EQ(f.caret.right - f.caret.left, 0) << "no caret";
  Command(frame, ID_CURSOR_SHOW);
  // Shown twice, one caret of the pane.
  m_cursorFn(frame, 960, 40, 1);
  m_cursorFn(frame, 960, 40, 1);
  f = Facts(frame);
  EXPECT_EQ(f.caretShown, 1);
  EXPECT_EQ(f.caret.right - f.caret.left, 10);
  // Rows are staff positions counted down from the top (0) to the bottom (74): Up goes to the
  // row above, which the caret shows higher.
  struct Move {
    int row;
    UINT command;
    int after;
  };
  const Move moves[] = {{0, ID_CURSOR_UP, 0},           {34, ID_CURSOR_UP, 33},          {74, ID_CURSOR_DOWN, 74},
                        {34, ID_CURSOR_DOWN, 35},       {5, ID_CURSOR_OCTAVE_UP, 0},     {70, ID_CURSOR_OCTAVE_DOWN, 74},
                        {0, ID_CURSOR_OCTAVE_UP, 0},    {34, ID_CURSOR_OCTAVE_DOWN, 46}, {74, ID_CURSOR_OCTAVE_DOWN, 74}};
  for (const Move& m : moves) {
    m_cursorFn(frame, 960, m.row, 1);
    // The caret's place in the pane's whole height (the view may scroll to keep it in sight).
    const StaffFacts was = Facts(frame);
    const LONG top = was.caret.top + was.originY;
    Command(frame, m.command);
    const StaffFacts after = Facts(frame);
    EXPECT_EQ(after.cursorRow, m.after) << "row " << m.row << " by " << m.command;
    if (m.after < m.row) EXPECT_LT(after.caret.top + after.originY, top) << "the caret goes up with the row";
    if (m.after > m.row) EXPECT_GT(after.caret.top + after.originY, top) << "the caret goes down with the row";
  }
  // Left and right step the grid (a sixteenth at grid 3 is 120 ticks; 480 per quarter here).
  m_cursorFn(frame, 960, 40, 1);
  Command(frame, ID_CURSOR_RIGHT);
  const int right = Facts(frame).cursorTime;
  EXPECT_GT(right, 960);
  Command(frame, ID_CURSOR_LEFT);
  EXPECT_EQ(Facts(frame).cursorTime, 960);
  m_cursorFn(frame, 0, 40, 1);
  Command(frame, ID_CURSOR_LEFT);
  EXPECT_EQ(Facts(frame).cursorTime, 0);
}

TEST(StaffInput, CursorStepsInsideAndOutsideAStaveRange) {
  struct Case {
    StaveRange range;
    int from, up, down;
  };
  const StaveRange none, plain{true, 29, 45, false}, lines{true, 29, 45, true};
  const Case cases[] = {{none, 0, 0, 1},    {none, 74, 73, 74},  {none, -3, 0, -2},  {plain, 29, 29, 30}, {plain, 45, 44, 45},
                        {plain, 10, 29, 11}, {plain, 60, 59, 45}, {lines, 37, 35, 39}, {lines, 30, 28, 31}, {lines, 44, 43, 46}};
  for (const Case& c : cases) {
    EXPECT_EQ(CursorUp(c.from, c.range), c.up) << c.from;
    EXPECT_EQ(CursorDown(c.from, c.range), c.down) << c.from;
  }
}

TEST(StaffInput, TheInsertedLengthFollowsValueDotAndTuplet) {
  struct Case {
    BYTE note;
    LONG dot;
    BYTE tuplet;
    int length;
  };
  const Case cases[] = {{2, 0, 0, 320}, {2, 1, 0, 720}, {2, 0, 255, 480}, {0, 0, 255, 1920}, {3, 0, 2, 192},
                        {4, 0, 1, 120}, {2, 0, 13, 480}, {6, 1, 255, 45}};
  for (const Case& c : cases) {
    StaffInputSetting s;
    s.note = c.note;
    s.dot = c.dot;
    s.tuplet = c.tuplet;
    EXPECT_EQ(InputLength(s, 480), c.length) << int(c.note) << " " << c.dot << " " << int(c.tuplet);
  }
  StaffInputSetting quarter;
  EXPECT_EQ(InputLength(quarter, 0), 480) << "no resolution counts as 480";
}

// A grace note entered at the cursor moves it on by the grace note's own value, and only while
// the palette shows its notes page.
TEST(StaffInput, TheGraceNoteToolSetsTheValueTheCursorMovesOnBy) {
  struct Case {
    int page;
    BYTE kind, detail;
    int length;
  };
  const Case cases[] = {{0, 1, 1, 480}, {0, 1, 2, 240}, {0, 1, 3, 240}, {0, 1, 0, 120}, {0, 1, 4, 120},
                        {0, 0, 1, 1920}, {0, 2, 1, 1920}, {3, 1, 1, 1920}};
  for (const Case& c : cases) {
    StaffInputSetting whole;
    whole.note = 0;
    StaffNoteSetting tool;
    tool.kind = c.kind;
    tool.detail = c.detail;
    EXPECT_EQ(InputLength(AdvanceSetting(whole, c.page, tool), 480), c.length)
        << "page " << c.page << " kind " << int(c.kind) << " detail " << int(c.detail);
  }
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// Stored values outside their bounds open within them: at most three control sections, tool 4
// at most, a grid past the table's end the sixteenth (the off bit kept).
TEST_F(StaffPage, StoredSectionAndGridSettingsAreTakenWithinTheirBounds) {
  struct Case {
    DWORD sections, tool, grid;
    int wantSections, wantTool, wantGrid;
  };
  const Case cases[] = {{5, 5, 105, 3, 4, 3}, {2, 1, 0x8000 | 200, 2, 1, 0x8003}, {0, 0, 10, 1, 0, 10}};
  for (const Case& c : cases) {
    WriteProfile("CS Num", c.sections);
    WriteProfile("CS Tool", c.tool);
    WriteProfile("Grid", c.grid);
    const HWND frame = OpenStaff();
    ASSERT_NE(frame, nullptr);
    const StaffFacts f = Facts(frame);
    EXPECT_EQ(f.sectionCount, c.wantSections) << c.sections;
    EXPECT_EQ(f.sectionMode, c.wantTool) << c.tool;
    EXPECT_EQ(f.grid, c.wantGrid) << c.grid;
    CloseStaff();
    EXPECT_EQ(ReadProfile("CS Num"), c.wantSections);
    EXPECT_EQ(ReadProfile("CS Tool"), c.wantTool);
  }
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// The conductor track above the staves and the control section below them ask the staff pane
// for their times: a time zoom moves the pane's origin, and they are handed that origin.
class StaffSections : public StaffPageHosted {
 protected:
  void SetUp() override {
    StaffPageHosted::SetUp();
    if (HasFatalFailure()) return;
    m_sections = dlopen((fwtest::BinDir() + "/testmodules/fwtestsections.so").c_str(), RTLD_NOW);
    ASSERT_NE(m_sections, nullptr);
    auto log = reinterpret_cast<fwtest::SectionLogFn>(dlsym(m_sections, fwtest::kSectionLogSymbol));
    ASSERT_NE(log, nullptr);
    m_log = log();
  }
  void TearDown() override {
    StaffPageHosted::TearDown();
    if (m_sections) dlclose(m_sections);
  }
  void* m_sections = nullptr;
  fwtest::SectionLog* m_log = nullptr;
};

TEST_F(StaffSections, ATimeZoomGivesTheConductorTrackAndTheSectionThePanesNewOrigin) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  // The caret walked to the right scrolls the pane away from the song's start.
  ASSERT_TRUE(m_cursorFn(frame, 0, 40, 1));
  for (int i = 0; i < 40 && Facts(frame).originX == 0; ++i) Command(frame, ID_CURSOR_RIGHT);
  Settle();
  ASSERT_GT(Facts(frame).originX, 0) << "the pane did not scroll";
  for (UINT id : {ID_ZOOM_H_OUT, ID_ZOOM_H_IN, ID_ZOOM_H_IN, ID_ZOOM_H_OUT}) {
    m_log->origin = -1;
    Command(frame, id);
    const StaffFacts f = Facts(frame);
    EXPECT_GT(f.originX, 0);
    EXPECT_EQ(m_log->origin, f.originX) << "zoom " << f.zoomX;
  }
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// Each pick in the staff page's channel box reaches the control section as the channel picked.
TEST_F(StaffSections, TheChannelBoxsPickReachesTheControlSection) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  const StaffWindows w = Windows(frame);
  const HWND box = ::GetDlgItem(w.gridBar, static_cast<int>(IDC_INPUT_CHANNEL));
  auto* combo = dynamic_cast<CComboBox*>(CWnd::FromHandle(box));
  ASSERT_NE(combo, nullptr);
  for (const int pick : {4, 0, 15}) {
    m_log->channel = -2;
    combo->SetCurSel(pick);
    ::SendMessage(w.gridBar, WM_COMMAND, MAKEWPARAM(IDC_INPUT_CHANNEL, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    Settle();
    EXPECT_EQ(m_log->channel, pick) << "channel " << pick + 1;
  }
}

}  // namespace
}  // namespace zep::staff::test
