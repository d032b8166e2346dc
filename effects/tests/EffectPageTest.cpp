// The echo deliverable's property page, created by its CLSID from the registered module and
// hosted in a page host: what it shows, how typed text and slider moves reach the effect, dirty
// and Apply, the factory preset button, the effect's notifications, and a picture of the page.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/tables/autopan/AutoPanEffect.h"
#include "effects/tables/autowah/AutoWahEffect.h"
#include "effects/tables/chorus/ChorusEffects.h"
#include "effects/tables/comp/CompressorEffect.h"
#include "effects/tables/distortion/DistortionEffects.h"
#include "effects/tables/echo/EchoEffects.h"
#include "effects/tables/phaser/PhaserEffect.h"
#include "effects/tables/reflection/ReflectionEffects.h"
#include "effects/tables/rotary/RotaryEffect.h"
#include "effects/page/ValueControl.h"
#include "effects/layout/PageTexts.h"
#include "effects/tests/AllPages.h"
#include "effects/tests/IdentityTable.h"
#include "effects/tests/MemoryStream.h"
#include "interfaces/EffectParams.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/PropPage.h"
#include "platform/afx/ui/Resource.h"
#include "platform/com/Com.h"
#include "platform/dmo/MediaParams.h"

namespace {

// Built during static initialisation, so the application object exists before any fixture creates
// a frame or a page host.
CWinApp theApp("ZepEffectPageTest");

using zep::fx::kEchoInfo;

// The folder holding the effect modules. Without ZEP_BIN_DIR the modules are looked up in the
// current directory.
std::string BinDir() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? dir : ".";
}

std::string Text(HWND h) {
  // The buffer starts zeroed, so a window without text reads as an empty string. Longer texts are
  // cut at 127 characters.
  char buf[128] = {};
  ::GetWindowText(h, buf, sizeof(buf));
  return buf;
}

// A page of a registered deliverable, created through its effect's page list, in a host.
class HostedPage {
 protected:
  // Takes one effect from module to visible page: register, create, find the page id, create the
  // page, host it. The steps depend on each other, so each one is a fatal assertion. A failure
  // ends Open, GoogleTest then skips the test body but still runs TearDown, which is why Close has
  // to cope with members that are still null.
  void Open(const zep::fx::EffectInfo& info) {
    CoInitialize(nullptr);
    modulePath_ = BinDir() + "/" + info.module + ".so";
    // Registration has to come before CoCreateInstance, which finds the module through the CLSID
    // that this export registers. Export yields null when the module does not load or lacks the
    // symbol, and the next assertion reports both.
    auto reg = reinterpret_cast<HRESULT (*)()>(Export("DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    ASSERT_EQ(CoCreateInstance(info.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&effect_)), S_OK);
    ASSERT_EQ(effect_->QueryInterface(IID_IFxParams, reinterpret_cast<void**>(&fx_)), S_OK);
    // The page is found the way hosts find it: through the effect's page list.
    ISpecifyPropertyPages* pages = nullptr;
    ASSERT_EQ(effect_->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)), S_OK);
    CAUUID ids{};
    ASSERT_EQ(pages->GetPages(&ids), S_OK);
    pages->Release();
    ASSERT_EQ(ids.cElems, 1u);
    // The id is copied out before the array is freed. GetPages allocates the array and leaves it
    // to the caller to release with CoTaskMemFree.
    const CLSID pageId = ids.pElems[0];
    CoTaskMemFree(ids.pElems);
    ASSERT_EQ(CoCreateInstance(pageId, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                               reinterpret_cast<void**>(&page_)), S_OK);

    frame_ = new CFrameWnd;
    ASSERT_TRUE(frame_->Create(nullptr, "Effect", WS_OVERLAPPEDWINDOW, CRect(0, 0, 480, 420)));
    ASSERT_TRUE(host_.Create(frame_, CRect(0, 0, 460, 400), AFX_IDW_PANE_FIRST));
    // Passes the effect as the page's only object and shows the page inside the host window. The
    // page keeps its own window, which is why dlg_ is looked up afterwards.
    ASSERT_EQ(host_.SetPage(page_, 1, &effect_), S_OK);
    // The page's dialog is the host's first child. Its handle is good for one activation only: a
    // test that calls ReleasePage and SetPage must fetch dlg_ again before using Item, SliderPos
    // or Type.
    dlg_ = ::GetWindow(host_.m_hWnd, GW_CHILD);
    ASSERT_NE(dlg_, nullptr);
  }
  // Runs in the reverse order of Open. The page is taken out of the host while the frame still
  // exists, then the interfaces are released, and COM is shut down last because releasing an
  // object still runs code of its module.
  void Close() {
    host_.ReleasePage();
    // No delete follows, because an MFC frame window created with new deletes itself once it is
    // destroyed.
    if (frame_) frame_->DestroyWindow();
    if (page_) page_->Release();
    if (fx_) fx_->Release();
    if (effect_) effect_->Release();
    CoUninitialize();
  }
  void* Export(const char* name) {
    // The handle is not closed here, so the module stays loaded and the returned function pointer
    // remains callable.
    void* h = dlopen(modulePath_.c_str(), RTLD_NOW);
    return h ? dlsym(h, name) : nullptr;
  }
  HWND Item(int id) const { return ::GetDlgItem(dlg_, id); }
  // The cast is unchecked, so the id must belong to a slider. Text in the neighbouring edit has to
  // be read through Text instead.
  int SliderPos(int id) const { return static_cast<CSliderCtrl*>(CWnd::FromHandle(Item(id)))->GetPos(); }
  // Reads the values the effect itself holds, as opposed to what the page shows. Comparing the two
  // is how the tests tell a pending edit from an applied one.
  EffectParamBlock Block() const {
    EffectParamBlock b{};
    EXPECT_EQ(fx_->GetAll(&b), S_OK);
    return b;
  }
  // Types into an edit and confirms with Enter, as the keyboard reaches a hosted page.
  void Type(int edit, const char* text) {
    ::SetWindowText(Item(edit), text);
    // The key goes through the host's PreTranslateMessage rather than straight to the edit, and
    // the host must report it as handled. Setting the window text alone does not confirm an entry.
    MSG m{Item(edit), WM_KEYDOWN, VK_RETURN, 1, 0, {}};
    EXPECT_TRUE(host_.PreTranslateMessage(&m));
  }
  void MoveSlider(int id, int pos) {
    // Setting the position from code does not tell the dialog anything. The scroll message that
    // follows stands in for the user's drag and makes the page take up the new position. It
    // carries the position in 16 bits, which is enough for the largest delay used here, 7150.
    static_cast<CSliderCtrl*>(CWnd::FromHandle(Item(id)))->SetPos(pos);
    ::SendMessage(dlg_, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos), reinterpret_cast<LPARAM>(Item(id)));
  }

  // Loads a persisted block into the effect and lets its notifications reach the page.
  void Load(const EffectParamBlock& block) {
    // Builds the stream by hand as 32-bit little-endian values in block order. The value 2000
    // (0x7D0), for example, becomes the bytes D0 07 00 00.
    fxtest::MemoryStream stream;
    for (int32_t v : block.values)
      for (int k = 0; k < 4; ++k) stream.data.push_back(static_cast<BYTE>(static_cast<uint32_t>(v) >> (8 * k)));
    IPersistStream* persist = nullptr;
    ASSERT_EQ(effect_->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
    ASSERT_EQ(persist->Load(&stream), S_OK);
    persist->Release();
    // Notifications are posted, not sent, so the page still shows its old values until the queue
    // is pumped.
    AfxPumpPending();
  }

  std::string modulePath_;
  IUnknown* effect_ = nullptr;
  IFxParams* fx_ = nullptr;
  IPropertyPage* page_ = nullptr;
  CFrameWnd* frame_ = nullptr;
  CPropertyPageHost host_;
  HWND dlg_ = nullptr;
};

