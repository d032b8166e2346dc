// Test support for instruments: the fixture plug-in shaped as one, an instrument insert made by
// an engine, and events handed to it the way a client hands them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "main/host/vst/tests/FixtureLoader.h"
#include "plugins/waveblend/engine/Engine.h"

namespace zep::mix::test {

inline zep::vst::fixture::Config Instrument(int outputs, int pins) {
  auto c = zep::vsthost::test::DefaultConfig();
  c.numInputs = 0;
  c.numOutputs = outputs;
  c.pins = pins;
  c.flags |= zep::vst::effFlagsIsSynth;
  return c;
}

inline IMixInsert* MakeSynth(CMixEngine* engine, const std::string& path) {
  MixInsertRequest req{4, GUID{}, path.c_str(), 0, nullptr};
  IMixInsert* synth = nullptr;
  EXPECT_EQ(engine->CreateSynth(&req, &synth), S_OK) << path;
  return synth;
}

// A VstEvents record over `events`, its pointers after the head, made before it is handed.
class EventBatch {
 public:
  explicit EventBatch(const std::vector<zep::vst::VstEvent*>& events)
      : m_list(offsetof(zep::vst::VstEvents, events) / sizeof(intptr_t) + events.size() + 2, 0) {
    auto* record = Record();
    record->numEvents = static_cast<int32_t>(events.size());
    std::copy(events.begin(), events.end(),
              reinterpret_cast<zep::vst::VstEvent**>(reinterpret_cast<char*>(record) + offsetof(zep::vst::VstEvents, events)));
  }
  zep::vst::VstEvents* Record() { return reinterpret_cast<zep::vst::VstEvents*>(m_list.data()); }

 private:
  std::vector<intptr_t> m_list;
};

// Events handed to an instrument through the plug-in interface, as a client sends them.
inline void Hand(IMixInsert* synth, const std::vector<zep::vst::VstEvent*>& events) {
  IMixVstPlugin* plugin = nullptr;
  ASSERT_EQ(synth->GetEffect(IID_IMixVstPlugin, reinterpret_cast<void**>(&plugin)), S_OK);
  EventBatch batch(events);
  plugin->Dispatch(zep::vst::effProcessEvents, 0, 0, batch.Record(), 0.0f);
  plugin->Release();
}

// A note on (velocity 127) or off, key 60 unless given.
inline zep::vst::VstMidiEvent NoteEvent(bool on, int delta = 0, int key = 60) {
  zep::vst::VstMidiEvent event{};
  event.type = zep::vst::kVstMidiType;
  event.byteSize = sizeof event;
  event.deltaFrames = delta;
  event.midiData[0] = static_cast<char>(on ? 0x90 : 0x80);
  event.midiData[1] = static_cast<char>(key);
  event.midiData[2] = 127;
  return event;
}

}  // namespace zep::mix::test
