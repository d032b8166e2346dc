// The bridge's context, the kind and status table, single-event conversions and times.
#include <cstdio>
#include <cstring>
#include <memory>

#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelProcView.h"
#include "kadel/shell/KadelUtil.h"
#include "platform/com/Com.h"

namespace {

// Translates single events between the host's tagMPEVENT records and the CKadelWrkEvnt objects, in
// both directions, and brings host times to work ticks. One Context, reached through Ctx(), holds
// the manager, the view and the filter settings that the static methods share, so SetEditorMgr and
// SetView must have run before a host record can be read. Reading passes a record's time through
// TimeConvert, which divides by the manager's beat multiplier; writing through preproConvEvnt
// multiplies by it again. The list of first blocks exists from NewFirstBlkList to
// DeleteFirstBlkList, and outside that span its lookups answer 0.
struct Context {
  CKadelEditorMgr* mgr = nullptr;
  CKadelPref* pref = nullptr;
  CKadelProcView* view = nullptr;
  int resetEvnt = 0;
  // Non-zero makes both IsConvWrkEvnt overloads rewrite the velocity of a note they accept to 64.
  int flatVelo = 0;
  int quietNotes = 0;
  // Velocities at or below this are dropped while quietNotes is on. The starting -1 drops none,
  // since a velocity byte cannot be negative.
  int threshold = -1;
  // The blocks a write registered; only while a write runs.
  std::unique_ptr<CKadelPosList> firstBlks;
};

Context& Ctx() {
  static Context context;
  return context;
}

// A range test: whatever kind is numbered from sysex to meta counts, so a new kind placed between
// them would have its data pointer released by FreeMemEvnt.
bool IsDataKind(DWORD kind) { return kind >= MPEVENT_SYSEX && kind <= MPEVENT_META; }

// A ZV multi-part change of the source pair is re-addressed to the work track's pair, in the
// event's own data as well.
void Readdress(CKadelWrkBlk* blk, CKadelWrkEvnt* e, DWORD srcCh, DWORD srcPort) {
  BYTE* d = nullptr;
  const DWORD n = e->GetSys(&d);
  // The length test also keeps the reads of d[0] to d[4] inside the data.
  if (!d || n <= 6 || d[0] != 0x43 || d[1] != 0x10 || d[2] != 0x4C || (d[3] != 0x08 && d[3] != 0x0A)) return;
  CKadelWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
  if (!trk || trk->GetTrkNo() == 0) return;
  CKadelEditorMgr* mgr = Ctx().mgr;
  IMPClientServices* services = mgr ? mgr->GetClientServicesPtr() : nullptr;
  DWORD srcAdrs = 0, dstAdrs = 0;
  if (CKadelEditorUtil::GetPortAdrsFromPortNo(services, srcPort, &srcAdrs)) return;
  // Byte 4 packs the port address in its high half and the channel in its low half. With source
  // channel 2 at address 1 just 0x12 matches; a target channel 5 at address 3 then turns it into
  // 0x35.
  if ((d[4] & 0x0F) != srcCh || static_cast<DWORD>(d[4] >> 4) != srcAdrs) return;
  if (CKadelEditorUtil::GetPortAdrsFromPortNo(services, trk->GetPort(), &dstAdrs)) return;
  d[4] = static_cast<BYTE>((trk->GetCh() & 0x0F) + 16 * dstAdrs);
}

// Status to host kind and how many data bytes travel; 0 kind for none.
DWORD KindOf(BYTE status, int* bytes) {
  // 0x80 has no case, so a work note-off cannot become a host record, although CheckStatus maps
  // the host's note-off to 0x80. The byte count limits the copy in FillRecord: a program change
  // copies one byte and leaves the other three of the record as they were.
  switch (status) {
    case 0x10: *bytes = 4; return MPEVENT_NRPN;
    case 0x20: *bytes = 4; return MPEVENT_RPN;
    case 0x30: *bytes = 3; return MPEVENT_VOICE;
    case 0x90: *bytes = 2; return MPEVENT_NOTE;
    case 0xA0: *bytes = 2; return MPEVENT_POLYPRESSURE;
    case 0xB0: *bytes = 2; return MPEVENT_CONTROL;
    case 0xE0: *bytes = 2; return MPEVENT_PITCHBEND;
    case 0xC0: *bytes = 1; return MPEVENT_PROGRAM;
    case 0xD0: *bytes = 1; return MPEVENT_CHANPRESSURE;
    case 0xF0: *bytes = 0; return MPEVENT_SYSEX;
    // The other data kinds the reader takes go back as what they were.
    case 0xF7: *bytes = 0; return MPEVENT_SYSEXCONT;
    case 0x50: *bytes = 0; return MPEVENT_MCI;
    case 0xFF: *bytes = 0; return MPEVENT_META;
    default: *bytes = 0; return 0;
  }
}

// Fills a record's kind, data bytes or data block from a work event; false when not convertible.
bool FillRecord(const CKadelWrkEvnt* e, tagMPEVENT* rec) {
  int bytes = 0;
  const DWORD kind = KindOf(e->GetStatus(), &bytes);
  if (!kind) return false;
  rec->kind = kind;
  const BYTE posts[4] = {e->GetPost1(), e->GetPost2(), e->GetPost3(), e->GetPost4()};
  std::memcpy(rec->bytes, posts, static_cast<size_t>(bytes));
  BYTE type = 0;
  BYTE* data = nullptr;
  const DWORD length = e->GetMeta(&type, &data);
  if (kind == MPEVENT_SYSEX || kind == MPEVENT_SYSEXCONT || kind == MPEVENT_MCI) CKadelUtil::SetMeta(rec, length, data);
  // For a meta event the type is handed over beside the payload; in a host record the two lie
  // together, type first, which is how ConvEvnt takes them apart.
  if (kind == MPEVENT_META) CKadelUtil::SetMeta(rec, type, length, data);
  return true;
}

}  // namespace

