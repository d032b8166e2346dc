// A VST plug-in's own editor in the mixer's window: the keys typed into it as the plug-in gets
// them (a character once, from its character message), the editor's title, and the editor that
// cannot open without a native window (offscreen) leaving the plug-in untouched. On an X server
// (the *Xcb* tests): Dragonfly Room's editor opened, resized at the plug-in's request, given a
// typed letter once and closed, and 3BandEQ's parameters in the mixer's generic editor;
// screenshots of both go to ZEP_SHOT_DIR.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "main/host/vst/tests/FixtureLoader.h"
#include "main/host/vst/tests/PeerSupport.h"
#include "main/host/vst/tests/RootShot.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Keyboard.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/NativeWindow.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/waveblend/effects/VstBasicEditor.h"
#include "plugins/waveblend/engine/tests/Console.h"
#include "plugins/waveblend/vst/VstEditorFrame.h"
#include "plugins/waveblend/vst/VstKeys.h"
// Last: the toolkit's keywords (slots, signals) are words of the headers above.
#include "platform/afx/ui/tests/FileDialogPick.h"

using namespace zep::mixvst;
using namespace zep::vst;
using zep::mix::test::Console;
using zep::vsthost::test::DefaultConfig;
using zep::vsthost::test::Fixture;

namespace {

CWinApp theApp("ZepWaveBlendVstEditorTest");

class QuietSong final : public zep::mixfx::VstSongTime {
 public:
  bool RealTimeToTicks(int64_t, int64_t*) override { return false; }
  int TicksPerQuarter() override { return 0; }
  bool TempoAt(int64_t, int*) override { return false; }
  bool MeasureStart(int64_t, int64_t*) override { return false; }
  bool Loop(int64_t*, int64_t*) override { return false; }
  bool MeterAt(int64_t, int*, int*) override { return false; }
  bool Transport(DWORD*) override { return false; }
};

class Site final : public VstClientSite {
 public:
  zep::mixfx::CVstTimeInfoMap& VstTime() override { return time; }
  const VstTimeInfo* GetVstTime(const void* c, int32_t f) override { return time.GetTimeInfo(c, f); }
  std::string PlugName(const zep::mixer::InsertEffectSpec&) const override { return "Room"; }
  void ShowError(UINT id, const std::string&) override { errors.push_back(id); }
  bool RegisterMidi(CVstClient*, const std::string&, GUID*, int*, std::string*) override { return false; }
  void UnregisterMidi(CVstClient*, int) override {}
  void SendPluginMidi(BYTE, BYTE, BYTE) override {}
  // The host's main window: it takes Space (its play key) and records what reaches it.
  bool ForwardKey(const MSG& msg) override {
    forwarded.push_back({msg.message, static_cast<UINT>(msg.wParam)});
    return msg.message == WM_KEYDOWN && msg.wParam == VK_SPACE;
  }
  QuietSong song;
  std::vector<std::pair<UINT, UINT>> forwarded;
  zep::mixfx::CVstTimeInfoMap time{&song};
  std::vector<UINT> errors;
};

// A plug-in made by the engine for channel 0, with its client.
// Where the editors' screenshots go: ZEP_SHOT_DIR, else the temporary folder; a Japanese run's
// names end in "_ja".
std::string Shot(const std::string& name) {
  const char* dir = std::getenv("ZEP_SHOT_DIR");
  const std::filesystem::path folder = dir && *dir ? dir : std::filesystem::temp_directory_path().string();
  std::filesystem::create_directories(folder);
  return (folder / (name + (AfxGetUILanguage() == 1041 ? "_ja" : "") + ".png")).string();
}

void PumpFor(int ms) {
  for (int i = 0; i < ms / 30; ++i) {
    AfxPumpPending();
    usleep(30 * 1000);
  }
}

// The engine's plug-in as the client sees it, with the keys the client hands it noted: what a
// real plug-in was given, which it does not tell.
class KeyCounter final : public IMixVstPlugin {
 public:
  ~KeyCounter() {
    if (m_plugin) m_plugin->Release();
  }
  void Wrap(IMixVstPlugin* plugin) {
    m_plugin = plugin;
    if (m_plugin) m_plugin->AddRef();
  }
  std::vector<std::pair<int, intptr_t>> downs;  // (character, interface key) of each key down
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP SetHost(IMixVstHost* host) override { return m_plugin->SetHost(host); }
  STDMETHODIMP_(intptr_t) Dispatch(int opcode, int index, intptr_t value, void* ptr, float opt) override {
    if (opcode == effEditKeyDown) downs.push_back({index, value});
    return m_plugin->Dispatch(opcode, index, value, ptr, opt);
  }
  STDMETHODIMP_(float) GetParameter(int index) override { return m_plugin->GetParameter(index); }
  STDMETHODIMP SetParameter(int index, float value) override { return m_plugin->SetParameter(index, value); }
  STDMETHODIMP_(int) GetParameterCount() override { return m_plugin->GetParameterCount(); }
  STDMETHODIMP_(int) GetFlags() override { return m_plugin->GetFlags(); }
  STDMETHODIMP GetEffect(AEffect** effect) override { return m_plugin->GetEffect(effect); }