// HostedPage is not a test itself. Each fixture joins it with a GoogleTest base and picks the
// effect in SetUp, so plain and parameterised tests share the same opening and closing.
class EchoPage : public HostedPage, public ::testing::Test {
 protected:
  void SetUp() override { Open(kEchoInfo); }
  void TearDown() override { Close(); }
};

TEST_F(EchoPage, ShowsTheEffectsCurrentValues) {
  EXPECT_EQ(host_.GetPageTitle(), "ECHO");
  EXPECT_GT(host_.GetPageSize().cx, 0);
  // Pairs each slider's raw position with its text. Delays count tenths of a millisecond, so 1700
  // reads 170.0. Signed rows are centred on 64, so 85 reads 21 and 40 reads -24. Other rows look
  // their text up in a table, such as 28 for 0.500.
  struct Case {
    int edit, slider, pos;
    const char* text;
  } cases[] = {
      {1061, 1001, 1700, "170.0"}, {1062, 1002, 85, "21"},  {1063, 1003, 1780, "178.0"}, {1065, 1005, 10, "1.0"},
      {1068, 1008, 0, "0"},        {1069, 1009, 28, "0.500"}, {1070, 1010, 64, "0"},     {1071, 1011, 46, "4.0"},
      {1073, 1013, 40, "-24"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(Item(c.edit)), c.text) << c.edit;
    EXPECT_EQ(SliderPos(c.slider), c.pos) << c.slider;
  }
  EXPECT_EQ(Text(Item(1017)), "Lch Delay1(ms)");
  EXPECT_EQ(Text(Item(1029)), "Dry/Wet Balance");
  EXPECT_EQ(host_.IsDirty(), FALSE);
}

TEST_F(EchoPage, TypedTextIsParsedClampedAndReformatted) {
  // The entries share one page and run in order. Out-of-range input stops at the nearest end: 999
  // becomes 3550, and -100 becomes position 1, shown as -63. Text without a number ends at the
  // minimum. Table rows take the closest entry: 0.59 is nearer to 0.560 than to 0.630, while the
  // midpoint 0.595 goes to the upper one.
  struct Case {
    int edit, slider;
    const char* typed;
    int pos;
    const char* shown;
  } cases[] = {
      {1061, 1001, "170", 1700, "170.0"}, {1061, 1001, "250.04", 2500, "250.0"}, {1061, 1001, "-5", 1, "0.1"},
      {1061, 1001, "999", 3550, "355.0"}, {1061, 1001, "abc", 1, "0.1"},         {1069, 1009, "0.59", 29, "0.560"},
      {1069, 1009, "0.595", 30, "0.630"}, {1069, 1009, "0.6", 30, "0.630"},      {1069, 1009, "0.01", 8, "0.050"},
      {1069, 1009, "9", 40, "2.0"},       {1062, 1002, "-100", 1, "-63"},        {1062, 1002, "10", 74, "10"},
  };
  for (const Case& c : cases) {
    Type(c.edit, c.typed);
    EXPECT_EQ(SliderPos(c.slider), c.pos) << c.typed;
    EXPECT_EQ(Text(Item(c.edit)), c.shown) << c.typed;
  }
}

