// The staff window's two command interfaces: reading score tracks, groups and objects as
// records, the client's edit bracket with its targets, and the commands.
#include "plugins/score/data/Records.h"
#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/Track.h"

using namespace zep::score;

namespace {

// Operations return nonzero for success and 0 for failure, so a client sees the same E_FAIL
// whatever the reason for the 0.
HRESULT Result(int ok) { return ok ? S_OK : E_FAIL; }

}  // namespace

// The operation runs inside the client's edit; outside one the command answers E_FAIL.
#define ZEP_SCORE_NEEDS_EDIT() \
  if (!m_bClientEdit) return E_FAIL

// The operation uses the host edit the caller holds instead of a read session of its own.
class CScoreDoc::EditOpenScope {
 public:
  // The destructor puts editOpen back to FALSE on each return path, early E_FAIL returns included,
  // so declare the scope before calling the operation.
  explicit EditOpenScope(CScoreDoc* doc) : m_doc(doc) { m_doc->editOpen = TRUE; }
  ~EditOpenScope() { m_doc->editOpen = FALSE; }
  EditOpenScope(const EditOpenScope&) = delete;
  EditOpenScope& operator=(const EditOpenScope&) = delete;

 private:
  CScoreDoc* m_doc;
};

void* CScoreDoc::FindInterface(REFIID riid) {
  if (riid == IID_IScoreData2) return static_cast<IScoreData2*>(&m_score2);
  return Object::FindInterface(riid);
}

// ---- IScoreData: reading ----

STDMETHODIMP CScoreDoc::GetEventSource(IUnknown** out) {
  if (!out) return E_POINTER;
  // Records which interface the client came through: 1 here, 2 in the Score2Part version. Both
  // hand out the same identity object.
  m_nClientLevel = 1;
  *out = Identity();
  return S_OK;
}

STDMETHODIMP CScoreDoc::GetStaffInfo(POSITION track, STAFFINFORECORD* out) {
  if (!out) return E_POINTER;
  // This read can create: an unknown track is added first, and the FindTrack below then fetches
  // what AddTrack made. E_FAIL means the track could not be added.
  if (!FindTrack(track) && !AddTrack(track)) return E_FAIL;
  FillStaffInfoRecord(FindTrack(track)->m_staff, out);
  return S_OK;
}

STDMETHODIMP CScoreDoc::SetStaffInfo(POSITION track, STAFFINFORECORD record) {
  CTrack* t = FindTrack(track);
  if (!t) {
    CStaffInfo scratch;
    TakeStaffInfoRecord(&record, &scratch);  // the strings are ours to free all the same
    return E_FAIL;
  }
  TakeStaffInfoRecord(&record, &t->m_staff);
  SetModifiedFlag(TRUE);
  // The event goes out last, when the staff already holds the new values, so a listener that reads
  // them back gets the new ones.
  ScoreEventRecord rec{};
  rec.kind = SCORENOTIFY_STAFFINFO;
  rec.track = track;
  FireScoreEvent(rec);
  return S_OK;
}

STDMETHODIMP CScoreDoc::SetTrackStaffByte(POSITION track, BYTE value) {
  CTrack* t = FindTrack(track);
  if (!t) return E_FAIL;
  t->m_staff.m_trackState = value;
  return S_OK;
}

STDMETHODIMP CScoreDoc::GetBlockTime(LONG art, int* out) {
  if (!out) return E_POINTER;
  const CArt* g = FindArt(art);
  *out = g ? g->m_groupTime : -1;
  // -1 doubles as the value for an unknown group, so a group whose stored time is -1 answers
  // E_FAIL too.
  return *out == -1 ? E_FAIL : S_OK;
}

STDMETHODIMP CScoreDoc::GetGroupBlock(LONG art, POSITION* out) {
  if (!out) return E_POINTER;
  const CArt* g = FindArt(art);
  *out = g ? g->m_hostBlock : reinterpret_cast<POSITION>(static_cast<intptr_t>(-1));
  // Success hangs on the group, not on the block: an unknown number gives the position -1 with
  // E_FAIL, while a group with a null m_hostBlock gives null with S_OK.
  return g ? S_OK : E_FAIL;
}