 private:
  IMixVstPlugin* m_plugin = nullptr;
};

template <class Client>
struct PluggedAs {
  // As an insert's effect (kind 2) or an instrument of the rack (kind 4).
  explicit PluggedAs(const std::string& path, int kind = 2) : client(&site) {
    MixInsertRequest req{2, GUID{}, path.c_str(), 0, client.HostObject()};
    if (FAILED(con.ch[0]->CreateInsert(&req, &fx)) || !fx) return;
    IMixVstPlugin* plugin = nullptr;
    fx->GetEffect(IID_IMixVstPlugin, reinterpret_cast<void**>(&plugin));
    keys.Wrap(plugin);
    if (plugin) client.AttachPlugin(&keys, {kind, 0}, {16, 0, 0});
    if (plugin) plugin->Release();
  }
  ~PluggedAs() {
    client.ReleasePlugin();
    if (fx) fx->Release();
  }
  Site site;
  KeyCounter keys;
  Client client;
  Console con{1};
  IMixInsert* fx = nullptr;
};
using Plugged = PluggedAs<CVstClient>;

// A client whose insert the test switches on and off.
class SwitchedClient final : public CVstClient {
 public:
  using CVstClient::CVstClient;
  BOOL IsEnabled() const override { return on; }
  BOOL on = FALSE;
};

TEST(VstKeys, WindowKeysMapToTheInterfacesKeys) {
  struct Case {
    UINT vk;
    bool shift;
    uint8_t vst;
  };
  const Case cases[] = {{VK_BACK, false, 1},      {VK_RETURN, false, 4},      {VK_ESCAPE, false, 6},
                        {VK_SPACE, false, 7},     {VK_END, false, 9},         {VK_PRIOR, false, 15},
                        {VK_NEXT, false, 16},     {VK_DOWN, false, 14},       {VK_NUMPAD0 + 7, false, 31},
                        {VK_F1, false, 40},       {VK_F12, false, 51},        {VK_DIVIDE, false, 39},
                        {VK_MENU, false, 56},     {VK_OEM_MINUS, true, 57},   {VK_OEM_MINUS, false, 0},
                        {'A', false, 0},          {0x96, false, 0},           {VK_SCROLL, false, 53}};
  for (const Case& c : cases) EXPECT_EQ(VstVirtualKey(c.vk, c.shift), c.vst) << c.vk << (c.shift ? " shift" : "");
  CVstKeyForwarder none;
  EXPECT_FALSE(none.OnKeyDown(VK_RETURN, 0, 1)) << "without a plug-in the key takes its normal way";
  EXPECT_FALSE(none.OnChar('a'));
  EXPECT_FALSE(none.OnKeyUp(VK_RETURN));
}

TEST(VstEditor, ATypedLetterReachesThePluginOnceAsItsCharacter) {
  Fixture fixture(DefaultConfig());
  Plugged p(fixture.Path());
  ASSERT_NE(p.client.Plugin(), nullptr);
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "editor", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  CVstView view(&p.client);
  ASSERT_TRUE(view.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &top, 1));
  view.Keys().SetTarget(&p.client);
  top.SetActiveWindow();
  view.SetFocus();
  AfxPumpPending();
  fixture.ClearLog();
  keybd_event('A', 0, 0, 0);
  keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_LEFT, 0, 0, 0);
  keybd_event(VK_LEFT, 0, KEYEVENTF_KEYUP, 0);
  AfxPumpPending();
  const auto downs = fixture.CallsOf(effEditKeyDown);
  ASSERT_EQ(downs.size(), 2u) << "the letter once, the arrow once";
  EXPECT_EQ(downs[0].index, 'a');
  EXPECT_EQ(downs[0].value, 0) << "a letter has no virtual key of the interface";
  EXPECT_EQ(downs[1].index, 0);
  EXPECT_EQ(downs[1].value, 11) << "VKEY_LEFT";
  EXPECT_EQ(fixture.CallsOf(effEditKeyUp).size(), 2u);
  view.DestroyWindow();
  top.DestroyWindow();
}