TEST_F(EchoPage, EditsMakeThePageDirtyAndApplyWritesOnlyThem) {
  Type(1061, "250");
  // The page reports an edit to its host through the status callback, and the host keeps the last
  // flags it received.
  EXPECT_EQ(host_.m_dwLastStatus, PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE);
  EXPECT_EQ(host_.IsDirty(), TRUE);
  MoveSlider(1008, 100);
  EXPECT_EQ(Text(Item(1068)), "100");
  EXPECT_EQ(Block().values[1], 1700);  // nothing reaches the effect before Apply
  EXPECT_EQ(host_.Apply(), S_OK);
  // The expected block starts as the first preset with just the two edited elements replaced, so
  // the loop also catches an Apply that disturbs an element nobody touched.
  EffectParamBlock want = kEchoInfo.presets[0];
  want.values[1] = 2500;
  want.values[8] = 100;
  const EffectParamBlock got = Block();
  for (int i = 0; i < 17; ++i) EXPECT_EQ(got.values[i], want.values[i]) << i;
  EXPECT_EQ(host_.IsDirty(), FALSE);
  // Asks the page directly, since the host's IsDirty reports the host's own view.
  EXPECT_EQ(page_->IsPageDirty(), S_FALSE);
}

// Text counts as an entry only when Enter confirms it. Losing focus puts back the text that
// belongs to the slider's position, so edit and slider cannot drift apart.
TEST_F(EchoPage, LeavingAnEditWithoutEnterRestoresItsText) {
  ::SetWindowText(Item(1061), "99");
  ::SendMessage(dlg_, WM_COMMAND, MAKEWPARAM(1061, EN_KILLFOCUS), reinterpret_cast<LPARAM>(Item(1061)));
  EXPECT_EQ(Text(Item(1061)), "170.0");
  EXPECT_EQ(SliderPos(1001), 1700);
}

TEST_F(EchoPage, RestoreFactoryPresetLoadsItAndCleansThePage) {
  // Sets up two differences at once: one in the effect and one pending on the page. The button
  // must undo both.
  ASSERT_EQ(fx_->SetOne(0, 900), S_OK);  // changed elsewhere
  MoveSlider(1002, 100);
  ASSERT_EQ(host_.IsDirty(), TRUE);
  ::SendMessage(dlg_, WM_COMMAND, MAKEWPARAM(1060, BN_CLICKED), reinterpret_cast<LPARAM>(Item(1060)));
  // Read without an Apply in between: the button writes the preset to the effect immediately. The
  // pending move to 100 is dropped as well, and slider 1002 returns to 85.
  EXPECT_EQ(Block().values[1], 1700);
  EXPECT_EQ(SliderPos(1002), 85);
  EXPECT_EQ(Text(Item(1062)), "21");
  EXPECT_EQ(page_->IsPageDirty(), S_FALSE);
}

TEST_F(EchoPage, ShowsAndWritesBackOnlyWhatItsRangeHolds) {
  IMediaParams* params = nullptr;
  ASSERT_EQ(effect_->QueryInterface(IID_IMediaParams, reinterpret_cast<void**>(&params)), S_OK);
  // Parameter 0 of this effect is the first delay in tenths of a millisecond, kept in block
  // element 1. The effect accepts 360.0 ms although the page ends at 355.0.
  ASSERT_EQ(params->SetParam(0, 3600.0f), S_OK);  // beyond the page's 355.0 ms
  params->Release();
  // Taking the page out and activating it again makes it read the effect afresh, so the clamping
  // is tested on values read at activation.
  host_.ReleasePage();
  ASSERT_EQ(host_.SetPage(page_, 1, &effect_), S_OK);
  dlg_ = ::GetWindow(host_.m_hWnd, GW_CHILD);
  EXPECT_EQ(SliderPos(1001), 3550);
  EXPECT_EQ(Text(Item(1061)), "355.0");
  // The test edits nothing after activation, yet Apply replaces the effect's 3600 with the 3550
  // the page could show.
  EXPECT_EQ(host_.Apply(), S_OK);
  EXPECT_EQ(Block().values[1], 3550);
}

TEST_F(EchoPage, LoadingTheEffectRefreshesAndCleansThePage) {
  MoveSlider(1002, 100);
  ASSERT_EQ(host_.IsDirty(), TRUE);
  EffectParamBlock loaded = kEchoInfo.presets[0];
  loaded.values[1] = 2000;
  // Element 13 belongs to slider 1009, so a control's id cannot be used to derive its block
  // element. Position 30 is the table entry 0.630.
  loaded.values[13] = 30;
  Load(loaded);
  EXPECT_EQ(Text(Item(1061)), "200.0");
  EXPECT_EQ(Text(Item(1069)), "0.630");
  // The unapplied move to 100 is lost, because the loaded block replaces everything the page
  // shows.
  EXPECT_EQ(SliderPos(1002), 85);
  EXPECT_EQ(page_->IsPageDirty(), S_FALSE);
}

TEST_F(EchoPage, ClosedPageIsNoLongerNotified) {
  // The order matters: the page is closed first, then the effect changes, then the queue is
  // pumped, so that a leftover notification would surface here.
  host_.ReleasePage();
  IMediaParams* params = nullptr;
  ASSERT_EQ(effect_->QueryInterface(IID_IMediaParams, reinterpret_cast<void**>(&params)), S_OK);
  EXPECT_EQ(params->SetParam(0, 2000.0f), S_OK);
  AfxPumpPending();  // a post to the destroyed page would land on a dead window
  params->Release();
  // Activated again, the page shows the value in force.
  ASSERT_EQ(host_.SetPage(page_, 1, &effect_), S_OK);
  dlg_ = ::GetWindow(host_.m_hWnd, GW_CHILD);
  EXPECT_EQ(Text(Item(1061)), "200.0");
}

