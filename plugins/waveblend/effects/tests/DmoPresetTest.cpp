// The DMO effects' presets: one file for every effect, a storage per class named by its class
// id, a preset written and read back through the effect's persistence, names removed on the way,
// and the editor's Preset menu and its name dialog's edits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "effects/framework/EffectObject.h"
#include "effects/tests/AllEffects.h"
#include "main/host/dmo/tests/DmoTestSupport.h"
#include "platform/afx/ui/App.h"
#include "platform/com/storage/Storage.h"
#include "platform/dmo/MediaParams.h"
#include "plugins/waveblend/effects/DmoEditor.h"
#include "plugins/waveblend/engine/tests/Console.h"
#include "plugins/waveblend/model/StripStream.h"
#include "plugins/waveblend/views/NameEntryDlg.h"

using namespace zep::mixfx;
using zep::mix::test::Console;

namespace {

CWinApp theApp("ZepWaveBlendDmoPresetTest");

class DmoPresets : public dmotest::ComTest {
 protected:
  void SetUp() override {
    dmotest::ComTest::SetUp();
    char dir[] = "/tmp/zepfxpresetXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    folder = dir;
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    dmotest::ComTest::TearDown();
  }
  IMixInsert* Make(const CLSID& clsid) {
    MixInsertRequest req{1, clsid, nullptr, 0, nullptr};
    IMixInsert* fx = nullptr;
    EXPECT_EQ(con.eff[0]->CreateInsert(&req, &fx), S_OK);
    return fx;
  }
  static float Param(IMixInsert* fx) {
    IMediaParams* p = nullptr;
    MP_DATA v = -1.0f;
    if (SUCCEEDED(fx->GetEffect(IID_IMediaParams, reinterpret_cast<void**>(&p))) && p) {
      p->GetParam(0, &v);
      p->Release();
    }
    return v;
  }
  // A whole value of parameter 0 other than its present one, within its range (the effect
  // keeps whole values in its persistence).
  static float Other(IMixInsert* fx) {
    IMediaParamInfo* info = nullptr;
    MP_PARAMINFO range{};
    if (SUCCEEDED(fx->GetEffect(IID_IMediaParamInfo, reinterpret_cast<void**>(&info))) && info) {
      info->GetParamInfo(0, &range);
      info->Release();
    }
    const float low = std::round(range.mpdMinValue + (range.mpdMaxValue - range.mpdMinValue) * 0.25f);
    return Param(fx) == low ? std::round(range.mpdMinValue + (range.mpdMaxValue - range.mpdMinValue) * 0.75f) : low;
  }
  static void SetParam(IMixInsert* fx, float v) {
    IMediaParams* p = nullptr;
    ASSERT_EQ(fx->GetEffect(IID_IMediaParams, reinterpret_cast<void**>(&p)), S_OK);
    EXPECT_EQ(p->SetParam(0, v), S_OK);
    p->Release();
  }
  std::string folder;
  Console con{1};
};

}  // namespace

TEST_F(DmoPresets, APresetComesBackIntoAnotherEffectOfItsClassOnly) {
  CDmoPresetLibrary lib(folder + "/wvblfx.stg");
  IMixInsert* echo = Make(dmotest::EchoClsid());
  IMixInsert* echo2 = Make(dmotest::EchoClsid());
  IMixInsert* paged = Make(zep::dmofixture::CLSID_PagedDmo);
  ASSERT_TRUE(echo && echo2 && paged);
  std::vector<std::string> names{"kept"};
  EXPECT_FALSE(lib.List(echo, &names)) << "no file yet";
  EXPECT_EQ(names, std::vector<std::string>{"kept"});

  SetParam(echo, Other(echo));
  const float saved = Param(echo);
  ASSERT_NE(saved, Param(echo2));
  EXPECT_EQ(lib.Save(echo, {{false, "Wide"}, {false, "Other"}}), "Other");
  EXPECT_TRUE(lib.List(echo2, &names));
  EXPECT_EQ(names.size(), 2u);
  EXPECT_TRUE(std::count(names.begin(), names.end(), "Wide"));
  EXPECT_FALSE(lib.List(paged, &names)) << "another class sees none";
  EXPECT_FALSE(lib.Load(paged, "Wide"));
  ASSERT_TRUE(lib.Load(echo2, "Wide"));
  EXPECT_EQ(Param(echo2), saved);
  EXPECT_FALSE(lib.Load(echo2, "Missing"));

  // Removing only: nothing written, no name to show.
  EXPECT_EQ(lib.Save(echo, {{true, "Other"}, {true, "Never"}}), "");
  ASSERT_TRUE(lib.List(echo, &names));
  EXPECT_EQ(names, std::vector<std::string>{"Wide"});

  // The storages are named by the class id's first 16 and last 16 hexadecimal digits.
  const std::string key = CDmoPresetLibrary::ClassKey(dmotest::EchoClsid(), true);
  ASSERT_EQ(key.size(), 32u);
  EXPECT_EQ(CDmoPresetLibrary::ClassKey(dmotest::EchoClsid(), false).size(), 38u);
  IStorage* root = nullptr;
  const std::u16string file = zep::mixer::OleName(lib.Path());
  ASSERT_EQ(StgOpenStorage(file.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root), S_OK);
  IStorage* outer = nullptr;
  const std::u16string outerName = zep::mixer::OleName(key.substr(0, 16)), innerName = zep::mixer::OleName(key.substr(16));
  ASSERT_EQ(root->OpenStorage(outerName.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &outer), S_OK);
  IStorage* inner = nullptr;
  EXPECT_EQ(outer->OpenStorage(innerName.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &inner), S_OK);
  if (inner) inner->Release();
  outer->Release();
  root->Release();
  EXPECT_FALSE(std::filesystem::exists(lib.Path() + ".new")) << "the compacted file replaced the old one";
  for (IMixInsert* fx : {echo, echo2, paged}) fx->Release();
}