// The keys an editor's plug-in leaves reach the main window's shortcut keys (Space plays the song
// while an editor has the focus), in the plug-in's own editor and in the mixer's rows alike; a
// letter the plug-in takes is the plug-in's alone, and nothing goes on while the mouse is held
// in the rows.
TEST(VstEditor, TheKeysThePluginLeavesGoToTheMainWindow) {
  Fixture fixture(DefaultConfig());
  Plugged p(fixture.Path());
  ASSERT_NE(p.client.Plugin(), nullptr);
  const auto type = [](UINT vk) {
    keybd_event(static_cast<BYTE>(vk), 0, 0, 0);
    keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
    AfxPumpPending();
  };
  const auto downs = [&p](UINT message) {
    std::vector<UINT> keys;
    for (const auto& [m, key] : p.site.forwarded)
      if (m == message) keys.push_back(key);
    return keys;
  };
  {
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "editor", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    CVstView view(&p.client);
    ASSERT_TRUE(view.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &top, 1));
    view.Keys().SetTarget(&p.client);
    top.SetActiveWindow();
    view.SetFocus();
    AfxPumpPending();
    for (UINT vk : {UINT('A'), UINT(VK_LEFT), UINT(VK_SPACE)}) type(vk);
    EXPECT_EQ(downs(WM_KEYDOWN), (std::vector<UINT>{'A', VK_LEFT, VK_SPACE})) << "the plug-in's own editor";
    const std::vector<UINT> chars = downs(WM_CHAR);
    EXPECT_EQ(std::count(chars.begin(), chars.end(), UINT('a')), 0) << "the letter the plug-in took";
    EXPECT_EQ(fixture.CallsOf(effEditKeyDown).front().index, 'a');
    view.DestroyWindow();
    top.DestroyWindow();
  }
  p.site.forwarded.clear();
  auto* frame = new CVstClientFrame(&p.client, p.client.GetEditorTitle());
  ASSERT_TRUE(frame->Open());
  frame->SetActiveWindow();
  frame->SetFocus();  // the frame hands the keys to its rows
  AfxPumpPending();
  // (S is a key of the mixer's own, which the rows keep.)
  for (UINT vk : {UINT(VK_SPACE), UINT('S'), UINT('P')}) type(vk);
  EXPECT_EQ(downs(WM_KEYDOWN), (std::vector<UINT>{VK_SPACE, 'P'})) << "the mixer's rows";
  p.site.forwarded.clear();
  frame->View().SetCapture();
  type(VK_SPACE);
  ::ReleaseCapture();
  EXPECT_EQ(downs(WM_KEYDOWN), std::vector<UINT>{}) << "the mouse held in the rows";
  frame->DestroyWindow();
}