TEST_F(EchoPage, SetObjectsChecksItsArguments) {
  // Holds a single pointer, so a count of 17 must be refused before the array is walked.
  IUnknown* none[1] = {effect_};
  EXPECT_EQ(page_->SetObjects(0, none), E_UNEXPECTED);
  EXPECT_EQ(page_->SetObjects(17, none), E_UNEXPECTED);
  IUnknown* other = nullptr;
  ASSERT_EQ(page_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&other)), S_OK);
  // The page's own IUnknown is a valid object but not an effect, so the count passes and the
  // interface query is what fails.
  EXPECT_EQ(page_->SetObjects(1, &other), E_NOINTERFACE);
  other->Release();
  // Without an effect, Apply writes nothing.
  EXPECT_EQ(page_->Apply(), S_OK);
  EXPECT_EQ(Block().values[1], 1700);
}

// The delay pages: their own rows, and delays past the page's range written back at its end.
struct DelayCase {
  // Delay limits are in tenths of a millisecond: 7150 is 715.0 ms. The shown pairs are spot checks
  // of an edit id and its initial text, not the full set of rows.
  const zep::fx::EffectInfo* info;
  int maxDelay;
  struct Shown {
    int edit;
    const char* text;
  } shown[3];
};

class DelayPage : public HostedPage, public ::testing::TestWithParam<DelayCase> {
 protected:
  void SetUp() override { Open(*GetParam().info); }
  void TearDown() override { Close(); }
};

TEST_P(DelayPage, ShowsItsRowsAndClampsDelaysToItsRange) {
  const DelayCase& c = GetParam();
  EXPECT_EQ(host_.GetPageTitle(), c.info->displayName);
  for (const auto& s : c.shown) EXPECT_EQ(Text(Item(s.edit)), s.text) << c.info->module << " " << s.edit;
  IMediaParams* params = nullptr;
  ASSERT_EQ(effect_->QueryInterface(IID_IMediaParams, reinterpret_cast<void**>(&params)), S_OK);
  // Goes 5 ms past the page's end, 7200 for a limit of 7150. The call must succeed, since the
  // effect's range is wider than the page's.
  ASSERT_EQ(params->SetParam(0, static_cast<float>(c.maxDelay + 50)), S_OK);
  params->Release();
  host_.ReleasePage();
  ASSERT_EQ(host_.SetPage(page_, 1, &effect_), S_OK);
  dlg_ = ::GetWindow(host_.m_hWnd, GW_CHILD);
  EXPECT_EQ(SliderPos(1001), c.maxDelay);
  EXPECT_EQ(host_.Apply(), S_OK);
  EXPECT_EQ(Block().values[1], c.maxDelay);
  // A delay inside the range has to pass through unclamped: 12.3 ms is stored as 123.
  Type(1061, "12.3");
  EXPECT_EQ(host_.Apply(), S_OK);
  EXPECT_EQ(Block().values[1], 123);
}

INSTANTIATE_TEST_SUITE_P(
    Delays, DelayPage,
    ::testing::Values(DelayCase{&zep::fx::kDelayLrInfo, 7150, {{1062, "375.0"}, {1065, "23"}, {1071, "-32"}}},
                      DelayCase{&zep::fx::kDelayLcrInfo, 7150, {{1063, "500.0"}, {1066, "100"}, {1067, "0.9"}}},
                      DelayCase{&zep::fx::kCrossDelayInfo, 3550, {{1063, "47"}, {1064, "R"}, {1066, "0.500"}}}),
    [](const ::testing::TestParamInfo<DelayCase>& i) { return std::string(i.param.info->module); });

class AutoPanPage : public HostedPage, public ::testing::Test {
 protected:
  void SetUp() override { Open(zep::fx::kAutoPanInfo); }
  void TearDown() override { Close(); }
};

TEST_F(AutoPanPage, ShowsTableTextsAndKeepsTheDirectionToItsSlider) {
  const std::pair<int, const char*> shown[] = {{1061, "0.84"}, {1062, "90"}, {1063, "20"}, {1064, "L/R"},
                                               {1065, "0.500"}, {1068, "4"}};
  for (const auto& [edit, text] : shown) EXPECT_EQ(Text(Item(edit)), text) << edit;
  // Row 1064 shows words such as L/R and Lturn, so its edit is read-only and the slider is the
  // only way to change it.
  EXPECT_NE(::GetWindowLong(Item(1064), GWL_STYLE) & ES_READONLY, 0);
  EXPECT_EQ(::GetWindowLong(Item(1061), GWL_STYLE) & ES_READONLY, 0);
  // Leaving the read-only edit is no edit; moving its slider is.
  ::SendMessage(dlg_, WM_COMMAND, MAKEWPARAM(1064, EN_KILLFOCUS), reinterpret_cast<LPARAM>(Item(1064)));
  EXPECT_EQ(page_->IsPageDirty(), S_FALSE);
  MoveSlider(1004, 3);
  EXPECT_EQ(Text(Item(1064)), "Lturn");
  // The LFO row has a fixed set of texts, so 2.7 selects the entry reading 2.69 and the effect
  // receives its position, 64.
  Type(1061, "2.7");  // nearest LFO text: 2.69
  EXPECT_EQ(SliderPos(1001), 64);
  EXPECT_EQ(host_.Apply(), S_OK);
  EXPECT_EQ(Block().values[4], 3);
  EXPECT_EQ(Block().values[1], 64);
}

