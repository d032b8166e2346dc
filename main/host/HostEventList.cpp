/*
 * Keeps events in a doubly linked list whose nodes are slots of a vector, and lets plug-ins work
 * on it through an interface. Host code inserts, appends and removes entries, and an entry taken
 * out carries its memory to the taker. HandSliceToPlugin locks the list, sets its range, time
 * converter and call serial, and calls the plug-in, which walks and edits through the methods
 * starting with I. Insertions, and deletions of song events, are held as a state on the entry
 * until EndPluginCall turns it into lasting flags.
 */
#include "main/host/HostEventList.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "main/host/EventConversion.h"
#include "main/host/SongValues.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/TaskMemory.h"

using zep::host::IsDataKind;

namespace {
// Generations are unique across lists, so a position of one list never resolves in another.
std::atomic<uint32_t> g_nextGeneration{1};

constexpr DWORD kReadOnlyOccasions = MPOCCASION_AUDIOBLOCK | MPOCCASION_REALTIME | MPOCCASION_INPUT2;
// Of the played output chunk a plug-in may still take events out, so that they are not played
// (a muted channel's notes).
constexpr DWORD kNoDeleteOccasions = kReadOnlyOccasions & ~MPOCCASION_REALTIME;

// Copies the event's own memory (data block or path) into new task memory.
bool DuplicateEventMemory(tagMPEVENT* ev) {
  if (IsDataKind(ev->kind)) {
    if (!ev->data) return true;
    auto* p = static_cast<BYTE*>(SongTaskAlloc(ev->length));
    if (!p) {
      // The pointer still names the source's block here; left in place, a later FreeData would
      // free memory this event does not own.
      ev->data = nullptr;
      ev->length = 0;
      return false;
    }
    std::memcpy(p, ev->data, ev->length);
    ev->data = p;
  } else if (ev->kind == EVK_AUDIO) {
    if (!ev->path) return true;
    ev->path = SongTaskWideDup(ev->path);
    if (!ev->path) return false;
  }
  return true;
}
}  // namespace

// ---- HostEventEntry ----

void HostEventEntry::Init() { *this = HostEventEntry(); }

void HostEventEntry::FreeData() {
  if (IsDataKind(event.kind)) {
    SongTaskFree(event.data);
    event.data = nullptr;
  } else if (event.kind == EVK_AUDIO) {
    SongTaskFree(event.path);
    event.path = nullptr;
  }
}

BOOL HostEventEntry::SetFromSong(const SongEventData& d, DWORD port, POSITION track, int channel, int64_t tick) {
  // Init drops pointers without freeing them, so an entry that still owns memory needs FreeData
  // first.
  Init();
  if (FAILED(SongEventToRecord(d, &event, 0))) {
    FreeData();
    Init();
    return FALSE;
  }
  // Marks a song event: IDelete keeps such an entry and only sets its state, whereas one without
  // origin is removed at once.
  origin = 1;
  event.port = port;
  event.track = track;
  event.time = tick;
  if (channel != -1) event.channel = static_cast<DWORD>(channel);
  return TRUE;
}

BOOL HostEventEntry::SetFromSong(const SongEventData& d, DWORD port, POSITION track, int channel) {
  return SetFromSong(d, port, track, channel, d.time);
}

HRESULT HostEventEntry::ToSong(SongEventData* d) const {
  HRESULT hr = RecordToSongEvent(&event, d, 0);
  if (SUCCEEDED(hr)) d->time = static_cast<int>(event.time);
  return hr;
}

HRESULT HostEventEntry::SetEvent(const tagMPEVENT& rec) {
  if (IsDataKind(rec.kind) && !rec.data) return S_OK;
  tagMPEVENT copy = rec;
  // The copy is made before the old memory goes, so a failure leaves the event intact, and a
  // record that points into this entry's own data can still be read.
  if (!DuplicateEventMemory(&copy)) return E_OUTOFMEMORY;
  FreeData();
  event = copy;
  return S_OK;
}

