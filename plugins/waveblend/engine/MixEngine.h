// The mixing engine's interfaces: what the mixer model calls, and the records that pass.
// Requests and results are the caller's memory; an object returned in a record or an out
// pointer carries one reference, which the caller releases. ProcessBuffer runs on the host's
// streaming thread; every other call comes from the threads that change the model.
#pragma once

#include "interfaces/MPClient.h"
#include "platform/com/Com.h"

namespace zep::vst {
struct AEffect;
}  // namespace zep::vst

struct IMixChannel;
struct IMixInsert;
struct IMixVstHost;

ZEP_IID(IMixEngine, 0xE8F51641, 0x1C82, 0x11D5, 0x8E, 0x36, 0x00, 0x60, 0x08, 0x03, 0x62, 0x0F);
ZEP_IID(IMixChannel, 0xE8F51642, 0x1C82, 0x11D5, 0x8E, 0x36, 0x00, 0x60, 0x08, 0x03, 0x62, 0x0F);
ZEP_IID(IMixInsert, 0xE8F51643, 0x1C82, 0x11D5, 0x8E, 0x36, 0x00, 0x60, 0x08, 0x03, 0x62, 0x0F);
ZEP_IID(IMixEngineSink, 0xE8F51644, 0x1C82, 0x11D5, 0x8E, 0x36, 0x00, 0x60, 0x08, 0x03, 0x62, 0x0F);
ZEP_IID(IMixEngine2, 0x103CC8E0, 0x8F6B, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);
ZEP_IID(IMixVstPlugin, 0x103CC8E2, 0x8F6B, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);
ZEP_IID(IMixVstHost, 0x103CC8E3, 0x8F6B, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);
ZEP_IID(IMixSynth, 0x103CC8E4, 0x8F6B, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);
ZEP_IID(IMixEffectKind, 0x68EEA060, 0xE774, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);

// The engine's class.
DEFINE_GUID(CLSID_MixEngine, 0xE8F51640, 0x1C82, 0x11D5, 0x8E, 0x36, 0x00, 0x60, 0x08, 0x03, 0x62, 0x0F);

namespace zep::mix {

// Engine channel kinds (a strip kind maps to one of them).
enum ChannelKind : int { kCh = 0, kEff = 1, kAux = 2, kBus = 3, kMaster = 4, kSynth = 5, kKindCount = 6 };

// Fader, send and input levels 0..127 (101 is unity); pans and balance 0..126 (63 centre).
inline constexpr int kUnityLevel = 101;
inline constexpr int kPanCentre = 63;
inline constexpr int kPanRight = 126;

// The insert records of a Pair call, one per filled slot of the source in slot order.
inline constexpr DWORD kPairPasteState = 0x80000000u;  // the caller copies the old effect's state in
inline constexpr DWORD kPairSwitchOn = 0x20000000u;    // the old effect was on

}  // namespace zep::mix

// CreateChannel's request, overwritten with the answer: the channel in the first word, the
// right-hand flag (the odd side of a pair, or the hidden right side of MASTER and EFF) in the
// third. The strip's index says which of the host's channels a CH channel plays (index -1: the
// hidden right side). A SYNTH channel's value is its output's pair flag: 1 makes it the left
// side of a pair, and the SYNTH channel of the next index created after it the right side.
struct MixChannelRequest {
  union {
    void* unit;
    IMixChannel* channel;
  };
  int index;
  DWORD value;  // the creation value in, the right-hand flag out
};

struct MixPairRecord {
  HRESULT status;
  DWORD flags;         // kPairPasteState, kPairSwitchOn
  IUnknown* instance;  // the new effect (an IMixInsert), or null when status failed
};

// An insert effect to create on a channel: a DMO effect by class, or a VST effect by module.
struct MixInsertRequest {
  DWORD kind;  // 1 DMO, 2 VST effect, 4 VST instrument
  CLSID clsid;
  const char* modulePath;
  DWORD uniqueId;
  IMixVstHost* host;
};

