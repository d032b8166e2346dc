/*
 * Replaces the selection in one block of one track, working from the selected events, the play
 * position or overlapping notes. A command opens read access, walks the block with Enumerate,
 * gathers handles, closes the access and then has Select open an edit to mark them. The filter
 * limits what is read, and the exclusion maps drop further controls and meta events in the
 * commands that test them. An empty result list still clears the selection, while a block without
 * readable events leaves it as it was.
 */
#include "framework/view/EditCmd.h"

#include <cstring>
#include <set>

#include "framework/doc/Lists.h"
#include "framework/doc/PlugDoc.h"
#include "platform/com/Com.h"

namespace {

// The lower byte comes first: bytes 0x34 and 0x12 give 0x1234.
WORD LowWord(const tagMPEVENT& e) { return static_cast<WORD>(e.bytes[0] | (e.bytes[1] << 8)); }
WORD HighWord(const tagMPEVENT& e) { return static_cast<WORD>(e.bytes[2] | (e.bytes[3] << 8)); }

// Kinds keyed by their first data word, and by their first data byte.
bool WordKeyed(DWORD kind) {
  return kind == MPEVENT_NRPN || kind == MPEVENT_RPN || kind == MPEVENT_VOICE || kind == MPEVENT_PITCHBEND;
}
bool ByteKeyed(DWORD kind) {
  return kind == MPEVENT_NOTE || kind == MPEVENT_POLYPRESSURE || kind == MPEVENT_CONTROL || kind == MPEVENT_PROGRAM ||
         kind == MPEVENT_CHANPRESSURE;
}

}  // namespace

BOOL IsTaggedDataEvent(const tagMPEVENT& record) {
  // SelectOverlappingNotes reads data[1] and the four bytes from data[4], so the length test here
  // is what keeps those reads inside the buffer.
  return record.kind == MPEVENT_SEQDATA && record.length >= 9 && record.data && record.data[0] == 0;
}

CEditCmd::CEditCmd(CPlugSysDoc* document, DWORD filter) : m_pDoc(document), m_filter(filter) {
  // Only a CPlugDoc supplies a current track and block; for another document or null the two
  // members keep their initial values.
  if (auto* doc = dynamic_cast<CPlugDoc*>(document)) {
    m_track = doc->m_posCurTrack;
    m_block = doc->m_posCurBlock;
  }
}

CEditCmd::~CEditCmd() {
  m_ctrlExclusions.RemoveAll();
  m_metaExclusions.RemoveAll();
}

BOOL CEditCmd::MetaExcluded(const tagMPEVENT& record) {
  BYTE unused = 0;
  // Length and pointer are tested before the first byte is read. Lookup needs somewhere to put a
  // value, but only the key's presence matters.
  return record.kind == MPEVENT_META && record.length && record.data && m_metaExclusions.Lookup(record.data[0], unused);
}

BOOL CEditCmd::IsEventWanted(const tagMPEVENT& record) {
  // Kinds are compared with the filter as bits, so one filter can admit several kinds.
  if (!(record.kind & m_filter)) return FALSE;
  BYTE unused = 0;
  if (record.kind == MPEVENT_CONTROL && m_ctrlExclusions.Lookup(record.bytes[0], unused)) return FALSE;
  return !MetaExcluded(record);
}

BOOL CEditCmd::Enumerate(const Visit& visit) {
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT e{};
  if (!m_pDoc->GetFirstEventEx(m_track, m_block, &event, &e, &next, m_filter) || !event) {
    ClearEventRecord(&e);
    return FALSE;
  }
  // The visitor stops the walk by returning false. The same record is refilled at each step, so a
  // visitor must copy what it wants to keep and not hold on to the data pointer.
  while (visit(event, e) && next && m_pDoc->GetNextEventEx(m_track, m_block, &event, &e, &next, m_filter) && event) {
  }
  ClearEventRecord(&e);
  // TRUE means that the block had at least one event to visit, not that the visitor picked any.
  return TRUE;
}

std::vector<POSITION> CEditCmd::SelectedHandles() {
  CPtrList list;
  m_pDoc->CollectSelEvents(m_track, m_block, &list);
  std::vector<POSITION> out;
  for (POSITION p = list.GetHeadPosition(); p;) out.push_back(static_cast<POSITION>(list.GetNext(p)));
  return out;
}

void CEditCmd::ReadSelected(const Visit& visit) {
  for (POSITION handle : SelectedHandles()) {
    tagMPEVENT e{};
    // The first handle that cannot be read ends the pass; later handles are not tried.
    if (!m_pDoc->GetEventEx(m_track, m_block, handle, &e, m_filter)) {
      ClearEventRecord(&e);
      return;
    }
    const bool more = visit(handle, e);
    ClearEventRecord(&e);
    if (!more) return;
  }
}