// An effect's editor window carries the effect editors' icon (its knob in the effects' orange),
// an instrument's the instruments' (keys along its foot).
TEST(VstEditor, TheWindowIconTellsAnEffectFromAnInstrument) {
  Fixture fixture(DefaultConfig());
  const auto pixel = [](HWND window, int x, int y) {
    const auto icon = reinterpret_cast<HICON>(::SendMessage(window, WM_GETICON, TRUE, 0));
    if (!icon) return COLORREF(-1);
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 32, 32);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 32, 32, RGB(1, 2, 3));
    dc.DrawIcon(0, 0, icon);
    const COLORREF c = dc.GetPixel(x, y);
    dc.SelectObject(old);
    return c;
  };
  struct Case {
    int kind;
    COLORREF knob, foot;  // the knob's ring, the lower left corner inside the frame
  };
  const Case cases[] = {{2, RGB(255, 128, 64), RGB(78, 80, 96)}, {4, RGB(255, 128, 64), RGB(255, 255, 255)}};
  for (const Case& c : cases) {
    Plugged p(fixture.Path(), c.kind);
    ASSERT_NE(p.client.Plugin(), nullptr);
    auto* frame = new CVstClientFrame(&p.client, p.client.GetEditorTitle());
    ASSERT_TRUE(frame->Open());
    EXPECT_EQ(pixel(frame->GetSafeHwnd(), 15, 12), c.knob) << c.kind;
    EXPECT_EQ(pixel(frame->GetSafeHwnd(), 3, 25), c.foot) << c.kind;
    frame->DestroyWindow();
  }
}

// The client's notices reach the editor's bar: the insert switched elsewhere (from its strip)
// shows on the bar's switch, and after a load the current program's new name is in the list,
// for a plug-in that names its programs only by switching to them.
TEST(VstEditor, TheBarFollowsTheInsertsSwitchAndTheLoadedProgramsName) {
  auto config = DefaultConfig();
  config.indexedNames = 0;
  Fixture fixture(config);
  PluggedAs<SwitchedClient> p(fixture.Path());
  ASSERT_NE(p.client.Plugin(), nullptr);
  auto* frame = new CVstClientFrame(&p.client, p.client.GetEditorTitle());
  ASSERT_TRUE(frame->Open());
  const HWND window = frame->GetSafeHwnd();
  EXPECT_FALSE(frame->Bar().Panel().IsOn());
  for (BOOL on : {TRUE, FALSE}) {
    p.client.on = on;
    ::PostMessage(window, WM_VSTC_STATECHANGED, 0, 0);
    PumpFor(60);
    EXPECT_EQ(frame->Bar().Panel().IsOn(), on != FALSE) << on;
  }
  ASSERT_FALSE(frame->Bar().Selector().Names().empty());
  const CString before = frame->Bar().Selector().Names()[0];
  char renamed[32] = "Loaded";
  p.client.Plugin()->Dispatch(effSetProgramName, 0, 0, renamed, 0.0f);  // as a loaded program would
  ::PostMessage(window, WM_VSTC_PRESETLOADED, 0, 0);
  PumpFor(60);
  ASSERT_FALSE(frame->Bar().Selector().Names().empty());
  EXPECT_EQ(frame->Bar().Selector().Names()[0], CString("Loaded")) << "was " << static_cast<LPCSTR>(before);
  frame->DestroyWindow();
}

TEST(VstEditor, TheTitleTellsTheDelayAndNoNativeWindowLeavesThePluginUntouched) {
  auto config = DefaultConfig();
  config.initialDelay = 200;
  config.flags |= effFlagsHasEditor;
  Fixture fixture(config);
  Plugged p(fixture.Path());
  ASSERT_NE(p.client.Plugin(), nullptr);
  EXPECT_EQ(p.client.GetEditorTitle(), "Room (delay 200)");
  EXPECT_TRUE(p.client.HasOwnEditor());
  if (AfxPlatformName() != "xcb") {
    fixture.ClearLog();
    auto* frame = new CVstFrame(&p.client, p.client.GetEditorTitle());
    EXPECT_FALSE(frame->Open());
    frame->Discard();
    EXPECT_TRUE(fixture.CallsOf(effEditOpen).empty());
    EXPECT_EQ(p.client.Editor(), nullptr);
  }
}