// With lend the record points at the entry's own memory and is good only as long as the entry
// keeps it; otherwise the receiver gets a copy of its own.
HRESULT HostEventEntry::CopyOut(tagMPEVENT* rec, bool lend) const {
  *rec = event;
  if (!lend && !DuplicateEventMemory(rec)) {
    rec->length = 0;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// ---- CHostEventList: the list ----

CHostEventList::CHostEventList(CBrevanoDoc* song, int mode) : m_song(song), m_mode(mode) {
  // Entries handed to plug-ins are stored in ticks, so with this format ToListFormat works before
  // any time converter is set.
  m_range.format = MPTIME_TICKS;
  m_generationBase = 0;
  Reserve(256);
}

CHostEventList::~CHostEventList() { FreePluginEventList(); }

void CHostEventList::Reserve(int entries, int held) {
  m_slots.reserve(entries);
  m_free.reserve(entries);
  m_held.reserve(held);
}

// A free slot is reused before the vector grows. Growth can move the slots, so references and
// pointers to entries must not be kept across this call.
int CHostEventList::NewSlot() {
  int i;
  if (!m_free.empty()) {
    i = m_free.back();
    m_free.pop_back();
  } else {
    m_slots.emplace_back();
    i = static_cast<int>(m_slots.size()) - 1;
  }
  Slot& s = m_slots[i];
  // A fresh generation for each use makes positions of the slot's former entry stop matching.
  s.generation = g_nextGeneration.fetch_add(1, std::memory_order_relaxed);
  s.live = true;
  s.prev = s.next = -1;
  s.movedInCall = 0;
  return i;
}

// Only resets the slot: the entry must be unlinked already and its memory freed or handed over.
void CHostEventList::FreeSlot(int i) {
  m_slots[i].live = false;
  m_slots[i].entry = HostEventEntry();
  m_free.push_back(i);
}

void CHostEventList::Link(int i, int before) {
  Slot& s = m_slots[i];
  if (before < 0) {
    s.prev = m_tail;
    s.next = -1;
    if (m_tail >= 0) m_slots[m_tail].next = i;
    else m_head = i;
    m_tail = i;
  } else {
    Slot& b = m_slots[before];
    s.next = before;
    s.prev = b.prev;
    if (b.prev >= 0) m_slots[b.prev].next = i;
    else m_head = i;
    b.prev = i;
  }
  ++m_count;
}

// The slot stays live with its generation, so ISet can link it elsewhere and the plug-in's
// position still holds.
void CHostEventList::Unlink(int i) {
  Slot& s = m_slots[i];
  if (s.prev >= 0) m_slots[s.prev].next = s.next;
  else m_head = s.next;
  if (s.next >= 0) m_slots[s.next].prev = s.prev;
  else m_tail = s.prev;
  s.prev = s.next = -1;
  --m_count;
}

// The generation fills the high 32 bits and the index plus one the low: slot 0 with generation 5
// gives 0x500000001. The plus one lets a low half of 0, as in a null position, stand for no entry.
POSITION CHostEventList::PosOf(int i) const {
  if (i < 0) return nullptr;
  const uint64_t v = (static_cast<uint64_t>(m_slots[i].generation) << 32) | static_cast<uint32_t>(i + 1);
  return reinterpret_cast<POSITION>(static_cast<uintptr_t>(v));
}

int CHostEventList::IndexOf(POSITION pos) const {
  const uint64_t v = reinterpret_cast<uintptr_t>(pos);
  const int64_t i = static_cast<int64_t>(v & 0xFFFFFFFFu) - 1;
  if (i < 0 || i >= static_cast<int64_t>(m_slots.size())) return -1;
  const Slot& s = m_slots[i];
  // A position kept past a Remove fails here and gives -1, even when the slot already holds
  // another entry.
  if (!s.live || s.generation != static_cast<uint32_t>(v >> 32)) return -1;
  return static_cast<int>(i);
}

HostEventEntry* CHostEventList::EntryAt(POSITION pos) {
  const int i = IndexOf(pos);
  return i < 0 ? nullptr : &m_slots[i].entry;
}

POSITION CHostEventList::GetNextPosition(POSITION pos) const {
  const int i = IndexOf(pos);
  return i < 0 ? nullptr : PosOf(m_slots[i].next);
}

// The search only goes forward, so a hint must lie at or before the right place; a stale or null
// one falls back to the head. Equal times keep their order of insertion: 10 put into 0, 10, 20
// lands just before the 20.
POSITION CHostEventList::InsertSorted(POSITION hint, const HostEventEntry& entry) {
  int from = hint ? IndexOf(hint) : m_head;
  if (from < 0) from = m_head;
  const int i = NewSlot();
  m_slots[i].entry = entry;
  const int64_t t = entry.event.time;
  int at = from;
  while (at >= 0 && m_slots[at].entry.event.time <= t) at = m_slots[at].next;
  Link(i, at);
  return PosOf(i);
}

POSITION CHostEventList::Append(const HostEventEntry& entry) {
  const int i = NewSlot();
  m_slots[i].entry = entry;
  Link(i, -1);
  return PosOf(i);
}

// With out, the caller takes over the event's memory; without it, the memory is freed.
bool CHostEventList::Remove(POSITION pos, HostEventEntry* out) {
  const int i = IndexOf(pos);
  if (i < 0) return false;
  if (out) *out = m_slots[i].entry;
  else m_slots[i].entry.FreeData();
  Unlink(i);
  m_slots[i].entry = HostEventEntry();
  FreeSlot(i);
  return true;
}

void CHostEventList::MergeFrom(CHostEventList& other) {
  POSITION hint = nullptr;
  HostEventEntry e;
  while (other.m_head >= 0) {
    other.Remove(other.PosOf(other.m_head), &e);
    // The last inserted position serves as the next hint, which saves a search from the head but
    // needs other to be in time order.
    hint = InsertSorted(hint, e);
  }
}

void CHostEventList::FreePluginEventList() {
  while (m_head >= 0) Remove(PosOf(m_head), nullptr);
}

bool CHostEventList::PassesFilter(DWORD port, POSITION track) const {
  auto lists = [](const INTLIST* l, int v) {
    // A null list lets everything through, but a list with count 0 lets nothing through.
    if (!l) return true;
    for (DWORD i = 0; i < l->count; ++i)
      if (l->values && l->values[i] == v) return true;
    return false;
  };
  // Filter values are 32-bit: track positions compare by their low 32 bits.
  const int trackWord = static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(track)));
  return lists(m_portFilter, static_cast<int>(port)) && lists(m_trackFilter, trackWord);
}