void CKadelEditorUtil::SetEditorMgr(CKadelEditorMgr* mgr) { Ctx().mgr = mgr; }

int CKadelEditorUtil::GetEditorMgr(CKadelEditorMgr** out) {
  if (out) *out = Ctx().mgr;
  return 1;
}

void CKadelEditorUtil::SetPref(CKadelPref* pref) { Ctx().pref = pref; }
CKadelPref* CKadelEditorUtil::GetPref() { return Ctx().pref; }
void CKadelEditorUtil::SetView(CKadelProcView* view) { Ctx().view = view; }
CKadelProcView* CKadelEditorUtil::GetView() { return Ctx().view; }
void CKadelEditorUtil::SetResetEvnt(int on) { Ctx().resetEvnt = on; }
int CKadelEditorUtil::GetResetEvnt() { return Ctx().resetEvnt; }

// Opening with "w" makes a later call on the same path replace the earlier text. Null arguments or
// a file that cannot be opened end the call silently.
void CKadelEditorUtil::DebugTextOut(const char* path, const CString* text) {
  if (!path || !text) return;
  if (FILE* f = std::fopen(path, "w")) {
    std::fwrite(static_cast<LPCTSTR>(*text), 1, static_cast<size_t>(text->GetLength()), f);
    std::fclose(f);
  }
}

// Starts a write with an empty list, whether or not one is left over from before.
void CKadelEditorUtil::NewFirstBlkList() {
  if (!Ctx().firstBlks) Ctx().firstBlks = std::make_unique<CKadelPosList>();
  ClearPosList(Ctx().firstBlks.get());
}

// The entries are raw pointers, so ClearPosList deletes them before the list goes. Calling this
// without a list does no harm, as ClearPosList accepts null.
void CKadelEditorUtil::DeleteFirstBlkList() {
  ClearPosList(Ctx().firstBlks.get());
  Ctx().firstBlks.reset();
}

int CKadelEditorUtil::IsFirstBlk(POSITION trk, POSITION blk) {
  CKadelPosList* list = Ctx().firstBlks.get();
  if (!list || !trk || !blk) return 0;
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CKadelPos* pos = list->GetNext(p);
    if (pos->GetTrk() == trk && pos->GetBlk() == blk) return 1;
  }
  return 0;
}

// The block is just required to be non-null; the match is on the track alone.
int CKadelEditorUtil::IsFirstTrk(POSITION trk, POSITION blk) {
  return trk && blk ? IsTrk(Ctx().firstBlks.get(), trk) : 0;
}

// Does nothing unless a list exists. The entry allocated here belongs to the list until
// ClearPosList deletes it, and a pair added twice is stored twice.
void CKadelEditorUtil::AddFirstBlk(POSITION trk, POSITION blk) {
  if (CKadelPosList* list = Ctx().firstBlks.get(); list && trk && blk) list->AddTail(new CKadelPos(trk, blk, nullptr));
}

