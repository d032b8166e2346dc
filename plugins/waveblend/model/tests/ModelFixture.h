// Test fixture: a mixer model over a real engine, with a host that records what the model
// reports and shows, gives the mixer's texts, and resolves DMO specs to the test media objects
// and fxecho.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "main/host/dmo/tests/DmoTestSupport.h"
#include "platform/afx/String.h"
#include "platform/win32/Global.h"
#include "plugins/waveblend/engine/Engine.h"
#include "plugins/waveblend/model/Mixer.h"

namespace zep::mixer::test {

// Sets the level of the level-keeping test object through its persistence.
inline void SetLevel(CInsertEffect* fx, float level) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof level);
  std::memcpy(GlobalLock(memory), &level, sizeof level);
  GlobalUnlock(memory);
  ASSERT_TRUE(fx->LoadState(memory));
  GlobalFree(memory);
}

struct Report {
  MixerUnitAddress address;
  uint32_t code;
  int index, value, extra;
};

class RecordingHost : public MixerHost {
 public:
  void OnStripChange(const MixerUnitAddress& a, uint32_t code, int index, int value, int extra) override {
    reports.push_back({a, code, index, value, extra});
  }
  void ShowMessage(UINT id) override { messages.push_back(id); }
  // The mixer's own texts, as the module has them.
  std::string LoadText(UINT id) const override {
    CString text;
    return text.LoadString(id) ? std::string(static_cast<LPCSTR>(text)) : std::string();
  }
  void ShowError(UINT id, const std::string& name) override { errors.push_back({id, name}); }
  int DefaultOutputPort() const override { return defaultOutput; }
  int DefaultInputPort() const override { return defaultInput; }
  int ChannelCount() const override { return channels; }
  bool IsPlaying() const override { return playing; }
  int AskPairOperation(int) override { return pairAnswer; }
  void SetHostChannelDelay(int channel, int delay) override { delays.push_back({channel, delay}); }
  void PostEffectNotice(const CInsertEffect& effect, UINT notice) override {
    const MixerUnitAddress& a = effect.Strip()->Address();
    notices.push_back({a.kind, a.index, effect.Slot(), static_cast<int>(notice)});
  }
  void CloseEffectEditor(const CInsertEffect& effect) override {
    const MixerUnitAddress& a = effect.Strip()->Address();
    closed.push_back({a.kind, a.index, effect.Slot()});
  }
  HRESULT ResolveInsert(const InsertEffectSpec& spec, MixInsertRequest* request) override {
    // DMO index 0 the half-gain object, 1 fxecho, 2 the level object, 3 one that refuses
    // (rotated by listShift); 4 a half-gain object that takes 44.1 kHz only.
    static const CLSID* const kDmos[] = {&zep::dmofixture::CLSID_FloatGainDmo, &dmotest::EchoClsid(),
                                         &zep::dmofixture::CLSID_PagedDmo, &zep::dmofixture::CLSID_RefuseDmo};
    if (spec.kind != 1 || spec.index < 0 || spec.index > 4) return E_FAIL;
    const CLSID& clsid = spec.index == 4 ? zep::dmofixture::CLSID_At44kDmo : *kDmos[(spec.index + listShift) % 4];
    if (missing && clsid == *missing) return E_FAIL;
    *request = {1, clsid, nullptr, 0, nullptr};
    return S_OK;
  }
  std::string GetPlugName(const InsertEffectSpec& spec) const override {
    return "dmo " + std::to_string(spec.kind) + "/" + std::to_string(spec.index);
  }
  bool GetPlugClsid(const InsertEffectSpec& spec, GUID* clsid) const override {
    MixInsertRequest r{};
    if (const_cast<RecordingHost*>(this)->ResolveInsert(spec, &r) != S_OK) return false;
    *clsid = r.clsid;
    return true;
  }
  // Another computer's list may hold the same effects at other places (listShift), or lack one.
  bool FindPlug(int kind, const GUID& clsid, InsertEffectSpec* spec) const override {
    for (int i = 0; i < 4; ++i) {
      GUID g{};
      if (GetPlugClsid({kind, i}, &g) && g == clsid) {
        *spec = {kind, i};
        return true;
      }
    }
    return false;
  }
  // Devices: every port is the device "dev" with the port's number; portCount of them exist here.
  bool GetPortName(bool, int port, std::string* name, int* number) const override {
    if (port < 0 || port >= 8) return false;
    *name = "dev";
    *number = port;
    return true;
  }
  int FindPortIndex(bool, const std::string& name, int number) const override {
    return name == "dev" && number >= 0 && number < portCount ? number : -1;
  }
  // The reports of one strip since the last Clear.
  std::vector<Report> Of(const MixerUnitAddress& a, uint32_t code) const {
    std::vector<Report> out;
    for (const Report& r : reports)
      if (r.address.kind == a.kind && r.address.index == a.index && r.code == code) out.push_back(r);
    return out;
  }
  void Clear() {
    reports.clear();
    messages.clear();
    errors.clear();
    delays.clear();
    notices.clear();
    closed.clear();
  }

