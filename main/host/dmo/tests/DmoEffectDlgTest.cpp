// The DMO effect dialog over fxecho and the paged test objects: one page without tabs, two with
// tabs and their layouts, changes applied as the page reports them, presets through both menus
// and the set list, the audition looping until Stop, renders of every event (a failure removes
// them all), effects without formats or pages, the audio mode, and a picture on an X server.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>


#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "main/dialogs/ParamSetupListDlg.h"
#include "main/host/dmo/DmoEffectDlg.h"
#include "main/host/dmo/EffectPresets.h"
#include "main/host/dmo/tests/DmoTestSupport.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/WindowImage.h"

using namespace zep::dmofixture;
using dmotest::ComTest;

namespace {

// Static, so that the application object is constructed before the first test runs.
CWinApp theApp("ZepDmoDialogTest");

// Plays the host application for the dialog. It makes no sound: `playing` is a plain flag that
// tests clear to act out the end of playback, and the other members record the calls for later
// checks.
class FakeApp final : public IEffectDialogApp {
 public:
  BOOL StartPreview(LPCSTR path, int mode) override {
    started.emplace_back(path);
    // The parameter hides the member `mode` here, so this checks what the dialog passed and not
    // the audio mode.
    EXPECT_EQ(mode, 1);
    playing = startWorks;
    return startWorks;
  }
  void StopPreview() override {
    ++stops;
    playing = FALSE;
  }
  BOOL IsPreviewPlaying() override { return playing; }
  DWORD GetAudioMode() override { return mode; }
  void ToggleAudioMode(DWORD bits) override {
    toggles.push_back(bits);
    // Exclusive or, so toggling the same bits twice restores the mode.
    mode ^= bits;
  }
  std::vector<std::string> started;
  int stops = 0;
  BOOL playing = FALSE;
  BOOL startWorks = TRUE;
  DWORD mode = 0;
  std::vector<DWORD> toggles;
};

// Scripts run as each modal window opens, in order (the dialog, then any dialog it opens).
std::deque<std::function<void(HWND)>> g_scripts;
// Texts of the message boxes, collected by the hook that SetUp installs, which answers each with
// IDOK.
std::vector<std::string> g_boxes;

// Called when a modal window begins and when it ends; the end is ignored, and a window that opens
// with no script queued is left alone.
void RunScript(void*, HWND modal, BOOL begin) {
  if (!begin || g_scripts.empty()) return;
  auto script = std::move(g_scripts.front());
  // Removed before it runs, because the script may open another modal window, which must then find
  // its own script at the front.
  g_scripts.pop_front();
  script(modal);
}

// Looks a function up by name in the test objects' module. The cast checks nothing, so T has to
// match the exported signature.
template <class T>
T Export(const char* name) {
  return reinterpret_cast<T>(dlsym(dmotest::FixtureModule(), name));
}
// The tests count on a read emptying the log: each call returns what was logged since the one
// before, and a call with its result dropped just clears it.
std::string PageLog() { return Export<TextFn>(kPageLogExport)(); }
float Level() { return Export<LevelFn>(kLevelExport)(); }

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// GetWindowRect answers in screen coordinates; converting them to the parent's client area makes
// the expected numbers independent of where the dialog opens.
CRect RectIn(CWnd& parent, CWnd& child) {
  CRect r;
  child.GetWindowRect(&r);
  parent.ScreenToClient(&r);
  return r;
}
CRect ChildRect(CWnd& parent, UINT id) { return RectIn(parent, *parent.GetDlgItem(static_cast<int>(id))); }

// Gives each test a folder of its own with a source file, and connects the fake application, the
// script queue and the message box hook. These are process-wide settings, so TearDown takes them
// back.
class EffectDialog : public ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    std::string base = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/zepdlgXXXXXX";
    // mkdtemp replaces the six X's in the string itself, which is why it gets the writable data().
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    m_dir = base;
    // Sends per-user data to the test's folder, so stored presets neither come from the user's own
    // nor outlive the test.
    setenv("XDG_DATA_HOME", (m_dir + "/data").c_str(), 1);
    // One second of 16-bit stereo at 44.1 kHz: a ramp.
    std::vector<BYTE> data;
    // 88200 interleaved samples rise from 0 to 19990 in steps of 10 and start over, which makes
    // 176400 bytes of sound.
    for (int i = 0; i < 44100 * 2; ++i) dmotest::Put16(data, static_cast<uint16_t>((i % 2000) * 10));
    dmotest::WriteSource(m_dir + "/source.wav", WAVE_FORMAT_PCM, 2, 44100, 16, data);
    zep::dmohost::SetEffectDialogApp(&m_app);
    AfxAddModalListener(RunScript, nullptr);
    AfxSetMessageBoxHook([](LPCTSTR text, LPCTSTR, UINT) {
      g_boxes.emplace_back(text);
      return IDOK;
    });
    g_boxes.clear();
    g_scripts.clear();
    // Drops whatever an earlier test left in the page log.
    PageLog();
  }
  void TearDown() override {
    AfxSetMessageBoxHook(nullptr);
    AfxRemoveModalListener(RunScript, nullptr);
    zep::dmohost::SetEffectDialogApp(nullptr);
    // Clears the preset menu choice so that it does not reach the next test.
    CMenu::SetAutoChoice(0);
    ASSERT_EQ(std::system(("rm -rf '" + m_dir + "'").c_str()), 0);
    ComTest::TearDown();
  }
  // The range of 10,000,000 units is the whole second of the source. An audition of 500 ms is
  // shorter, so the length of a file tells which of the two was rendered.
  DmoRenderJob Job(const CLSID& clsid, const char* name = "Paged") const {
    DmoRenderJob job;
    job.effectClsid = clsid;
    job.effectName = name;
    job.sourcePath = m_dir + "/source.wav";
    job.startTime = 0;
    job.endTime = 10'000'000;
    job.outputPath = m_dir + "/audition.wav";
    job.auditionMs = 500;
    return job;
  }
  // Runs the dialog; `script` sees it open, then it is cancelled unless the script ends it.
  INT_PTR Run(CDmoEffectDlg& dlg, std::function<void(CDmoEffectDlg&)> script, bool cancel = true) {
    // The script is copied into the queue, while dlg is held by reference; it outlives the call
    // because DoModal returns only after the dialog has closed. Pass cancel as false when the
    // script itself ends the dialog, as OK does.
    g_scripts.push_back([script, &dlg, cancel](HWND) {
      script(dlg);
      if (cancel) dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    return dlg.DoModal();
  }
  // The layout checks take the OK button's width for all three buttons.
  static int ButtonWidth(CDmoEffectDlg& d) { return ChildRect(d, IDOK).Width(); }

  std::string m_dir;
  FakeApp m_app;
};

TEST_F(EffectDialog, ALonePageShowsNoTabsAndTheDialogFitsPageAndButtons) {
  CDmoEffectDlg dlg(Job(dmotest::EchoClsid(), "ECHO"), nullptr, FALSE);
  // Expectations inside a script that never runs cannot fail, so the flag proves that it did.
  bool ran = false;
  EXPECT_EQ(Run(dlg, [&](CDmoEffectDlg& d) {
              ran = true;
              EXPECT_EQ(d.GetPageCount(), 1);
              EXPECT_FALSE(d.GetDlgItem(CDmoEffectDlg::kTabs)->IsWindowVisible());
              const CRect page = d.GetPageRect();
              EXPECT_EQ(page.left, 0);
              EXPECT_EQ(page.top, 32);
              EXPECT_GT(page.Width(), 0);
              CRect client;
              d.GetClientRect(&client);
              const int bw = ButtonWidth(d);
              // Three buttons with four gaps of 5 need 3 * bw + 20; a gap of 20 before OK needs 15
              // more. With bw = 75 the limits are 245 and 260: a page of 200 gives a dialog of
              // 245, a page of 250 keeps 250, and one of 300 keeps 300.
              const int width = page.Width() < 3 * bw + 35 ? std::max<int>(page.Width(), 3 * bw + 20) : page.Width();
              EXPECT_EQ(client.Width(), width);
              const CRect cancel = ChildRect(d, IDCANCEL), ok = ChildRect(d, IDOK), audition = ChildRect(d, 1081);
              EXPECT_EQ(cancel.right, width - 5);
              EXPECT_EQ(cancel.top, page.bottom + 5);
              EXPECT_EQ(client.bottom, cancel.bottom + 5);
              EXPECT_EQ(ok.right, cancel.left - 5);
              // The wide gap appears only where the page leaves room for it; otherwise all gaps
              // are 5.
              EXPECT_EQ(audition.right, ok.left - (page.Width() < 3 * bw + 35 ? 5 : 20));
              // The name field takes up the width changes: its left edge stays at 42 and its right
              // edge meets the program button at width - 95.
              EXPECT_EQ(RectIn(d, d.GetNamePane()), CRect(42, 6, width - 95, 26));
              EXPECT_EQ(RectIn(d, d.GetProgramButton()), CRect(width - 95, 6, width - 77, 26));
              EXPECT_EQ(RectIn(d, d.GetPresetButton()), CRect(width - 31, 5, width - 9, 27));
              CString caption, label;
              d.GetWindowText(caption);
              EXPECT_STREQ(caption, "ECHO");
              d.GetDlgItemText(1081, label);
              EXPECT_STREQ(label, "Audition");
              EXPECT_STREQ(d.GetNamePane().GetText(), "Init");
              EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
            }),
            IDCANCEL);
  EXPECT_TRUE(ran);
}

TEST_F(EffectDialog, TwoPagesShowTabsAndEachPageLaysTheDialogOut) {
  CDmoEffectDlg dlg(Job(CLSID_PagedDmo), nullptr, FALSE);
  std::string opened, switched;
  Run(dlg, [&](CDmoEffectDlg& d) {
    // Read before anything else happens, so it holds just what opening logged. It is checked after
    // the dialog has closed.
    opened = PageLog();
    auto* tabs = static_cast<CTabCtrl*>(d.GetDlgItem(CDmoEffectDlg::kTabs));
    // A failing ASSERT leaves only this lambda; Run still cancels the dialog and the checks after
    // it are made.
    ASSERT_TRUE(tabs->IsWindowVisible());
    ASSERT_EQ(tabs->GetItemCount(), 2);
    CRect item;
    ASSERT_TRUE(tabs->GetItemRect(0, &item));
    // The header's 32, the tab's height and a gap of 5: tabs 20 high would put the page at 57.
    const int pageTop = 32 + item.Height() + 5;
    EXPECT_EQ(d.GetPageRect(), CRect(0, pageTop, kLevelPageSize.cx, pageTop + kLevelPageSize.cy));
    EXPECT_EQ(ChildRect(d, CDmoEffectDlg::kTabs), CRect(0, 32, kLevelPageSize.cx, pageTop));
    const int bw = ButtonWidth(d);
    CRect client;
    d.GetClientRect(&client);
    EXPECT_EQ(client.Width(), kLevelPageSize.cx < 3 * bw + 35 ? std::max<int>(kLevelPageSize.cx, 3 * bw + 20)
                                                               : kLevelPageSize.cx);

    tabs->SelectByUser(1);
    // Holds the switch alone, as the log was last read right after opening.
    switched = PageLog();
    EXPECT_EQ(d.GetCurrentPage(), 1);
    EXPECT_EQ(d.GetPageRect(), CRect(0, pageTop, kRangePageSize.cx, pageTop + kRangePageSize.cy));
    d.GetClientRect(&client);
    // The same width rule in short: a page of 3 * bw + 35 or more exceeds 3 * bw + 20 anyway.
    EXPECT_EQ(client.Width(), std::max<int>(kRangePageSize.cx, 3 * bw + 20));
    EXPECT_EQ(ChildRect(d, IDCANCEL).top, pageTop + kRangePageSize.cy + 5);
    EXPECT_EQ(RectIn(d, d.GetPresetButton()).right, client.Width() - 9);
    EXPECT_EQ(RectIn(d, d.GetNamePane()), CRect(42, 6, client.Width() - 95, 26));
  });
  // Cut at the first activation to show that every page gets its site and objects, and is asked
  // for its size, before one is shown.
  EXPECT_EQ(opened.substr(0, opened.find("Level.Activate")),
            "Level.SetPageSite;Level.SetObjects;Level.GetPageInfo;Range.SetPageSite;Range.SetObjects;"
            "Range.GetPageInfo;");
  EXPECT_NE(opened.find("Level.Activate;Level.Show;"), std::string::npos) << opened;
  // The old page is hidden and deactivated before the new one is activated, so the two are never
  // active together.
  EXPECT_EQ(switched, "Level.Hide;Level.Deactivate;Range.Activate;Range.Show;");
  // Closing: the shown page goes, then every page lets go of site and object.
  const std::string closed = PageLog();
  EXPECT_EQ(closed,
            "Range.Hide;Range.Deactivate;Level.SetObjects(none);Level.SetPageSite(none);Range.SetObjects(none);"
            "Range.SetPageSite(none);");
}

TEST_F(EffectDialog, AChangeReportedByThePageReachesTheEffectAtOnce) {
  CDmoEffectDlg dlg(Job(CLSID_PagedDmo), nullptr, TRUE);
  Run(dlg, [&](CDmoEffectDlg& d) {
    EXPECT_TRUE(d.GetDlgItem(CDmoEffectDlg::kTabs)->IsWindowVisible()) << "tabs always";
    // Clears the entries from opening, so that the next read shows only what the edit caused.
    PageLog();
    ASSERT_EQ(Export<PageEditFn>(kPageEditExport)(0.25f), S_OK);
    EXPECT_EQ(PageLog(), "Level.Apply;");
    EXPECT_FLOAT_EQ(Level(), 0.25f);
    // Reports from a page that is not dirty, or of another kind, apply nothing.
    for (DWORD flags : {PROPPAGESTATUS_DIRTY, PROPPAGESTATUS_VALIDATE, PROPPAGESTATUS_CLEAN})
      EXPECT_EQ(Export<PageStatusFn>(kPageStatusExport)(flags), S_OK);
    EXPECT_EQ(PageLog(), "");
    // Keys go to the page first; what it takes goes no further.
    MSG own{d.GetSafeHwnd(), WM_KEYDOWN, VK_F5, 0, 0, {}};
    // Handed over directly, since the message is built here and never passes through a queue.
    EXPECT_TRUE(d.PreTranslateMessage(&own));
    EXPECT_EQ(PageLog(), "Level.Accelerator;");
    MSG other{d.GetSafeHwnd(), WM_KEYDOWN, VK_F6, 0, 0, {}};
    // The return value is not checked; the empty log shows that the page did not take F6.
    d.PreTranslateMessage(&other);
    EXPECT_EQ(PageLog(), "");
  });
}

TEST_F(EffectDialog, PresetsAreAddedThroughTheSetListAndLoadedFromEitherMenu) {
  CDmoEffectDlg dlg(Job(CLSID_PagedDmo), nullptr, FALSE);
  Run(dlg, [&](CDmoEffectDlg& d) {
    ASSERT_NE(d.GetPresets(), nullptr);
    // This is the value that the preset "Quiet" will store.
    Export<PageEditFn>(kPageEditExport)(0.25f);
    // "Add": the set list opens with the stored names; a new name is typed.
    std::vector<std::string> listed;
    // Queued while the dialog's own script is running. That one has already left the queue, so
    // this is the next to run, when the set list opens.
    g_scripts.push_back([&](HWND list) {
      CWnd* w = CWnd::FromHandle(list);
      auto* box = static_cast<CListBox*>(w->GetDlgItem(CParamSetupListDlg::kNameList));
      listed.push_back(std::to_string(box->GetCount()));
      w->SetDlgItemText(CParamSetupListDlg::kNameEdit, "Quiet");
      w->SendMessage(WM_COMMAND, IDOK, 0);
    });
    // Makes the next menu choose this command without a user. In the preset menu the first command
    // is "Add" and the stored presets follow it.
    CMenu::SetAutoChoice(CDmoEffectDlg::kFirstMenuCommand);
    // SendMessage returns only after the set list has closed, so its results can be checked on the
    // next line.
    d.SendMessage(WM_COMMAND, CDmoEffectDlg::kPresetButton, 0);
    EXPECT_EQ(listed, std::vector<std::string>{"0"});
    CStringList names;
    d.GetPresets()->ListPresets(names);
    ASSERT_EQ(names.GetCount(), 1);
    EXPECT_STREQ(names.GetHead(), "Quiet");

    // Another value, then the stored preset from the menu: the effect and the page show it.
    Export<PageEditFn>(kPageEditExport)(0.75f);
    EXPECT_FLOAT_EQ(Level(), 0.75f);
    PageLog();
    // One past "Add" is the first stored preset.
    CMenu::SetAutoChoice(CDmoEffectDlg::kFirstMenuCommand + 1);
    d.SendMessage(WM_COMMAND, CDmoEffectDlg::kPresetButton, 0);
    EXPECT_FLOAT_EQ(Level(), 0.25f);
    EXPECT_EQ(PageLog(), "Level.Hide;Level.Deactivate;Level.Activate;Level.Show;") << "the page was refreshed";
    EXPECT_STREQ(Export<TextFn>(kPageTextExport)(), "0.25");
    EXPECT_STREQ(d.GetNamePane().GetText(), "Quiet");

    // The program menu lists the one program and loads the preset of its name.
    Export<PageEditFn>(kPageEditExport)(0.5f);
    // The same number as "Add", but the program menu is the one that opens now, where it means the
    // first program.
    CMenu::SetAutoChoice(CDmoEffectDlg::kFirstMenuCommand);
    d.SendMessage(WM_COMMAND, CDmoEffectDlg::kProgramButton, 0);
    // The value comes from "Quiet", the name that the program took when that preset was loaded.
    EXPECT_FLOAT_EQ(Level(), 0.25f);

    // Renaming in the pane renames the program.
    CEffectPane& pane = d.GetNamePane();
    // A double click inside the name field starts the editing.
    pane.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 10));
    ASSERT_TRUE(pane.IsEditing());
    MSG enter{pane.GetEdit()->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(d.PreTranslateMessage(&enter)) << "Enter does not press OK while the name is edited";
    pane.GetEdit()->SetWindowText("Loud");
    // Releasing Enter commits the name, so the new text has to be in the field before this
    // message.
    pane.GetEdit()->SendMessage(WM_KEYUP, VK_RETURN, 0);
    CString program;
    d.GetPresets()->GetProgramName(program);
    EXPECT_STREQ(program, "Loud");
  });
}

