/*
 * Matches MIDI input against assignments or tables, posts the resulting command codes to a window,
 * and sends note events back to light a surface's buttons. The host needs its document and window
 * (code 0) before a set-up (code 2), because it hands both to the remote it builds; state (3) and
 * input (4) then go to that remote under the host's lock. The device remote combines each message
 * with its state word to form a table key, so one button can act differently by mode or held
 * button. The document methods at the end translate port numbers, install set-ups and push the
 * modified state.
 */
#include "main/transport/RemoteControl.h"

#include <cstring>
#include <vector>

#include "interfaces/MPGuids.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/SongApp.h"
#include "main/song/SongEvent.h"
#include "main/transport/DocTransport.h"
#include "platform/com/Com.h"

namespace zep::transport {

namespace {

// One row of the surface's tables.
struct Row {
  // State bits the row requires. They must lie within the number's entry in the mask tables, since
  // Handle strips the other bits before the lookup and a row asking for one of them would not be
  // found.
  DWORD state;
  // Both must match exactly: a button row with value 127 is a full-velocity press and one with 0 a
  // release. Velocities in between find no row.
  BYTE number, value;
  DWORD command, commandValue;
  DWORD andMask, orMask;  // 0xFFFFFFFF / 0: no change
  BYTE lightNote, lightVelocity;
  // Separate from the velocity because 0 is a real light value: the second row of button 100 sends
  // velocity 0 to put its light out.
  bool light;
};

constexpr DWORD kKeep = 0xFFFFFFFF;

// Note rows: held button 82 is 0x10000, held button 70 0x20000; buttons 100 and 101 toggle
// 0x100000 and 0x200000; 0x400000 / 0x800000 are the two states of button 79; 0x40000000 and
// 0x80000000 the two modes.
constexpr Row kNoteRows[] = {
    {0x00020000, 54, 127, 19, 0, kKeep, 0, 0, 0, false},
    {0x80020000, 55, 127, 23, 0, kKeep, 0, 0, 0, false},
    {0x40020000, 55, 127, 24, 0, kKeep, 0, 0, 0, false},
    {0x00020000, 56, 127, 20, 0, kKeep, 0, 0, 0, false},
    {0x00020000, 57, 127, 27, 0, kKeep, 0, 0, 0, false},
    {0x00020000, 58, 127, 21, 0, kKeep, 0, 0, 0, false},
    {0x00020000, 59, 127, 22, 0, kKeep, 0, 0, 0, false},
    {0x00020000, 60, 127, 25, 0, kKeep, 0, 0, 0, false},
    {0x00800000, 61, 127, 0, 0, 0xFF7FFFFF, 0x00400000, 79, 127, true},
    {0x00020000, 61, 127, 26, 0, kKeep, 0, 0, 0, false},
    {0x00000000, 62, 127, 23, 0, 0x3FFFFFFF, 0x80000000, 0, 0, false},
    {0x00000000, 63, 127, 23, 0, 0x3FFFFFFF, 0x80000000, 0, 0, false},
    {0x00000000, 64, 127, 24, 0, 0x3FFFFFFF, 0x40000000, 0, 0, false},
    {0x00000000, 65, 127, 23, 0, 0x3FFFFFFF, 0x80000000, 0, 0, false},
    {0x00000000, 66, 127, 23, 0, 0x3FFFFFFF, 0x80000000, 0, 0, false},
    {0x00000000, 70, 0, 0, 0, 0xFFFDFFFF, 0, 0, 0, false},
    {0x00000000, 70, 127, 0, 0, kKeep, 0x00020000, 0, 0, false},
    {0x00020000, 72, 127, 16, 0, kKeep, 0, 0, 0, false},
    {0x00020000, 74, 127, 38, 0, kKeep, 0, 0, 0, false},
    {0x00000000, 76, 127, 28, 0, kKeep, 0, 0, 0, false},
    {0x00020000, 76, 127, 29, 0, kKeep, 0, 0, 0, false},
    {0x00800000, 79, 127, 30, 0, 0xFF7FFFFF, 0x00400000, 79, 127, true},
    {0x00400000, 79, 127, 0, 0, 0xFFBFFFFF, 0x00800000, 79, 1, true},
    {0x00000000, 82, 0, 37, 0, 0xFFFEFFFF, 0, 0, 0, false},
    {0x00000000, 82, 127, 37, 0, kKeep, 0x00010000, 0, 0, false},
    {0x00010000, 91, 127, 12, 1, kKeep, 0, 0, 0, false},
    {0x00010000, 91, 0, 12, 2, kKeep, 0, 0, 0, false},
    {0x00000000, 91, 127, 7, 1, kKeep, 0, 0, 0, false},
    {0x00000000, 91, 0, 7, 2, kKeep, 0, 0, 0, false},
    {0x00010000, 92, 127, 11, 1, kKeep, 0, 0, 0, false},
    {0x00010000, 92, 0, 11, 2, kKeep, 0, 0, 0, false},
    {0x00000000, 92, 127, 6, 1, kKeep, 0, 0, 0, false},
    {0x00000000, 92, 0, 6, 2, kKeep, 0, 0, 0, false},
    {0x00000000, 93, 127, 5, 0, kKeep, 0, 0, 0, false},
    {0x00000000, 94, 127, 4, 0, kKeep, 0, 0, 0, false},
    {0x00000000, 95, 127, 13, 0, kKeep, 0, 0, 0, false},
    {0x00000000, 96, 127, 14, 1, kKeep, 0, 0, 0, false},
    {0x00000000, 96, 0, 14, 2, kKeep, 0, 0, 0, false},
    {0x00000000, 97, 127, 15, 1, kKeep, 0, 0, 0, false},
    {0x00000000, 97, 0, 15, 2, kKeep, 0, 0, 0, false},
    {0x00000000, 99, 127, 17, 1, kKeep, 0, 0, 0, false},
    {0x00000000, 99, 0, 17, 2, kKeep, 0, 0, 0, false},
    {0x00000000, 98, 127, 18, 1, kKeep, 0, 0, 0, false},
    {0x00000000, 98, 0, 18, 2, kKeep, 0, 0, 0, false},
    {0x00000000, 100, 127, 37, 0, kKeep, 0x00100000, 100, 127, true},
    {0x00100000, 100, 127, 37, 0, 0xFFEFFFFF, 0, 100, 0, true},
    {0x00200000, 101, 127, 0, 0, 0xFFDFFFFF, 0, 101, 0, true},
    {0x00000000, 101, 127, 0, 0, kKeep, 0x00200000, 101, 127, true},
    {0x00010000, 51, 127, 10, 0, kKeep, 0, 0, 0, false},
    {0x00100000, 96, 127, 32, 1, kKeep, 0, 0, 0, false},
    {0x00100000, 96, 0, 32, 2, kKeep, 0, 0, 0, false},
    {0x00100000, 97, 127, 31, 1, kKeep, 0, 0, 0, false},
    {0x00100000, 97, 0, 31, 2, kKeep, 0, 0, 0, false},
    {0x00100000, 99, 127, 33, 1, kKeep, 0, 0, 0, false},
    {0x00100000, 99, 0, 33, 2, kKeep, 0, 0, 0, false},
    {0x00100000, 98, 127, 34, 1, kKeep, 0, 0, 0, false},
    {0x00100000, 98, 0, 34, 2, kKeep, 0, 0, 0, false},
    {0x00000000, 102, 127, 39, 0, kKeep, 0, 0, 0, false},
    {0x00000000, 103, 127, 40, 0, kKeep, 0, 0, 0, false},
    {0x00020000, 127, 127, 41, 0, kKeep, 0, 0, 0, false},
};

// Controller 60 with values 1 and 65. Button 101's toggle picks the pair: value 1 posts command 6
// while 0x200000 is clear and command 8 while it is set.
constexpr Row kControlRows[] = {
    {0x00200000, 60, 1, 8, 0, kKeep, 0, 0, 0, false},
    {0x00200000, 60, 65, 9, 0, kKeep, 0, 0, 0, false},
    {0x00000000, 60, 1, 6, 0, kKeep, 0, 0, 0, false},
    {0x00000000, 60, 65, 7, 0, kKeep, 0, 0, 0, false},
};

// Which bits of a key count, per note: the velocity, the note and the state bits that matter.
constexpr struct {
  // A state bit left out of the mask is ignored for these notes. Note 54 keeps 0x20000 only, so
  // its row matches in either mode.
  DWORD mask;
  BYTE notes[12];
  // Needed because shorter lists are padded with zeros, which would otherwise give note 0 a mask.
  int count;
} kNoteMasks[] = {
    {0x7F7F, {62, 63, 64, 65, 66, 70, 82, 93, 94, 95, 102, 103}, 12},
    {0x17F7F, {51, 91, 92}, 3},
    {0x27F7F, {54, 56, 57, 58, 59, 60, 72, 74, 76, 127}, 10},
    {0x107F7F, {96, 97, 98, 99, 100}, 5},
    {0x207F7F, {101}, 1},
    {0xC0027F7F, {55}, 1},
    {0x827F7F, {61}, 1},
    {0xC07F7F, {79}, 1},
};

// The commands of the generic remote's assignments Ctrl0..Ctrl11.
constexpr DWORD kGenericCommands[12] = {1, 2, 3, 13, 35, 4, 5, 6, 7, 36, 14, 15};

// The layout Handle rebuilds from a live message. Row {0x00020000, 54, 127} gives 0x20000 | 0x3600
// | 0x7F = 0x2367F. Two rows with the same key would leave only the later one in the map.
DWORD KeyOf(DWORD state, BYTE number, BYTE value) { return state | DWORD(number) << 8 | value; }

void AddRows(const Row* rows, size_t count, std::map<DWORD, DeviceRemote::Action>* actions) {
  for (size_t i = 0; i < count; ++i) {
    const Row& r = rows[i];
    DeviceRemote::Action a;
    a.command = r.command;
    a.value = r.commandValue;
    a.andMask = r.andMask;
    a.orMask = r.orMask;
    // The operation bits follow from the masks, so a row with kKeep and 0 leaves the state word
    // alone.
    a.operation = (r.andMask != kKeep ? 1u : 0u) | (r.orMask ? 2u : 0u);
    // Note 79 at velocity 127 packs to 0x4F7F00. Note 100 at velocity 0 packs to 0x640000, still
    // nonzero, so switching a light off is distinct from 0, which means no light.
    if (r.light) a.light = DWORD(r.lightNote) << 16 | DWORD(r.lightVelocity) << 8;
    (*actions)[KeyOf(r.state, r.number, r.value)] = a;
  }
}

// The exact length check is what lets the callers copy a whole settings struct out of the block
// without reading past its end.
bool IsSetupOf(UINT size, const void* data, DWORD kind, DWORD length) {
  if (size != sizeof(RemoteSetupRecord) || !data) return false;
  const auto* s = static_cast<const RemoteSetupRecord*>(data);
  return s->kind == kind && s->length == length && s->data;
}

}  // namespace

// ---- The base ----

int RemoteControl::Query(int, UINT, void*) { return 0; }
int RemoteControl::Command(int, UINT, const void*) { return 0; }

int RemoteControl::Init(UINT size, const void* data) {
  if (size != sizeof(RemoteInitRecord) || !data) return 0;
  const auto* r = static_cast<const RemoteInitRecord*>(data);
  // Plain pointers, not owned: the document and the window must outlive the remote.
  m_doc = r->doc;
  m_window = r->window;
  return 1;
}

int RemoteControl::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_window) return 0;
  if (wParam == 0) return 1;
  return m_window->PostMessage(message, wParam, lParam) ? 1 : 0;
}