TEST_F(DmoPresets, TheEditorsMenuListsThePresetsAndTheNameDialogsEditsApply) {
  IMixInsert* echo = Make(dmotest::EchoClsid());
  ASSERT_NE(echo, nullptr);
  auto* frame = new CDmoFrame(echo, "Echo [CH1: 1]", nullptr, folder + "/wvblfx.stg");
  echo->Release();
  ASSERT_TRUE(frame->Open());
  zep::mixview::CEffectBarPanel& panel = frame->Bar().Panel();
  EXPECT_EQ(frame->Bar().Selector().CurrentText(), CString("Echo")) << "no preset yet: the effect's name";
  CMenu* popup = frame->Menu().GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetMenuItemCount(), 2) << "Add... and the separator";
  EXPECT_EQ(popup->GetMenuItemID(0), CDmoFrame::kCmdPresetAdd);
  frame->ApplyNameEdits({{false, "One"}, {false, "Two"}});
  EXPECT_EQ(frame->CurrentPreset(), "Two");
  ASSERT_EQ(popup->GetMenuItemCount(), 4);
  std::string name;
  ASSERT_TRUE(frame->PresetOfCommand(CDmoFrame::kCmdPresetFirst, &name));
  frame->ChoosePreset(name);
  EXPECT_EQ(frame->CurrentPreset(), name);
  const UINT chosen = popup->GetMenuState(CDmoFrame::kCmdPresetFirst, MF_BYCOMMAND);
  EXPECT_NE(chosen & MF_CHECKED, 0u) << "the current preset is checked";
  EXPECT_EQ(frame->Bar().Selector().CurrentText(), CString(name.c_str())) << "the field names the preset";
  // The bar's list button opens the preset menu: the other preset chosen from it is loaded.
  auto click = [&](CPoint at) {
    panel.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  };
  CMenu::SetAutoChoice(CDmoFrame::kCmdPresetFirst + 1);
  click(panel.ListButtonRect().CenterPoint());
  CMenu::SetAutoChoice(0);
  EXPECT_EQ(frame->CurrentPreset(), "Two");
  EXPECT_EQ(frame->Bar().Selector().CurrentText(), CString("Two"));
  // Its on/off button switches the effect (here without a strip: the effect itself).
  BOOL on = TRUE;
  click(panel.OnOffRect().CenterPoint());
  ASSERT_EQ(echo->GetEnable(&on), S_OK);
  EXPECT_FALSE(on);
  EXPECT_FALSE(panel.IsOn());
  click(panel.OnOffRect().CenterPoint());
  ASSERT_EQ(echo->GetEnable(&on), S_OK);
  EXPECT_TRUE(on);
  frame->ApplyNameEdits({{true, "One"}, {true, "Two"}});
  EXPECT_EQ(popup->GetMenuItemCount(), 2);
  EXPECT_FALSE(frame->PresetOfCommand(CDmoFrame::kCmdPresetFirst, nullptr));
  frame->Discard();
}