class ChorusPage : public HostedPage, public ::testing::Test {
 protected:
  void SetUp() override { Open(zep::fx::kChorusInfo); }
  void TearDown() override { Close(); }
  // Control 1000 is the type list, present on pages whose effect has several types. Pages without
  // types have no such control.
  CComboBox* Types() const { return static_cast<CComboBox*>(CWnd::FromHandle(Item(1000))); }
};

TEST_F(ChorusPage, ShowsTheTypeAndItsRows) {
  ASSERT_NE(Item(1000), nullptr);
  EXPECT_EQ(Types()->GetCount(), 8);
  EXPECT_EQ(Types()->GetCurSel(), 0);
  CString name;
  Types()->GetLBText(4, name);
  EXPECT_STREQ(name, "CELESTE1");
  const std::pair<int, const char*> shown[] = {{1017, "LFO Frequency(Hz)"}, {1026, "Dry/Wet Balance"},
                                               {1061, "0.25"}, {1062, "54"}, {1063, "8"}, {1065, "0.500"},
                                               {1069, "Mono"}, {1070, "0"}};
  for (const auto& [id, text] : shown) EXPECT_EQ(Text(Item(id)), text) << id;
}

// Unlike a row edit, a type choice reaches the effect without Apply. Block element 0 holds a type
// code, not the list index: entry 3 is code 20, while entry 0 is code 2.
TEST_F(ChorusPage, ChoosingATypeLoadsItsPresetAtOnce) {
  Types()->SelectByUser(3);  // CHORUS4
  EXPECT_EQ(Block().values[0], 20);
  EXPECT_EQ(Block().values[15], 1);
  EXPECT_EQ(Text(Item(1069)), "Stereo");
  EXPECT_EQ(SliderPos(1001), 9);
  // The page counts as modified although the effect already has the new type, and Apply is what
  // marks it unmodified.
  EXPECT_EQ(host_.m_dwLastStatus, PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE);
  EXPECT_EQ(page_->IsPageDirty(), S_OK);
  EXPECT_EQ(host_.Apply(), S_OK);
  EXPECT_EQ(page_->IsPageDirty(), S_FALSE);
  // Restoring the preset on a typed page leaves it modified, as any change does.
  ASSERT_EQ(fx_->SetOne(0, 100), S_OK);
  ::SendMessage(dlg_, WM_COMMAND, MAKEWPARAM(1060, BN_CLICKED), reinterpret_cast<LPARAM>(Item(1060)));
  // Element 1 returns to the 9 that slider 1001 showed for CHORUS4, so the button works on the
  // chosen type.
  EXPECT_EQ(Block().values[1], 9);
  EXPECT_EQ(page_->IsPageDirty(), S_OK);
}

TEST_F(ChorusPage, FollowsTheEffectsBlockNotifications) {
  // What the effect posts when an envelope moves a value or the type.
  ::PostMessage(dlg_, WM_FX_BLOCK_VALUE, 2, 99);
  ::PostMessage(dlg_, WM_FX_BLOCK_VALUE, 16, 5);  // no row shows element 16
  AfxPumpPending();
  EXPECT_EQ(SliderPos(1002), 99);
  EXPECT_EQ(Text(Item(1062)), "99");
  // The effect gets the complete block before the page hears about the type code, because the page
  // then refills its rows from the effect. Code 7 selects list entry 6.
  ASSERT_EQ(fx_->SetAll(&zep::fx::kChorusInfo.presets[6]), S_OK);
  ::PostMessage(dlg_, WM_FX_BLOCK_VALUE, 0, 7);  // CELESTE3
  AfxPumpPending();
  EXPECT_EQ(Types()->GetCurSel(), 6);
  EXPECT_EQ(SliderPos(1001), 5);
  ::PostMessage(dlg_, WM_FX_BLOCK_VALUE, 0, 7);  // the type shown: nothing reloads
  // The slider moves while the repeated type message is still queued. If the page reloaded on an
  // unchanged type, pumping would overwrite the 40.
  MoveSlider(1001, 40);
  AfxPumpPending();
  EXPECT_EQ(SliderPos(1001), 40);
}

TEST_F(ChorusPage, ApplyWritesThePagesTypeAndRows) {
  IMediaParams* params = nullptr;
  ASSERT_EQ(effect_->QueryInterface(IID_IMediaParams, reinterpret_cast<void**>(&params)), S_OK);
  // On a typed effect, parameter 0 is the type given as a list index: 2 selects CHORUS3, whose
  // code in the block is 4. The queue is not pumped, so the page still believes in CHORUS1.
  ASSERT_EQ(params->SetParam(0, 2.0f), S_OK);  // CHORUS3 behind the page's back
  params->Release();
  ASSERT_EQ(Block().values[0], 4);
  MoveSlider(1002, 100);
  EXPECT_EQ(host_.Apply(), S_OK);
  const EffectParamBlock b = Block();
  EXPECT_EQ(b.values[0], 2);  // the page's CHORUS1, sent as a whole set
  EXPECT_EQ(b.values[2], 100);
  // Element 4 was never edited here, so it shows that the unedited values travel along with the
  // type.
  EXPECT_EQ(b.values[4], 106);
}

TEST_F(ChorusPage, LoadingAnotherTypeSelectsIt) {
  const EffectParamBlock celeste2 = zep::fx::kChorusInfo.presets[5];
  Load(celeste2);
  EXPECT_EQ(Types()->GetCurSel(), 5);
  EXPECT_EQ(SliderPos(1001), 28);
  EXPECT_EQ(Text(Item(1062)), "14");
  // Only the type code is altered. The page ends on entry 0 with the text 54 of that preset, so
  // none of the other loaded values survive.
  EffectParamBlock unknown = celeste2;
  unknown.values[0] = 99;  // a type the effect does not have: its first preset loads
  Load(unknown);
  EXPECT_EQ(Types()->GetCurSel(), 0);
  EXPECT_EQ(Text(Item(1062)), "54");
}