void CEditCmd::Select(const std::vector<POSITION>& handles) {
  CDocEdit edit(m_pDoc, "");
  if (!edit.IsOpen()) return;
  // The old selection goes before the first mark, so the list replaces it and does not add to it.
  m_pDoc->ClearEventSelection();
  for (POSITION h : handles) {
    // MarkEvent takes the address of a handle, so it gets a copy and the caller's list stays
    // unchanged.
    POSITION handle = h;
    m_pDoc->MarkEvent(m_track, m_block, &handle);
  }
}

// ---- the Same commands

void CEditCmd::CollectSelected(CMap<DWORD, DWORD, KeyValues*, KeyValues*>& kinds) {
  ReadSelected([&](POSITION, const tagMPEVENT& e) {
    if (!IsEventWanted(e)) return true;
    KeyValues* keys = nullptr;
    if (!kinds.Lookup(e.kind, keys)) {
      // Each kind gets its own map from key to value, which the caller must delete. A kind without
      // keys gets an empty map, whose presence alone records that the kind was selected.
      keys = new KeyValues(10);
      kinds.SetAt(e.kind, keys);
    }
    // A later event with the same key replaces the earlier value: note 60 with second byte 100 and
    // then 80 leaves 80.
    if (WordKeyed(e.kind)) keys->SetAt(LowWord(e), HighWord(e));
    else if (ByteKeyed(e.kind)) keys->SetAt(e.bytes[0], e.bytes[1]);
    return true;
  });
}

void CEditCmd::SelectSame(bool sameEvent) {
  if (!m_pDoc) return;
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return;
  CMap<DWORD, DWORD, KeyValues*, KeyValues*> kinds(10);
  CollectSelected(kinds);
  std::vector<POSITION> list;
  const BOOL any = Enumerate([&](POSITION event, const tagMPEVENT& e) {
    KeyValues* keys = nullptr;
    if (!kinds.Lookup(e.kind, keys)) return true;
    WORD value = 0;
    bool take = true;
    const DWORD k = e.kind;
    if (k == MPEVENT_META) {
      take = !MetaExcluded(e);
    } else if (sameEvent) {
      if (WordKeyed(k)) take = keys->Lookup(LowWord(e), value) && value == HighWord(e);
      else if (k == MPEVENT_NOTE || k == MPEVENT_PROGRAM) take = keys->Lookup(e.bytes[0], value);
      else if (ByteKeyed(k)) take = keys->Lookup(e.bytes[0], value) && value == e.bytes[1];
    } else {
      if (k == MPEVENT_NRPN || k == MPEVENT_RPN) {
        take = keys->Lookup(LowWord(e), value);
      } else if (k == MPEVENT_NOTE) {
        take = false;
        // Notes match in any octave. For an event at 72 the search starts at 72 % 12 = 0 and goes
        // up in twelves, so a selected 60 is found.
        for (int n = e.bytes[0] % 12; n < 128 && !take; n += 12) take = keys->Lookup(static_cast<WORD>(n), value);
      } else if (k == MPEVENT_CONTROL) {
        // Kinds not named in these branches keep take = true, so sharing the kind is enough.
        take = keys->Lookup(e.bytes[0], value);
      }
    }
    if (take) list.push_back(event);
    return true;
  });
  // The outer map holds plain pointers, so its destructor would not free the inner maps. They are
  // deleted once the walk no longer needs them.
  for (POSITION p = kinds.GetStartPosition(); p;) {
    DWORD kind = 0;
    KeyValues* keys = nullptr;
    kinds.GetNextAssoc(p, kind, keys);
    delete keys;
  }
  // Reading ends before Select opens its edit, so the two accesses do not overlap.
  read.End();
  if (any) Select(list);
}

void CEditCmd::SelectSameType() { SelectSame(false); }
void CEditCmd::SelectSameEvent() { SelectSame(true); }

void CEditCmd::SelectSameChannel() {
  if (!m_pDoc) return;
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return;
  std::set<DWORD> channels;
  bool selected = false;
  ReadSelected([&](POSITION, const tagMPEVENT& e) {
    selected = true;
    if (IsEventWanted(e)) channels.insert(e.channel);
    return true;
  });
  // The flag tells an empty selection from one with no wanted events. The first leaves things
  // alone; the second goes on with no channels and ends up clearing the selection.
  if (!selected) return;
  std::vector<POSITION> list;
  const BOOL any = Enumerate([&](POSITION event, const tagMPEVENT& e) {
    if (IsEventWanted(e) && channels.count(e.channel)) list.push_back(event);
    return true;
  });
  read.End();
  if (any) Select(list);
}

void CEditCmd::SelectSameLocation() {
  if (!m_pDoc) return;
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return;
  std::set<uint32_t> times;
  bool selected = false;
  ReadSelected([&](POSITION, const tagMPEVENT& e) {
    selected = true;
    // The time counts even if the selected event is itself excluded; the wanted test applies only
    // to the events being picked.
    times.insert(static_cast<uint32_t>(e.time));
    return true;
  });
  if (!selected) return;
  std::vector<POSITION> list;
  const BOOL any = Enumerate([&](POSITION event, const tagMPEVENT& e) {
    if (IsEventWanted(e) && times.count(static_cast<uint32_t>(e.time))) list.push_back(event);
    return true;
  });
  read.End();
  if (any) Select(list);
}

