/*
 * Keeps the mixer values of 256 port slots in memory and changes them by parameter word.
 * ApplyParameter sorts a word into master, reset or strip values; a mute or solo word for the
 * current slot then runs RecomputeAudible, which derives the audible flags. Resets take their
 * values from the device definitions and knobs given to SetResetSources, which are held by pointer
 * and must outlive their use here. Slots and channels are checked before the arrays are touched,
 * so one out of range reads as zeros or null and a write to it falls away.
 */
#include "plugins/partblend/doc/MixerState.h"

#include "plugins/partblend/doc/DeviceDefaults.h"
#include "plugins/partblend/doc/ParamSets.h"

void CMixerState::InitialiseState() {
  for (Slot& slot : m_slots) {
    for (MIXSTRIP& s : slot.strips) {
      s = MIXSTRIP{};
      s.pan = 64;
      s.volume = 100;
    }
    slot.master = MIXMASTER{0, 0, 127, 0};
  }
}

MIXSTRIP* CMixerState::Strip(int slot, int channel) {
  if (!ValidSlot(slot) || channel < 0 || channel >= 16) return nullptr;
  return &m_slots[static_cast<size_t>(slot)].strips[static_cast<size_t>(channel)];
}

MIXMASTER* CMixerState::Master(int slot) { return ValidSlot(slot) ? &m_slots[static_cast<size_t>(slot)].master : nullptr; }

void CMixerState::ApplyParameter(int slot, DWORD word) {
  if (!ValidSlot(slot)) return;
  // The word 0x00401102 is channel 2, parameter 17 (pan), value 64.
  const int channel = static_cast<int>(word & 0xFF), number = static_cast<int>((word >> 8) & 0xFF);
  const BYTE value = static_cast<BYTE>((word >> 16) & 0xFF);
  Slot& s = m_slots[static_cast<size_t>(slot)];
  // Audible flags are derived for the current slot only; SelectPort recomputes them when another
  // slot becomes current.
  const bool current = slot == m_current;
  switch (number) {
    case MIXPRM_ALL_MUTE:
    case MIXPRM_ALL_SOLO:
      (number == MIXPRM_ALL_MUTE ? s.master.allMute : s.master.allSolo) = value;
      // The strips' own flags are overwritten, so single mutes set earlier do not come back when
      // All Mute is released.
      for (MIXSTRIP& strip : s.strips) (number == MIXPRM_ALL_MUTE ? strip.mute : strip.solo) = value;
      if (current) RecomputeAudible();
      return;
    case MIXPRM_MASTER_VOLUME: s.master.masterVolume = value; return;
    case MIXPRM_ZV_SYSTEM_ON: ResetToDeviceDefaults(0, slot); return;
    case MIXPRM_GM_SYSTEM_ON: ResetToDeviceDefaults(1, slot); return;
    default: break;
  }
  // Master words carry channel 255, so the channel can be tested only after they have returned
  // above.
  if (number < MIXPRM_KNOB1 || number > MIXPRM_PROGRAM || channel >= 16) return;
  MIXSTRIP& strip = s.strips[static_cast<size_t>(channel)];
  if (number <= MIXPRM_KNOB5) {
    strip.knob[number - MIXPRM_KNOB1] = value;
    return;
  }
  switch (number) {
    case MIXPRM_MUTE: strip.mute = value; break;
    case MIXPRM_SOLO: strip.solo = value; break;
    case MIXPRM_PAN: strip.pan = value; return;
    case MIXPRM_VOLUME: strip.volume = value; return;
    case MIXPRM_NOTE_LEVEL: strip.noteLevel = value; return;
    case MIXPRM_BANK_MSB: strip.bankMsb = value; return;
    case MIXPRM_BANK_LSB: strip.bankLsb = value; return;
    default: strip.program = value; return;
  }
  if (current) RecomputeAudible();
}