STDMETHODIMP CScoreDoc::GetGroupObjectCount(LONG art, int* out) {
  if (!out) return E_POINTER;
  const CArt* g = FindArt(art);
  *out = g ? static_cast<int>(g->m_objects.GetCount()) : -1;
  return g ? S_OK : E_FAIL;
}

STDMETHODIMP CScoreDoc::IsGroupLive(LONG art) {
  const CArt* g = FindArt(art);
  // E_FAIL covers both an unknown number and a group whose m_live was cleared by ReleaseGroupOf.
  return g && g->m_live ? S_OK : E_FAIL;
}

STDMETHODIMP CScoreDoc::GetItemListHead(POSITION track, POSITION* out) {
  if (!out) return E_POINTER;
  const CTrack* t = FindTrack(track);
  *out = t ? t->m_items.GetHeadPosition() : nullptr;
  // An empty list answers E_FAIL just as an unknown track does, and null is stored in both cases.
  return *out ? S_OK : E_FAIL;
}

STDMETHODIMP CScoreDoc::GetMarkListHead(POSITION track, POSITION* out) {
  if (!out) return E_POINTER;
  const CTrack* t = FindTrack(track);
  *out = t ? t->m_marks.GetHeadPosition() : nullptr;
  return *out ? S_OK : E_FAIL;
}

// Moves *pos to the next entry, or to null after the last. A null position stays null and still
// answers S_OK, so a client ends its loop on the position, not on the result.
STDMETHODIMP CScoreDoc::SkipListEntry(POSITION track, POSITION* pos) {
  if (!pos) return E_POINTER;
  const CTrack* t = FindTrack(track);
  if (!t) return E_FAIL;
  // Either list steps the same way: the position names its own node.
  if (*pos) t->m_items.GetNext(*pos);
  return S_OK;
}

STDMETHODIMP CScoreDoc::GetListEntry(POSITION track, POSITION pos, int* out) {
  if (!out) return E_POINTER;
  const CTrack* t = FindTrack(track);
  if (!t) return E_FAIL;
  // With a null position *out keeps the caller's value, though the answer is S_OK.
  if (pos) *out = t->m_items.GetAt(pos);
  return S_OK;
}

STDMETHODIMP CScoreDoc::SkipMarkListEntry(POSITION track, POSITION* pos) { return SkipListEntry(track, pos); }

STDMETHODIMP CScoreDoc::GetMarkListEntry(POSITION track, POSITION pos, int* out) {
  return GetListEntry(track, pos, out);
}

STDMETHODIMP CScoreDoc::GetScoreItem(LONG art, int index, SCOREITEMRECORD* out) {
  const CArt* g = FindArt(art);
  const CScoreItem* item = g ? g->GetItem(index) : nullptr;
  if (out && item) FillScoreItemRecord(*g, *item, out);
  return S_OK;
}

STDMETHODIMP CScoreDoc::GetScoreMark(LONG art, int index, SCOREMARKRECORD* out) {
  if (!out) return E_POINTER;
  const CArt* g = FindArt(art);
  const CScoreItem* item = g ? g->GetItem(index) : nullptr;
  // The static_cast below is valid for a CMark alone, so the run-time class is checked first; a
  // note or grace note at this index answers E_FAIL.
  if (!item || !item->IsKindOf(RUNTIME_CLASS(CMark))) return E_FAIL;
  return Result(FillScoreMarkRecord(*g, *static_cast<const CMark*>(item), out));
}

// ---- IScoreData: the client's edit ----

STDMETHODIMP CScoreDoc::BeginEdit() {
  // Edits do not nest: a second BeginEdit before EndEdit is refused and the first edit stays open.
  if (m_bClientEdit) return E_FAIL;
  m_bClientEdit = 1;
  editOpen = TRUE;
  return S_OK;
}

