// Test fixture: a model's host whose instrument entry 0 is the fixture plug-in, and a client
// of its instruments that tells the outputs' pair flags and names the test chooses.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "main/host/vst/tests/FixtureLoader.h"
#include "plugins/waveblend/model/StripStream.h"
#include "plugins/waveblend/model/SynthUnit.h"
#include "plugins/waveblend/model/tests/ModelFixture.h"

namespace zep::mixer::test {

// What the rack asks of the instrument's client: the outputs' flags and names, the bank's stream.
class PinClient final : public SynthClient {
 public:
  explicit PinClient(std::vector<SynthOutput> pins) : m_pins(std::move(pins)) {}
  IMixVstHost* Host() override { return nullptr; }
  BOOL Attach(IMixInsert*, CSynthUnit* unit, const InsertEffectSpec&, const BYTE*) override {
    m_unit = unit;
    return TRUE;
  }
  void Detach() override {}
  std::vector<SynthOutput> GetOutputs() override { return m_pins; }
  HRESULT SaveState(IStorage* unit) override { return WriteStream(unit, "SS", {1, 2, 3}); }
  HRESULT LoadState(IStorage*) override {
    onWhileLoading = m_unit && m_unit->IsOn();
    return S_OK;
  }
  void GetProgram(std::string* name, int* index) override {
    *name = m_programName;
    *index = m_program;
  }
  void SetProgram(int index) override { m_program = index; }
  void SetProgramName(const std::string& name) override { m_programName = name; }
  void SetKnobMode(int) override {}
  uint32_t UniqueId() override { return 0x5A657046; }
  std::string PluginName() override { return "Fixture Synth"; }
  void GetMidiData(BYTE data[16]) override { std::memset(data, 0, 16); }
  void SetUnitIndex(int) override {}

  // Whether the instrument played while its state was read.
  bool onWhileLoading = false;

 private:
  std::vector<SynthOutput> m_pins;
  CSynthUnit* m_unit = nullptr;
  int m_program = 0;
  std::string m_programName = "Prog";
};

// Instrument index 0 is the fixture; another index is not installed.
class RackHost : public RecordingHost {
 public:
  HRESULT ResolveInsert(const InsertEffectSpec& spec, MixInsertRequest* request) override {
    if (spec.kind != 4) return RecordingHost::ResolveInsert(spec, request);
    if (spec.index != 0) return E_FAIL;
    *request = {4, GUID{}, path.c_str(), 0, nullptr};
    return S_OK;
  }
  std::string GetPlugName(const InsertEffectSpec& spec) const override { return spec.kind == 4 ? "Fixture Synth" : ""; }
  bool FindStoredPlug(const InsertEffectInfo& info, InsertEffectSpec* spec) const override {
    if (info.kind != 4) return RecordingHost::FindStoredPlug(info, spec);
    if (info.name != "Fixture Synth" && info.name != alsoInstalled) return false;
    *spec = {4, 0};
    return true;
  }
  std::unique_ptr<SynthClient> CreateSynthClient(uint32_t) override {
    return pins.empty() ? nullptr : std::make_unique<PinClient>(pins);
  }
  void OnRackChange(int id, int code) override { notices.push_back({id, code}); }
  void SetChannelCount(int count) override { channels = count; }

  std::string path;
  // Another instrument name this computer has (played by the fixture too).
  std::string alsoInstalled;
  std::vector<SynthOutput> pins;
  std::vector<std::pair<int, int>> notices;
};

// The model over a real engine with the fixture shaped as an instrument of `outputs` outputs.
class RackTest : public ModelTestOf<RackHost> {
 protected:
  void Shape(int outputs, std::vector<SynthOutput> pins) {
    auto c = zep::vsthost::test::DefaultConfig();
    c.numInputs = 0;
    c.numOutputs = outputs;
    fixture = std::make_unique<zep::vsthost::test::Fixture>(c);
    host.path = fixture->Path();
    host.pins = std::move(pins);
  }
  void TearDown() override {
    ModelTestOf::TearDown();
    fixture.reset();
  }
  std::unique_ptr<zep::vsthost::test::Fixture> fixture;
};

}  // namespace zep::mixer::test