// Load Bank's and Load Program's dialog: a name typed without its extension under the first
// type loads the file with it; a name the dialog does not find is refused there.
TEST(VstEditor, ANameTypedWithoutItsExtensionInTheLoadDialogLoadsTheFile) {
  char dir[] = "/tmp/zep_vsteditorfile_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  for (const char* name : {"mybank.fxb", "lead.fxp"}) std::ofstream(std::string(dir) + "/" + name).put('\0');
  const struct {
    BOOL bank;
    const char* typed;
    const char* loaded;  // null: refused
  } cases[] = {{TRUE, "mybank", "mybank.fxb"}, {FALSE, "lead", "lead.fxp"}, {FALSE, "mybank", nullptr}};
  for (const auto& c : cases) {
    zep::testing::FilePick pick{1, dir, c.typed};
    CString path = "kept";
    AfxAddModalListener(&zep::testing::PickFileAndAccept, &pick);
    const BOOL chosen = ChooseLoadFile(c.bank, &path);
    AfxRemoveModalListener(&zep::testing::PickFileAndAccept, &pick);
    EXPECT_EQ(chosen, c.loaded != nullptr) << c.typed << ": " << pick.refusal;
    EXPECT_EQ(std::string(path), c.loaded ? std::string(dir) + "/" + c.loaded : "kept") << c.typed;
  }
  std::filesystem::remove_all(dir);
}

TEST(VstEditorXcb, DragonflysOwnEditorOpensResizesAtItsRequestAndCloses) {
  ASSERT_EQ(AfxPlatformName(), "xcb") << "run under an X server (xvfb-run)";
  const std::string room = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
  zep::vsthost::test::TempHome home;
  ZEP_REQUIRE_TOOL(zep::vsthost::test::Present(room), "Dragonfly Room (dragonfly-reverb-vst)");
  Plugged p(room);
  ASSERT_NE(p.client.Plugin(), nullptr);
  ASSERT_TRUE(p.client.HasOwnEditor());
  ERect r{};
  ASSERT_EQ(p.client.GetEditorRect(&r), S_OK);
  auto* frame = new CVstFrame(&p.client, p.client.GetEditorTitle());
  ASSERT_TRUE(frame->Open());
  const HWND window = frame->GetSafeHwnd();
  EXPECT_EQ(p.client.Editor(), window);
  EXPECT_TRUE(p.site.time.EditorOpen(&p.client));
  CRect view;
  frame->View().GetWindowRect(&view);
  EXPECT_EQ(view.Width(), r.right - r.left);
  EXPECT_EQ(view.Height(), r.bottom - r.top);
  PumpFor(600);
  // What the plug-in drew into the view, from the X server (the toolkit's pictures lack it).
  const std::string xwd = Shot("waveblend_dragonfly_editor") + ".xwd";
  ASSERT_EQ(std::system(("xwd -root -silent > '" + xwd + "'").c_str()), 0);
  RootShot root;
  ASSERT_TRUE(root.Read(xwd));
  std::filesystem::remove(xwd);
  CRect outer;
  ::GetWindowRect(window, &outer);
  outer.IntersectRect(outer, CRect(0, 0, root.width, root.height));
  EXPECT_GT(root.Colours(CRect(view.left + 10, view.top + 10, view.right - 10, view.bottom - 10)), 50u)
      << "the editor drew inside the view";
  // Its picture reaches both sides of the view, and the capture holds the window where the toolkit
  // has it, with the toolkit's colours: the bar's pixels as the toolkit drew them.
  EXPECT_GT(root.Colours(CRect(view.left, view.top, view.left + 8, view.bottom)), 3u) << "the view's left edge";
  EXPECT_GT(root.Colours(CRect(view.right - 8, view.top, view.right, view.bottom)), 3u) << "the view's right edge";
  const CWindowImage drawn = AfxGrabWindow(window);
  ASSERT_EQ(CSize(drawn.width, drawn.height), outer.Size());
  int barPixels = 0, same = 0;
  for (int y = 0; y < CVstFrame::kBarHeight; ++y)
    for (int x = 0; x < outer.Width(); ++x, ++barPixels)
      same += root.rgb[static_cast<size_t>(outer.top + y) * root.width + outer.left + x] == drawn.Pixel(x, y);
  EXPECT_GT(same, barPixels * 95 / 100) << "of " << barPixels << " pixels of the bar";
  EXPECT_TRUE(CWindowImage::FromRgb32(root.rgb.data(), root.width, root.height)
                  .Copy(outer.left, outer.top, outer.Width(), outer.Height())
                  .SavePng(Shot("waveblend_dragonfly_editor")));
  // The plug-in asks for another size: the view takes it and the frame fits around it.
  EXPECT_EQ(p.client.HandleRequest(audioMasterSizeWindow, 640, 300, nullptr, 0.0f), 1);
  AfxPumpPending();
  frame->View().GetWindowRect(&view);
  EXPECT_EQ(view.Size(), CSize(640, 300));
  CRect client;
  frame->GetClientRect(&client);
  EXPECT_EQ(client.Size(), CSize(640, 300 + CVstFrame::kBarHeight));
  // A letter typed while the editor has the keys reaches the plug-in once, as its character.
  frame->View().SetFocus();
  AfxPumpPending();
  p.keys.downs.clear();
  keybd_event('A', 0, 0, 0);
  keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
  AfxPumpPending();
  EXPECT_EQ(p.keys.downs, (std::vector<std::pair<int, intptr_t>>{{'a', 0}}));
  zep::vsthost::KeepLoadedInLeakCheck();
  ::SendMessage(window, WM_CLOSE, 0, 0);
  AfxPumpPending();
  EXPECT_EQ(p.client.Editor(), nullptr) << "closing the frame leaves the client without editor";
  EXPECT_FALSE(p.site.time.EditorOpen(&p.client));
}