STDMETHODIMP CScoreDoc::EndEdit() {
  if (!m_bClientEdit) return E_FAIL;
  m_bClientEdit = 0;
  editOpen = FALSE;
  // Targets last for one edit. If they were kept, the next edit would start with this one's
  // targets still listed.
  m_targets.DeleteAll();
  return S_OK;
}

STDMETHODIMP CScoreDoc::AddEditTarget(POSITION track, POSITION block, POSITION event, LONG art, LONG index,
                                      NOTEDATA note) {
  ZEP_SCORE_NEEDS_EDIT();
  // A target names a host event, a scored object by its group number, or both; art -1 stands for
  // no group. A null event with art 5 is accepted, a null event with art -1 is refused, and a null
  // block is refused whatever else is given.
  if (!block || (!event && art == -1)) return E_FAIL;
  CEditTarget* t = nullptr;
  if (!m_targets.AddNew(&t)) return E_FAIL;
  t->m_track = track;
  t->m_block = block;
  t->m_event = event;
  t->m_art = art;
  t->m_index = index;
  t->m_note = note;
  return S_OK;
}

// ---- IScoreData: commands ----

STDMETHODIMP CScoreDoc::SetNoteAttribute(BYTE kind, DWORD value, DWORD value2) {
  ZEP_SCORE_NEEDS_EDIT();
  return Result(SetNoteAttributeOf(kind, value, value2));
}

STDMETHODIMP CScoreDoc::MakeGroup(BYTE slot, BYTE lineCode) {
  ZEP_SCORE_NEEDS_EDIT();
  return Result(MakeGroupOf(slot, lineCode));
}

// The track and block come as arguments, so no client edit is asked for; the scope sets editOpen
// for the length of the call. AddMark and SetMark work the same way.
STDMETHODIMP CScoreDoc::AddGrace(POSITION track, POSITION block, GRACEDATA grace) {
  EditOpenScope scope(this);
  return Result(AddGraceOf(track, block, grace));
}

STDMETHODIMP CScoreDoc::AddMark(POSITION track, POSITION block, SCOREMARKRECORD mark, const BYTE* extra) {
  EditOpenScope scope(this);
  return Result(AddMarkOf(track, block, &mark, extra));
}

STDMETHODIMP CScoreDoc::SetMark(POSITION track, POSITION block, LONG art, SCOREMARKRECORD mark, const BYTE* extra) {
  EditOpenScope scope(this);
  return Result(SetMarkOf(track, block, art, &mark, extra));
}

STDMETHODIMP CScoreDoc::MakeNotes(POSITION track, POSITION block, BYTE lineCode, DWORD voice) {
  ZEP_SCORE_NEEDS_EDIT();
  return Result(MakeNotesOf(track, block, lineCode, voice));
}

STDMETHODIMP CScoreDoc::ClearTargetObjects() {
  ZEP_SCORE_NEEDS_EDIT();
  return Result(ClearTargetObjectsOf());
}

// Asks for no client edit and leaves editOpen as it finds it.
STDMETHODIMP CScoreDoc::ReleaseGroup(LONG art, POSITION track) { return Result(ReleaseGroupOf(art, track)); }

STDMETHODIMP CScoreDoc::Transpose(LONG semitones) {
  ZEP_SCORE_NEEDS_EDIT();
  return Result(TransposeOf(semitones));
}

STDMETHODIMP CScoreDoc::UpdateObjects() {
  ZEP_SCORE_NEEDS_EDIT();
  return Result(UpdateObjectsOf());
}

STDMETHODIMP CScoreDoc::MergeEventsToNote(BYTE kind, DWORD value, DWORD value2) {
  ZEP_SCORE_NEEDS_EDIT();
  return Result(MergeEventsOf(kind, value, value2));
}

