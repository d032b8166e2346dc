// What the audio mixer's page does to the song's undo history: a fader moved, an effect put into
// an insert slot, Get Parameters, and Insert Parameters opened and cancelled change no event of
// the song, so none of them leaves a step in the history the main frame's Edit menu offers; an
// effect put into a slot or taken out leaves the song modified, and a saved song keeps it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "interfaces/PlugScan.h"
#include "main/host/PluginManager.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/SongApp.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/MessageLoop.h"
#include "plugins/waveblend/tests/HostedModule.h"
#include "plugins/waveblend/tests/HostedPage.h"
#include "platform/dmo/DmoRegistry.h"
#include "main/host/dmo/tests/FixtureDmos.h"

namespace {

using namespace waveblendtest;

// The page's own numbers: its views' messages that find a control by its key (kind, unit,
// index, parameter) and open a control's menu, the kinds of strip, the parameters of a fader and
// of a first insert slot, and the first command of the program's own effects in a slot's menu.
constexpr UINT kFindItem = WM_USER + 75, kItemMenu = WM_USER + 77;
constexpr int kMaster = 1, kCh = 16, kVolume = 38, kInsert = 2;
constexpr UINT kOwnEffectFirst = 19000, kDmoEffectFirst = 17000, kEditEffect = 25000, kRemoveEffect = 25001;

// What a DMO editor's bar panel (control kEffectPanel) tells the editor of a click on one of its
// buttons: `which` 2 is the on/off, `state` the new on state.
constexpr UINT kEffectPanel = 10242;
struct BarClick {
  NMHDR hdr;
  void* panel;
  int which;
  int state;
};

// Every dialog the page opens is cancelled at once, and counted.
int g_dialogs = 0;
void CancelDialog(void*, HWND modal, BOOL begin) {
  if (!begin || !modal) return;
  ++g_dialogs;
  ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
}

// The page's queued work done: its messages for about `ms` milliseconds.
void Settle(int ms = 50) {
  MSG msg{};
  for (int i = 0; i < ms; ++i) {
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
    Sleep(1);
  }
}

class MixerHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(m_hosted.Open(&why)) << why;
    m_before = GetSongApp();
    SetSongApp(&m_app);
    m_app.AddPorts(0, 2);
    m_app.AddPorts(1, 2);
    // The program's scanner lists the effects the insert slots offer: the program's echo is
    // registered as the program's installation registers it.
    void* echo = dlopen((BinDir() + "/fxecho.so").c_str(), RTLD_NOW);
    ASSERT_NE(echo, nullptr) << dlerror();
    auto registerEcho = reinterpret_cast<HRESULT (*)()>(dlsym(echo, "DllRegisterServer"));
    ASSERT_TRUE(registerEcho && registerEcho() == S_OK);
    void* scanner = dlopen((BinDir() + "/PlugScan.so").c_str(), RTLD_NOW);
    ASSERT_NE(scanner, nullptr) << dlerror();
    auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(scanner, "DllRegisterServer"));
    ASSERT_TRUE(reg && reg() == S_OK);
    ASSERT_NO_FATAL_FAILURE(Rescan());
    g_dialogs = 0;
    AfxAddModalListener(CancelDialog, nullptr);
  }
  // A new scanner, scanned, for the program: a scanner scans once, so an effect registered after
  // the last scan is listed only by a new one.
  void Rescan() {
    if (m_scan) m_scan->Release();
    m_scan = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_PlugScan, nullptr, CLSCTX_INPROC_SERVER, IID_IPlugScan, reinterpret_cast<void**>(&m_scan)),
              S_OK);
    m_scan->Scan();
    m_app.m_scan = m_scan;
  }
  void TearDown() override {
    AfxRemoveModalListener(CancelDialog, nullptr);
    m_app.m_scan = nullptr;
    if (m_scan) m_scan->Release();
    SetSongApp(m_before);
    m_hosted.Close();
  }
  waveblendtest::HostedModule m_hosted;
  App m_app;
  ISongApp* m_before = nullptr;
  IPlugScan* m_scan = nullptr;
};