void CKadelEditorUtil::GetBlkSelect(IMPEventList* list, CKadelPosList* positions) {
  if (list && positions) ClearPosList(positions);
}

void CKadelEditorUtil::SetVeloFilter(int flat, int quiet, int threshold) {
  Ctx().flatVelo = flat;
  Ctx().quietNotes = quiet;
  Ctx().threshold = threshold;
}

// Releases just the name, so the other fields can still be read afterwards, which the track walks
// rely on. Nulling the pointer makes a second call harmless.
void CKadelEditorUtil::FreeMemTrk(_MPTRACKINFO& r) {
  CoTaskMemFree(r.name);
  r.name = nullptr;
}

void CKadelEditorUtil::FreeMemBlk(_MPBLOCKINFO& r) {
  CoTaskMemFree(r.name);
  r.name = nullptr;
}

// The kind decides which pointer is released, so a record's kind must not be changed while it
// still holds data of the old kind.
void CKadelEditorUtil::FreeMemEvnt(tagMPEVENT& r) {
  if (IsDataKind(r.kind)) {
    CoTaskMemFree(r.data);
    r.data = nullptr;
  } else if (r.kind == MPEVENT_AUDIO) {
    CoTaskMemFree(r.path);
    r.path = nullptr;
  }
}

BYTE CKadelEditorUtil::CheckStatus(DWORD kind) {
  switch (kind) {
    case MPEVENT_NRPN: return 0x10;
    case MPEVENT_RPN: return 0x20;
    case MPEVENT_VOICE: return 0x30;
    case MPEVENT_NOTEOFF: return 0x80;
    case MPEVENT_NOTE: return 0x90;
    case MPEVENT_POLYPRESSURE: return 0xA0;
    case MPEVENT_CONTROL: return 0xB0;
    case MPEVENT_PROGRAM: return 0xC0;
    case MPEVENT_CHANPRESSURE: return 0xD0;
    case MPEVENT_PITCHBEND: return 0xE0;
    case MPEVENT_SYSEX: return 0xF0;
    case MPEVENT_SYSEXCONT: return 0xF7;
    case MPEVENT_MCI: return 0x50;
    case MPEVENT_META: return 0xFF;
    case MPEVENT_AUDIO: return 0x40;
    default: return 0;
  }
}

// Fills a work event from a host record and returns 0, or 1 when the record cannot be taken.
// Record times count from the block's start, so blkStart, in work ticks, is added. After a 1 the
// event may already carry a new status and time, as with a meta record that has no data.
int CKadelEditorUtil::ConvEvnt(tagMPEVENT* rec, CKadelWrkEvnt* e, int64_t blkStart) {
  if (!rec || !e) return 1;
  int64_t t = 0;
  if (!TimeConvert(rec->time, rec->format, 0, &t, MPTIME_TICKS, 0)) return 1;
  // A block starting at no time puts its events there too.
  const int64_t time = t > 0 && blkStart > KADEL_NO_TIME - t ? KADEL_NO_TIME : t + blkStart;
  switch (rec->kind) {
    case MPEVENT_CHANNEL16:
    case MPEVENT_SEQDATA:
      return 1;
    case MPEVENT_NOTE: {
      int64_t gate = 0;
      // The length is converted before the event is touched, so a failure here leaves it
      // unchanged.
      if (!TimeConvert(rec->duration, rec->format, 0, &gate, MPTIME_TICKS, 0)) return 1;
      e->SetStatus(0x90);
      e->SetTime(time, 1);
      e->SetGateTime(gate);
      break;
    }
    case MPEVENT_SYSEX:
    case MPEVENT_SYSEXCONT:
    case MPEVENT_MCI:
      e->SetStatus(CheckStatus(rec->kind));
      e->SetTime(time, 1);
      // An empty data block is accepted and leaves the event without new data, whereas an empty
      // meta record is refused below because it lacks even its type.
      if (rec->data && rec->length) e->SetMeta(0, rec->data, rec->length);
      return 0;
    case MPEVENT_META:
      e->SetStatus(0xFF);
      e->SetTime(time, 1);
      if (!rec->data || rec->length == 0) return 1;
      // The first byte is the type and the rest the payload: 51 07 A1 20 with length 4 gives type
      // 0x51 and three bytes.
      e->SetMeta(rec->data[0], rec->data + 1, rec->length - 1);
      return 0;
    default:
      e->SetStatus(CheckStatus(rec->kind));
      e->SetTime(time, 1);
      break;
  }
  e->SetPost1(rec->bytes[0]);
  e->SetPost2(rec->bytes[1]);
  e->SetPost3(rec->bytes[2]);
  e->SetPost4(rec->bytes[3]);
  return 0;
}