struct IMixEngine : public IUnknown {
  STDMETHOD(CreateChannel)(int kind, MixChannelRequest* request) = 0;
  // The host's audio format record: +0 flags (bit 0 the rate is valid), +4 rate, +12 frames per
  // buffer; set while no buffer is being processed.
  STDMETHOD(SetAudioFormat)(const void* format) = 0;
  STDMETHOD(ProcessBuffer)(const AudioMixRecord* record) = 0;
  STDMETHOD(BeginStreaming)() = 0;
  STDMETHOD(EndStreaming)() = 0;
  // The levels of every channel start again from silence.
  STDMETHOD(ResetMeters)() = 0;
  // Metering of every channel of one kind, and of the channels of that kind created later.
  STDMETHOD(SetKindMetering)(int kind, BOOL on) = 0;
  // The model's event sink (IUnknown answering IMixEngineSink); null withdraws it.
  STDMETHOD(SetSink)(IUnknown* sink) = 0;
};

struct IMixEngine2 : public IUnknown {
  // A VST instrument (request kind 4) whose outputs play into SYNTH channels; the object also
  // answers IMixVstPlugin and IMixSynth.
  STDMETHOD(CreateSynth)(const MixInsertRequest* request, IMixInsert** synth) = 0;
};

// The outputs of a soft synthesizer. Output n plays into the channel connected to it (a SYNTH
// channel of this engine), or nowhere.
struct IMixSynth : public IUnknown {
  STDMETHOD(GetOutputCount)(int* count) = 0;
  // A null channel disconnects the output.
  STDMETHOD(ConnectOutput)(int output, IMixChannel* channel) = 0;
};

struct IMixEngineSink : public IUnknown {
  STDMETHOD(OnEngineEvent)(DWORD code, DWORD a, DWORD b) = 0;
};

// One mono channel of the mix. `me` applies the call to both sides of a MASTER or EFF channel;
// `paired` to both sides of a stereo pair. A send, assignment or target names the target's
// channel (its left side for a stereo target).
struct IMixChannel : public IUnknown {
  STDMETHOD(SetVolume)(int value, BOOL me) = 0;
  STDMETHOD(GetVolume)(int* value) = 0;
  STDMETHOD(SetInputLevel)(int value, BOOL me) = 0;
  STDMETHOD(GetInputLevel)(int* value) = 0;
  STDMETHOD(SetBalance)(int value) = 0;
  STDMETHOD(GetBalance)(int* value) = 0;
  STDMETHOD(SetPan)(int value) = 0;
  STDMETHOD(GetPan)(int* value) = 0;
  STDMETHOD(SetActive)(BOOL active, BOOL me) = 0;
  STDMETHOD(GetActive)(BOOL* active) = 0;
  STDMETHOD(SetSendOn)(IMixChannel* target, BOOL on, BOOL me) = 0;
  STDMETHOD(GetSendOn)(IMixChannel* target, BOOL* on) = 0;
  STDMETHOD(SetSendPost)(IMixChannel* target, BOOL post, BOOL me) = 0;
  STDMETHOD(GetSendPost)(IMixChannel* target, BOOL* post) = 0;
  STDMETHOD(SetSendLevel)(IMixChannel* target, int level, BOOL me) = 0;
  STDMETHOD(GetSendLevel)(IMixChannel* target, int* level) = 0;
  // Both targets: the panned left and right; one target: the unpanned signal.
  STDMETHOD(AssignBus)(IMixChannel* left, IMixChannel* right, BOOL on, BOOL me) = 0;
  // Whether an assignment names target as its left (odd 0) or right (odd 1) target.
  STDMETHOD(GetBusAssign)(IMixChannel* target, BOOL odd, BOOL* on) = 0;
  STDMETHOD(SetDirectOut)(BOOL on, BOOL me) = 0;
  STDMETHOD(GetDirectOut)(BOOL* on) = 0;
  // A device output (-1 none); with paired the right side takes port + 1.
  STDMETHOD(SetOutputPort)(int port, BOOL paired) = 0;
  STDMETHOD(GetOutputPort)(int* port) = 0;
  // A device input (-1 none). Paired with mode 0: stereo, the right side plays port + 1;
  // paired with another mode, both sides play port.
  STDMETHOD(SetInputPort)(int port, BOOL paired, int mode) = 0;
  STDMETHOD(GetInputPort)(int* port, int* mode) = 0;
  STDMETHOD(SetInputOn)(BOOL on, BOOL me) = 0;
  STDMETHOD(GetInputOn)(BOOL* on) = 0;
  STDMETHOD(SetInputLevelSwitch)(int value, BOOL paired) = 0;
  STDMETHOD(GetInputLevelSwitch)(int* value) = 0;
  STDMETHOD(SetMetering)(BOOL on, BOOL paired) = 0;
  // The highest absolute sample since the last read (1.0 full scale); the read starts again.
  STDMETHOD(GetMeter)(float* level) = 0;
  // Makes a pair with partner (this the left side), or with a null partner parts this pair.
  // The effects are made again for the new channel layout: making, from the source's filled
  // slots (operation 2 this side, 3 the partner, else none); parting, from this side's, into
  // `records` for this side and `records2` for the old partner. `count` records each.
  STDMETHOD(Pair)(IMixChannel* partner, int operation, int count, MixPairRecord* records,
                  MixPairRecord* records2, int* made) = 0;
  // A new insert effect for this channel's layout, not yet in a slot.
  STDMETHOD(CreateInsert)(const MixInsertRequest* request, IMixInsert** insert) = 0;
  // Puts an insert of this channel into slot 0..3 (null empties it); a pair's effects live on
  // its left side.
  STDMETHOD(SetInsert)(int slot, IMixInsert* insert) = 0;
  STDMETHOD(GetInsert)(int slot, IMixInsert** insert) = 0;
};