STDMETHODIMP CScoreDoc::MakeGroupFromEvents(BYTE slot, BYTE lineCode) {
  ZEP_SCORE_NEEDS_EDIT();
  return Result(MakeGroupFromEventsOf(slot, lineCode));
}

STDMETHODIMP CScoreDoc::MakeMarkFromEvents(SCOREMARKRECORD mark, const BYTE* extra) {
  if (!m_bClientEdit) {
    CoTaskMemFree(mark.text);  // the receiver frees the record's text
    return E_FAIL;
  }
  return Result(MakeMarkFromEventsOf(&mark, extra));
}

STDMETHODIMP CScoreDoc::ScoreArticulation(POSITION track, POSITION block, POSITION event, LONG art, LONG index,
                                          NOTEDATA note, DWORD) {
  ZEP_SCORE_NEEDS_EDIT();
  editOpen = FALSE;  // the command opens its own host sessions
  ArtRequest request{track, block, event, art, index, note};
  // The S_OK below means that the request was handed over; the outcome of the run is not reported.
  // m_bClientEdit stays set, so the client still has to call EndEdit.
  RunArticulation(request);
  return S_OK;
}

STDMETHODIMP CScoreDoc::SetObjectField(BYTE selector, DWORD value) {
  ZEP_SCORE_NEEDS_EDIT();
  return Result(SetObjectFieldOf(selector, value));
}

STDMETHODIMP CScoreDoc::SetObjectChannels() {
  ZEP_SCORE_NEEDS_EDIT();
  return Result(SetObjectChannelsOf());
}

STDMETHODIMP CScoreDoc::Dissolve() {
  ZEP_SCORE_NEEDS_EDIT();
  return Result(DissolveOf());
}

STDMETHODIMP CScoreDoc::WriteTransferStorage(IStorage* parent, LONG baseTime, const char* name, DWORD header1,
                                             DWORD header2) {
  ZEP_SCORE_NEEDS_EDIT();
  // The two -1 stand where WriteTransferStorageEx passes the client's length and velocity
  // overrides.
  return Result(WriteTransfer(parent, baseTime, name, header1, header2, -1, -1));
}

STDMETHODIMP CScoreDoc::HasTransferStorage(IStorage* parent, const char* name) {
  return Result(HasTransfer(parent, name));
}

STDMETHODIMP CScoreDoc::ReadTransferStorage(IStorage* storage, POSITION track, POSITION block, LONG baseTime,
                                            const char* name, LONG targetPitch) {
  EditOpenScope scope(this);
  m_bUserChange = 0;
  // The result is held in ok so that m_bUserChange is back at 1 before the return.
  // ReadTransferStorageUser does the same read with the flag at 1.
  const int ok = ReadTransfer(storage, track, block, baseTime, name, targetPitch);
  m_bUserChange = 1;
  return Result(ok);
}

STDMETHODIMP CScoreDoc::WriteTransferStorageEx(IStorage* parent, LONG baseTime, const char* name, DWORD header1,
                                               DWORD header2, LONG lengthOverride, LONG velocityOverride) {
  ZEP_SCORE_NEEDS_EDIT();
  return Result(WriteTransfer(parent, baseTime, name, header1, header2, lengthOverride, velocityOverride));
}

STDMETHODIMP CScoreDoc::MarkGroupEvents(POSITION track, POSITION block, LONG art) {
  EditOpenScope scope(this);
  return Result(MarkGroup(track, block, art, TRUE));
}

STDMETHODIMP CScoreDoc::UnmarkGroupEvents(POSITION track, POSITION block, LONG art) {
  EditOpenScope scope(this);
  return Result(MarkGroup(track, block, art, FALSE));
}

// ---- IScoreData2 ----

STDMETHODIMP CScoreDoc::Score2Part::QueryInterface(REFIID riid, void** ppv) {
  // All three IUnknown methods forward to the document, so both interfaces share one identity and
  // one reference count, as COM requires. With a count of its own, this part could outlive the
  // document it points into.
  return m_doc->QueryInterface(riid, ppv);
}
STDMETHODIMP_(ULONG) CScoreDoc::Score2Part::AddRef() { return m_doc->AddRef(); }
STDMETHODIMP_(ULONG) CScoreDoc::Score2Part::Release() { return m_doc->Release(); }

