// Gathering the voice set-up of the song (programs, banks, controllers, ZV part changes and the
// like before the selection's first note-on) into the work blocks of a read.
#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/work/KadelWrkUtil.h"

namespace {

// The kinds are separate bits, so one mask test tells whether an event has to match a channel and
// port before it is taken.
constexpr DWORD kChannelKinds = MPEVENT_NRPN | MPEVENT_RPN | MPEVENT_VOICE | MPEVENT_CONTROL | MPEVENT_PROGRAM |
                                MPEVENT_CHANPRESSURE | MPEVENT_PITCHBEND;

// The set-up counts kind 4 as the pitch bend whose zero value is left out.
constexpr DWORD kSetUpBend = 4;

// The part byte of a ZV multi-part change, -1 for any other event; a change of parameter 0x23
// is never part of a set-up.
int ZvPart(const tagMPEVENT& e, bool* excluded) {
  *excluded = false;
  // Seven bytes is the least length accepted, which keeps the reads up to d[5] inside the data.
  if (e.kind != MPEVENT_SYSEX || !e.data || e.length < 7) return -1;
  const BYTE* d = e.data;
  if (d[0] != 0x43 || d[1] != 0x10 || d[2] != 0x4C || (d[3] != 0x08 && d[3] != 0x0A)) return -1;
  *excluded = d[3] == 0x08 && d[5] == 0x23;
  // The part is returned even for an excluded change, so callers have to test both results. The
  // bytes 43 10 4C 08 05 07 64 give part 5; with 23 in place of 07 they still give 5, but excluded
  // is true.
  return d[4];
}

// Data entry counts only after an RPN or NRPN number that is not 0/0.
struct DataEntry {
  // 255 lies outside the range of a data byte, so neither half can pass for a received 0 before
  // its controller has arrived.
  BYTE msb = 255, lsb = 255;
  bool Take(const tagMPEVENT& e) {
    switch (e.bytes[0]) {
      case 1: return false;
      case 6:
      // After 101=0 and 100=0 a data entry is refused; once 100=1 follows, the pair is 0/1 and
      // data entry is taken again.
      case 38: return !(msb == 0 && lsb == 0);
      case 100: lsb = e.bytes[1]; return true;
      case 101: msb = e.bytes[1]; return true;
      default: return true;
    }
  }
};

// Walks the block list's events before `firstNoteOn`: f(track record, block record, block start,
// event position, event record) for each. A failing track or block read ends the walk with 0.
template <class F>
int WalkSetUp(IMPEventList* list, CKadelPosList& blocks, int64_t firstNoteOn, F f) {
  for (POSITION p = blocks.GetHeadPosition(); p;) {
    CKadelPos* pos = blocks.GetNext(p);
    MPOBJECTID ids{pos->GetTrk(), pos->GetBlk(), nullptr};
    _MPTRACKINFO t{};
    if (FAILED(list->Get(&ids, MPLEVEL_TRACK, &t, 2))) return 0;
    // The track record's memory goes back at once; after this only its plain number fields (flags,
    // channel, port) are used.
    CKadelEditorUtil::FreeMemTrk(t);
    if (t.flags & 2) continue;
    _MPBLOCKINFO b{};
    if (FAILED(list->Get(&ids, MPLEVEL_BLOCK, &b, 2))) return 0;
    CKadelEditorUtil::FreeMemBlk(b);
    int64_t start = 0;
    // Event times count from the block's start, so the start is needed in ticks before an event
    // can be compared with `firstNoteOn`.
    if (!CKadelEditorUtil::TimeConvert(b.start, b.format, 0, &start, MPTIME_TICKS, 0)) return 1;
    POSITION next = nullptr;
    tagMPEVENT e{};
    if (FAILED(list->GetFirst(&ids, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) return 1;
    while (ids.event) {
      int64_t at = 0;
      if (!CKadelEditorUtil::TimeConvert(e.time, e.format, 0, &at, MPTIME_TICKS, 0)) {
        CKadelEditorUtil::FreeMemEvnt(e);
        return 1;
      }
      int r = 0;
      // The comparison is strict: with a block start of 960, an event at 240 lands on 1200 and is
      // left out when the first note-on is at 1200. A late event does not end the loop; the rest
      // of the block is still read.
      if (start + at < firstNoteOn && e.kind != MPEVENT_NOTE) r = f(t, b, start, ids, e);
      // The record's memory is released right after the callback, whatever it returned, so `f`
      // must not keep pointers into `e`.
      CKadelEditorUtil::FreeMemEvnt(e);
      // Any non-zero result from `f` ends the whole walk, not just this block, and becomes the
      // return value.
      if (r) return r;
      if (!next) break;
      if (FAILED(list->GetNext(&ids, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS))) return 1;
    }
  }
  return 0;
}

}  // namespace

// Makes one work event from a song record and files it in the block. `offset` is the start of the
// source block in ticks, handed to the conversion with the record. Null arguments count as nothing
// to do and give 0.
int CKadelEditorMgr::InsWrkEvnt(CKadelWrk* wrk, CKadelWrkBlk* blk, tagMPEVENT* rec, int64_t offset, int otherBlk,
                                int selVce) {
  if (!wrk || !blk || !rec) return 0;
  CKadelWrkEvnt* e = nullptr;
  if (const int r = CKadelWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return r;
  e->SetVceOtherBlk(otherBlk);
  e->SetSelVce(selVce);
  if (const int r = CKadelEditorUtil::ConvEvnt(rec, e, offset)) {
    // The event is not yet filed through Sort, so a failed conversion has to delete it here or it
    // would leak.
    delete e;
    return r;
  }
  blk->Sort(e, 1);
  return 0;
}

// Collects the set-up for one channel and port. With `first` set, the block also receives what
// belongs to no single channel, such as other system exclusive data; without it, only matching
// channel events and ZV changes are taken, so shared data is not copied once per track.
int CKadelEditorMgr::GatherVoice(CKadelWrk* wrk, CKadelWrkBlk* blk, DWORD ch, DWORD port, bool first) {
  if (!m_list || !wrk || !blk) return 1;
  // The first track's part is the port's address on its device; without one no ZV change matches.
  DWORD adrs = 0;
  // Port number in the high four bits, channel in the low four: port 1 with channel 2 gives 18,
  // the value compared with a ZV part byte.
  int part = static_cast<int>(((port & 0x0F) << 4) + (ch & 0x0F));
  // A non-zero result means the lookup failed. The -2 then chosen can equal no part byte, as those
  // run from 0 to 255.
  if (first) part = CKadelEditorUtil::GetPortAdrsFromPortNo(m_services, port, &adrs) ? -2
                                                                                    : static_cast<int>((adrs << 4) + (ch & 0x0F));
  // One state serves the whole walk, so a parameter number met in one block still governs data
  // entry in the next.
  DataEntry entry;
  return WalkSetUp(m_list, m_blks, m_firstNoteOn,
                   [&](const _MPTRACKINFO& t, const _MPBLOCKINFO& b, int64_t start, const MPOBJECTID& ids,
                       tagMPEVENT& e) {
                     const bool inSel = CKadelEditorUtil::FindEvnt(&m_sel, ids.track, ids.block, ids.event) != 0;
                     const bool selected = (b.flags & 4) != 0;
                     // The result is 0 only for material inside the selection: a block with flag 4
                     // in mode 0, or an event found in `m_sel` in mode 1. Everything else is
                     // marked as coming from another block.
                     const int other = (!selected || m_selMode != 0) && (!inSel || m_selMode != 1) ? 1 : 0;
                     const bool portMatch = CKadelEditorUtil::GetPortFromPortID(m_services, t.port) == port;
                     bool copy = false;
                     if (e.kind & kChannelKinds) {
                       // 0xFFFFFFFF means the track forces no channel, so the event's own one
                       // counts.
                       const DWORD evCh = t.channel == 0xFFFFFFFF ? e.channel : t.channel;
                       const bool chOk = portMatch && evCh == ch;
                       // Take runs only when the channel and port match; otherwise a parameter
                       // number for another channel would change how this channel's data entry is
                       // judged.
                       if (e.kind == MPEVENT_CONTROL) copy = chOk && entry.Take(e);
                       else if (e.kind == kSetUpBend) copy = chOk && !(e.bytes[0] == 0 && e.bytes[1] == 0);
                       else copy = chOk;
                     } else if (e.kind == MPEVENT_SYSEX) {
                       bool excluded = false;
                       const int zv = ZvPart(e, &excluded);
                       // A negative result means no ZV part change, so the event goes to the first
                       // track alone. A real one must name this part and not be excluded.
                       copy = zv < 0 ? first : !excluded && zv == part;
                     } else {
                       // The other channel kinds and data blocks belong to the first track only.
                       copy = first;
                     }
                     return copy ? InsWrkEvnt(wrk, blk, &e, start, other, inSel ? 1 : 0) : 0;
                   });
}

int CKadelEditorMgr::OutEvntFirstBlk(CKadelWrk* wrk, CKadelWrkBlk* blk, DWORD ch, DWORD port) {
  return GatherVoice(wrk, blk, ch, port, true);
}

int CKadelEditorMgr::OutEvntOtherBlk(CKadelWrk* wrk, CKadelWrkBlk* blk, DWORD ch, DWORD port) {
  return GatherVoice(wrk, blk, ch, port, false);
}

// Picks up selected set-up events whose port and channel are not in `m_used`, which the
// per-channel gathering would have no track for.
int CKadelEditorMgr::OutEvntFirstBlkNonCh(CKadelWrk* wrk, CKadelWrkBlk* blk) {
  if (!m_list || !wrk || !blk) return 1;
  DataEntry entry;
  return WalkSetUp(m_list, m_blks, m_firstNoteOn,
                   [&](const _MPTRACKINFO& t, const _MPBLOCKINFO& b, int64_t start, const MPOBJECTID& ids,
                       tagMPEVENT& e) {
                     if (!(b.flags & 4)) return 0;
                     const bool inSel = CKadelEditorUtil::FindEvnt(&m_sel, ids.track, ids.block, ids.event) != 0;
                     // Mode 0 lets the whole block through, mode 1 only events listed in `m_sel`;
                     // any other mode takes nothing.
                     if (m_selMode != 0 && !(m_selMode == 1 && inSel)) return 0;
                     const DWORD portNo = CKadelEditorUtil::GetPortFromPortID(m_services, t.port);
                     bool copy = false;
                     if (e.kind & kChannelKinds) {
                       // Only a track without a forced channel can qualify. The search key holds
                       // the port above the low byte, so port 1 with channel 9 is looked up as
                       // 0x109, and -1 means not found.
                       const bool unused = t.channel == 0xFFFFFFFF &&
                                           m_used.SearchOrigiCh((portNo << 8) | (e.channel & 0xFF)) == -1;
                       if (!unused) copy = false;
                       else if (e.kind == MPEVENT_CONTROL) copy = entry.Take(e);
                       else if (e.kind == kSetUpBend) copy = !(e.bytes[0] == 0 && e.bytes[1] == 0);
                       else copy = true;
                     } else {
                       bool excluded = false;
                       const int zv = ZvPart(e, &excluded);
                       DWORD no = 0;
                       // The part byte is split back into port address and channel: 0x25 is
                       // address 2, channel 5. If no port number can be found for that address,
                       // the change is dropped. Events other than ZV changes have a negative part
                       // and stop at the first test.
                       copy = zv >= 0 && !excluded &&
                              !CKadelEditorUtil::GetPortNoFromPortAdrs(m_services, static_cast<DWORD>(zv) >> 4, t.port,
                                                                       &no) &&
                              m_used.SearchOrigiCh((no << 8) | (static_cast<DWORD>(zv) & 0x0F)) == -1;
                     }
                     return copy ? InsWrkEvnt(wrk, blk, &e, start, 0, inSel ? 1 : 0) : 0;
                   });
}

// Marks the leading events of each work block as voice set-up.
int CKadelEditorMgr::SearchVceSet(CKadelWrk* wrk) {
  if (!wrk) return 1;
  for (POSITION tp = wrk->GetHeadPos(); tp;) {
    CKadelWrkTrk* t = wrk->GetNext(tp);
    for (POSITION bp = t->GetHeadPos(); bp;) {
      CKadelEvntList* list = t->GetNext(bp)->GetEvntList();
      for (POSITION ep = list->GetHeadPosition(); ep;) {
        CKadelWrkEvnt* e = list->GetNext(ep);
        // The break relies on the list being in time order. An event exactly at the first
        // note-on's time is still marked if it stands before the note in the list.
        if (e->GetStatus() == 0x90 || e->GetTime() > m_firstNoteOn) break;
        e->SetVceSet(1);
      }
    }
  }
  return 0;
}