// Timer messages are sent by hand and `playing` is set by the test, so the loop is checked without
// waiting for real playback.
TEST_F(EffectDialog, TheAuditionRestartsWhenPlaybackEndsUntilStopAndClosingStopsIt) {
  CDmoEffectDlg dlg(Job(CLSID_PagedDmo), nullptr, FALSE);
  Run(dlg, [&](CDmoEffectDlg& d) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(1081, BN_CLICKED), 0);
    ASSERT_TRUE(d.IsAuditioning());
    ASSERT_EQ(m_app.started.size(), 1u);
    EXPECT_EQ(m_app.started[0], m_dir + "/audition.wav");
    // 500 ms of the one-second source.
    const auto bytes = dmotest::ReadBytes(m_dir + "/audition.wav");
    ASSERT_GT(bytes.size(), 44u);
    // Offset 40 of the 44-byte header holds the data size: half a second is 22050 frames of 4
    // bytes, 88200 in all.
    EXPECT_EQ(dmotest::Le32(bytes, 40), 22050u * 4);
    EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
    CString label;
    d.GetDlgItemText(1081, label);
    EXPECT_STREQ(label, "Stop");
    d.SendMessage(WM_TIMER, CDmoEffectDlg::kAuditionTimer, 0);
    EXPECT_EQ(m_app.started.size(), 1u) << "still playing";
    // Playback ends by itself here, without a call to StopPreview.
    m_app.playing = FALSE;
    d.SendMessage(WM_TIMER, CDmoEffectDlg::kAuditionTimer, 0);
    EXPECT_EQ(m_app.started.size(), 2u) << "ended: played again";
    EXPECT_TRUE(d.IsAuditioning());
    d.SendMessage(WM_COMMAND, MAKEWPARAM(1081, BN_CLICKED), 0);
    EXPECT_FALSE(d.IsAuditioning());
    // One stop, from the button: restarting after the end did not count as one.
    EXPECT_EQ(m_app.stops, 1);
    EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
    d.GetDlgItemText(1081, label);
    EXPECT_STREQ(label, "Audition");
    m_app.playing = FALSE;
    // A timer message that arrives after Stop must not bring the audition back.
    d.SendMessage(WM_TIMER, CDmoEffectDlg::kAuditionTimer, 0);
    EXPECT_EQ(m_app.started.size(), 2u) << "stopped: nothing restarts";
    d.SendMessage(WM_COMMAND, MAKEWPARAM(1081, BN_CLICKED), 0);  // again, then close while it plays
    EXPECT_TRUE(d.IsAuditioning());
  });
  // The first stop came from the button, the second from closing while the sound was playing.
  EXPECT_EQ(m_app.stops, 2) << "closing stopped the audition";

  // Playback that cannot start: the message, and no audition.
  m_app.startWorks = FALSE;
  CDmoEffectDlg again(Job(CLSID_PagedDmo), nullptr, FALSE);
  Run(again, [&](CDmoEffectDlg& d) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(1081, BN_CLICKED), 0);
    EXPECT_FALSE(d.IsAuditioning());
    EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
  });
  // The whole list is compared, so a second message would fail the test as well.
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Command failed."});
}