struct IMixInsert : public IUnknown {
  STDMETHOD(GetClassId)(CLSID* clsid) = 0;
  // The interfaces of the effect itself (its parameters, persistence, property pages).
  STDMETHOD(GetEffect)(REFIID riid, void** ppv) = 0;
  // Switching on is refused (with the status) while the effect cannot take the stream's rate.
  STDMETHOD(SetEnable)(BOOL on) = 0;
  STDMETHOD(GetEnable)(BOOL* on) = 0;
  // Why the effect cannot take the stream's rate, else the first failure of its processing;
  // S_OK while there was none.
  STDMETHOD(GetStatus)(HRESULT* status) = 0;
  // Processing delay in frames.
  STDMETHOD(GetDelay)(int* frames) = 0;
};

// Answered by every effect object of the engine: 0 a DMO effect, 1 a VST plug-in.
struct IMixEffectKind : public IUnknown {
  STDMETHOD(GetKind)(int* kind) = 0;
};

struct IMixVstHost : public IUnknown {
  // The plug-in's host requests, as the plug-in's callback receives them.
  STDMETHOD_(intptr_t, HostRequest)(int opcode, int index, intptr_t value, void* ptr, float opt) = 0;
};

struct IMixVstPlugin : public IUnknown {
  STDMETHOD(SetHost)(IMixVstHost* host) = 0;
  STDMETHOD_(intptr_t, Dispatch)(int opcode, int index, intptr_t value, void* ptr, float opt) = 0;
  STDMETHOD_(float, GetParameter)(int index) = 0;
  STDMETHOD(SetParameter)(int index, float value) = 0;
  // The plug-in's parameter count and effFlags bits (0 without a plug-in).
  STDMETHOD_(int, GetParameterCount)() = 0;
  STDMETHOD_(int, GetFlags)() = 0;
  // The plug-in's effect record (programs, ids, delay); E_FAIL without a plug-in.
  STDMETHOD(GetEffect)(zep::vst::AEffect** effect) = 0;
};