// An editor told the slot's program shows it and hands it every name that becomes current: the
// last preset the name dialog writes and a preset loaded from the menu.
TEST_F(DmoPresets, TheEditorShowsTheSlotsProgramAndGivesItTheNamesThatBecomeCurrent) {
  IMixInsert* echo = Make(dmotest::EchoClsid());
  ASSERT_NE(echo, nullptr);
  auto* frame = new CDmoFrame(echo, "Echo [CH1: 1]", nullptr, folder + "/wvblfx.stg");
  echo->Release();
  std::string program = "Init";
  frame->getProgramName = [&] { return program; };
  frame->setProgramName = [&](const std::string& name) { program = name; };
  ASSERT_TRUE(frame->Open());
  EXPECT_EQ(frame->Bar().Selector().CurrentText(), CString("Init"));
  frame->ApplyNameEdits({{false, "One"}, {false, "Two"}});
  EXPECT_EQ(program, "Two");
  frame->ChoosePreset("One");
  EXPECT_EQ(program, "One");
  EXPECT_EQ(frame->Bar().Selector().CurrentText(), CString("One"));
  frame->ChoosePreset("None such");
  EXPECT_EQ(program, "One") << "a preset that does not load names nothing";
  frame->Discard();
}

// What cannot be read changes nothing: a library file that is not a compound file is neither read
// nor made again empty by a save, and a preset the effect cannot read leaves the effect's
// settings and the editor's current name as they were.
TEST_F(DmoPresets, WhatCannotBeReadChangesNothing) {
  IMixInsert* echo = Make(dmotest::EchoClsid());
  ASSERT_NE(echo, nullptr);
  {
    const std::string path = folder + "/damaged.stg";
    const std::string bytes = "not a compound file, but the user's own";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    CDmoPresetLibrary lib(path);
    std::vector<std::string> names{"kept"};
    EXPECT_FALSE(lib.List(echo, &names));
    EXPECT_EQ(lib.Save(echo, {{false, "New"}}), "");
    std::string now(bytes.size() + 16, '\0');
    f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    now.resize(std::fread(now.data(), 1, now.size(), f));
    std::fclose(f);
    EXPECT_EQ(now, bytes) << "the file stays as it was";
  }

  // A preset cut short, beside a whole one.
  CDmoPresetLibrary lib(folder + "/wvblfx.stg");
  ASSERT_EQ(lib.Save(echo, {{false, "Whole"}, {false, "Cut"}}), "Cut");
  {
    const std::string key = CDmoPresetLibrary::ClassKey(dmotest::EchoClsid(), true);
    const std::u16string file = zep::mixer::OleName(lib.Path()), outerName = zep::mixer::OleName(key.substr(0, 16)),
                         innerName = zep::mixer::OleName(key.substr(16)), cut = zep::mixer::OleName("Cut");
    constexpr DWORD rw = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    IStorage *root = nullptr, *outer = nullptr, *inner = nullptr;
    IStream* stream = nullptr;
    ASSERT_EQ(StgOpenStorage(file.c_str(), nullptr, rw, nullptr, 0, &root), S_OK);
    ASSERT_EQ(root->OpenStorage(outerName.c_str(), nullptr, rw, nullptr, 0, &outer), S_OK);
    ASSERT_EQ(outer->OpenStorage(innerName.c_str(), nullptr, rw, nullptr, 0, &inner), S_OK);
    ASSERT_EQ(inner->CreateStream(cut.c_str(), STGM_CREATE | rw, 0, 0, &stream), S_OK);
    const char one = 1;
    stream->Write(&one, 1, nullptr);
    stream->Release();
    inner->Release();
    outer->Release();
    root->Commit(0);
    root->Release();
  }
  SetParam(echo, Other(echo));
  const float set = Param(echo);
  EXPECT_FALSE(lib.Load(echo, "Cut"));
  EXPECT_EQ(Param(echo), set) << "the effect keeps its settings";

  auto* frame = new CDmoFrame(echo, "Echo [CH1: 1]", nullptr, lib.Path());
  echo->Release();
  ASSERT_TRUE(frame->Open());
  frame->ChoosePreset("Whole");
  ASSERT_EQ(frame->CurrentPreset(), "Whole");
  frame->ChoosePreset("Cut");
  EXPECT_EQ(frame->CurrentPreset(), "Whole") << "a preset that did not load is not the current one";
  frame->Discard();
}