TEST_F(EffectDialog, OkRendersEveryEventAndAFailureRemovesAllOutputs) {
  struct Row {
    const char* name;
    // With -1 no index matches and all three events use the existing source.
    int failing;  // index of the event whose source is missing, or -1
    INT_PTR result;
  } rows[] = {{"all rendered", -1, IDOK}, {"the second of three fails", 1, IDCANCEL}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_boxes.clear();
    // The events bring their own sources, ranges and outputs; the job supplies the effect and the
    // other settings.
    std::vector<DmoRenderEvent> events;
    for (int i = 0; i < 3; ++i)
      events.push_back({i == row.failing ? m_dir + "/missing.wav" : m_dir + "/source.wav", 0, 5'000'000,
                        m_dir + "/out" + std::to_string(i) + ".wav"});
    CDmoEffectDlg dlg(Job(CLSID_PagedDmo), &events, FALSE);
    // OK ends the dialog in both rows, with IDCANCEL as the result when a render failed, so Run
    // must not cancel it.
    EXPECT_EQ(Run(dlg, [&](CDmoEffectDlg& d) { d.SendMessage(WM_COMMAND, IDOK, 0); }, false), row.result);
    // In the failing row this includes out0, whose source exists and whose event comes before the
    // failing one.
    for (const DmoRenderEvent& e : events) EXPECT_EQ(Exists(e.outputPath), row.failing < 0) << e.outputPath;
    EXPECT_EQ(g_boxes, row.failing < 0 ? std::vector<std::string>{} : std::vector<std::string>{"Command failed."});
    if (row.failing < 0) {
      const auto bytes = dmotest::ReadBytes(events[2].outputPath);
      ASSERT_GT(bytes.size(), 44u);
      // The job's full second would give 176400 bytes; the event's 5,000,000 units give 88200.
      EXPECT_EQ(dmotest::Le32(bytes, 40), 22050u * 4) << "half a second, the event's range";
    }
  }
}