int RemoteControl::Send(DWORD port, const SongEventData* event) {
  if (!m_doc) return 0;
  // The port is narrowed to 16 bits, so only the low word of the stored setting counts.
  return SUCCEEDED(m_doc->SendMidiEvent(static_cast<WORD>(port), event, 2)) ? 1 : 0;
}

// ---- The generic remote ----

int GenericRemote::Command(int code, UINT size, const void* data) {
  switch (code) {
    case 0:
      return Init(size, data);
    case 2:
      if (!IsSetupOf(size, data, REMOTE_GENERIC, sizeof(GenericRemoteSettings))) return 0;
      std::memcpy(&m_settings, static_cast<const RemoteSetupRecord*>(data)->data, sizeof m_settings);
      return 1;
    case 4:
      if (size != sizeof(RemoteInputRecord) || !data) return 0;
      return Input(*static_cast<const RemoteInputRecord*>(data));
    default:
      return 0;
  }
}

int GenericRemote::Input(const RemoteInputRecord& r) {
  // Control changes on one channel: setting 3 accepts status 0xB3. A setting whose low byte is
  // above 15 equals no channel nibble and so accepts nothing.
  if ((r.status & 0xF0) != 0xB0 || (r.status & 0x0F) != (m_settings.channel & 0xFF)) return 0;
  if (!m_settings.driver || !m_doc) return 0;
  if (m_doc->GetInputPortOfDevice(static_cast<DWORD>(r.device)) != m_settings.driver) return 0;
  // Same layout as the assignments: controller 7 at value 127 becomes 0x7F07. The value is part of
  // the match, so the same controller at 126 is a different message.
  const WORD v = static_cast<WORD>(r.data2 << 8 | r.data1);
  if (!m_settings.enable && v != m_settings.ctrl[0]) return 0;
  // The first match wins, so of two equal assignments the lower index decides the command. The
  // answer is 1 even if the post fails.
  for (int i = 0; i < 12; ++i) {
    if (m_settings.ctrl[i] != v) continue;
    Post(WM_REMOTE_COMMAND, kGenericCommands[i], 0);
    return 1;
  }
  return 0;
}