// 3BandEQ in the mixer's generic editor (what Ctrl opens in place of its own): its parameters, one
// row each, with the plug-in's names and texts.
TEST(VstEditorXcb, ThreeBandEqsParametersFillTheGenericEditor) {
  ASSERT_EQ(AfxPlatformName(), "xcb") << "run under an X server (xvfb-run)";
  const std::string eq = "/usr/lib/vst/3BandEQ-vst.so";
  zep::vsthost::test::TempHome home;
  ZEP_REQUIRE_TOOL(zep::vsthost::test::Present(eq), "3BandEQ (dpf-plugins-vst)");
  Plugged p(eq);
  ASSERT_NE(p.fx, nullptr);
  IMixVstPlugin* plugin = nullptr;
  p.fx->GetEffect(IID_IMixVstPlugin, reinterpret_cast<void**>(&plugin));
  ASSERT_NE(plugin, nullptr);
  auto* frame = new zep::mixfx::CVstBasicFrame(plugin, "3BandEQ");
  plugin->Release();
  ASSERT_TRUE(frame->Open());
  const int count = frame->Params().Count();
  ASSERT_GE(count, 3) << "its low, mid and high gains at least";
  EXPECT_EQ(frame->View().ContentSize().cy, 26 * count);
  for (int i = 0; i < count; ++i) {
    EXPECT_FALSE(frame->Params().Name(i).empty()) << i;
    EXPECT_FALSE(frame->View().DisplayText(i).empty()) << i;
  }
  PumpFor(300);
  const CWindowImage drawn = AfxGrabWindow(frame->GetSafeHwnd());
  ASSERT_FALSE(drawn.IsNull());
  EXPECT_TRUE(drawn.SavePng(Shot("waveblend_generic_3bandeq")));
  ::SendMessage(frame->GetSafeHwnd(), WM_CLOSE, 0, 0);
  AfxPumpPending();
}

}  // namespace