// More pages: their rows, their type list (or none), and a row edit through Apply.
struct RowsCase {
  const zep::fx::EffectInfo* info;
  int types;  // 0: no combo box
  std::pair<int, const char*> shown[3];
  // The slider to move, the raw position to give it, and the block element that must then hold
  // exactly that number. For the flanger, slider 1009 at 4 ends up in element 14.
  int slider, pos, param;
};

class RowsPage : public HostedPage, public ::testing::TestWithParam<RowsCase> {
 protected:
  void SetUp() override { Open(*GetParam().info); }
  void TearDown() override { Close(); }
};

TEST_P(RowsPage, ShowsItsRowsAndAppliesARow) {
  const RowsCase& c = GetParam();
  if (c.types) {
    ASSERT_NE(Item(1000), nullptr);
    EXPECT_EQ(static_cast<CComboBox*>(CWnd::FromHandle(Item(1000)))->GetCount(), c.types);
  } else {
    EXPECT_EQ(Item(1000), nullptr);
  }
  for (const auto& [id, text] : c.shown) EXPECT_EQ(Text(Item(id)), text) << c.info->module << " " << id;
  MoveSlider(c.slider, c.pos);
  EXPECT_EQ(page_->IsPageDirty(), S_OK);
  EXPECT_EQ(host_.Apply(), S_OK);
  const EffectParamBlock b = Block();
  // A row edit must leave the type code alone, so Apply is not allowed to swap the type on the
  // way.
  EXPECT_EQ(b.values[0], c.info->presets[0].values[0]);
  EXPECT_EQ(b.values[c.param], c.pos);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowsPage,
    ::testing::Values(RowsCase{&zep::fx::kFlangerInfo, 3, {{1064, "3"}, {1069, " 0"}, {1070, "5"}}, 1009, 4, 14},
                      RowsCase{&zep::fx::kSymphonicInfo, 0, {{1061, "0.51"}, {1063, "16"}, {1068, "-5"}}, 1003, 30, 3},
                      RowsCase{&zep::fx::kPhaserInfo, 2, {{1061, "0.08"}, {1064, "42"}, {1069, "6"}}, 1009, 9, 11},
                      RowsCase{&zep::fx::kRotaryInfo, 0, {{1061, "4.54"}, {1063, "0.315"}, {1067, "63"}}, 1002, 99, 2},
                      RowsCase{&zep::fx::kDistortionInfo, 2, {{1062, "9.0"}, {1068, "1.5"}, {1070, "0"}}, 1010, 20, 12},
                      RowsCase{&zep::fx::kAmpSimInfo, 0, {{1061, "15"}, {1062, "Stack"}, {1063, "5.0"}}, 1002, 3, 2},
                      RowsCase{&zep::fx::kGateReverbInfo, 2, {{1062, "2.0"}, {1070, "0.9"}, {1071, "-21"}}, 1001, 1, 1},
                      RowsCase{&zep::fx::kEarlyReflectionInfo, 2, {{1061, "S-H"}, {1062, "3.1"}, {1066, "0.020"}}, 1001, 3, 1},
                      RowsCase{&zep::fx::kAutoWahInfo, 0, {{1061, "2.57"}, {1064, "2.5"}, {1069, "63"}}, 1004, 100, 4},
                      RowsCase{&zep::fx::kCompressorInfo, 0, {{1061, "26"}, {1063, "-24"}, {1064, "1.5"}}, 1003, 100, 3}),
    [](const ::testing::TestParamInfo<RowsCase>& i) { return std::string(i.param.info->module); });

TEST(NearestEntry, PicksTheClosestTextOfTheRange) {
  using zep::fx::kFrequencyTexts;
  // Results are indices into the whole table, not offsets from lo: 4.0 searched in 28 to 58 gives
  // 46. Values outside the range give its nearest end, so 0.01 yields 8 and 50 yields 40.
  struct Case {
    double v;
    int lo, hi, want;
  } cases[] = {{0.59, 8, 40, 29}, {0.595, 8, 40, 30}, {0.6, 8, 40, 30}, {0.01, 8, 40, 8}, {50, 8, 40, 40},
               {0.5, 8, 40, 28},  {1.05, 8, 40, 35},  {4.0, 28, 58, 46}, {0.021, 0, 60, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(zep::fx::NearestTableEntry(c.v, kFrequencyTexts, c.lo, c.hi), c.want) << c.v;
}

// ---- a picture of the page ----

uint32_t Crc(const std::vector<uint8_t>& d, size_t from) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < d.size(); ++i) {
    c ^= d[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}
// PNG and the zlib checksum store numbers with the high byte first, so 13 is appended as 00 00 00
// 0D.
void Be32(std::vector<uint8_t>& d, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) d.push_back(static_cast<uint8_t>(v >> s));
}
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Be32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length has been written, because a chunk's CRC covers its type and data but
  // not its length. The length in turn counts the data alone.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Be32(out, Crc(out, start));
}
// An RGB PNG of 32-bit BGRA rows, stored without compression.
bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& bgra) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    // Each PNG row begins with a filter byte, and 0 means the pixels follow unfiltered. The raw
    // data is therefore h * (3 * w + 1) bytes long.
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
      // Reverses blue, green, red into the order PNG expects and drops the fourth byte.
      raw.insert(raw.end(), {p[2], p[1], p[0]});
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  // A stored deflate block holds at most 65535 bytes, so larger pictures are split. A 460 by 400
  // picture has 552400 raw bytes and takes nine blocks. The at == 0 test lets an empty picture
  // still produce the one final block a valid stream needs.
  for (size_t at = 0; at < raw.size() || at == 0;) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    // Length and its complement, low byte first, as a stored block requires. A full block of 65535
    // writes FF FF 00 00.
    z.insert(z.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(~n),
                       static_cast<uint8_t>(~n >> 8)});
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
    if (last) break;
  }
  // Adler-32 over the uncompressed bytes, which closes the zlib stream. The first sum starts at 1,
  // so a single zero byte gives 0x00010001.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Be32(z, (b << 16) | a);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  Be32(ihdr, static_cast<uint32_t>(w));
  Be32(ihdr, static_cast<uint32_t>(h));
  // Eight bits per channel, colour type 2 for plain RGB, then the standard compression and filter
  // methods and no interlacing.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose stands first so the file is closed even after a short write. Buffered data may fail to
  // reach the disk only at this point, so its result counts too.
  return std::fclose(f) == 0 && ok;
}

