/*
 * Keeps a song in memory as tracks that own blocks that own events, and serves it through the
 * host's COM methods. The address of a track, block or event doubles as its POSITION, and each
 * call resolves the handles from the track down. Reads go through Walk and Get; Set, Insert and
 * Delete work only between BeginEdit in mode 1 and EndEdit, and their notices also tell EndEdit
 * whether there is a step to keep for Undo. Meters and tempos are not stored apart: they are
 * worked out from the conductor track's meta events whenever a time is converted. The Add methods
 * build a song directly, without an edit, a notice or an undo step.
 */
#include "kadel/tests/fake/FakeHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace zep::kadel::test {

namespace {

// The handle is only compared with the addresses of live objects and is not followed before a
// match, so a position that matches nothing is an error code and not a crash.
POSITION Pos(const void* p) { return reinterpret_cast<POSITION>(const_cast<void*>(p)); }

// Kinds in this range keep their content in `data`; the others use `duration` and the four
// `bytes`. Reading, writing and dumping all branch on this test, so they must agree on it.
bool IsDataKind(DWORD kind) { return kind >= MPEVENT_SYSEX && kind <= MPEVENT_META; }

// The copy includes the terminator, so a five-letter name takes six WCHARs. It is task memory that
// passes to the caller, who releases it with CoTaskMemFree.
WCHAR* TaskString(const std::u16string& s) {
  auto* w = static_cast<WCHAR*>(CoTaskMemAlloc((s.size() + 1) * sizeof(WCHAR)));
  if (!w) return nullptr;
  std::memcpy(w, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
  return w;
}

// The same bit marks selection in the flags of tracks, blocks and events.
constexpr DWORD kSelected = 0x4;
constexpr int64_t kTicksPerQuarter = 960;

}  // namespace

FakeHost::FakeHost() : m_notify(this, IID_IMPNotifySink), m_points({&m_notify}) { NewSong(); }

FakeHost::~FakeHost() { m_notify.UnadviseAll(); }

// Handles into the former song stop resolving here, and its undo steps go too; ports, names and
// call counts carry over. The conductor track and its block have to exist before AddMeter and
// AddTempo, which look them up. The song starts in 4/4 (the 2 is a power of two) at 500000
// microseconds per quarter, which is 120 beats per minute.
void FakeHost::NewSong() {
  m_unreadable = nullptr;
  m_failTimeBase = false;
  m_tracks.clear();
  m_undo.clear();
  m_redo.clear();
  m_open = true;
  POSITION c = AddTrack(0, 0, 0, u"Conductor");
  AddBlock(c, 0, 0);
  AddMeter(0, 4, 2);
  AddTempo(0, 500000);
}

POSITION FakeHost::AddTrack(DWORD index, DWORD port, DWORD channel, const std::u16string& name) {
  auto t = std::make_unique<FakeTrack>();
  t->index = index;
  t->port = port;
  t->channel = channel;
  t->name = name;
  // Taken before the move, which leaves `t` null. The track itself stays at this address while the
  // list grows, so the returned handle holds.
  FakeTrack* raw = t.get();
  m_tracks.push_back(std::move(t));
  return Pos(raw);
}

// Blocks keep the order in which they were added and are not sorted by start. An unknown track
// gives null.
POSITION FakeHost::AddBlock(POSITION track, int64_t start, int64_t end, bool selected, DWORD kind) {
  FakeTrack* t = FindTrack(track);
  if (!t) return nullptr;
  auto b = std::make_unique<FakeBlock>();
  b->start = start;
  b->end = end;
  b->kind = kind;
  b->flags = selected ? kSelected : 0;
  FakeBlock* raw = b.get();
  t->blocks.push_back(std::move(b));
  return Pos(raw);
}

// Keeps `events` sorted by time, with a new event behind those of equal time. Placing 480 among 0,
// 480, 480, 960 steps back over 960 and stops after the second 480. `index` maps each event's
// address to its place in the list, so those places must stay valid while other events come and
// go.
void FakeHost::PlaceEvent(FakeBlock& b, std::unique_ptr<FakeEvent> e) {
  // Events mostly arrive in time order: look for the place from the end.
  auto at = b.events.end();
  while (at != b.events.begin() && (*std::prev(at))->time > e->time) --at;
  const FakeEvent* raw = e.get();
  b.index[raw] = b.events.insert(at, std::move(e));
}

namespace {
// Both containers have to change together, or FindEvent would return an event that is gone. The
// list entry goes first because its place is read from the index entry.
void EraseEvent(FakeBlock& b, const FakeEvent* e) {
  auto it = b.index.find(e);
  if (it == b.index.end()) return;
  b.events.erase(it->second);
  b.index.erase(it);
}
}  // namespace

// Stores its own copy of `e`. The block is searched for only within the given track, so a block of
// another track gives null.
POSITION FakeHost::AddEvent(POSITION track, POSITION block, const FakeEvent& e) {
  FakeTrack* t = FindTrack(track);
  FakeBlock* b = t ? FindBlock(t, block) : nullptr;
  if (!b) return nullptr;
  auto ev = std::make_unique<FakeEvent>(e);
  FakeEvent* raw = ev.get();
  PlaceEvent(*b, std::move(ev));
  return Pos(raw);
}

// The time counts from the start of the block, not of the song: Meters, Tempos and Delete add the
// block's start to it.
POSITION FakeHost::AddNote(POSITION track, POSITION block, int64_t time, BYTE key, BYTE velocity, DWORD duration,
                           DWORD channel, bool selected) {
  FakeEvent e;
  e.kind = MPEVENT_NOTE;
  e.time = time;
  e.bytes[0] = key;
  e.bytes[1] = velocity;
  e.duration = duration;
  e.channel = channel;
  e.flags = selected ? kSelected : 0;
  return AddEvent(track, block, e);
}

// `exp` is the power of two of the lower number, so 6/8 is passed as 6 and 3. The event has the
// form of a MIDI time signature, of which Meters reads the first three bytes.
void FakeHost::AddMeter(int64_t tick, BYTE numerator, BYTE exp) {
  FakeEvent e;
  e.kind = MPEVENT_META;
  e.time = tick;
  e.data = {0x58, numerator, exp, 24, 8};
  AddEvent(Conductor(), ConductorBlock(), e);
}

// The tempo is in microseconds per quarter, split high byte first as in a MIDI tempo event: 500000
// is 0x07A120 and is stored as 07 a1 20. Three bytes hold at most 0xFFFFFF.
void FakeHost::AddTempo(int64_t tick, DWORD us) {
  FakeEvent e;
  e.kind = MPEVENT_META;
  e.time = tick;
  e.data = {0x51, static_cast<BYTE>(us >> 16), static_cast<BYTE>(us >> 8), static_cast<BYTE>(us)};
  AddEvent(Conductor(), ConductorBlock(), e);
}

// Leaves one track selected at most. A handle that matches no track clears the selection.
void FakeHost::SetCurrentTrack(POSITION track) {
  for (auto& t : m_tracks) t->flags = Pos(t.get()) == track ? (t->flags | kSelected) : (t->flags & ~kSelected);
}

void FakeHost::AddPort(DWORD id, const std::u16string& name) { m_ports.emplace_back(id, name); }

void FakeHost::SetSongNames(const std::u16string& title, const std::u16string& path) {
  m_title = title;
  m_path = path;
}

// The conductor is known by its index of 0, not by its place in the list, so renumbering or
// deleting that track can leave none.
POSITION FakeHost::Conductor() const {
  for (auto& t : m_tracks)
    if (t->index == 0) return Pos(t.get());
  return nullptr;
}

POSITION FakeHost::ConductorBlock() const {
  FakeTrack* t = FindTrack(Conductor());
  return t && !t->blocks.empty() ? Pos(t->blocks.front().get()) : nullptr;
}

// Gives one line per track, block and event, indented by level and in list order, so two songs can
// be compared as text. A line made in the buffer is cut at 255 characters, which a long name can
// reach.
std::vector<std::string> FakeHost::Dump() const {
  std::vector<std::string> out;
  char line[256];
  for (const auto& t : m_tracks) {
    std::snprintf(line, sizeof line, "track %u kind %u port %u ch %d flags %u name %s", t->index, t->kind, t->port,
                  static_cast<int>(t->channel), t->flags, Utf16ToUtf8(t->name).c_str());
    out.push_back(line);
    for (const auto& b : t->blocks) {
      std::snprintf(line, sizeof line, "  block %lld-%lld kind %u flags %u name %s", static_cast<long long>(b->start),
                    static_cast<long long>(b->end), b->kind, b->flags, Utf16ToUtf8(b->name).c_str());
      out.push_back(line);
      for (const auto& e : b->events) {
        std::string s;
        std::snprintf(line, sizeof line, "    %lld kind %x ch %u flags %u", static_cast<long long>(e->time), e->kind,
                      e->channel, e->flags);
        // Moved into a string before the buffer is used again. Data bytes are then added one by
        // one, so a long message is not cut at the buffer's size.
        s = line;
        if (IsDataKind(e->kind)) {
          s += " data";
          for (BYTE c : e->data) {
            std::snprintf(line, sizeof line, " %02x", c);
            s += line;
          }
        } else {
          std::snprintf(line, sizeof line, " dur %u bytes %u %u %u %u", e->duration, e->bytes[0], e->bytes[1],
                        e->bytes[2], e->bytes[3]);
          s += line;
        }
        out.push_back(s);
      }
    }
  }
  return out;
}

// Looks up without adding an entry, so asking about a call does not change the counts. Writes
// refused by WriteAllowed are counted too.
int FakeHost::Calls(const std::string& name) const {
  auto it = m_calls.find(name);
  return it == m_calls.end() ? 0 : it->second;
}

FakeTrack* FakeHost::FindTrack(POSITION p) const {
  for (const auto& t : m_tracks)
    if (Pos(t.get()) == p) return t.get();
  return nullptr;
}

FakeBlock* FakeHost::FindBlock(FakeTrack* t, POSITION p) const {
  if (!t) return nullptr;
  for (const auto& b : t->blocks)
    if (Pos(b.get()) == p) return b.get();
  return nullptr;
}

// Uses the index, not a scan, which matters in a block of many thousands of notes. The cast
// pointer serves only as a key and may be stale.
FakeEvent* FakeHost::FindEvent(FakeBlock* b, POSITION p) const {
  if (!b) return nullptr;
  auto it = b->index.find(reinterpret_cast<const FakeEvent*>(p));
  return it == b->index.end() ? nullptr : it->second->get();
}

// The name is allocated only when the flags ask for it, and then belongs to the caller.
void FakeHost::FillTrack(const FakeTrack& t, _MPTRACKINFO* r, DWORD flags) const {
  *r = _MPTRACKINFO{};
  r->type = t.kind;
  r->flags = t.flags;
  r->port = t.port;
  r->channel = t.channel;
  r->transpose = t.transpose;
  r->index = t.index;
  if (flags & MPFILTER_NAME) r->name = TaskString(t.name);
}

void FakeHost::FillBlock(const FakeBlock& b, _MPBLOCKINFO* r, DWORD flags) const {
  *r = _MPBLOCKINFO{};
  r->type = b.kind;
  r->flags = b.flags;
  r->start = b.start;
  r->end = b.end;
  r->format = MPTIME_TICKS;
  r->linkTrack = b.linkTrack;
  r->linkBlock = b.linkBlock;
  if (flags & MPFILTER_NAME) r->name = TaskString(b.name);
}

// An event has no port of its own and reports its track's. Data bytes are handed out as a fresh
// task-memory copy, so the caller can keep them after the event changes, and has to free them.
void FakeHost::FillEvent(const FakeTrack& t, const FakeEvent& e, tagMPEVENT* r) const {
  *r = tagMPEVENT{};
  r->kind = e.kind;
  r->flags = e.flags;
  r->port = t.port;
  r->channel = e.channel;
  r->track = Pos(&t);
  r->time = e.time;
  r->format = MPTIME_TICKS;
  if (IsDataKind(e.kind)) {
    r->length = static_cast<DWORD>(e.data.size());
    if (!e.data.empty()) {
      r->data = static_cast<BYTE*>(CoTaskMemAlloc(e.data.size()));
      std::memcpy(r->data, e.data.data(), e.data.size());
    }
  } else {
    r->duration = e.duration;
    std::memcpy(r->bytes, e.bytes, 4);
  }
}

// One step of an enumeration at any level: finds the first match from `from` on, or from the start
// when it is null. `next` gets the element right after the match, whether or not that one passes
// the filter. With note A, meta B and note C and a filter for notes, the first call returns A with
// `next` at B; the second starts at B, skips it and returns C with `next` null.
HRESULT FakeHost::Walk(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter, POSITION from) {
  if (!m_open) return E_FAIL;
  if (!ids || !next) return E_POINTER;
  const bool selectedOnly = (filter & MPFILTER_SELECTED) != 0;
  // Running out of matches is S_OK with a null handle, not an error. A caller must test the
  // handle: after the last match `next` may still point at elements that the filter rejects.
  auto none = [&](POSITION& field) {
    field = nullptr;
    *next = nullptr;
    return S_OK;
  };
  // Tracks and blocks: the first match from `from` on; `fill` writes the record.
  auto walkList = [&](auto& list, POSITION& field, auto fill) -> HRESULT {
    bool started = from == nullptr;
    for (auto it = list.begin(); it != list.end(); ++it) {
      auto* x = it->get();
      if (!started) {
        started = Pos(x) == from;
        if (!started) continue;
      }
      // Kinds are bits, so a filter can admit several at once.
      if (!(x->kind & filter) || (selectedOnly && !(x->flags & kSelected))) continue;
      field = Pos(x);
      if (record) fill(*x);
      auto n = std::next(it);
      *next = n == list.end() ? nullptr : Pos(n->get());
      return S_OK;
    }
    // The starting element is not in this list, for example because it was deleted. That is kept
    // apart from a normal end.
    if (!started && from) return MP_E_POSITION;
    return none(field);
  };
  if (level == MPLEVEL_TRACK)
    return walkList(m_tracks, ids->track,
                    [&](const FakeTrack& t) { FillTrack(t, static_cast<_MPTRACKINFO*>(record), 0); });
  FakeTrack* t = FindTrack(ids->track);
  if (!t) return MP_E_POSITION;
  if (level == MPLEVEL_BLOCK)
    return walkList(t->blocks, ids->block,
                    [&](const FakeBlock& b) { FillBlock(b, static_cast<_MPBLOCKINFO*>(record), 0); });
  if (level != MPLEVEL_EVENT) return E_INVALIDARG;
  // Only the events of this track fail to read; the track and its blocks can still be listed.
  if (m_unreadable && ids->track == m_unreadable) return E_FAIL;
  FakeBlock* b = FindBlock(t, ids->block);
  if (!b) return MP_E_POSITION;
  auto it = b->events.begin();
  // Jumps straight to the element through the index. A scan from the front at each step would make
  // walking a block quadratic.
  if (from) {
    auto found = b->index.find(reinterpret_cast<const FakeEvent*>(from));
    if (found == b->index.end()) return MP_E_POSITION;
    it = found->second;
  }
  for (; it != b->events.end(); ++it) {
    FakeEvent* e = it->get();
    // The mask drops the filter's option bits, such as the one for selection, so they cannot be
    // taken for a kind.
    if (!(e->kind & filter & MPFILTER_ALLKINDS) || (selectedOnly && !(e->flags & kSelected))) continue;
    ids->event = Pos(e);
    if (record) FillEvent(*t, *e, static_cast<tagMPEVENT*>(record));
    auto n = std::next(it);
    *next = n == b->events.end() ? nullptr : Pos(n->get());
    return S_OK;
  }
  return none(ids->event);
}

STDMETHODIMP FakeHost::GetFirst(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) {
  ++m_calls["GetFirst"];
  return Walk(ids, level, record, next, filter, nullptr);
}

// `next` is both input and output. It goes to Walk by value as the starting point, so Walk is free
// to overwrite it. Calling again once it is null gives MP_E_POSITION.
STDMETHODIMP FakeHost::GetNext(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) {
  ++m_calls["GetNext"];
  if (!next || !*next) return MP_E_POSITION;
  return Walk(ids, level, record, next, filter, *next);
}

STDMETHODIMP FakeHost::GetPrev(MPOBJECTID*, int, void*, POSITION*, DWORD) { return E_NOTIMPL; }

// Only the handles down to the asked level have to be valid. Unlike a walk, this passes the
// caller's flags on, so it is the way to get names.
STDMETHODIMP FakeHost::Get(MPOBJECTID* ids, int level, void* record, DWORD flags) {
  if (!m_open) return E_FAIL;
  if (!ids || !record) return E_POINTER;
  FakeTrack* t = FindTrack(ids->track);
  if (!t) return MP_E_POSITION;
  if (level == MPLEVEL_TRACK) {
    FillTrack(*t, static_cast<_MPTRACKINFO*>(record), flags);
    return S_OK;
  }
  FakeBlock* b = FindBlock(t, ids->block);
  if (!b) return MP_E_POSITION;
  if (level == MPLEVEL_BLOCK) {
    FillBlock(*b, static_cast<_MPBLOCKINFO*>(record), flags);
    return S_OK;
  }
  if (m_unreadable && ids->track == m_unreadable) return E_FAIL;
  FakeEvent* e = FindEvent(b, ids->event);
  if (!e) return MP_E_POSITION;
  FillEvent(*t, *e, static_cast<tagMPEVENT*>(record));
  return S_OK;
}

// Gate for Set and Insert. A negative m_failAfter sets no limit; otherwise it is the number of
// writes still let through. With 2, two writes pass and the third and later ones fail. A write
// that passes here and then fails on a bad handle has used up its turn.
bool FakeHost::WriteAllowed(const char* call) {
  ++m_calls[call];
  if (m_edit != 1) return false;
  if (m_failAfter == 0) return false;
  if (m_failAfter > 0) --m_failAfter;
  return true;
}

// Format 0 counts as ticks. On failure `ticks` is left alone, so a block keeps its old start or
// end when Set gets a time that cannot be converted. The cast is needed because ConvertTime is not
// const, though it changes nothing in the host.
bool FakeHost::ToTicks(int64_t t, DWORD format, int64_t* ticks) const {
  if (format == MPTIME_TICKS || format == 0) {
    *ticks = t;
    return true;
  }
  int64_t out = 0;
  if (FAILED(const_cast<FakeHost*>(this)->ConvertTime(t, format, 0, &out, MPTIME_TICKS, 0))) return false;
  *ticks = out;
  return true;
}

// For tracks and blocks the mask picks the fields to write. For events it matters only for
// selection: any mask other than selection alone rewrites time, kind, channel and content from the
// record, so the record must be complete.
STDMETHODIMP FakeHost::Set(MPOBJECTID* ids, int level, const void* record, DWORD mask) {
  if (!ids || !record) return E_POINTER;
  if (!WriteAllowed("Set")) return E_FAIL;
  FakeTrack* t = FindTrack(ids->track);
  if (!t) return MP_E_POSITION;
  if (level == MPLEVEL_TRACK) {
    const auto* r = static_cast<const _MPTRACKINFO*>(record);
    if (mask & 0x1) t->kind = r->type;
    if (mask & 0x10) t->port = r->port;
    if (mask & 0x20) t->channel = r->channel;
    if (mask & 0x80) t->transpose = r->transpose;
    if (mask & 0x100) t->index = r->index;
    if ((mask & 0x200) && r->name) t->name = r->name;
    // These two flag bits each send a notice with a code of their own, ahead of the general one. A
    // mask of 0x3000 therefore sends three notices.
    if (mask & 0x1000) {
      t->flags = (t->flags & ~1u) | (r->flags & 1u);
      Notify(MPNOTIFY_EDIT, 0x11000, level, ids);
    }
    if (mask & 0x2000) {
      t->flags = (t->flags & ~2u) | (r->flags & 2u);
      Notify(MPNOTIFY_EDIT, 0x12000, level, ids);
    }
    Notify(MPNOTIFY_EDIT, 0, level, ids);
    return S_OK;
  }
  FakeBlock* b = FindBlock(t, ids->block);
  if (!b) return MP_E_POSITION;
  if (level == MPLEVEL_BLOCK) {
    const auto* r = static_cast<const _MPBLOCKINFO*>(record);
    if (mask & 0x1) b->kind = r->type;
    if (mask & 0x10) ToTicks(r->start, r->format, &b->start);
    if (mask & 0x20) ToTicks(r->end, r->format, &b->end);
    if ((mask & 0x200) && r->name) b->name = r->name;
    if (mask & 0x2000) b->flags = (b->flags & ~2u) | (r->flags & 2u);
    // Comes after the single-bit case, so when both bits are in the mask the record's flags win as
    // a whole.
    if (mask & 0x8000) b->flags = r->flags;
    // The links are copied whatever the mask says, so a record that was not first read with Get
    // replaces them.
    b->linkTrack = r->linkTrack;
    b->linkBlock = r->linkBlock;
    Notify(MPNOTIFY_EDIT, 0, level, ids);
    return S_OK;
  }
  FakeEvent* e = FindEvent(b, ids->event);
  if (!e) return MP_E_POSITION;
  const auto* r = static_cast<const tagMPEVENT*>(record);
  if (mask & MPMASK_SELECTION) e->flags = (e->flags & ~kSelected) | (r->flags & kSelected);
  // A pure selection change is announced as MPNOTIFY_SELECT, which Notify does not count as a
  // change. An edit that only selects events leaves no undo step.
  if (mask == MPMASK_SELECTION) {
    Notify(MPNOTIFY_SELECT, 0, level, ids);
    return S_OK;
  }
  int64_t ticks = 0;
  if (!ToTicks(r->time, r->format, &ticks)) return E_FAIL;
  // The song keeps the low 32 bits of a tick time.
  auto moved = std::make_unique<FakeEvent>(*e);
  moved->kind = r->kind;
  // A time of -480 becomes 4294966816 and so sorts towards the end of the block.
  moved->time = static_cast<int64_t>(static_cast<uint32_t>(ticks));
  moved->channel = r->channel;
  if (IsDataKind(r->kind)) {
    // A null `data` gives an empty range, so the event ends up with no bytes. Insert refuses such
    // a record.
    moved->data.assign(r->data, r->data + (r->data ? r->length : 0));
  } else {
    moved->duration = r->duration;
    std::memcpy(moved->bytes, r->bytes, 4);
    moved->data.clear();
  }
  // Re-placed in time order, keeping its position.
  auto it = b->index.at(e);
  // Taking ownership out of the list first keeps the event alive through the erase, at the same
  // address and so with the same handle. The new values have to be in it before PlaceEvent, which
  // sorts by time. Even with an unchanged time the event ends up behind others at that time.
  std::unique_ptr<FakeEvent> keep = std::move(*it);
  b->events.erase(it);
  b->index.erase(e);
  *keep = *moved;
  PlaceEvent(*b, std::move(keep));
  Notify(MPNOTIFY_EDIT, 0, level, ids);
  return S_OK;
}

// Creates blocks and events, not tracks. The new handle is written into `ids` before the notice
// goes out, so sinks see it as well as the caller.
STDMETHODIMP FakeHost::Insert(MPOBJECTID* ids, int level, const void* record) {
  if (!ids || !record) return E_POINTER;
  if (!WriteAllowed("Insert")) return E_FAIL;
  FakeTrack* t = FindTrack(ids->track);
  if (!t) return MP_E_POSITION;
  if (level == MPLEVEL_BLOCK) {
    const auto* r = static_cast<const _MPBLOCKINFO*>(record);
    auto b = std::make_unique<FakeBlock>();
    b->kind = r->type;
    // Both times must convert before the block joins the track; on failure it is freed and the
    // song is unchanged.
    if (!ToTicks(r->start, r->format, &b->start) || !ToTicks(r->end, r->format, &b->end)) return E_FAIL;
    if (r->name) b->name = r->name;
    ids->block = Pos(b.get());
    t->blocks.push_back(std::move(b));
    Notify(MPNOTIFY_EDIT, 0, level, ids);
    return S_OK;
  }
  if (level != MPLEVEL_EVENT) return E_FAIL;
  FakeBlock* b = FindBlock(t, ids->block);
  if (!b) return MP_E_POSITION;
  const auto* r = static_cast<const tagMPEVENT*>(record);
  auto e = std::make_unique<FakeEvent>();
  int64_t ticks = 0;
  if (!ToTicks(r->time, r->format, &ticks)) return E_FAIL;
  e->kind = r->kind;
  // Selection is the one flag taken over from the record.
  e->flags = r->flags & kSelected;
  e->time = static_cast<int64_t>(static_cast<uint32_t>(ticks));
  e->channel = r->channel;
  if (IsDataKind(r->kind)) {
    if (!r->data || !r->length) return E_FAIL;
    e->data.assign(r->data, r->data + r->length);
  } else {
    e->duration = r->duration;
    std::memcpy(e->bytes, r->bytes, 4);
  }
  // Must come before the move, after which `e` is null.
  ids->event = Pos(e.get());
  PlaceEvent(*b, std::move(e));
  Notify(MPNOTIFY_EDIT, 0, level, ids);
  return S_OK;
}

STDMETHODIMP FakeHost::Move(int, MPOBJECTID*, MPOBJECTID*, int64_t, _MPTIME_FORMAT) { return E_NOTIMPL; }

// Has its own failure counter, m_failDeletesAfter, which works like the one in WriteAllowed, so
// deletes can be made to fail while other writes pass. Any level other than track or block is
// treated as an event.
STDMETHODIMP FakeHost::Delete(int level, MPOBJECTID* ids) {
  if (!ids) return E_POINTER;
  ++m_calls["Delete"];
  if (m_edit != 1 || m_failDeletesAfter == 0) return E_FAIL;
  if (m_failDeletesAfter > 0) --m_failDeletesAfter;
  FakeTrack* t = FindTrack(ids->track);
  if (!t) return MP_E_POSITION;
  if (level == MPLEVEL_TRACK) {
    m_tracks.remove_if([&](const auto& x) { return x.get() == t; });
  } else {
    FakeBlock* b = FindBlock(t, ids->block);
    if (!b) return MP_E_POSITION;
    if (level == MPLEVEL_BLOCK) {
      t->blocks.remove_if([&](const auto& x) { return x.get() == b; });
    } else {
      FakeEvent* e = FindEvent(b, ids->event);
      if (!e) return MP_E_POSITION;
      // The song's meter and tempo at its start stay.
      const bool anchor = t->index == 0 && e->kind == MPEVENT_META && b->start + e->time == 0 && !e->data.empty() &&
                          (e->data[0] == 0x58 || e->data[0] == 0x51);
      // Reports success although the event stays, and sends no notice, so this alone does not make
      // the edit count as changed.
      if (anchor) return S_OK;
      EraseEvent(*b, e);
    }
  }
  Notify(MPNOTIFY_EDIT, 0, level, ids);
  return S_OK;
}

// m_edit is -1 with no edit open, else the mode. Edits do not nest. Mode 0 opens an edit in which
// writes are refused and which leaves no undo step. Mode 1 copies the whole song first, so its
// cost grows with the song.
STDMETHODIMP FakeHost::BeginEdit(int mode, const WCHAR* undoName) {
  ++m_calls["BeginEdit"];
  if (!undoName) return E_POINTER;
  if (mode != 0 && mode != 1) return E_INVALIDARG;
  if (!m_open || m_edit >= 0) return E_FAIL;
  m_edit = mode;
  m_editName = undoName;
  m_editChanged = false;
  if (mode == 1) m_before = Copy(m_tracks);
  return S_OK;
}

// `commit` affects only the return value: changes made during the edit stay in the song either
// way, and a changed edit leaves an undo step even without commit.
STDMETHODIMP FakeHost::EndEdit(BOOL commit) {
  ++m_calls["EndEdit"];
  if (m_edit < 0) return E_FAIL;
  const bool undoable = m_edit == 1;
  m_edit = -1;
  // As the song does, an edit that changed nothing leaves no step.
  if (undoable && !m_editChanged) {
    m_before.clear();
    return commit ? S_OK : MP_S_NOCOMMIT;
  }
  if (undoable) {
    m_undo.emplace_back(m_editName, std::move(m_before));
    // The redo steps hold songs that followed from the state before this edit, so they no longer
    // apply.
    m_redo.clear();
    return commit ? S_OK : MP_S_NOCOMMIT;
  }
  return S_OK;
}

STDMETHODIMP FakeHost::GetUndoName(WCHAR** name, BOOL redo) {
  if (!name) return E_POINTER;
  const auto& stack = redo ? m_redo : m_undo;
  if (stack.empty()) return E_FAIL;
  *name = TaskString(stack.back().first);
  return S_OK;
}

// Trades the current song for the saved one and keeps the step's name. With song S2 and an undo
// step "Paste" holding S1, the song becomes S1 and the redo stack gets "Paste" with S2. The
// restored objects are copies with new addresses, so handles must be fetched again, and no notice
// is sent.
STDMETHODIMP FakeHost::Undo(BOOL redo) {
  auto& from = redo ? m_redo : m_undo;
  auto& to = redo ? m_undo : m_redo;
  if (from.empty() || m_edit >= 0) return E_FAIL;
  to.emplace_back(from.back().first, Copy(m_tracks));
  m_tracks = std::move(from.back().second);
  from.pop_back();
  return S_OK;
}

// Tracks and blocks are copied field by field, so a field added to either must be added here too
// or undo loses it. Events are copied whole.
FakeHost::Song FakeHost::Copy(const Song& song) {
  Song out;
  for (const auto& t : song) {
    auto nt = std::make_unique<FakeTrack>();
    nt->kind = t->kind;
    nt->flags = t->flags;
    nt->port = t->port;
    nt->channel = t->channel;
    nt->transpose = t->transpose;
    nt->index = t->index;
    nt->name = t->name;
    for (const auto& b : t->blocks) {
      auto nb = std::make_unique<FakeBlock>();
      nb->kind = b->kind;
      nb->flags = b->flags;
      nb->start = b->start;
      nb->end = b->end;
      nb->name = b->name;
      nb->linkTrack = b->linkTrack;
      nb->linkBlock = b->linkBlock;
      for (const auto& e : b->events) {
        nb->events.push_back(std::make_unique<FakeEvent>(*e));
        // The index is rebuilt for the copies; the old one is keyed by the original events and
        // points into their list.
        nb->index[nb->events.back().get()] = std::prev(nb->events.end());
      }
      nt->blocks.push_back(std::move(nb));
    }
    out.push_back(std::move(nt));
  }
  return out;
}

// Lists the meter changes in time order with the measure each one starts. The list is never empty,
// which TimeToPosition and PositionToTime rely on.
std::vector<FakeHost::Meter> FakeHost::Meters() const {
  std::vector<std::pair<int64_t, std::pair<BYTE, BYTE>>> raw;
  if (FakeTrack* c = FindTrack(Conductor()))
    for (const auto& b : c->blocks)
      for (const auto& e : b->events)
        if (e->kind == MPEVENT_META && e->data.size() >= 3 && e->data[0] == 0x58)
          raw.push_back({b->start + e->time, {e->data[1], e->data[2]}});
  // A stable sort keeps changes at the same tick in song order, so that the last of them wins
  // below.
  std::stable_sort(raw.begin(), raw.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Meter> out;
  int64_t tick = 0;
  DWORD measure = 1;
  BYTE num = 4, exp = 2;
  for (const auto& r : raw) {
    // A 4/4 measure is 4 * 960 * 4 >> 2 = 3840 ticks. The lower bound of 1 avoids a division by
    // zero when a large exponent shifts everything out.
    const int64_t measureTicks = std::max<int64_t>(1, num * kTicksPerQuarter * 4 >> exp);
    // Rounds up, so a measure cut short by a change still counts. A change at tick 5000 in 4/4
    // gives (5000 + 3839) / 3840 = 2 and starts measure 3, just as one at 7680 does.
    measure += static_cast<DWORD>((r.first - tick + measureTicks - 1) / measureTicks);
    tick = r.first;
    num = r.second.first ? r.second.first : 4;
    exp = r.second.second;
    if (!out.empty() && out.back().tick == tick) out.pop_back();
    out.push_back({tick, measure, num, exp});
  }
  // Covers the stretch before the first change with 4/4 from measure 1, the same values the loop
  // starts with.
  if (out.empty() || out.front().tick > 0) out.insert(out.begin(), Meter{0, 1, 4, 2});
  return out;
}

std::vector<std::pair<int64_t, DWORD>> FakeHost::Tempos() const {
  std::vector<std::pair<int64_t, DWORD>> out;
  if (FakeTrack* c = FindTrack(Conductor()))
    for (const auto& b : c->blocks)
      for (const auto& e : b->events)
        if (e->kind == MPEVENT_META && e->data.size() >= 4 && e->data[0] == 0x51) {
          const DWORD us = (DWORD{e->data[1]} << 16) | (DWORD{e->data[2]} << 8) | e->data[3];
          // A tempo of zero falls back to the default, so ConvertTime never divides by zero.
          out.emplace_back(b->start + e->time, us ? us : 500000);
        }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (out.empty() || out.front().first > 0) out.insert(out.begin(), {0, 500000});
  return out;
}

// Converts between ticks and 100-ns units by walking the tempo list. The extension checks come
// first, so an extension of 1 is refused even when both formats are the same.
STDMETHODIMP FakeHost::ConvertTime(int64_t time, _MPTIME_FORMAT from, DWORD fromExt, int64_t* out,
                                   _MPTIME_FORMAT to, DWORD toExt) {
  if (!out) return E_POINTER;
  if (from == MPTIME_SAMPLES || to == MPTIME_SAMPLES || fromExt > 1 || toExt > 1) return MP_E_TIMEFORMAT;
  if (fromExt == 1 || toExt == 1) return MP_E_TIMECONVERT;
  if (from == to) {
    *out = time;
    return S_OK;
  }
  const auto tempos = Tempos();
  // 100-ns units per tick at a tempo: us * 10 / 960.
  if (from == MPTIME_TICKS && to == MPTIME_REALTIME) {
    // Adds up the time spent in each tempo stretch before `time`. 960 ticks at 500000 give 960 *
    // 500000 * 10 / 960 = 5000000 units, half a second.
    double real = 0;
    for (size_t i = 0; i < tempos.size(); ++i) {
      const int64_t start = tempos[i].first;
      const int64_t end = i + 1 < tempos.size() ? tempos[i + 1].first : INT64_MAX;
      if (time <= start) break;
      const int64_t span = std::min(time, end) - start;
      real += static_cast<double>(span) * tempos[i].second * 10.0 / kTicksPerQuarter;
    }
    *out = static_cast<int64_t>(real + 0.5);
    return S_OK;
  }
  if (from == MPTIME_REALTIME && to == MPTIME_TICKS) {
    // The reverse walk uses up the time stretch by stretch. With 500000 at tick 0 and 1000000 at
    // tick 960, a time of 10000000 spends 5000000 on the first 960 ticks and the rest on 480 more,
    // giving 1440. The last stretch is endless, so the loop always finds a place.
    double remaining = static_cast<double>(time);
    double ticks = 0;
    for (size_t i = 0; i < tempos.size(); ++i) {
      const double perTick = tempos[i].second * 10.0 / kTicksPerQuarter;
      const bool last = i + 1 == tempos.size();
      const double span = last ? INFINITY : static_cast<double>(tempos[i + 1].first - tempos[i].first) * perTick;
      if (remaining <= span) {
        ticks = static_cast<double>(tempos[i].first) + remaining / perTick;
        break;
      }
      remaining -= span;
    }
    *out = static_cast<int64_t>(ticks + 0.5);
    return S_OK;
  }
  return MP_E_TIMEFORMAT;
}

// Measures and beats count from 1, ticks from 0. In plain 4/4, tick 5000 is 1160 ticks into
// measure 2, which is beat 2, tick 200. Outputs the caller does not want may be null.
STDMETHODIMP FakeHost::TimeToPosition(int64_t time, _MPTIME_FORMAT format, DWORD, int* measure, int* beat,
                                      UINT* tick) {
  if (format != MPTIME_TICKS) return MP_E_TIMEFORMAT;
  const auto meters = Meters();
  const Meter* m = &meters.front();
  for (const auto& x : meters)
    if (x.tick <= time) m = &x;
  const int64_t beatTicks = std::max<int64_t>(1, kTicksPerQuarter * 4 >> m->exp);
  const int64_t measureTicks = beatTicks * m->numerator;
  const int64_t d = time - m->tick;
  if (measure) *measure = static_cast<int>(m->measure + d / measureTicks);
  if (beat) *beat = static_cast<int>((d % measureTicks) / beatTicks) + 1;
  if (tick) *tick = static_cast<UINT>(d % beatTicks);
  return S_OK;
}

// The reverse of TimeToPosition: measure 2, beat 2, tick 200 in 4/4 gives 3840 + 960 + 200 = 5000.
// The meter is chosen by measure number, so a position past a change is counted from that change.
STDMETHODIMP FakeHost::PositionToTime(int measure, int beat, UINT tick, int64_t* out, _MPTIME_FORMAT format,
                                      DWORD) {
  if (!out) return E_POINTER;
  if (format != MPTIME_TICKS) return MP_E_TIMEFORMAT;
  const auto meters = Meters();
  const Meter* m = &meters.front();
  for (const auto& x : meters)
    if (static_cast<int>(x.measure) <= measure) m = &x;
  const int64_t beatTicks = std::max<int64_t>(1, kTicksPerQuarter * 4 >> m->exp);
  *out = m->tick + (measure - static_cast<int>(m->measure)) * beatTicks * m->numerator + (beat - 1) * beatTicks + tick;
  return S_OK;
}

STDMETHODIMP FakeHost::GetTimeBase(int kind, int* out) {
  if (m_failTimeBase) return E_FAIL;
  if (kind != 2) return MP_E_TIMEBASE;
  if (!out) return E_POINTER;
  *out = static_cast<int>(kTicksPerQuarter);
  return S_OK;
}

STDMETHODIMP FakeHost::GetHostInfo(WCHAR** appName, DWORD* version) {
  if (appName) *appName = TaskString(u"Zep");
  if (version) *version = 0;
  return S_OK;
}

STDMETHODIMP FakeHost::GetSongNames(WCHAR** title, WCHAR** pathName) {
  if (!title || !pathName) return E_INVALIDARG;
  if (!m_open) return E_FAIL;
  *title = TaskString(m_title);
  *pathName = TaskString(m_path);
  return S_OK;
}

// Returns the meter in force at `time` as three 32-bit numbers: measure, numerator and exponent. A
// `nextTime` of 0 means that no later change follows.
STDMETHODIMP FakeHost::GetData(REFGUID key, int64_t time, int64_t* nextTime, DWORD size, void* data) {
  if (key != MPDATA_METER) return E_NOTIMPL;
  if (size != MPDATA_METER_SIZE) return E_INVALIDARG;
  if (!data) return E_POINTER;
  const auto meters = Meters();
  size_t at = 0;
  for (size_t i = 0; i < meters.size(); ++i)
    if (meters[i].tick <= time) at = i;
  const int32_t rec[3] = {static_cast<int32_t>(meters[at].measure), meters[at].numerator, meters[at].exp};
  std::memcpy(data, rec, sizeof rec);
  if (nextTime) *nextTime = at + 1 < meters.size() ? meters[at + 1].tick : 0;
  return S_OK;
}

STDMETHODIMP FakeHost::GetPortList(BOOL songPorts, MPPORTLIST* out) {
  if (!out) return E_POINTER;
  out->count = static_cast<DWORD>(m_ports.size());
  // Room for at least one entry is asked for, so a null result means lack of memory and not an
  // empty port list. The array and each name in it are separate allocations, all the caller's to
  // free.
  out->entries = static_cast<MPPORTINFO*>(CoTaskMemAlloc(sizeof(MPPORTINFO) * (m_ports.empty() ? 1 : m_ports.size())));
  if (!out->entries) return E_OUTOFMEMORY;
  for (size_t i = 0; i < m_ports.size(); ++i) {
    out->entries[i] = MPPORTINFO{};
    out->entries[i].port = m_ports[i].first;
    out->entries[i].name = TaskString(m_ports[i].second);
  }
  return S_OK;
}

STDMETHODIMP FakeHost::EnumConnectionPoints(IEnumConnectionPoints** out) { return m_points.Enum(out); }
STDMETHODIMP FakeHost::FindConnectionPoint(REFIID iid, IConnectionPoint** out) { return m_points.Find(iid, out); }

// Sinks run inside this call, before the write returns to its caller. The notice lives on the
// stack, so a sink must copy what it wants to keep. Only MPNOTIFY_EDIT during a mode 1 edit marks
// the edit as changed.
void FakeHost::Notify(const GUID& kind, DWORD code, int level, const MPOBJECTID* ids) {
  if (m_edit == 1 && kind == MPNOTIFY_EDIT) m_editChanged = true;
  tagMPNOTIFY n{};
  n.kind = kind;
  n.format = MPTIME_TICKS;
  n.code = code;
  n.level = static_cast<DWORD>(level);
  if (ids) n.first = *ids;
  m_notify.ForEach<IMPNotifySink>([&](IMPNotifySink* sink) { sink->OnNotify(&n); });
}

}  // namespace zep::kadel::test
