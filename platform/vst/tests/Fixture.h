// Shared between the fixture plug-in and the tests that load it: how to shape the fixture
// before loading it, and what it recorded. The test opens the fixture library itself first,
// so the state below is the one the host's load then sees.
#pragma once

#include <cstdint>

namespace zep::vst::fixture {

struct Config {
  int32_t magic;             // the record's magic
  int32_t identify;          // answer to effIdentify
  int32_t numInputs;
  int32_t numOutputs;
  int32_t flags;             // effFlags* bits
  int32_t initialDelay;
  int32_t numPrograms;
  int32_t numParams;
  int32_t uniqueId;
  int32_t accumulateOnly;    // no processReplacing entry
  int32_t indexedNames;      // answers effGetProgramNameIndexed
  int32_t askAtEntry;        // asks the host for its id and folder from inside the entry
  int32_t nullEffect;        // the entry returns null
  int32_t linkedParams;      // setting parameter 0 to v sets parameter 1 to 1 - v
  // Output pins as effGetOutputProperties tells them: 0 none answered; 5 stereo, stereo, mono,
  // stereo, stereo; 8 eight stereo pins.
  int32_t pins;
  // Program names and parameter names, values and labels written to the last byte of the host's
  // 256-byte buffer: the text, then dots, and no terminating zero.
  int32_t longTexts;
};

// Without inputs the fixture is an instrument: while a note is held, output c plays the constant
// (c + 1) / 16 times the note's velocity / 127.

// Process calls are logged too: opcode -1 replacing, -2 accumulating, index the frame count,
// value the first input pointer.
struct Call {
  int32_t opcode;
  int32_t index;
  int64_t value;
  float opt;
  char text[40];  // names handed in, or the answer written for name requests
};

struct Log {
  Call calls[512];
  int32_t count;
  // Answers the host gave from inside the entry.
  int64_t entryCurrentId;
  char entryFolder[300];
  int32_t entryAsked;
  // Last program name the host set, as the plug-in received the buffer.
  char lastSetName[40];
  int32_t setParameterCalls;
  // The last effProcessEvents list: its count, the first event's MIDI bytes (a system-exclusive
  // event's first dump bytes), and every call's count added up.
  int32_t lastEventCount;
  uint8_t firstEventBytes[4];
  int32_t firstEventType;
  int32_t eventsReceived;
  // Note-ons and note-offs received per key (any channel), and note-offs that came for a key
  // no note-on of which was sounding.
  int32_t noteOns[128];
  int32_t noteOffs[128];
  int32_t offsWithoutOn;
};

}  // namespace zep::vst::fixture

extern "C" {
// Resets the log and the programs and takes the shape for the next load.
void ZepFixtureConfigure(const zep::vst::fixture::Config* config);
zep::vst::fixture::Log* ZepFixtureLog();
// Asks the host through the callback it was given, as the plug-in would.
intptr_t ZepFixtureAskHost(int32_t opcode, int32_t index, intptr_t value, void* ptr);
}