// ---- The device remote ----

DeviceRemote::DeviceRemote() {
  // The maps are filled here and only read afterwards, so the input thread needs no lock of their
  // own for them.
  for (const auto& m : kNoteMasks)
    for (int i = 0; i < m.count; ++i) m_noteMasks[m.notes[i]] = m.mask;
  m_controlMasks[60] = 0x207F7F;
  AddRows(kNoteRows, std::size(kNoteRows), &m_noteActions);
  AddRows(kControlRows, std::size(kControlRows), &m_controlActions);
}

// The index comes unchecked from the copied settings block, so the range test also keeps the array
// access within its four entries.
bool DeviceRemote::MainOutput(DWORD* port) const {
  // A "Main Index" outside the four names no main port.
  if (m_settings.mainIndex >= 4) return false;
  *port = m_settings.outDriver[m_settings.mainIndex];
  return true;
}

void DeviceRemote::Light(BYTE note, BYTE velocity) {
  DWORD port = 0;
  if (!MainOutput(&port)) return;
  SongEventData e{};
  e.kind = EVK_NOTE;
  e.channel = 0;
  e.bytes[0] = note;
  e.bytes[1] = velocity;
  Send(port, &e);  // a failed light is ignored
}

int DeviceRemote::Query(int code, UINT size, void* out) {
  if (code != 5 || size != sizeof(DWORD) || !out) return 0;
  // A single load, so both mode bits come from the same moment. The initial word 0x80000000
  // answers 0; button 64 sets 0x40000000 and makes it 1.
  const DWORD s = m_state.load();
  *static_cast<DWORD*>(out) = (s & 0x40000000) && !(s & 0x80000000) ? 1 : 0;
  return 1;
}