struct Painter {
  CDC& dc;
  HWND dlg;
  // EnumChildWindows takes a plain function, so the painter travels in the LPARAM. Returning TRUE
  // keeps the enumeration going to the last control.
  static BOOL Each(HWND child, LPARAM self) {
    reinterpret_cast<Painter*>(self)->Paint(child);
    return TRUE;
  }
  void Paint(HWND child) {
    RECT w;
    ::GetWindowRect(child, &w);
    // Window rectangles come in screen coordinates. Converted to the dialog's client area, they
    // match the bitmap, whose origin is the client's top left corner.
    POINT tl{w.left, w.top}, br{w.right, w.bottom};
    ::ScreenToClient(dlg, &tl);
    ::ScreenToClient(dlg, &br);
    CRect r(tl.x, tl.y, br.x, br.y);
    char cls[64] = {};
    ::GetClassName(child, cls, sizeof(cls));
    const std::string kind = cls;
    const std::string text = Text(child);
    if (kind == "EDIT") {
      dc.FillSolidRect(&r, RGB(255, 255, 255));
      dc.Draw3dRect(&r, RGB(128, 128, 128), RGB(230, 230, 230));
      dc.TextOut(r.left + 3, r.top + 1, text.c_str(), static_cast<int>(text.size()));
    } else if (kind == "BUTTON") {
      dc.FillSolidRect(&r, RGB(225, 225, 225));
      dc.Draw3dRect(&r, RGB(255, 255, 255), RGB(100, 100, 100));
      dc.TextOut(r.left + 8, r.top + 3, text.c_str(), static_cast<int>(text.size()));
    } else if (kind == "COMBOBOX") {
      auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(child));
      CString chosen;
      // Without a selection the index is negative and the box is drawn empty.
      if (combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), chosen);
      CRect box(r.left, r.top, r.right, r.top + 14);
      dc.FillSolidRect(&box, RGB(255, 255, 255));
      dc.Draw3dRect(&box, RGB(128, 128, 128), RGB(230, 230, 230));
      dc.TextOut(box.left + 3, box.top + 1, chosen);
      dc.FillSolidRect(box.right - 12, box.top + 5, 7, 3, RGB(60, 60, 60));
    } else if (kind == "STATIC") {
      dc.TextOut(r.left, r.top, text.c_str(), static_cast<int>(text.size()));
    } else {  // a slider: track and thumb at the position
      // Any class not matched above is treated as a slider through an unchecked cast, so a page
      // that gains another kind of control needs a branch of its own.
      auto* s = static_cast<CSliderCtrl*>(CWnd::FromHandle(child));
      int lo = 0, hi = 0;
      s->GetRange(lo, hi);
      const int mid = (r.top + r.bottom) / 2;
      dc.FillSolidRect(r.left, mid - 1, r.Width(), 3, RGB(160, 160, 160));
      // Scales the position to the track less the thumb's 6 pixels, multiplying first to keep
      // integer precision. A 106 pixel track with range 1 to 127 puts position 64 at offset 50. An
      // empty range would divide by zero, so the thumb then stays at the left.
      const int x = hi > lo ? r.left + (r.Width() - 6) * (s->GetPos() - lo) / (hi - lo) : r.left;
      dc.FillSolidRect(x, r.top, 6, r.Height(), RGB(40, 90, 200));
    }
  }
};

// Draws the page's controls as they stand into a memory bitmap and writes it beside the
// binaries' folder.
void SavePicture(HWND dlg, const std::string& name) {
  CRect client;
  ::GetClientRect(dlg, &client);
  ASSERT_GT(client.Width(), 0);
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(&mem, client.Width(), client.Height()));
  CBitmap* old = mem.SelectObject(&bmp);
  mem.FillSolidRect(&client, RGB(240, 240, 240));
  mem.SetBkMode(TRANSPARENT);
  if (CFont* f = CWnd::FromHandle(dlg)->GetFont()) mem.SelectObject(f);
  Painter p{mem, dlg};
  ::EnumChildWindows(dlg, &Painter::Each, reinterpret_cast<LPARAM>(&p));
  // The bitmap is taken out of the context before it is read, and before bmp is destroyed, which
  // happens ahead of mem. GDI does not delete a bitmap that is still selected.
  mem.SelectObject(old);
  std::vector<uint8_t> bits(static_cast<size_t>(client.Width()) * client.Height() * 4);
  // Also confirms the layout WritePng relies on: four bytes per pixel with no row padding.
  ASSERT_EQ(bmp.GetBitmapBits(static_cast<DWORD>(bits.size()), bits.data()), bits.size());
  ASSERT_TRUE(WritePng(BinDir() + "/../" + name + "_page.png", client.Width(), client.Height(), bits));
}