TEST_F(MixerHistory, ThePagesActionsThatChangeNoEventLeaveNoUndoStep) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = LinkSongMixer(doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  Settle();
  auto valueOf = reinterpret_cast<BOOL (*)(HWND, const int*, int*)>(dlsym(m_hosted.Module(), "ZepWaveBlendItemValue"));
  ASSERT_NE(valueOf, nullptr);
  // A control's value: CH1's in the channel view, the MASTER's in its own.
  const auto valueAt = [&](int kind, int code) {
    const int key[4] = {kind, 0, 0, code};
    int v = -1;
    return valueOf(kind == kMaster ? shown.master : shown.channels, key, &v) ? v : -1;
  };
  doc.ClearUndoHistory();
  const int volume = valueAt(kCh, kVolume), masterInsert = valueAt(kMaster, kInsert);
  ASSERT_NE(volume, -1);
  const struct {
    const char* name;
    std::function<void()> act;
    std::function<bool()> done;  // the action took effect in the mixer
  } actions[] = {
      {"CH1's fader dragged",
       [&] {
         const CPoint thumb(1 + 16, 318 + (85 - 85 * volume / 127) + 15);
         Click(shown.channels, thumb);  // the first press gives the fader the keyboard
         Drag(shown.channels, thumb, thumb + CPoint(0, 40), 10);
         Settle();
       },
       [&] { return valueAt(kCh, kVolume) < volume; }},
      {"the program's echo put into the MASTER's first insert",
       [&] {
         const int key[4] = {kMaster, 0, 0, kInsert};
         void* item = nullptr;
         ::SendMessage(shown.master, kFindItem, reinterpret_cast<WPARAM>(key), reinterpret_cast<LPARAM>(&item));
         CMenu::SetAutoChoice(kOwnEffectFirst);  // the echo: a stereo effect of the program's own
         ::SendMessage(shown.master, kItemMenu, 0, reinterpret_cast<LPARAM>(item));
         CMenu::SetAutoChoice(0);
         Settle();
       },
       [&] { return valueAt(kMaster, kInsert) != masterInsert; }},  // the slot switched on
      {"Get Parameters",
       [&] {
         ::SendMessage(shown.page, WM_COMMAND, 27229, 0);
         Settle();
       },
       [] { return true; }},
      {"Insert Parameters opened and cancelled",
       [&] {
         ::SendMessage(shown.page, WM_COMMAND, 27237, 0);
         Settle();
       },
       [] { return g_dialogs == 1; }},
  };
  for (const auto& a : actions) {
    a.act();
    EXPECT_TRUE(a.done()) << a.name;
    std::string step;
    doc.GetUndoName(&step);
    EXPECT_EQ(doc.GetUndoStepCount(), 0) << a.name << " left the step \"" << step << "\"";
  }
}