int DeviceRemote::Command(int code, UINT size, const void* data) {
  switch (code) {
    case 0:
      return Init(size, data);
    case 2:
      if (!IsSetupOf(size, data, REMOTE_DEVICE, sizeof(DeviceRemoteSettings))) return 0;
      std::memcpy(&m_settings, static_cast<const RemoteSetupRecord*>(data)->data, sizeof m_settings);
      // Must follow the copy, since Light takes its port from the new settings. A fresh state word
      // has both toggles clear, so lights 100 and 101 start dark to match; 94 and 95 stay dark
      // until a run state is pushed.
      for (BYTE note : {100, 101, 94, 95}) Light(note, 0);
      return 1;
    case 3:
      if (size != sizeof(RemoteStateRecord) || !data) return 0;
      return State(*static_cast<const RemoteStateRecord*>(data));
    case 4:
      if (size != sizeof(RemoteInputRecord) || !data) return 0;
      return Input(*static_cast<const RemoteInputRecord*>(data));
    default:
      return 0;
  }
}

// The mask names the parts of the record that are valid; the rest keep their lights and state.
// Here 0x80000000 is the modified flag, unrelated to the mode bit of the same value in the state
// word.
int DeviceRemote::State(const RemoteStateRecord& s) {
  if (s.mask & 0x80000000) {
    const bool modified = s.value & 0x80000000;
    DWORD state = m_state.load();
    // Modified turns 0x80800000 into 0x80400000, and unmodified clears both bits, after which
    // button 79 has no matching row. The loop recomputes from the reloaded word when the input
    // thread changed it meanwhile, so neither update is lost.
    while (!m_state.compare_exchange_weak(state, modified ? (state & ~0x800000u) | 0x400000u : state & ~0xC00000u)) {
    }
    Light(79, modified ? 127 : 0);
  }
  if (s.mask & 2) Light(95, (s.value & 2) ? 127 : 0);
  if (s.mask & 1) Light(94, (s.value & 1) ? 127 : 0);
  return 1;
}

