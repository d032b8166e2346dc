// The song document's transport settings: synchronisation, filters, system-exclusive buffers,
// the metronome click, the record and playback words, the audio options. The application's
// profile fills them (LoadTransportSettings); the song file keeps the song's own values.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/Types.h"

// Filter mask bits: a set bit removes the message.
inline constexpr int FILTER_NOTE = 0x01, FILTER_KEY_PRESSURE = 0x04, FILTER_CONTROL = 0x08,
                     FILTER_PROGRAM = 0x10, FILTER_CHANNEL_PRESSURE = 0x20, FILTER_PITCH_BEND = 0x40,
                     FILTER_SYSEX = 0x80;

// The three filter masks: Out (playback), In (recording) and Thru.
struct FilterSettings {
  int out = 0;
  int in = 0;
  int thru = 0;
};

// Receive buffer size, send buffer size (long messages are cut to it), send interval.
struct SysExSettings {
  int inBuffer = 8192;
  int outBuffer = 4096;
  int interval = 0;
};

// The engine's synchronisation words: mode (0 internal, 1 time code, 2 MIDI clock), input
// device, master mode, output device, SMPTE offset with the frame rate in bits 29-31, offset
// sub-frames.
struct SyncWords {
  INT words[6] = {0, 0, 2, 0, 0, 0};
};

struct ClickSettings {
  int on = 0;          // the transport bar's metronome switch (the song's)
  int port = 1;        // song port number
  int channel = 9;
  BYTE hiNote = 32;
  BYTE hiVelocity = 127;
  BYTE loNote = 32;
  BYTE loVelocity = 64;
  int audioClick = 0;
  BYTE audioLevel = 127;
  int flags = 2;  // bit 0 while playing, bit 1 while recording
};

// The record and playback words beyond the recorder's own settings.
struct RecordPlaybackSettings {
  int leadInPlayback = 0;  // 4: the song plays during the lead-in
  int leadInMeasures = 0;
  int eventChase = 1;      // moving the position while stopped sends the controllers in force
};

// Refill chunk in frames, chunks in the ring, interpolation mode.
struct AudioBufferSettings {
  int chunk = 16384;
  int chunks = 2;
  int interpolation = 0;
};

struct TransportSettings {
  FilterSettings filters;
  SysExSettings sysEx;
  SyncWords sync;
  ClickSettings click;
  RecordPlaybackSettings recordPlayback;
  AudioBufferSettings audioBuffers;
  int audioFlags = 1;          // bit 0 audio on, bit 1 device open only around playback
  int recordBitDepthCode = 1;
  int framesPerBuffer = 512;
  int midiOffsetTime = 0;      // MIDI-to-audio delay, 100-ns units
  int latencyAdjust = 0;       // 1: starts move back by the largest output latency
  int savedPosition = 0;       // the tick the song was saved at
  int displayResolution = 960;
  DWORD thruPort = 0;     // thru destination: the current MIDI track's port and channel
  DWORD thruChannel = 0;
  // Where recorded audio goes: the folder and the file name new names are made from.
  std::string audioRecordFolder;
  std::string audioRecordName;
};

// The application's transport profile as a song copies it when an engine is attached: the thru
// (mode, thru-off channel, port), filters, system-exclusive buffers, sync words (word 4's frame
// rate in bits 29-31), click, record and lead-in words, the audio options, the display
// resolution and the latency adjustment (a song takes that one whenever it reads its mixer's
// channels). Port numbers are the application's.
struct AppTransportProfile {
  DWORD thruMode = 1;
  DWORD thruOffChannel = 16;
  DWORD thruPort = 0;
  FilterSettings filters;
  SysExSettings sysEx;
  SyncWords sync;
  ClickSettings click;
  int recordMode = 0;
  int recordType = 0;
  BOOL keyboardVelocity = TRUE;
  std::string recordFolder;
  std::string recordFileName;
  RecordPlaybackSettings recordPlayback;
  int audioFlags = 1;
  int midiOffsetTime = 0;
  AudioBufferSettings audioBuffers;
  DWORD sampleRate = 44100;
  int displayResolution = 960;
  int latencyAdjust = 1;
};

// The song's own transport values as the song file's "Seq" stream keeps them, thirteen words in
// file order.
struct SeqRecord {
  int songPosition = 0;
  int transpose = 0;
  DWORD metronome = 0;
  int punchIn = 0;
  int punchOut = 0;
  DWORD syncMode = 0;
  DWORD smpteSubFrame = 0;
  DWORD loop = 0;
  int loopStart = 0;
  int loopEnd = 0;
  DWORD tempoMode = 0;
  DWORD fixedTempo = 500000;
  float tempoFactor = 1.0f;
};
inline constexpr size_t kSeqRecordSize = 52;