// The dialog still opens when the effect refuses the formats, but neither OK nor the audition can
// be pressed.
TEST_F(EffectDialog, WithoutAnAcceptedFormatOnlyCancelRemains) {
  CDmoEffectDlg dlg(Job(CLSID_PagedRefuseDmo), nullptr, FALSE);
  EXPECT_EQ(Run(dlg, [&](CDmoEffectDlg& d) {
              EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
              EXPECT_FALSE(d.GetDlgItem(1081)->IsWindowEnabled());
              EXPECT_TRUE(d.GetDlgItem(IDCANCEL)->IsWindowEnabled());
            }),
            IDCANCEL);
}

TEST_F(EffectDialog, AudioOnlyWhilePlayingIsLiftedWhileTheDialogIsOpen) {
  // The flag is 0x2, so the mode starts as 0x3 and drops to 0x1 while the dialog is open.
  m_app.mode = CDmoEffectDlg::kAudioOnlyWhilePlaying | 0x1;
  CDmoEffectDlg dlg(Job(CLSID_PagedDmo), nullptr, FALSE);
  DWORD whileOpen = 0;
  Run(dlg, [&](CDmoEffectDlg&) { whileOpen = m_app.mode; });
  EXPECT_EQ(whileOpen, 0x1u);
  EXPECT_EQ(m_app.mode, 0x3u);
  // One toggle on opening and one on closing; the other bit is never touched.
  EXPECT_EQ(m_app.toggles, (std::vector<DWORD>{2, 2}));
  m_app.toggles.clear();
  // With the flag clear at the start there must be no toggle, because a toggle would switch it on.
  m_app.mode = 0x1;
  CDmoEffectDlg plain(Job(CLSID_PagedDmo), nullptr, FALSE);
  Run(plain, [&](CDmoEffectDlg&) {});
  EXPECT_TRUE(m_app.toggles.empty());
}