// The library the mixer ships beside its module: every effect of the system with its factory
// presets, each named as its type selector names it (one of one type "Default"), each loading
// exactly that preset's settings into the effect.
TEST_F(DmoPresets, TheShippedLibraryHoldsEveryEffectsFactoryPresetsByName) {
  const CDmoPresetLibrary shipped(dmotest::BinDir() + "/wvblfx.stg");
  ASSERT_TRUE(std::filesystem::exists(shipped.Path()));
  const auto make = [](const zep::fx::EffectInfo& info, IFxParams** params, IPersistStream** persist) {
    *params = nullptr;
    *persist = nullptr;
    return SUCCEEDED(zep::fx::CreateEffectObject(info, nullptr, IID_IFxParams, reinterpret_cast<void**>(params))) &&
           SUCCEEDED((*params)->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(persist)));
  };
  const auto same = [](const EffectParamBlock& a, const EffectParamBlock& b) {
    return std::equal(std::begin(a.values), std::end(a.values), std::begin(b.values));
  };
  // Named by hand: the preset a name stands for.
  const struct {
    const char* module;
    const char* name;
    uint32_t preset;
  } named[] = {{"fxchorus", "CHORUS1", 0}, {"fxchorus", "CELESTE3", 6}, {"fxflange", "FLANGER2", 1},
               {"fxdistort", "OVERDRIVE", 1}, {"fxphaser", "PHASER1", 0}, {"fxecho", "Default", 0},
               {"fxsymph", "Default", 0}, {"fxcomp", "Default", 0}};
  for (const auto& c : named) {
    const zep::fx::EffectInfo* info = nullptr;
    for (const zep::fx::EffectInfo* i : fxtest::AllEffects())
      if (std::string(i->module) == c.module) info = i;
    ASSERT_NE(info, nullptr) << c.module;
    IFxParams* params;
    IPersistStream* persist;
    ASSERT_TRUE(make(*info, &params, &persist)) << c.module;
    EXPECT_TRUE(shipped.Load(info->clsid, persist, c.name)) << c.module << " " << c.name;
    EffectParamBlock block{};
    params->GetAll(&block);
    EXPECT_TRUE(same(block, info->presets[c.preset])) << c.module << " " << c.name;
    persist->Release();
    params->Release();
  }
  // Every effect: one name for each of its presets, each loading a preset of its own.
  for (const zep::fx::EffectInfo* info : fxtest::AllEffects()) {
    std::vector<std::string> names;
    ASSERT_TRUE(shipped.List(info->clsid, &names)) << info->module;
    EXPECT_EQ(names.size(), info->presetCount) << info->module;
    std::vector<bool> seen(info->presetCount, false);
    for (const std::string& name : names) {
      EXPECT_LE(name.size(), static_cast<size_t>(kPresetNameLength));
      EXPECT_EQ(name.find_first_of(kPresetForbidden), std::string::npos) << name;
      IFxParams* params;
      IPersistStream* persist;
      ASSERT_TRUE(make(*info, &params, &persist)) << info->module;
      // Start from another preset than the one to load, where there is one.
      params->SetAll(&info->presets[info->presetCount - 1]);
      EXPECT_TRUE(shipped.Load(info->clsid, persist, name)) << info->module << " " << name;
      EffectParamBlock block{};
      params->GetAll(&block);
      for (uint32_t p = 0; p < info->presetCount; ++p)
        if (same(block, info->presets[p])) {
          EXPECT_FALSE(seen[p]) << info->module << ": two names for one preset";
          seen[p] = true;
        }
      persist->Release();
      params->Release();
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(info->presetCount)) << info->module;
  }
}

TEST(NameEntry, ANameIsRefusedWhenTakenOrWithAForbiddenCharacter) {
  using zep::mixview::CNameEntryDlg;
  const std::vector<std::string> listed{"Warm", "Bright"};
  const struct {
    const char* name;
    UINT refused;
  } cases[] = {{"New", 0},
               {"warm", zep::mixview::kStrNameExists},
               {"----------", zep::mixview::kStrNameExists},
               {"a/b", zep::mixview::kStrNameRefused},
               {"x.y", zep::mixview::kStrNameRefused},
               {"Dark!", zep::mixview::kStrNameRefused}};
  for (const auto& c : cases) EXPECT_EQ(CNameEntryDlg::Check(c.name, listed, kPresetForbidden), c.refused) << c.name;
  // A name deleted in the dialog may be entered again in another case.
  EXPECT_EQ(CNameEntryDlg::Check("WARM", {"Bright"}, kPresetForbidden), 0u);
}