void CHostEventList::EndPluginCall() {
  for (int i = m_head; i >= 0; i = m_slots[i].next) {
    HostEventEntry& e = m_slots[i].entry;
    // With the state cleared, an event inserted by one plug-in can be met by the next.
    e.flags |= e.state;
    e.state = 0;
  }
  // ISetFilter stores the pointers without copying the lists, so these must stay alive until they
  // are dropped here.
  m_portFilter = m_trackFilter = nullptr;
  m_lending = false;
}

bool CHostEventList::ToListFormat(int64_t time, DWORD from, int64_t* out) const {
  if (from == m_range.format) {
    *out = time;
    return true;
  }
  if (!m_time) return false;
  return SUCCEEDED(m_time->ConvertTime(time, from, m_range.extension, out, m_range.format, m_range.extension));
}

// ---- The plug-in's interface ----

STDMETHODIMP CHostEventList::Iface::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == zep::uuidof<IMPEventListLocal>()) {
    *ppv = static_cast<IMPEventListLocal*>(this);
    return S_OK;
  }
  if (riid == zep::uuidof<IMPEventLending>()) {
    *ppv = static_cast<IMPEventLending*>(&m_list->m_lendingIface);
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// On an empty list next is null, and Walk returns S_OK with a null current, which is how the end
// is told.
STDMETHODIMP CHostEventList::Iface::GetFirst(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter) {
  if (!current || !next) return E_POINTER;
  *current = *next = m_list->GetHeadPosition();
  return m_list->Walk(current, record, next, filter, true);
}

HRESULT CHostEventList::ISetFilter(const INTLIST* ports, const INTLIST* tracks) {
  if (m_mode == 1) {
    m_portFilter = ports;
    m_trackFilter = tracks;
  }
  return S_OK;
}

HRESULT CHostEventList::Walk(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter, bool forward) {
  if (!current || !record || !next) return E_POINTER;
  int i = -1;
  if (*next) {
    i = IndexOf(*next);
    // A stale position is an error, while a null next is simply the end.
    if (i < 0) return MP_E_POSITION;
  }
  for (; i >= 0; i = forward ? m_slots[i].next : m_slots[i].prev) {
    const Slot& s = m_slots[i];
    const HostEventEntry& e = s.entry;
    // An entry a Set moved in this call is not met again, wherever it went.
    if (e.state != 0 || (e.flags & ENTRY_REMOVED) || !(e.event.kind & filter) || s.movedInCall == m_callSerial ||
        !PassesFilter(e.event.port, e.event.track))
      continue;
    int64_t t;
    if (!ToListFormat(e.event.time, MPTIME_TICKS, &t)) return E_FAIL;
    HRESULT hr = e.CopyOut(record, m_lending);
    if (FAILED(hr)) return hr;
    record->time = t;
    record->format = m_range.format;
    *current = PosOf(i);
    *next = PosOf(forward ? s.next : s.prev);
    // next is the plain neighbour, not yet checked against the filter, so a position there does
    // not promise another event. Having it already, the plug-in can delete current and walk on.
    return S_OK;
  }
  *current = *next = nullptr;
  return S_OK;
}

HRESULT CHostEventList::IGet(POSITION pos, tagMPEVENT* record) {
  if (!record) return E_POINTER;
  const int i = pos ? IndexOf(pos) : -1;
  if (i < 0) return E_INVALIDARG;
  const HostEventEntry& e = m_slots[i].entry;
  if (e.state != 0 || (e.flags & ENTRY_REMOVED)) return E_INVALIDARG;
  int64_t t;
  if (!ToListFormat(e.event.time, MPTIME_TICKS, &t)) return E_FAIL;
  HRESULT hr = e.CopyOut(record, m_lending);
  if (FAILED(hr)) return hr;
  record->time = t;
  record->format = m_range.format;
  return S_OK;
}

HRESULT CHostEventList::WriteAllowed(const tagMPEVENT* record) const {
  if (m_range.occasions & kReadOnlyOccasions) return E_FAIL;
  if (m_mode == 1 && record->port == 0) return E_FAIL;
  return S_OK;
}

HRESULT CHostEventList::ISet(POSITION pos, const tagMPEVENT* record) {
  if (!record) return E_POINTER;
  if (FAILED(WriteAllowed(record))) return E_FAIL;
  if (!pos) return E_INVALIDARG;
  const int i = IndexOf(pos);
  if (i < 0 || m_slots[i].entry.state != 0 || (m_slots[i].entry.flags & ENTRY_REMOVED)) return MP_E_POSITION;
  int64_t tick;
  if (m_range.format == MPTIME_TICKS) {
    tick = record->time;
  } else if (!m_time || FAILED(m_time->ConvertTime(record->time, m_range.format, m_range.extension, &tick,
                                                   MPTIME_TICKS, m_range.extension))) {
    return E_FAIL;
  }
  tagMPEVENT rec = *record;
  rec.time = tick;
  rec.format = MPTIME_TICKS;
  if (m_mode == 0) {
    rec.port = m_ownPort;
    rec.track = m_ownTrack;
  }
  HostEventEntry& e = m_slots[i].entry;
  const int64_t old = e.event.time;
  HRESULT hr = e.SetEvent(rec);
  if (FAILED(hr)) return hr;
  e.flags |= ENTRY_CHANGED;
  // A data record without its data leaves the event, and so its time, as it was.
  const int64_t now = e.event.time;
  if (now != old) {
    HostEventEntry moved = e;
    // The new place is searched from the head, so an event moved from 100 to 300 lands behind the
    // others at 300.
    Unlink(i);
    int at = m_head;
    while (at >= 0 && m_slots[at].entry.event.time <= now) at = m_slots[at].next;
    Link(i, at);
    m_slots[i].entry = moved;
    m_slots[i].entry.flags |= ENTRY_MOVED;
    // Without this mark a forward Walk would meet the event again at its later place.
    m_slots[i].movedInCall = m_callSerial;
  }
  return S_OK;
}

HRESULT CHostEventList::IInsert(const tagMPEVENT* record) {
  if (!record) return E_POINTER;
  if (FAILED(WriteAllowed(record))) return E_FAIL;
  int64_t tick;
  if (m_range.format == MPTIME_TICKS) {
    tick = record->time;
  } else if (!m_time || FAILED(m_time->ConvertTime(record->time, m_range.format, m_range.extension, &tick,
                                                   MPTIME_TICKS, m_range.extension))) {
    return E_FAIL;
  }
  HostEventEntry e;
  // Walk passes over entries with a state, so a plug-in that inserts while walking does not meet
  // its own events.
  e.state = ENTRY_INSERTED;
  tagMPEVENT rec = *record;
  rec.time = tick;
  rec.format = MPTIME_TICKS;
  // A track's pass gives what its plug-ins add the track's port; the song's pass (no track of
  // its own) keeps the port the record names.
  if (m_mode == 0 && m_ownTrack) {
    rec.port = m_ownPort;
    rec.track = m_ownTrack;
  }
  e.event = rec;
  if (!DuplicateEventMemory(&e.event)) return E_OUTOFMEMORY;
  InsertSorted(nullptr, e);
  return S_OK;
}

HRESULT CHostEventList::IDelete(POSITION pos) {
  if (m_range.occasions & kNoDeleteOccasions) return E_FAIL;
  const int i = pos ? IndexOf(pos) : -1;
  if (i < 0 || m_slots[i].entry.state != 0 || (m_slots[i].entry.flags & ENTRY_REMOVED)) return MP_E_POSITION;
  if (m_slots[i].entry.origin) {
    m_slots[i].entry.state = ENTRY_DELETED;
    return S_OK;
  }
  Remove(pos, nullptr);
  return S_OK;
}

// ---- One slice to one instance ----

BOOL HandSliceToPlugin(CHostEventList* list, const PluginSliceTarget& instance, int64_t start, int64_t end,
                       DWORD format, DWORD extension, DWORD occasion, DWORD value, int64_t lead) {
  if (!list || !instance.mode || !(occasion & instance.occasions)) return FALSE;
  std::lock_guard<std::recursive_mutex> guard(list->Lock());
  zep::host::CSongTimeInfo songTime(list->m_song);
  IMPTimeInfo* time = instance.time ? instance.time : &songTime;
  // songTime lives only in this function, so m_time must be put back before returning.
  IMPTimeInfo* previous = list->m_time;
  ++list->m_callSerial;
  EventRange& r = list->m_range;
  r = {start, end, format, extension, occasion, value};
  list->m_time = time;
  BOOL ok = FALSE;

  // With a lead the plug-in works ahead of time into an empty list of its own. In real time, a
  // lead of 500 and a slice from 2000 to 3000 ask it for 1500 to 2500, and an event it puts at
  // 1600 comes back at 2100.
  if (lead && (instance.nativeType & 0x10)) {
    // Has to be set before shifted runs, as ToListFormat converts into the range's current format.
    r.format = instance.timeFormat;
    auto shifted = [&](int64_t t, int64_t* out) {
      int64_t rt, tk;
      if (FAILED(time->ConvertTime(t, format, 0, &rt, MPTIME_REALTIME, 0))) return false;
      rt = rt - lead < 0 ? 0 : rt - lead;
      if (FAILED(time->ConvertTime(rt, MPTIME_REALTIME, 0, &tk, MPTIME_TICKS, 0))) return false;
      return list->ToListFormat(tk, MPTIME_TICKS, out);
    };
    int64_t s, e;
    if (shifted(start, &s) && shifted(end, &e)) {
      r.start = s;
      r.end = e;
      auto call = std::make_unique<CHostEventList>(list->m_song, 1);
      call->m_range = r;
      call->m_time = time;
      // New slots carry movedInCall 0, so a serial of 0 here would make Walk pass over them.
      call->m_callSerial = list->m_callSerial;
      // If the plug-in fails, whatever it added is freed together with call and does not reach
      // list.
      if (SUCCEEDED(instance.mode->ProcessEvents(call->Interface(), &list->m_range))) {
        for (int i = call->m_head; i >= 0; i = call->m_slots[i].next) {
          tagMPEVENT& ev = call->m_slots[i].entry.event;
          int64_t rt, tk;
          if (SUCCEEDED(time->ConvertTime(ev.time, MPTIME_TICKS, 0, &rt, MPTIME_REALTIME, 0)) &&
              SUCCEEDED(time->ConvertTime(rt + lead < 0 ? 0 : rt + lead, MPTIME_REALTIME, 0, &tk, MPTIME_TICKS, 0)))
            ev.time = tk;
        }
        list->MergeFrom(*call);
        ok = TRUE;
      }
    }
    list->EndPluginCall();
  } else {
    r.format = instance.timeFormat;
    int64_t s, e;
    // The range's format is already the plug-in's, so both ends are converted from the caller's
    // format; if either fails, the plug-in is not called.
    if (list->ToListFormat(start, format, &s) && list->ToListFormat(end, format, &e)) {
      r.start = s;
      r.end = e;
      ok = SUCCEEDED(instance.mode->ProcessEvents(list->Interface(), &r));
      if (list->m_mode == 1) list->EndPluginCall();
    }
  }
  list->m_time = previous;
  return ok;
}