int DeviceRemote::Input(const RemoteInputRecord& r) {
  if (!m_doc) return 0;
  const DWORD port = m_doc->GetInputPortOfDevice(static_cast<DWORD>(r.device));
  int index = -1;
  // The search only decides whether the message belongs to the surface at all. Unused slots hold
  // 0, so a port of 0 must not match them.
  for (int i = 0; i < 4; ++i)
    if (port && m_settings.inDriver[i] == port) {
      index = i;
      break;
    }
  if (index < 0) return 0;  // not from the surface
  // From another port of the surface, or with no main port: swallowed.
  if (m_settings.mainIndex >= 4 || port != m_settings.inDriver[m_settings.mainIndex]) return 1;
  // The whole status byte is compared, so only the first channel counts. A button release is
  // expected as a note-on with velocity 0, which is what the release rows match.
  if (r.status == 0x90) return Handle(r.data1, r.data2, m_noteMasks, m_noteActions);
  if (r.status == 0xB0) return Handle(r.data1, r.data2, m_controlMasks, m_controlActions);
  return 1;
}

int DeviceRemote::Handle(BYTE number, BYTE value, const std::map<DWORD, DWORD>& masks,
                         const std::map<DWORD, Action>& actions) {
  const auto m = masks.find(number);
  if (m == masks.end()) return 1;
  // With state 0x80400000, pressing button 79 gives 0xC07F7F & 0x80404F7F = 0x404F7F. That row
  // posts nothing, moves the state to 0x80800000 and sends light velocity 1; a second press finds
  // 0x804F7F, posts command 30 and returns to 0x80400000.
  const DWORD key = m->second & (((DWORD(number) << 8 | value) & 0xFFFF) | m_state.load());
  const auto a = actions.find(key);
  if (a == actions.end()) return 1;
  const Action& act = a->second;
  if (act.command) Post(WM_REMOTE_COMMAND, act.command, static_cast<LPARAM>(act.value));
  DWORD state = m_state.load(), next;
  do {
    next = state;
    // Clearing comes before setting. Button 62 in mode 0x40000000 first drops both mode bits, then
    // sets 0x80000000; in the other order the AND would erase the new mode and leave none.
    if (act.operation & 1) next &= act.andMask;
    if (act.operation & 2) next |= act.orMask;
  } while (!m_state.compare_exchange_weak(state, next));
  if (act.light) Light(static_cast<BYTE>(act.light >> 16), static_cast<BYTE>(act.light >> 8));
  return 1;
}