// Checks that a picture can be drawn and written. Its contents are not compared with anything and
// are meant for a person to look at.
TEST_F(EchoPage, PictureOfThePage) {
  MoveSlider(1008, 90);  // something edited, so the picture shows a changed page
  SavePicture(dlg_, "fxecho");
}

TEST_F(ChorusPage, PictureOfThePage) {
  Types()->SelectByUser(5);
  SavePicture(dlg_, "fxchorus");
}

// ---- String tables: every module carries its short name (100) and display name (102) ----

class EveryStringTable : public ::testing::TestWithParam<fxtest::Identity> {};

TEST_P(EveryStringTable, HoldsTheShortAndDisplayNames) {
  const fxtest::Identity& id = GetParam();
  void* h = dlopen((BinDir() + "/" + id.module + ".so").c_str(), RTLD_NOW);
  ASSERT_NE(h, nullptr) << dlerror();
  // The module's own strings come first, as its page looks them up.
  const HINSTANCE previous = AfxGetResourceHandle();
  // Switches the resource lookup to the module that contains this exported function. The handle is
  // process-wide state, so it has to be put back afterwards.
  AfxSetResourceHandle(AfxModuleOfAddress(dlsym(h, "DllGetClassObject")));
  const HINSTANCE module = AfxGetResourceHandle();
  char text[64] = {};
  EXPECT_GT(LoadString(module, 100, text, sizeof(text)), 0);
  EXPECT_STREQ(text, id.shortName);
  EXPECT_GT(LoadString(module, 102, text, sizeof(text)), 0);
  EXPECT_STREQ(text, id.displayName);
  // Restored before dlclose, so the global handle does not point into an unloaded module. The
  // checks in between are non-fatal, so this line is reached even when a string differs.
  AfxSetResourceHandle(previous);
  dlclose(h);
}

INSTANTIATE_TEST_SUITE_P(Effects, EveryStringTable, ::testing::ValuesIn(fxtest::kIdentities),
                         [](const ::testing::TestParamInfo<fxtest::Identity>& i) { return std::string(i.param.module); });

// ---- Every page offers only values its effect takes ----

class EveryPageRange : public HostedPage, public ::testing::TestWithParam<fxtest::EffectAndPage> {
 protected:
  void SetUp() override { Open(*GetParam().info); }
  void TearDown() override { Close(); }
};

// Moves all sliders to their upper ends, applies once and compares, then repeats with the lower
// ends. Each value is checked twice: in the effect's block and through the parameter interface a
// host uses.
TEST_P(EveryPageRange, EachEndOfEverySliderIsAppliedAndKept) {
  const zep::fx::EffectInfo& info = *GetParam().info;
  const zep::fx::EffectPageLayout& layout = *GetParam().page;
  std::vector<std::pair<UINT, int>> sliders;  // slider, block index
  // Layouts number parameters without the type, which occupies block element 0, hence the added 1.
  for (int i = 0; i < layout.tableCount; ++i) sliders.push_back({layout.tables[i].slider, layout.tables[i].param + 1});
  for (int i = 0; i < layout.floatCount; ++i) sliders.push_back({layout.floats[i].slider, layout.floats[i].param + 1});
  IMediaParams* params = nullptr;
  ASSERT_EQ(effect_->QueryInterface(IID_IMediaParams, reinterpret_cast<void**>(&params)), S_OK);
  for (bool top : {true, false}) {
    // Filled in the same order as sliders, so one index serves both in the comparison below.
    std::vector<int> wanted;
    for (const auto& [id, element] : sliders) {
      auto* slider = static_cast<CSliderCtrl*>(CWnd::FromHandle(Item(static_cast<int>(id))));
      wanted.push_back(top ? slider->GetRangeMax() : slider->GetRangeMin());
      MoveSlider(static_cast<int>(id), wanted.back());
    }
    EXPECT_EQ(host_.Apply(), S_OK);
    // A page that is still dirty after Apply points to a value the effect did not accept.
    EXPECT_EQ(page_->IsPageDirty(), S_FALSE) << "the effect refused a value its page offered";
    const EffectParamBlock b = Block();
    for (size_t i = 0; i < sliders.size(); ++i) {
      const auto [id, element] = sliders[i];
      EXPECT_EQ(b.values[element], wanted[i]) << info.module << " slider " << id;
      for (uint32_t k = 0; k < info.paramCount; ++k) {
        // Finds the host parameter behind this block element. An element without a map entry is
        // checked only in the block.
        if (info.map[k].blockIndex != element) continue;
        MP_DATA v = -1;
        ASSERT_EQ(params->GetParam(info.map[k].dmoIndex, &v), S_OK);
        // The host's number and the block's differ by the map's offset. With an offset of 64, a
        // host value of 21 would stand for 85 in the block.
        EXPECT_EQ(static_cast<int>(v) + info.map[k].offset, wanted[i])
            << info.module << " slider " << id << ": the host sees another value than the effect runs";
      }
    }
  }
  params->Release();
}

INSTANTIATE_TEST_SUITE_P(Effects, EveryPageRange, ::testing::ValuesIn(fxtest::AllPages()),
                         [](const ::testing::TestParamInfo<fxtest::EffectAndPage>& i) {
                           // GoogleTest requires parameter names to be unique within a suite and
                           // limited to letters, digits and underscores, so module names have to
                           // meet that too.
                           return std::string(i.param.info->module);
                         });

}  // namespace