// Mute, solo and the value times stay as they are; ApplyScanned stamps the times itself after a
// reset.
BOOL CMixerState::ResetToDeviceDefaults(int device, int slot) {
  // Callers count devices from 0, Device from 1.
  const int which = device + 1;
  if (!ValidSlot(slot) || !m_devices || !m_devices->Device(which)) return FALSE;
  Slot& s = m_slots[static_cast<size_t>(slot)];
  for (int c = 0; c < 16; ++c) {
    MIXSTRIP& strip = s.strips[static_cast<size_t>(c)];
    // A knob the device has no default for keeps its value.
    if (m_knobs)
      for (int k = 0; k < 5; ++k) m_devices->LookupKnobDefault(m_knobs[k], which, &strip.knob[k]);
    strip.pan = m_devices->GetControllerDefault(10, which);
    strip.volume = m_devices->GetControllerDefault(7, which);
    MIXDEFENTRY voice{};
    if (m_devices->GetVoiceDefault(c, which, &voice)) {
      strip.bankMsb = voice.first;
      strip.bankLsb = voice.second;
      strip.program = voice.value;
    }
    strip.noteLevel = 0;
  }
  s.master.masterVolume = m_devices->Device(which)->m_masterVolume;
  return TRUE;
}

MIXSTRIP CMixerState::GetStrip(int channel) const {
  if (!ValidSlot(m_current) || channel < 0 || channel >= 16) return MIXSTRIP{};
  return m_slots[static_cast<size_t>(m_current)].strips[static_cast<size_t>(channel)];
}

MIXMASTER CMixerState::GetMaster() const {
  return ValidSlot(m_current) ? m_slots[static_cast<size_t>(m_current)].master : MIXMASTER{};
}

void CMixerState::SetStrip(int channel, const MIXSTRIP& strip) {
  if (MIXSTRIP* s = Strip(m_current, channel)) *s = strip;
}

void CMixerState::SetMaster(const MIXMASTER& master) {
  if (MIXMASTER* m = Master(m_current)) *m = master;
}

void CMixerState::ClearKnobValues() {
  if (!ValidSlot(m_current)) return;
  for (MIXSTRIP& s : m_slots[static_cast<size_t>(m_current)].strips)
    for (BYTE& k : s.knob) k = 0;
}

void CMixerState::ClearNoteLevels(int slot) {
  for (int c = 0; c < 16; ++c) ClearNoteLevel(slot, c);
}

void CMixerState::ClearNoteLevel(int slot, int channel) {
  if (MIXSTRIP* s = Strip(slot, channel)) s->noteLevel = 0;
}

// Sets the tick an event has to reach before ApplyScanned lets it replace a value; 0 opens the
// values to events from the song's start.
void CMixerState::SetValueTimes(int slot, int32_t time) {
  if (!ValidSlot(slot)) return;
  Slot& s = m_slots[static_cast<size_t>(slot)];
  for (MIXSTRIP& strip : s.strips)
    for (int32_t& t : strip.times) t = time;
  s.master.masterVolumeTime = time;
}

void CMixerState::TakeSnapshot() {
  if (ValidSlot(m_current))
    m_snapshot = m_slots[static_cast<size_t>(m_current)].strips;
  else
    m_snapshot.fill(MIXSTRIP{});
}

MIXSTRIP CMixerState::GetSnapshotStrip(int channel) const {
  return channel >= 0 && channel < 16 ? m_snapshot[static_cast<size_t>(channel)] : MIXSTRIP{};
}

// Solo wins over mute: while one strip is soloed, exactly the soloed ones are audible, even a
// strip that is muted too. The first loop has then cleared the others, so the early return is
// complete. Without a solo the unmuted strips are audible.
void CMixerState::RecomputeAudible() {
  if (!ValidSlot(m_current)) return;
  auto& strips = m_slots[static_cast<size_t>(m_current)].strips;
  bool anySolo = false;
  for (MIXSTRIP& s : strips) {
    s.audible = s.solo ? 1 : 0;
    anySolo = anySolo || s.solo;
  }
  if (anySolo) return;
  for (MIXSTRIP& s : strips)
    if (!s.mute) s.audible = 1;
}