  std::vector<Report> reports;
  std::vector<UINT> messages;
  std::vector<std::pair<UINT, std::string>> errors;
  std::vector<std::pair<int, int>> delays;
  // {strip kind, strip index, slot, notice} for the effects' editors.
  std::vector<std::array<int, 4>> notices;
  // {strip kind, strip index, slot} of each DMO effect's editor closed with its effect.
  std::vector<std::array<int, 3>> closed;
  int defaultOutput = 0;
  int defaultInput = -1;
  int channels = 8;
  bool playing = false;
  int pairAnswer = 1;
  int listShift = 0;
  int portCount = 8;
  const GUID* missing = nullptr;
};

// The mixer over a real engine with a host of the test's choosing.
template <class Host>
class ModelTestOf : public dmotest::ComTest {
 protected:
  void SetUp() override {
    dmotest::ComTest::SetUp();
    engine = new zep::mix::CMixEngine;
    engine->AddRef();
    const MixerAudioFormat format{1, 48000, 0, 256, 0, 0, 2, 0, 8, 0, 0};
    engine->SetAudioFormat(&format);
    mixer = std::make_unique<CMixer>(&host);
    ASSERT_EQ(mixer->ConnectEngine(engine), S_OK);
    ASSERT_EQ(mixer->CreateMainUnit(), S_OK);
    host.Clear();
  }
  void TearDown() override {
    mixer.reset();
    engine->Release();
    dmotest::ComTest::TearDown();
  }
  CMixerStrip* Strip(int kind, int index) { return mixer->FindStrip(kind, index); }

  // One buffer of constant input per CH through the model's engine; outputs 0..7.
  std::vector<float> Play(const std::vector<float>& levels, UINT frames = 256) {
    std::vector<std::vector<float>> in;
    for (float l : levels) in.emplace_back(frames, l);
    std::vector<MixerChannelBuffer> chans;
    for (auto& v : in) chans.push_back({0, v.data(), 0});
    std::vector<std::vector<float>> out(8, std::vector<float>(frames));
    float* outs[8];
    for (int o = 0; o < 8; ++o) outs[o] = out[o].data();
    AudioMixRecord rec{0, 0, 0, 0, frames, nullptr, 8, outs, static_cast<UINT>(chans.size()), chans.data(),
                       0, nullptr, nullptr, nullptr};
    EXPECT_EQ(mixer->ProcessBuffer(&rec), S_OK);
    std::vector<float> last;
    for (auto& o : out) last.push_back(o[frames - 1]);
    return last;
  }

  Host host;
  zep::mix::CMixEngine* engine = nullptr;
  std::unique_ptr<CMixer> mixer;
};
using ModelTest = ModelTestOf<RecordingHost>;

}  // namespace zep::mixer::test