STDMETHODIMP CScoreDoc::Score2Part::GetEventSource(IUnknown** out) {
  if (!out) return E_POINTER;
  m_doc->m_nClientLevel = 2;
  *out = m_doc->Identity();
  return S_OK;
}

STDMETHODIMP CScoreDoc::Score2Part::IsMarkGroup(LONG art, BYTE* out) {
  if (!out) return E_POINTER;
  const CArt* g = m_doc->FindArt(art);
  if (!g) return E_FAIL;
  *out = g->IsMarkGroup() ? 1 : 0;
  return S_OK;
}

STDMETHODIMP CScoreDoc::Score2Part::MarkGroupEventsNotify(POSITION track, POSITION block, LONG art, DWORD value) {
  EditOpenScope scope(m_doc);
  // MarkGroup answers 0 for an unknown group, so the notification is built only after the group
  // was found, and the FindArt(art) below can be dereferenced.
  if (!m_doc->MarkGroup(track, block, art, TRUE)) return E_FAIL;
  ScoreEventRecord2 rec{};
  rec.kind = SCORENOTIFY2_MARKED;
  rec.from = {track, block, art, static_cast<LONG>(value), m_doc->FindArt(art)->IsMarkGroup() ? 1 : 0};
  rec.to = {nullptr, nullptr, -1, -1, 0};
  m_doc->FireScoreEvent2(rec);
  return S_OK;
}

STDMETHODIMP CScoreDoc::Score2Part::ReadTransferStorageUser(IStorage* storage, POSITION track, POSITION block,
                                                            LONG baseTime, const char* name, LONG targetPitch) {
  EditOpenScope scope(m_doc);
  m_doc->m_bUserChange = 1;
  return Result(m_doc->ReadTransfer(storage, track, block, baseTime, name, targetPitch));
}

// Reads the counter without advancing it: nothing is reserved, and two calls in a row can give the
// same number.
STDMETHODIMP CScoreDoc::Score2Part::GetNextArtNumber(int* out) {
  if (!out) return E_POINTER;
  *out = m_doc->m_nNextArt;
  return S_OK;
}

// ---- Operations behind the commands ----

int CScoreDoc::ReleaseGroupOf(LONG art, POSITION track) {
  CArt* g = FindArt(art);
  CTrack* t = FindTrack(track);
  // Both lookups come before any change, so a failure leaves the group and the track as they were.
  if (!g || !t) return 0;
  g->m_live = 0;
  // A track lists its mark groups apart from the others, so the kind of group decides which list
  // loses the number.
  if (g->IsMarkGroup())
    t->RemoveMark(art);
  else
    t->RemoveItem(art);
  SetModifiedFlag(TRUE);
  DetachGroup(track, g);
  return 1;
}

// Walks the group's generated events and calls the host just for those whose marked state differs
// from the one asked for. An event that cannot be fetched is passed over. The answer is 0 for an
// unknown group; a group without events is a success.
int CScoreDoc::MarkGroup(POSITION track, POSITION block, LONG art, BOOL mark) {
  const CArt* g = FindArt(art);
  if (!g) return 0;
  for (POSITION pos = g->m_generated.GetHeadPosition(); pos;) {
    const POSITION event = g->m_generated.GetNext(pos);
    tagMPEVENT rec;
    if (!GetEvent(track, block, event, &rec, kEventFilterAll)) continue;
    // The flag is taken out before ClearEventRecord, as the record is not to be read after that.
    const bool marked = (rec.flags & kStateMarked) != 0;
    ClearEventRecord(&rec);
    if (mark && !marked) MarkEvent(track, block, event);
    if (!mark && marked) MarkEvent2(track, block, event);
  }
  return 1;
}
