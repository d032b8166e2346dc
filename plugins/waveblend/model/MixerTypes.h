// The mixer model's shared records: strip kinds and addresses, the parameter codes every strip
// change is reported with, a strip's parameter block and the insert effect records.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/Com.h"

namespace zep::mixer {

// Strip kinds; a kind mask ORs them.
enum StripKind : int32_t { kMaster = 1, kAux = 2, kBus = 4, kEff = 8, kCh = 16, kSynth = 32, kEveryKind = 63 };

struct MixerUnitAddress {
  int32_t kind;
  int32_t unit;   // 0 the main unit; for SYNTH the rack position
  int32_t index;  // in the unit's array of the kind; -1 the hidden right side of MASTER and EFF
};

// Parameter codes of the change reports.
enum ParamCode : uint32_t {
  kParamVolume = 0x2,
  kParamPan = 0x10,
  kParamPanL = 0x20,
  kParamPanR = 0x40,
  kParamBalance = 0x80,
  kParamEffInputLevel = 0x200,
  kParamInsertOn = 0x2000,
  kParamEffSendLevel = 0x4000,
  kParamEffSendPre = 0x8000,
  kParamEffSendOn = 0x10000,
  kParamAuxSendLevel = 0x20000,
  kParamAuxSendPre = 0x40000,
  kParamAuxSendOn = 0x80000,
  kParamName = 0x100000,
  kParamMute = 0x400000,
  kParamSolo = 0x800000,
  kParamAutomationMode = 0x2000000,
};

// Lock bits of a strip.
enum LockBits : uint32_t { kLockInputPort = 1, kLockInputOn = 2, kLockPairing = 4 };

// Pair operations.
enum PairOperation : int { kPairResetBoth = 1, kPairLeftFirst = 2, kPairRightFirst = 3 };

// A plug-in named by its place in the scanner's list of its kind.
struct InsertEffectSpec {
  int32_t kind;  // 1 DMO effect, 2 VST effect, 4 VST instrument
  int32_t index;
  bool operator==(const InsertEffectSpec&) const = default;
};

struct InsertEffectState {
  int32_t enabled;
  int32_t kind;
  int32_t index;
};

// What a slot holds, as the song stores it.
struct InsertEffectInfo {
  int32_t kind = 0;  // 0 empty, 1 DMO effect, 2 VST effect, 4 VST instrument
  int32_t index = 0;
  uint32_t uniqueId = 0;
  GUID clsid{};
  std::string name;
  std::string programName;
  int32_t programIndex = 0;
  int32_t enabled = 0;
  BYTE pluginData[16] = {};
  BYTE reserved[16] = {};
};

struct SendRecord {
  int32_t on;
  int32_t pre;
  int32_t level;
};

// The parameter block of one strip (fields a kind does not have stay 0).
struct MixerUnitParams {
  int32_t paired;
  int32_t inputOn;
  int32_t inputPort;
  int32_t inputMode;
  int32_t effInputLevel;
  InsertEffectState inserts[4];
  SendRecord effSends[4];
  SendRecord auxSends[4];
  int32_t mute;
  int32_t solo;
  int32_t pan;  // balance for MASTER
  int32_t panL;
  int32_t panR;
  int32_t volume;
  int32_t inputLevelSwitch;
  int32_t outputPort;
  int32_t busAssign[4];
  int32_t stereoAssign;
  int32_t directOut;
  char name[32];
  int32_t rightHand;
  int32_t automationMode;
};
static_assert(sizeof(MixerUnitParams) == 260, "the block's layout");

}  // namespace zep::mixer