// Makes a host record without a block or a multiplier: the time stays in work ticks from the
// song's start, unlike in preproConvEvnt. The record is overwritten without being released, so it
// must not own data on entry.
int CKadelEditorUtil::ConvEvnt(CKadelWrkEvnt* e, tagMPEVENT* rec, DWORD ch, DWORD port) {
  if (!e || !rec) return 1;
  const BYTE string = e->GetFngrInfo() ? e->GetFngrInfo()->GetGen() : 0;
  *rec = tagMPEVENT{};
  rec->time = e->GetTime();
  rec->format = MPTIME_TICKS;
  if (e->GetStatus() == 0xF0) Readdress(e->GetOwner(), e, ch, port);
  if (!FillRecord(e, rec)) return 1;
  if (e->GetStatus() == 0x90) rec->duration = static_cast<DWORD>(e->GetGateTime());
  // With this channel value the caller gets the fingering's GetGen() in the channel field, or 0
  // when the event has no fingering.
  if (ch == 0xFFFFFFFF) rec->channel = string;
  return 0;
}

// Builds the record that is written into host block hostBlk, with ch and port as the source pair
// for Readdress. The result is 0 even when *insert comes back 0; the record is then filled and
// must still be released by the caller.
int CKadelEditorUtil::preproConvEvnt(CKadelWrkBlk* blk, CKadelWrkEvnt* e, POSITION trk, POSITION hostBlk,
                                     tagMPEVENT* rec, DWORD ch, DWORD port, int* insert) {
  CKadelEditorMgr* mgr = Ctx().mgr;
  if (!mgr || mgr->GetClientBeatMul() == 0 || !e || !rec) return 1;
  const LONG mul = mgr->GetClientBeatMul();
  int64_t start = 0;
  mgr->GetBlkTimeStart(trk, hostBlk, &start);
  *rec = tagMPEVENT{};
  if (e->GetStatus() == 0xF0) Readdress(blk, e, ch, port);
  if (!FillRecord(e, rec)) {
    CKadelEditorUtil::FreeMemEvnt(*rec);
    *rec = tagMPEVENT{};
    return 1;
  }
  // Inverse of reading: with a multiplier of 2, an event at 1000 in a block starting at 480 gets
  // (1000 - 480) * 2 = 1040 host ticks from the block's start.
  rec->time = (e->GetTime() - start) * mul;
  rec->format = MPTIME_TICKS;
  rec->channel = blk && blk->GetOwner() ? blk->GetOwner()->GetCh() : 0;
  if (e->GetStatus() == 0x90) {
    rec->duration = static_cast<DWORD>(e->GetGateTime() * mul);
    // FillRecord copies two data bytes for a note, so the third is supplied here.
    rec->bytes[2] = 0x40;
  }
  if (insert) {
    *insert = 1;
    // A voice-set event is held back only if its block does not put out voice sets, and then by
    // selection mode: outside mode 0 when its voice is not selected, in mode 0 when
    // GetVceOtherBlk() is set.
    if (e->GetVceSet() && blk && !blk->GetOutVceSet() &&
        ((mgr->GetSelMode() != 0 && !e->GetSelVce()) || (mgr->GetSelMode() == 0 && e->GetVceOtherBlk())))
      *insert = 0;
  }
  return 0;
}

int CKadelEditorUtil::IsConvWrkEvnt(tagMPEVENT& rec) {
  if (rec.kind == MPEVENT_NOTEOFF || rec.kind == MPEVENT_NOTE) {
    // The threshold is compared before the velocity is flattened, otherwise 64 would be tested.
    // With a threshold of 20, velocity 20 is dropped and 21 passes.
    if (Ctx().quietNotes && static_cast<int>(rec.bytes[1]) <= Ctx().threshold) return 0;
    if (Ctx().flatVelo) rec.bytes[1] = 64;
    return 1;
  }
  if (rec.kind == MPEVENT_META && rec.data && rec.length && (rec.data[0] == 0x58 || rec.data[0] == 0x59)) return 1;
  return 0;
}