// An effect chosen for the MASTER's first insert slot, and taken out again, each from the slot's
// menu: after either the song's mixer has changes to save, which the song sees (so closing it
// asks), and the state the song saves reopens with the effect in the slot.
TEST_F(MixerHistory, AnInsertChosenOrRemovedLeavesTheSongModifiedAndIsSavedWithIt) {
  CBrevanoDoc doc, reopened;
  IMPMixerClient* mixer = LinkSongMixer(doc);
  ASSERT_NE(mixer, nullptr);
  auto valueOf = reinterpret_cast<BOOL (*)(HWND, const int*, int*)>(dlsym(m_hosted.Module(), "ZepWaveBlendItemValue"));
  auto modifiedOf = reinterpret_cast<BOOL (*)(IUnknown*, BOOL*)>(dlsym(m_hosted.Module(), "ZepWaveBlendModified"));
  ASSERT_TRUE(valueOf && modifiedOf);
  const int key[4] = {kMaster, 0, 0, kInsert};
  const auto slotOf = [&](const ShownPage& shown) {
    int v = -1;
    return valueOf(shown.master, key, &v) ? v : -1;
  };
  // The mixer's document modified, as the mixer says, and as the song asks when it closes.
  const auto modified = [&](IMPMixerClient* m) {
    BOOL changed = FALSE;
    EXPECT_TRUE(modifiedOf(m, &changed));
    if (m == mixer) EXPECT_EQ(doc.GetMasterPluginManager()->IsMixerModified(), changed) << "the song's question";
    return changed != FALSE;
  };
  int empty = -1, chosen = -1;
  {
    ShownPage shown;
    ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
    Settle();
    const auto choose = [&](UINT command) {
      void* item = nullptr;
      ::SendMessage(shown.master, kFindItem, reinterpret_cast<WPARAM>(key), reinterpret_cast<LPARAM>(&item));
      ASSERT_NE(item, nullptr);
      CMenu::SetAutoChoice(command);
      ::SendMessage(shown.master, kItemMenu, 0, reinterpret_cast<LPARAM>(item));
      CMenu::SetAutoChoice(0);
      Settle();
    };
    empty = slotOf(shown);
    CBrevanoDoc first;
    ASSERT_NE(SaveAndReopen(mixer, first), nullptr);
    ASSERT_FALSE(modified(mixer)) << "saved: nothing left to save";
    choose(kOwnEffectFirst);
    chosen = slotOf(shown);
    EXPECT_NE(chosen, empty) << "the slot holds the echo";
    EXPECT_TRUE(modified(mixer)) << "an effect chosen";
    ASSERT_NE(SaveAndReopen(mixer, first), nullptr);
    ASSERT_FALSE(modified(mixer));
    choose(kRemoveEffect);
    EXPECT_EQ(slotOf(shown), empty);
    EXPECT_TRUE(modified(mixer)) << "an effect removed";
    choose(kOwnEffectFirst);
  }
  IMPMixerClient* again = SaveAndReopen(mixer, reopened);
  ASSERT_NE(again, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(again, m_hosted.Module()));
  Settle();
  EXPECT_EQ(slotOf(shown), chosen) << "the saved song reopens with the effect";
}


// Commands chosen, one after the other, from the menu of a strip's first insert slot (found in
// `view` by the strip's kind and index, shown or not).
void ChooseFromFirstInsert(HWND view, int kind, int index, std::initializer_list<UINT> commands) {
  const int key[4] = {kind, 0, index, kInsert};
  void* item = nullptr;
  ::SendMessage(view, kFindItem, reinterpret_cast<WPARAM>(key), reinterpret_cast<LPARAM>(&item));
  ASSERT_NE(item, nullptr);
  for (const UINT command : commands) {
    CMenu::SetAutoChoice(command);
    ::SendMessage(view, kItemMenu, 0, reinterpret_cast<LPARAM>(item));
    CMenu::SetAutoChoice(0);
    Settle();
  }
}
void ChooseFromMastersFirstInsert(HWND master, std::initializer_list<UINT> commands) {
  ChooseFromFirstInsert(master, kMaster, 0, commands);
}