void CEditCmd::InvertSelection() {
  if (!m_pDoc) return;
  std::vector<POSITION> list;
  BOOL any = FALSE;
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return;
    const std::vector<POSITION> selected = SelectedHandles();
    if (selected.empty()) {
      // Inverting nothing means selecting everything wanted. This access is closed first because
      // SelectAllWanted opens its own.
      read.End();
      SelectAllWanted();
      return;
    }
    // A set keeps the test for each event fast when many are selected.
    const std::set<POSITION> chosen(selected.begin(), selected.end());
    any = Enumerate([&](POSITION event, const tagMPEVENT&) {
      if (chosen.count(event)) return true;
      tagMPEVENT again{};
      if (m_pDoc->GetEventEx(m_track, m_block, event, &again, m_filter) && IsEventWanted(again)) list.push_back(event);
      ClearEventRecord(&again);
      return true;
    });
  }
  if (any) Select(list);
}

void CEditCmd::SelectAllWanted() {
  if (!m_pDoc) return;
  std::vector<POSITION> list;
  BOOL any = FALSE;
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return;
    any = Enumerate([&](POSITION event, const tagMPEVENT& e) {
      if (IsEventWanted(e)) list.push_back(event);
      return true;
    });
  }
  if (any) Select(list);
}

void CEditCmd::SelectByPlayPosition(BOOL before) {
  if (!m_pDoc) return;
  std::vector<POSITION> list;
  BOOL any = FALSE;
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return;
    MPSONGPOSITION position{0, MPTIME_TICKS, 0};
    if (!m_pDoc->GetSongPositionDD6(&position)) return;
    _MPBLOCKINFO block{};
    const BOOL got = m_pDoc->GetBlock(m_track, m_block, &block, 0);
    // The name and attachment belong to this caller and are released before the result is tested,
    // so the early return does not leak them. The record starts zeroed, so unfilled fields are
    // harmless.
    CoTaskMemFree(block.name);
    if (block.attach) block.attach->Release();
    if (!got) return;
    any = Enumerate([&](POSITION event, const tagMPEVENT& e) {
      if (!IsEventWanted(e)) return true;
      // Event times count from the block's start: an event at 480 in a block starting at 1920 is
      // compared as 2400.
      const int64_t at = block.start + e.time;
      if (before) {
        // Stopping here relies on events arriving in time order. An event exactly at the play
        // position is picked in both directions.
        if (at > position.time) return false;
        list.push_back(event);
      } else if (at >= position.time) {
        list.push_back(event);
      }
      return true;
    });
  }
  if (any) Select(list);
}

void CEditCmd::SelectOverlappingNotes() {
  if (!m_pDoc) return;
  struct Running {
    uint32_t start;
    DWORD duration;
    POSITION event;
  };
  // For each note number this holds the note that reaches furthest so far, and each new note is
  // compared with that one only.
  CMap<BYTE, BYTE, Running, const Running&> running(10);
  std::set<POSITION> overlapping;
  std::vector<POSITION> list;
  BOOL any = FALSE;
  {
    CDocAccess read(m_pDoc);
    if (!read.IsOpen()) return;
    any = Enumerate([&](POSITION event, const tagMPEVENT& e) {
      int note = 0;
      DWORD duration = 0;
      if (e.kind == MPEVENT_NOTE) {
        note = e.bytes[0];
        duration = e.duration;
      } else if (IsTaggedDataEvent(e)) {
        note = e.data[1];
        std::memcpy(&duration, e.data + 4, 4);
      } else {
        return true;
      }
      if (note == 255) return true;
      const BYTE key = static_cast<BYTE>(note);
      Running r{};
      if (!running.Lookup(key, r)) {
        running.SetAt(key, Running{static_cast<uint32_t>(e.time), duration, event});
        return true;
      }
      const int64_t start = static_cast<int32_t>(r.start);
      const int64_t end = static_cast<int32_t>(r.start + r.duration);
      // With a note from 0 to 480, one at 240 overlaps and one at 480 does not. An equal start
      // counts even when the earlier duration is 0.
      if (e.time == start || e.time < end) {
        overlapping.insert(event);
        overlapping.insert(r.event);
        list.push_back(r.event);
      }
      // The note that ends later stays. After 0 to 960 and then 240 to 480 the first is kept, so a
      // note at 600 is still found to overlap.
      if (e.time + static_cast<int64_t>(duration) >= end)
        running.SetAt(key, Running{static_cast<uint32_t>(e.time), duration, event});
      return true;
    });
  }
  // Only a block without events returns here; if there are events but no overlaps, Select clears
  // the selection.
  if (!any) return;
  list.insert(list.end(), overlapping.begin(), overlapping.end());
  Select(list);
}