int CKadelEditorUtil::IsConvWrkEvnt(CKadelWrkEvnt* e) {
  if (!e) return 0;
  if (e->GetStatus() == 0x90) {
    if (Ctx().quietNotes && static_cast<int>(e->GetPost2()) <= Ctx().threshold) return 0;
    if (Ctx().flatVelo) e->SetPost2(64);
    return 1;
  }
  return e->GetStatus() == 0xFF && (e->GetMetaType() == 0x58 || e->GetMetaType() == 0x59) ? 1 : 0;
}

// Converts to work ticks and returns 1 on success, the reverse of most methods here. The host
// value is divided by the beat multiplier: 960 host ticks at a multiplier of 2 give 480. On
// failure *out is not written.
int CKadelEditorUtil::TimeConvert(int64_t t, _MPTIME_FORMAT from, DWORD fromExt, int64_t* out, _MPTIME_FORMAT to,
                                  DWORD toExt) {
  CKadelEditorMgr* mgr = Ctx().mgr;
  if (!Ctx().view || !mgr || !out) return 0;
  // Ticks stay ticks: the reader asks this twice for every note, so the view is spared it.
  const bool same = from == MPTIME_TICKS && to == MPTIME_TICKS && fromExt == 0 && toExt == 0;
  int64_t host = t;
  if (!same && !Ctx().view->ConvertTime(t, from, fromExt, &host, to, toExt)) return 0;
  const LONG mul = mgr->GetClientBeatMul();
  if (mul == 0) return 0;
  // A song's times fit 32 bits, whose division is the quicker one.
  if (mul > 0 && host >= 0 && host <= UINT32_MAX)
    *out = static_cast<uint32_t>(host) / static_cast<uint32_t>(mul);
  else
    *out = host / mul;
  return 1;
}

int CKadelEditorUtil::TimeConvert(LONG hostTicks, LONG* out) {
  CKadelEditorMgr* mgr = Ctx().mgr;
  if (!mgr || mgr->GetClientBeatMul() == 0 || !out) return 0;
  *out = hostTicks / mgr->GetClientBeatMul();
  return 1;
}

// Returns 0 with KADEL_NO_TIME and -1 when no event counts, so a first time above the last one
// means an empty range. Both outputs are optional.
int CKadelEditorUtil::GetWrkTimeRange(CKadelWrk* wrk, int64_t* first, int64_t* last) {
  int64_t f = KADEL_NO_TIME, l = -1;
  if (first) *first = f;
  if (last) *last = l;
  if (!wrk) return 1;
  for (POSITION tp = wrk->GetHeadPos(); tp;) {
    CKadelWrkTrk* t = wrk->GetNext(tp);
    for (POSITION bp = t->GetHeadPos(); bp;) {
      CKadelWrkBlk* b = t->GetNext(bp);
      CKadelEvntList* list = b->GetEvntList();
      for (POSITION ep = list->GetHeadPosition(); ep;) {
        const CKadelWrkEvnt* e = list->GetNext(ep);
        int64_t end = e->GetTime();
        // A note reaches to the end of its gate: time 480 with gate 240 ends at 720.
        if (e->GetStatus() == 0x90) end += e->GetGateTime();
        else if (e->GetVceSet() && !b->GetOutVceSet() && e->GetVceOtherBlk()) continue;
        if (e->GetTime() < f) f = e->GetTime();
        if (end > l) l = end;
      }
    }
  }
  if (first) *first = f;
  if (last) *last = l;
  return 0;
}

int CKadelEditorMgr::GetBlkTimeStart(POSITION trk, POSITION blk, int64_t* out) {
  if (!m_list || !out) return 1;
  MPOBJECTID ids{trk, blk, nullptr};
  _MPBLOCKINFO rec{};
  if (FAILED(m_list->Get(&ids, MPLEVEL_BLOCK, &rec, MPFILTER_ALLTYPES))) return 1;
  // Only the name is released, so start and format are still good for the conversion. Its result
  // is turned round, because this method answers 0 for success.
  CKadelEditorUtil::FreeMemBlk(rec);
  return CKadelEditorUtil::TimeConvert(rec.start, rec.format, 0, out, MPTIME_TICKS, 0) ? 0 : 1;
}
