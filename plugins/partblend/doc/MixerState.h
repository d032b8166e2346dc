// The mixer's state: per port slot sixteen channel strips and a master record, the snapshot
// taken before values are sent or written, and the one routine through which every change of a
// value goes (a parameter word: channel | number << 8 | value << 16). The document guards it
// with its lock; nothing here locks.
#pragma once

#include <array>
#include <cstdint>

#include "platform/win32/Types.h"

struct MIXSTRIP {
  DWORD audible;
  BYTE knob[5];
  BYTE mute;
  BYTE solo;
  BYTE pan;
  BYTE volume;
  BYTE bankMsb;
  BYTE bankLsb;
  BYTE program;
  BYTE noteLevel;
  // Song ticks of the events the values were last read from: knobs 1-5, pan, volume, bank
  // MSB, bank LSB, program.
  int32_t times[10];
  int32_t voiceDeviceEntry;
};

struct MIXMASTER {
  BYTE allMute;
  BYTE allSolo;
  BYTE masterVolume;
  int32_t masterVolumeTime;
};

// Indices into MIXSTRIP::times.
enum MixValueTime { kTimeKnob1 = 0, kTimePan = 5, kTimeVolume = 6, kTimeBankMsb = 7, kTimeBankLsb = 8, kTimeProgram = 9 };

enum MixParameter : BYTE {
  MIXPRM_ALL_MUTE = 0,
  MIXPRM_ALL_SOLO = 1,
  MIXPRM_MASTER_VOLUME = 2,
  MIXPRM_ZV_SYSTEM_ON = 3,
  MIXPRM_GM_SYSTEM_ON = 4,
  MIXPRM_KNOB1 = 10,
  MIXPRM_KNOB5 = 14,
  MIXPRM_MUTE = 15,
  MIXPRM_SOLO = 16,
  MIXPRM_PAN = 17,
  MIXPRM_VOLUME = 18,
  MIXPRM_NOTE_LEVEL = 19,
  MIXPRM_BANK_MSB = 20,
  MIXPRM_BANK_LSB = 21,
  MIXPRM_PROGRAM = 22,
};

inline constexpr DWORD MixWord(int channel, int number, int value) {
  return static_cast<DWORD>(channel & 0xFF) | static_cast<DWORD>(number & 0xFF) << 8 |
         static_cast<DWORD>(value & 0xFF) << 16;
}
inline constexpr int kMixPortChannel = 255;
inline constexpr int kMixPortSlots = 256;

class CDeviceDefaultsList;
struct MIXKNOBDEF;

class CMixerState {
 public:
  CMixerState() { InitialiseState(); }

  // Every slot: pan 64, volume 100, master volume 127, all else 0.
  void InitialiseState();
  // The slot the current-port operations work on; a position from 256 on has no slot, and
  // those operations then read zeros and change nothing.
  void SetCurrentSlot(int slot) { m_current = slot; }
  int CurrentSlot() const { return m_current; }

  // The reset of parameters 3 and 4 needs the device definitions and the knobs of the current
  // set; without them it changes nothing.
  void SetResetSources(const CDeviceDefaultsList* devices, const MIXKNOBDEF* knobs) {
    m_devices = devices;
    m_knobs = knobs;
  }

  void ApplyParameter(DWORD word) { ApplyParameter(m_current, word); }
  void ApplyParameter(int slot, DWORD word);
  // Device 0 (ZV) or 1 (GM); FALSE, nothing changed, when the device is not defined.
  BOOL ResetToDeviceDefaults(int device, int slot);

  MIXSTRIP GetStrip(int channel) const;
  MIXMASTER GetMaster() const;
  void SetStrip(int channel, const MIXSTRIP& strip);
  void SetMaster(const MIXMASTER& master);
  // Direct access for the readers; null for a slot or channel out of range.
  MIXSTRIP* Strip(int slot, int channel);
  MIXMASTER* Master(int slot);

  void ClearKnobValues();
  void ClearNoteLevels(int slot);
  void ClearNoteLevel(int slot, int channel);
  void SetValueTimes(int32_t time) { SetValueTimes(m_current, time); }
  void SetValueTimes(int slot, int32_t time);
  void TakeSnapshot();
  MIXSTRIP GetSnapshotStrip(int channel) const;
  void RecomputeAudible();

 private:
  struct Slot {
    std::array<MIXSTRIP, 16> strips;
    MIXMASTER master;
  };
  static bool ValidSlot(int slot) { return slot >= 0 && slot < kMixPortSlots; }
  std::array<Slot, kMixPortSlots> m_slots{};
  std::array<MIXSTRIP, 16> m_snapshot{};
  int m_current = 0;
  const CDeviceDefaultsList* m_devices = nullptr;
  const MIXKNOBDEF* m_knobs = nullptr;
};
