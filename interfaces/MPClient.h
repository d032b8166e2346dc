// Plug-in interfaces: answered by plug-ins, called by the host.
#pragma once

#include "interfaces/MPHost.h"

ZEP_IID(IMPClient, 0x0958ECA1, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A);
ZEP_IID(IMPClientMode, 0x0958ECA3, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A);
ZEP_IID(IMPPositionSink, 0x0958ECA6, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A);
ZEP_IID(IMPNotifySink, 0x0958ECAB, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A);
ZEP_IID(IMPMixerClient, 0x5C316360, 0x3E3F, 0x11D5, 0x91, 0x62, 0x00, 0xE0, 0x29, 0x75, 0x91, 0xA6);
ZEP_IID(IMPMixerData, 0xF56AF7C0, 0xDBB5, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);
ZEP_IID(IMPAudioClient, 0xDE2B2C61, 0x694C, 0x11D5, 0x87, 0x6F, 0x00, 0xB0, 0xD0, 0x6F, 0xF8, 0xA4);

// The connection object of every plug-in.
struct IMPClient : public IUnknown {
  STDMETHOD(Connect)(IUnknown* host, IMPClientSite* site, DWORD mode, DWORD reserved,
                     DWORD* occasions) = 0;
  STDMETHOD(Disconnect)() = 0;
};

// Optional: MIDI plug-ins that process events. `supported` bit 1 ticks, bit 0 real time.
struct IMPClientMode : public IUnknown {
  STDMETHOD(ProcessEvents)(IMPEventListLocal* events, EventRange* range) = 0;
  STDMETHOD(GetModes)(int* first, int* current, int* supported) = 0;
  STDMETHOD(SetMode)(int mode) = 0;
};

// The record belongs to the caller and is valid during the call.
struct IMPNotifySink : public IUnknown {
  STDMETHOD(OnNotify)(const tagMPNOTIFY* record) = 0;
};

struct IMPPositionSink : public IUnknown {
  STDMETHOD(OnPosition)(int64_t position) = 0;  // ticks, sign-extended
};

// One mixer channel of the audio stream client: a buffer of one device buffer's frames.
struct MixerChannelBuffer {
  DWORD reserved0;
  float* buffer;
  DWORD reserved1;
};

// An extra stereo channel of the mix record (the clicks, the audition player).
struct MixerExtraChannel {
  DWORD reserved;
  float* left;
  float* right;
  DWORD level;  // 0..127
};

// What the audio stream client hands the mixing engine for every device buffer. With the two
// capture buffers set, the mixing engine leaves the buffer's stereo master output in them.
struct AudioMixRecord {
  DWORD zero0;
  DWORD reserved;
  DWORD zero2;
  DWORD zero3;
  UINT frames;
  float** inputs;  // the device's float inputs
  INT outputCount;
  float** outputs;
  UINT channelCount;  // 0 while the song does not play
  MixerChannelBuffer* channels;
  DWORD extraCount;  // 2: the click channel, then the audition channel
  MixerExtraChannel* extras;
  float* captureLeft;
  float* captureRight;
};

// The mixer's summaries and channel records (the blocks are task memory the caller frees).
struct MixerBusSummary {
  DWORD word0;
  DWORD word1;
  void* block;
};
struct MixerChannelSummary {
  DWORD word0;
  void* block;
  DWORD word2;
  DWORD count;
};
// Word 3 equal to 1 marks a channel joined to its neighbour as a stereo pair.
struct MixerChannelRecord {
  DWORD words[4];
};
// Set-channel modes (the data keys are in MPGuids.h).
inline constexpr int MIXER_SET_WORD2 = 2;
inline constexpr int MIXER_SET_JOIN = static_cast<int>(0x80000004u);
// The input of a channel: {input number, 1 mono or 2 stereo (the pair from the even channel)}.
inline constexpr int MIXER_SET_INPUT = static_cast<int>(0x80000001u);

// The host's audio format, told to the mixer whenever the audio link is set up. Both sides
// read it through this one layout; the unnamed words carry nothing.
struct MixerAudioFormat {
  DWORD flags;  // bit 0: the sample rate is valid
  DWORD sampleRate;
  DWORD word2;
  DWORD bufferFrames;
  DWORD word4;
  DWORD word5;
  DWORD inputPorts;  // the song's audio input ports
  DWORD word7;
  DWORD outputPorts;  // the song's audio output ports
  DWORD word9;
  DWORD word10;
};
static_assert(sizeof(MixerAudioFormat) == 44);
inline constexpr DWORD MIXER_FORMAT_RATE_VALID = 1;

// Optional interfaces of the audio mixer plug-in, in the slot order the song uses.
struct IMPMixerClient : public IUnknown {
  STDMETHOD(GetBusSummary)(void* out12) = 0;
  STDMETHOD(GetChannelSummary)(void* out16) = 0;
  STDMETHOD(SetChannel)(int index, int mode, const void* record8) = 0;
  STDMETHOD(GetChannel)(int index, void* out16) = 0;
  // Sets (on) or clears the lock bits of a channel.
  STDMETHOD(SetChannelLock)(int channel, DWORD bits, BOOL on) = 0;
  STDMETHOD(Start)() = 0;
  STDMETHOD(SetHostInfo)(const void* record44) = 0;
  STDMETHOD(MixRecord)(const AudioMixRecord* record) = 0;
  // Before the first buffer of a run, and after its last one.
  STDMETHOD(BeginStreaming)() = 0;
  STDMETHOD(ResetMixer)() = 0;
};

struct IMPMixerData : public IUnknown {
  STDMETHOD(GetMixerData)(const GUID* key, DWORD a, DWORD b, DWORD format, void* out) = 0;
  STDMETHOD(SetMixerData)(const GUID* key, DWORD a, DWORD b, DWORD format, const void* in) = 0;
};

// The device input as a plug-in receives it.
struct AudioInputRecord {
  DWORD zero0;
  DWORD zero1;
  INT inputCount;
  float** inputs;
};

// Optional plug-in interface handed to the song's audio stream client: the device input of
// every buffer (or of every played buffer, as the plug-in's mode asks).
struct IMPAudioClient : public IUnknown {
  STDMETHOD(ProcessInput)(const AudioInputRecord* record) = 0;
};