// The effect editors shown now, found by their bar's program (read through the module), and the
// last one's program.
struct ShownEditors {
  BOOL (*read)(HWND, char*, int) = nullptr;
  std::vector<HWND> windows;
  std::string program;
};
ShownEditors FindShownEditors(BOOL (*read)(HWND, char*, int)) {
  ShownEditors found{read, {}, {}};
  ::EnumWindows(
      [](HWND w, LPARAM out) -> BOOL {
        auto* f = reinterpret_cast<ShownEditors*>(out);
        char name[64] = {};
        if (::IsWindowVisible(w) && f->read(w, name, sizeof name)) {
          f->windows.push_back(w);
          f->program = name;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// A DMO effect's editor opened from its slot's menu names the effect's program on its bar: "Init"
// for an effect just put into the slot.
TEST_F(MixerHistory, ANewEffectsEditorShowsItsProgramInit) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = LinkSongMixer(doc);
  ASSERT_NE(mixer, nullptr);
  auto programOf = reinterpret_cast<BOOL (*)(HWND, char*, int)>(dlsym(m_hosted.Module(), "ZepWaveBlendEditorProgram"));
  ASSERT_NE(programOf, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  Settle();
  ChooseFromMastersFirstInsert(shown.master, {kOwnEffectFirst, kEditEffect});
  const ShownEditors found = FindShownEditors(programOf);
  for (HWND w : found.windows) ::PostMessage(w, WM_CLOSE, 0, 0);
  Settle();
  ASSERT_EQ(found.windows.size(), 1u) << "the slot's editor opened";
  EXPECT_EQ(found.program, "Init");
}

// An editor asked for again while it is open comes up as it was left: maximised it stays so, a
// normal one is shown normal.
TEST_F(MixerHistory, AnOpenEditorAskedForAgainKeepsItsMaximisedState) {
  CBrevanoDoc doc;
  IMPMixerClient* mixer = LinkSongMixer(doc);
  ASSERT_NE(mixer, nullptr);
  auto programOf = reinterpret_cast<BOOL (*)(HWND, char*, int)>(dlsym(m_hosted.Module(), "ZepWaveBlendEditorProgram"));
  ASSERT_NE(programOf, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  Settle();
  ChooseFromMastersFirstInsert(shown.master, {kOwnEffectFirst, kEditEffect});
  const ShownEditors found = FindShownEditors(programOf);
  ASSERT_EQ(found.windows.size(), 1u);
  const HWND window = found.windows[0];
  CWnd* editor = CWnd::FromHandle(window);
  ASSERT_NE(editor, nullptr);
  for (const bool maximised : {true, false}) {
    ::ShowWindow(window, maximised ? SW_MAXIMIZE : SW_RESTORE);
    Settle();
    ASSERT_EQ(editor->IsZoomed() != FALSE, maximised);
    ChooseFromMastersFirstInsert(shown.master, {kEditEffect});
    EXPECT_EQ(editor->IsZoomed() != FALSE, maximised) << maximised;
    EXPECT_TRUE(::IsWindowVisible(window));
  }
  ::PostMessage(window, WM_CLOSE, 0, 0);
  Settle();
}

// A DMO effect's editor goes with its effect: opened from the MASTER's first slot, or from either
// side of the pair CH1/CH2 (one editor for the effect, whichever side asks), it is closed when
// Remove takes the effect out, and the effect then put into the slot is as it was put there:
// nothing of the old editor (its bar's on/off) reaches it, and Edit opens a new editor showing
// its program.
TEST_F(MixerHistory, ARemovedEffectTakesItsEditorWithIt) {
  auto programOf = reinterpret_cast<BOOL (*)(HWND, char*, int)>(dlsym(m_hosted.Module(), "ZepWaveBlendEditorProgram"));
  auto valueOf = reinterpret_cast<BOOL (*)(HWND, const int*, int*)>(dlsym(m_hosted.Module(), "ZepWaveBlendItemValue"));
  // The right side of a pair shows no slots: its editor is asked for by the strip's address.
  auto openEditor = reinterpret_cast<BOOL (*)(IUnknown*, int, int, int, int)>(dlsym(m_hosted.Module(), "ZepWaveBlendOpenEditor"));
  ASSERT_TRUE(programOf && valueOf && openEditor);
  const struct {
    const char* name;
    int kind;     // the strips' kind: the MASTER, or the pair CH1/CH2 (the echo is a stereo effect)
    int openFrom, againFrom;  // the strips (by index) whose slot opens the editor, then asks again
  } kCases[] = {{"the MASTER", kMaster, 0, 0}, {"the pair's right side", kCh, 1, 0}, {"the pair's left side", kCh, 0, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CBrevanoDoc doc;
    IMPMixerClient* mixer = LinkSongMixer(doc);
    ASSERT_NE(mixer, nullptr);
    const DWORD leftFirst[2] = {1, 1};
    if (c.kind == kCh) {
      ASSERT_EQ(mixer->SetChannel(0, MIXER_SET_JOIN, leftFirst), S_OK);
    }
    ShownPage shown;
    ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
    Settle();
    const HWND view = c.kind == kMaster ? shown.master : shown.channels;
    const int slotKey[4] = {c.kind, 0, 0, kInsert};
    const auto slotOn = [&] {
      int v = -1;
      return valueOf(view, slotKey, &v) ? v : -1;
    };
    const auto edit = [&](int index) {
      EXPECT_TRUE(openEditor(mixer, c.kind, 0, index, 0)) << "strip " << index;
      Settle();
    };
    ChooseFromFirstInsert(view, c.kind, 0, {kOwnEffectFirst});
    edit(c.openFrom);
    const ShownEditors opened = FindShownEditors(programOf);
    ASSERT_EQ(opened.windows.size(), 1u) << "the slot's editor opened";
    const HWND editor = opened.windows[0];
    edit(c.againFrom);
    EXPECT_EQ(FindShownEditors(programOf).windows, std::vector<HWND>{editor}) << "asked again: the same editor";

    ChooseFromFirstInsert(view, c.kind, 0, {kRemoveEffect});
    EXPECT_FALSE(::IsWindow(editor)) << "Remove closes the effect's editor";
    ChooseFromFirstInsert(view, c.kind, 0, {kOwnEffectFirst});
    const int on = slotOn();
    ASSERT_NE(on, -1);
    if (::IsWindow(editor)) {
      // A user's click on the bar's on/off of an editor left open.
      BarClick click{{editor, kEffectPanel, static_cast<UINT>(NM_CLICK)}, nullptr, 2, 0};
      ::SendMessage(editor, WM_NOTIFY, kEffectPanel, reinterpret_cast<LPARAM>(&click));
      Settle();
    }
    EXPECT_EQ(slotOn(), on) << "the new effect keeps the switch it was put in with";
    edit(c.openFrom);
    const ShownEditors again = FindShownEditors(programOf);
    for (HWND w : again.windows) ::PostMessage(w, WM_CLOSE, 0, 0);
    if (::IsWindow(editor)) ::PostMessage(editor, WM_CLOSE, 0, 0);
    Settle();
    ASSERT_EQ(again.windows.size(), 1u);
    EXPECT_NE(again.windows[0], editor) << "the new effect's own editor";
    EXPECT_EQ(again.program, "Init");
  }
}

// A DMO effect without property pages of its own offers Edit... in its slot's menu, which says
// that the effect has no page, with the effect's name, and opens no editor.
TEST_F(MixerHistory, EditingAnEffectWithoutPagesSaysItHasNone) {
  void* fixtures = dlopen((BinDir() + "/dmofixtures/zep_dmo_fixtures.so").c_str(), RTLD_NOW);
  ASSERT_NE(fixtures, nullptr) << dlerror();
  auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(fixtures, "DllRegisterServer"));
  ASSERT_TRUE(reg && reg() == S_OK);
  const std::u16string name = u"Float gain";
  ASSERT_EQ(DMORegister(reinterpret_cast<LPCWSTR>(name.c_str()), zep::dmofixture::CLSID_FloatGainDmo,
                        DMOCATEGORY_AUDIO_EFFECT, 0, 0, nullptr, 0, nullptr),
            S_OK);
  ASSERT_NO_FATAL_FAILURE(Rescan());
  CBrevanoDoc doc;
  IMPMixerClient* mixer = LinkSongMixer(doc);
  ASSERT_NE(mixer, nullptr);
  ShownPage shown;
  ASSERT_TRUE(shown.Show(mixer, m_hosted.Module()));
  Settle();
  const BoxHook hook = RecordModuleBoxes(m_hosted.Module());
  ASSERT_NE(hook, nullptr);
  ChooseFromMastersFirstInsert(shown.master, {kDmoEffectFirst, kEditEffect});
  hook(nullptr);
  EXPECT_EQ(ModuleBoxes(), std::vector<std::string>{"Unable to find a page (Float gain)"});
  EXPECT_EQ(g_dialogs, 0) << "no editor";
  int visible = 0;
  ::EnumWindows(
      [](HWND w, LPARAM out) -> BOOL {
        char title[128] = {};
        ::GetWindowText(w, title, sizeof title);
        if (::IsWindowVisible(w) && std::string(title).find("Float gain") != std::string::npos) ++*reinterpret_cast<int*>(out);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&visible));
  EXPECT_EQ(visible, 0) << "no editor window";
  dlclose(fixtures);
}

}  // namespace