// ---- The host ----

int RemoteHost::SetSetup(UINT size, const RemoteSetupRecord* setup) {
  if (size != sizeof(RemoteSetupRecord) || !setup) return 0;
  // Input is handled under the same lock, so this waits until the old remote is idle before
  // destroying it.
  std::lock_guard<std::mutex> g(m_lock);
  // The old remote goes before the new kind is examined, so an unknown kind leaves the host with
  // none. A record of the wrong size is refused earlier and leaves the current remote in place.
  m_remote.reset();
  m_kind = REMOTE_NONE;
  std::unique_ptr<RemoteControl> remote;
  switch (setup->kind) {
    case REMOTE_NONE:
      return 1;
    case REMOTE_GENERIC:
      remote = std::make_unique<GenericRemote>();
      break;
    case REMOTE_DEVICE:
      remote = std::make_unique<DeviceRemote>();
      break;
    default:
      return 0;
  }
  const RemoteInitRecord init{m_doc, m_window};
  // Has to precede the set-up, because the device remote sends lights through the document while
  // taking its settings.
  remote->Command(0, sizeof init, &init);
  // The result is not examined: if the block does not fit the kind, the remote is installed with
  // default settings, whose input ports of 0 match no device.
  remote->Command(2, sizeof *setup, setup);
  m_kind = setup->kind;
  m_remote = std::move(remote);
  return 1;
}

int RemoteHost::Command(int code, UINT size, const void* data) {
  switch (code) {
    case 0: {
      if (size != sizeof(RemoteInitRecord) || !data) return 0;
      std::lock_guard<std::mutex> g(m_lock);
      const auto* r = static_cast<const RemoteInitRecord*>(data);
      // Kept for remotes built later; one that already exists goes on with the pointers it was
      // given.
      m_doc = r->doc;
      m_window = r->window;
      return 1;
    }
    case 2:
      // SetSetup takes the lock itself, and the mutex is not recursive, so it must not be held
      // here.
      return SetSetup(size, static_cast<const RemoteSetupRecord*>(data));
    case 3:
    case 4: {
      std::lock_guard<std::mutex> g(m_lock);
      // The lock stays held while the remote posts or sends, so nothing reached from there on this
      // thread may call back into the host's locking commands.
      return m_remote ? m_remote->Command(code, size, data) : 0;
    }
    default:
      return 0;
  }
}

int RemoteHost::Query(int code, UINT size, void* out) {
  if (size != sizeof(DWORD) || !out) return 0;
  if (code == 1) {
    *static_cast<DWORD*>(out) = m_kind;
    return 1;
  }
  std::lock_guard<std::mutex> g(m_lock);
  // Kind and remote are tested under the lock, so a set-up cannot replace the remote between the
  // test and the call.
  if (code == 5 && m_kind == REMOTE_DEVICE && m_remote) return m_remote->Query(5, size, out);
  return 0;
}

}  // namespace zep::transport

// ---- The document's side ----

using zep::transport::RemoteHost;
using zep::transport::RemoteSetupRecord;
using zep::transport::RemoteStateRecord;

void CBrevanoDoc::PushRemoteState(DWORD value, DWORD mask) {
  if (RemoteHost* remote = m_rt->remote) {
    const RemoteStateRecord s{value, mask};
    remote->Command(3, sizeof s, &s);
  }
}

void CBrevanoDoc::PushModifiedState() {
  // Only the modified bit is in the mask, so the run lights stay as they are.
  PushRemoteState(IsModified() || IsSongChanged() ? 0x80000000 : 0, 0x80000000);
}