// No script is queued, since no window may open. An effect without pages shows one message, while
// an unknown class fails without any.
TEST_F(EffectDialog, AnEffectWithoutPagesOrClassNeverOpens) {
  struct Row {
    const char* name;
    CLSID clsid;
    std::vector<std::string> boxes;
  } rows[] = {{"no pages", CLSID_CopyDmo, {"Command failed."}},
              {"no such class", GUID{0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}}, {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_boxes.clear();
    CDmoEffectDlg dlg(Job(row.clsid), nullptr, FALSE);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    EXPECT_EQ(g_boxes, row.boxes);
  }
}

// The dialog over the echo effect, as shown on an X server (or offscreen).
TEST_F(EffectDialog, PicturedWithHeaderNameFieldButtonsAndThePage) {
  CDmoEffectDlg dlg(Job(dmotest::EchoClsid(), "ECHO"), nullptr, FALSE);
  Run(dlg, [&](CDmoEffectDlg& d) {
    // Painting has to be finished before the picture is taken: UpdateWindow draws at once and the
    // pump handles what is still waiting.
    d.UpdateWindow();
    AfxPumpPending();
    // The window is found by its caption, which is the effect's name from the job.
    const CWindowImage image = AfxGrabShownTopLevel("ECHO");
    ASSERT_FALSE(image.IsNull());
    const char* dir = std::getenv("ZEP_SHOT_DIR");
    EXPECT_TRUE(image.SavePng(std::string(dir ? dir : "/tmp") + "/dmo-dialog.png"));
    CClientDC dc(&d);
    CRect client;
    d.GetClientRect(&client);
    // The header is 32 high, so row 31 is its last.
    EXPECT_EQ(dc.GetPixel(client.Width() / 2, 31), RGB(40, 40, 60)) << "the header band's lower edge";
    CClientDC pane(&d.GetNamePane());
    // The name field is client.Width() - 137 wide, so this point lies 13 pixels from its right
    // end, at half its height of 20.
    EXPECT_EQ(pane.GetPixel(client.Width() - 150, 10), RGB(30, 28, 56)) << "the name field";
  });
}

}  // namespace