namespace {

// The data block of a set-up with its ports turned from the application's numbering into the
// song's (matched by name); false for a record whose ports are not known, which goes on as it
// stands.
bool ConvertRemotePorts(const CBrevanoDoc& doc, DWORD kind, DWORD length, const void* data,
                        std::vector<BYTE>* out) {
  // The exact lengths guarantee that the words converted below exist in the block.
  const bool generic = kind == zep::transport::REMOTE_GENERIC && length == sizeof(zep::transport::GenericRemoteSettings);
  const bool device = kind == zep::transport::REMOTE_DEVICE && length == sizeof(zep::transport::DeviceRemoteSettings);
  if (!data || !(generic || device)) return false;
  out->assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + length);
  auto convert = [&](size_t word, bool output) {
    int appPort;
    // Copied bytewise because the offsets are into a plain byte buffer. Word 6, the third output
    // port of the device remote, starts at byte 24.
    std::memcpy(&appPort, out->data() + 4 * word, sizeof appPort);
    const DWORD song = output ? doc.MapAppOutputPort(appPort) : doc.MapAppInputPort(appPort);
    std::memcpy(out->data() + 4 * word, &song, sizeof song);
  };
  if (generic) {
    convert(1, false);  // "Driver"
  } else {
    for (size_t i = 0; i < 4; ++i) convert(i, false), convert(4 + i, true);
  }
  return true;
}

}  // namespace

// The outputs are written only on success. An empty or null block still succeeds, with length 0
// and null data; otherwise the caller owns the copy and frees it with CoTaskMemFree.
BOOL CBrevanoDoc::GetRemoteSetup(DWORD* kind, DWORD* length, void** data) const {
  if (!kind || !length || !data) return FALSE;
  ISongApp* app = GetSongApp();
  DWORD k = 0, n = 0;
  const void* block = nullptr;
  if (!app || !app->GetRemoteSetup(&k, &n, &block)) return FALSE;
  std::vector<BYTE> converted;
  const bool known = ConvertRemotePorts(*this, k, n, block, &converted);
  // Every answer carries a copy the caller may free, also for a record left as it stands.
  const BYTE* from = known ? converted.data() : static_cast<const BYTE*>(block);
  void* copy = nullptr;
  if (n && from) {
    copy = CoTaskMemAlloc(n);
    if (!copy) return FALSE;
    std::memcpy(copy, from, n);
  }
  *kind = k;
  *length = from ? n : 0;
  *data = copy;
  return TRUE;
}

BOOL CBrevanoDoc::ApplyRemoteSetup(DWORD kind, DWORD length, const void* data) {
  RemoteHost* remote = m_rt->remote;
  if (!remote) return FALSE;
  std::vector<BYTE> converted;
  const bool known = ConvertRemotePorts(*this, kind, length, data, &converted);
  // The record only points at the converted bytes, which must live until Command returns; by then
  // the remote has copied its settings.
  const RemoteSetupRecord setup{kind, length, known ? converted.data() : data};
  remote->Command(2, sizeof setup, &setup);
  // A new device remote starts with neither state of button 79 set, so without this push the
  // button would do nothing in an already modified song. The kind is read back to confirm that the
  // remote was installed.
  if (kind == zep::transport::REMOTE_DEVICE && remote->GetKind() == kind) PushModifiedState();
  tagMPNOTIFY n;
  InitNotifyRecord(&n);
  n.kind = MPNOTIFY_REMOTE;
  n.code = kind;
  Notify(&n, FALSE);
  return TRUE;
}

BOOL CBrevanoDoc::GetRemoteValue(DWORD* value) const {
  RemoteHost* remote = m_rt->remote;
  if (!remote || remote->GetKind() != zep::transport::REMOTE_DEVICE) return FALSE;
  // A null value pointer is turned down by the host's Query, which makes the answer FALSE.
  return remote->Query(5, sizeof(DWORD), value);
}
