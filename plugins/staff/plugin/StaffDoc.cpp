/*
 * Connects the staff document to the host's score data and gives the rest of the plug-in one place
 * to reach it. OnConnect obtains the score interfaces and registers two event sinks, whose events
 * come back through OnScoreMessage and OnScoreMessage2 as view updates until OnDisconnect ends
 * them. A long run of thin methods forwards calls to those interfaces and turns each HRESULT into
 * a BOOL. The others save and load the shown tracks, work out measure lengths, and read or write
 * the score attachment that an event carries.
 */
#include "plugins/staff/plugin/StaffDoc.h"

#include <atomic>
#include <cstring>
#include <limits>

#include "framework/doc/Lists.h"
#include "framework/doc/PlugApp.h"
#include "main/song/Attachments.h"
#include "platform/afx/Archive.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/com/Com.h"
#include "platform/com/ConnectionPoint.h"
#include "plugins/staff/plugin/StaffIds.h"
#include "plugins/staff/plugin/StaffMessages.h"

IMPLEMENT_DYNCREATE(CStaffDoc, CPersistDoc)

namespace {

constexpr DWORD kSaveVersion = 2;

// The pointer is taken by reference, so the member itself becomes null and a second disconnect
// finds nothing to release.
template <class T>
void ReleaseAndClear(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// What a track or block record read from the host owns.
template <class Record>
void FreeRecordParts(Record& r) {
  if (r.name) CoTaskMemFree(r.name);
  if (r.attach) r.attach->Release();
  // Cleared so that a second call on the same record frees nothing twice.
  r.name = nullptr;
  r.attach = nullptr;
}

// Any success code counts, S_FALSE included. A call whose S_FALSE means no has to be compared with
// S_OK itself, as in HasScoreTransfer.
BOOL Ok(HRESULT hr) { return SUCCEEDED(hr) ? TRUE : FALSE; }

}  // namespace

CStaffDoc::CStaffDoc() = default;
CStaffDoc::~CStaffDoc() = default;

// The interfaces are served by part objects that are members of the document, so the pointers lead
// into it; any other id is left to the base class.
void* CStaffDoc::FindInterface(REFIID iid) {
  if (iid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(&m_pages);
  if (iid == IID_StaffDocPointer) return static_cast<StaffDocPointer*>(&m_pointer);
  if (iid == IID_IScoreDataSink) return static_cast<IScoreDataSink*>(&m_sink);
  if (iid == IID_IScoreDataSink2) return static_cast<IScoreDataSink2*>(&m_sink2);
  return CPersistDoc::FindInterface(iid);
}

void CStaffDoc::GetClassID(CLSID* clsid) { *clsid = zep::staff::kStaffDocument; }

// Gives the same id as GetClassID, and the two must stay in step.
BOOL CStaffDoc::QueryDocClassID(CLSID* clsid) {
  *clsid = zep::staff::kStaffDocument;
  return TRUE;
}

// ---------------------------------------------------------------- connection

HRESULT CStaffDoc::OnConnect(IUnknown* host, DWORD, DWORD, DWORD* occasions) {
  // The host's own bits stay.
  if (occasions) *occasions |= 0x01 | 0x10;
  if (!host) return E_FAIL;
  // The result is not checked, so the connection goes on without this interface, whereas a missing
  // score interface below makes it fail.
  host->QueryInterface(IID_IMPClientServices2, reinterpret_cast<void**>(&m_pServices2));
  if (FAILED(host->QueryInterface(IID_IMPScoreLink, reinterpret_cast<void**>(&m_pScoreLink))) || !m_pScoreLink)
    return E_FAIL;
  // Lent by the song's plug-in list, which owns it: never released here.
  IUnknown* score = nullptr;
  if (FAILED(m_pScoreLink->GetScoreData(&score)) || !score) return E_FAIL;
  if (FAILED(score->QueryInterface(IID_IScoreData, reinterpret_cast<void**>(&m_pScoreData))) || !m_pScoreData)
    return E_FAIL;
  HRESULT hr = m_pScoreData->GetEventSource(&m_pScoreSource);
  if (FAILED(hr)) return hr;
  DWORD cookie = 0;
  if (!m_pScoreSource || FAILED(AdviseOn(m_pScoreSource, IID_IScoreDataSink, static_cast<IScoreDataSink*>(&m_sink), &cookie)) || !cookie)
    return E_FAIL;
  // Kept at once, so that OnDisconnect can end this registration even if a later step here fails.
  m_dwSinkCookie = cookie;
  if (FAILED(score->QueryInterface(IID_IScoreData2, reinterpret_cast<void**>(&m_pScoreData2))) || !m_pScoreData2)
    return E_FAIL;
  IUnknown* source2 = nullptr;
  hr = m_pScoreData2->GetEventSource(&source2);
  if (FAILED(hr)) return hr;
  // Reset so that the first sink's cookie cannot pass for the second's if the call leaves it
  // untouched.
  cookie = 0;
  if (!source2 || FAILED(AdviseOn(source2, IID_IScoreDataSink2, static_cast<IScoreDataSink2*>(&m_sink2), &cookie)) || !cookie)
    return E_FAIL;
  m_dwSinkCookie2 = cookie;
  return S_OK;
}

void CStaffDoc::OnDisconnect() {
  CPersistDoc::OnDisconnect();
  // Unadvised before the interfaces go, while the score data surely lives.
  if (m_dwSinkCookie) UnadviseOn(m_pScoreSource, IID_IScoreDataSink, m_dwSinkCookie);
  // Zeroed so that another disconnect does not unadvise the same cookie again.
  m_dwSinkCookie = 0;
  if (m_dwSinkCookie2) UnadviseOn(m_pScoreSource, IID_IScoreDataSink2, m_dwSinkCookie2);
  m_dwSinkCookie2 = 0;
  ReleaseAndClear(m_pScoreData);
  ReleaseAndClear(m_pScoreLink);
  ReleaseAndClear(m_pScoreData2);
  m_pScoreSource = nullptr;
}

// ---------------------------------------------------------------- COM faces

STDMETHODIMP CStaffDoc::PagesPart::GetPages(CAUUID* pages) {
  // Calls from the host can arrive with another module's state active. The macro switches to the
  // document's for the length of the method, so it stands before anything that may use resources
  // or windows; the other parts below do the same.
  AFX_MANAGE_STATE(static_cast<CStaffDoc*>(m_doc)->m_pModuleState);
  if (!pages) return E_POINTER;
  // The count stays 0 until the array exists, so a failed allocation returns an empty list. On
  // success the caller owns the array and frees it with CoTaskMemFree.
  pages->cElems = 0;
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  if (!pages->pElems) return E_OUTOFMEMORY;
  pages->cElems = 1;
  pages->pElems[0] = zep::staff::kStaffPage;
  return S_OK;
}

// The pointer is lent: no reference is added, so the caller must not release it or keep it beyond
// the document's life.
STDMETHODIMP CStaffDoc::PointerPart::GetDocument(CStaffDoc** out) {
  AFX_MANAGE_STATE(static_cast<CStaffDoc*>(m_doc)->m_pModuleState);
  if (!out) return E_POINTER;
  *out = static_cast<CStaffDoc*>(m_doc);
  return S_OK;
}

STDMETHODIMP CStaffDoc::SinkPart::OnScoreEvent(const ScoreEventRecord* record) {
  AFX_MANAGE_STATE(static_cast<CStaffDoc*>(m_doc)->m_pModuleState);
  // A null record is passed over and still answered with S_OK.
  if (record) static_cast<CStaffDoc*>(m_doc)->OnScoreMessage(*record);
  return S_OK;
}

STDMETHODIMP CStaffDoc::Sink2Part::OnScoreEvent2(const ScoreEventRecord2* record) {
  AFX_MANAGE_STATE(static_cast<CStaffDoc*>(m_doc)->m_pModuleState);
  if (record) static_cast<CStaffDoc*>(m_doc)->OnScoreMessage2(*record);
  return S_OK;
}

void CStaffDoc::OnScoreMessage(const ScoreEventRecord& record) {
  // The hint lives in this stack frame, so a view must take what it needs during the update and
  // keep no pointer to it.
  CStaffMPmsg hint(ScoreRecordToNotify(record));
  UpdateAllViews(nullptr, 0, &hint);
}

void CStaffDoc::OnScoreMessage2(const ScoreEventRecord2& record) {
  // The notification part is left empty; what happened is told by the second record alone.
  CStaffMPmsg2 hint(tagMPNOTIFY{}, record);
  UpdateAllViews(nullptr, 0, &hint);
}

// ---------------------------------------------------------------- saved state

CComboBox* CStaffDoc::ShownTrackBox() {
  // The result is null unless there is a view, its frame is a CStaffTrackBoxOwner and the box has
  // a window, so callers can read its items after a single null test.
  CView* view = GetFirstView();
  auto* owner = view ? dynamic_cast<CStaffTrackBoxOwner*>(view->GetParentFrame()) : nullptr;
  CComboBox* box = owner ? owner->StaffTrackBox() : nullptr;
  return box && box->GetSafeHwnd() ? box : nullptr;
}

DWORD CStaffDoc::GetSizeMax() {
  CComboBox* box = ShownTrackBox();
  // Matches what Serialize writes: version, count and selection take 4 bytes each, which makes the
  // 12, and each track 4 more, so three tracks need 24. A field added there needs its bytes added
  // here.
  return 12 + 4 * static_cast<DWORD>(box ? box->GetCount() : 0);
}

// The whole record is written also without a window (no entries, nothing selected), so that
// what is saved always loads.
void CStaffDoc::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << kSaveVersion;
    CArray<LONG, LONG> numbers;
    LONG selection = -1;
    if (CComboBox* box = ShownTrackBox()) {
      CDocAccess read(this);
      if (read.IsOpen()) {
        for (int i = 0; i < box->GetCount(); ++i) {
          _MPTRACKINFO info{};
          // The item data is a track position, which means nothing in another session, so the
          // index of the track is what gets saved.
          const auto track = reinterpret_cast<POSITION>(box->GetItemData(i));
          const BOOL read = GetTrack(track, &info, 2);
          // The name and attachment are not needed; the index read below is a plain number and is
          // not affected by freeing them.
          FreeRecordParts(info);
          // A track that cannot be read is stored as -1 and not skipped, so the entries stay in
          // step with the rows of the box and the selection saved below still points at the right
          // one.
          numbers.Add(read ? static_cast<LONG>(info.index) : -1);
        }
        selection = box->GetCurSel();
      }
    }
    ar << static_cast<LONG>(numbers.GetSize());
    for (INT_PTR i = 0; i < numbers.GetSize(); ++i) ar << numbers[i];
    ar << selection;
    return;
  }
  DWORD version = 0;
  ar >> version;
  // An older save holds the version alone: nothing to restore.
  if (ar.IsBufferEmpty() && ar.GetFile()->GetPosition() == ar.GetFile()->GetLength()) return;
  LONG count = 0;
  ar >> count;
  // A negative count would pass over the loop unnoticed, and the next number would be taken for
  // the selection.
  if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  // Read whole before anything is kept: a short stream leaves the list as it was.
  CList<LONG, LONG> numbers(10);
  for (LONG i = 0; i < count; ++i) {
    LONG n = 0;
    ar >> n;
    numbers.AddTail(n);
  }
  LONG selection = -1;
  ar >> selection;
  for (POSITION p = numbers.GetHeadPosition(); p;) m_shownTracks.AddTail(numbers.GetNext(p));
  m_nSavedTrackSel = selection;
}

// ---------------------------------------------------------------- measures

BOOL CStaffDoc::DeleteBlock(POSITION track, POSITION block) {
  if (!m_pEventList) return FALSE;
  // The event part is null, since track and block are enough to name a block.
  MPOBJECTID ids{track, block, nullptr};
  return SUCCEEDED(m_pEventList->Delete(MPLEVEL_BLOCK, &ids));
}

BOOL CStaffDoc::GetMeasureInfo(int measure, StaffMeasureInfo* record) {
  int64_t time = 0;
  // Beat 1, tick 0 is the start of the measure, so the meter found there is the one that applies
  // to it. A measure that cannot be converted gives FALSE and leaves the record alone.
  if (!record || !PositionToTicks(measure, 1, 0, &time, MPTIME_TICKS, 0)) return FALSE;
  return GetMeterAt(time, record);
}

// `until`, if given, receives the tick up to which this meter holds, so that a caller can keep the
// answer for later times. From start 1920, a next meter at 7680 gives 7680, an answer of 0 gives
// the largest int64_t, and -1 gives 1920, which leaves no time to reuse it for.
BOOL CStaffDoc::GetMeterAt(int64_t start, StaffMeasureInfo* record, int64_t* until) {
  MPMETER meter{};
  // A host that tells nothing of a next meter leaves -1: nothing is kept past `start`.
  int64_t next = -1;
  if (!record || !GetMeterEx(static_cast<int>(start), &meter, until ? &next : nullptr)) return FALSE;
  record->beatLength = meter.ticksPerBeat;
  // Four beats of 480 ticks make a measure of 1920.
  record->measureLength = meter.numerator * meter.ticksPerBeat;
  record->numerator = static_cast<BYTE>(meter.numerator);
  record->exponent = static_cast<BYTE>(meter.exponent);
  // The host writes the tick of the next meter, or 0 when none follows.
  if (until) *until = next > start ? next : next == 0 ? std::numeric_limits<int64_t>::max() : start;
  return TRUE;
}

// ---------------------------------------------------------------- score data

BOOL CStaffDoc::GetStaffInfo(POSITION track, STAFFINFORECORD* record) {
  return m_pScoreData && Ok(m_pScoreData->GetStaffInfo(track, record));
}
BOOL CStaffDoc::SetStaffInfo(POSITION track, const STAFFINFORECORD& record) {
  // With score data present the names go along with the call and are not freed here, whatever it
  // returns.
  if (m_pScoreData) return Ok(m_pScoreData->SetStaffInfo(track, record));
  // The names are the receiver's: with none they are freed here. The record is packed, so each
  // pointer is read by value.
  for (size_t i = 0; i < sizeof record.percNames / sizeof record.percNames[0]; ++i) {
    char* name = record.percNames[i];
    CoTaskMemFree(name);
  }
  char* type = record.instrumentType;
  CoTaskMemFree(type);
  return FALSE;
}
// The pointer is null before OnConnect has run and after OnDisconnect, so it is tested first, and
// the answer is then FALSE with the output untouched.
BOOL CStaffDoc::GetScoreBlockTime(LONG art, int* out) { return m_pScoreData && Ok(m_pScoreData->GetBlockTime(art, out)); }
BOOL CStaffDoc::GetScoreEntryValue(LONG art, POSITION* out) { return m_pScoreData && Ok(m_pScoreData->GetGroupBlock(art, out)); }
BOOL CStaffDoc::GetScoreItemCount(LONG art, int* out) { return m_pScoreData && Ok(m_pScoreData->GetGroupObjectCount(art, out)); }
BOOL CStaffDoc::HasScoreData(LONG art) { return m_pScoreData && Ok(m_pScoreData->IsGroupLive(art)); }
BOOL CStaffDoc::GetScoreItemList(POSITION track, POSITION* out) { return m_pScoreData && Ok(m_pScoreData->GetItemListHead(track, out)); }
BOOL CStaffDoc::NextScoreItem(POSITION track, POSITION* pos) { return m_pScoreData && Ok(m_pScoreData->SkipListEntry(track, pos)); }
BOOL CStaffDoc::FindScoreItem(POSITION track, POSITION pos, int* out) {
  return m_pScoreData && Ok(m_pScoreData->GetListEntry(track, pos, out));
}
BOOL CStaffDoc::GetScoreItem(LONG art, int index, SCOREITEMRECORD* out) {
  return m_pScoreData && Ok(m_pScoreData->GetScoreItem(art, index, out));
}
// A walk over the marks starts here, steps with NextScoreMark and uses FindScoreMark to turn a
// position into the entry number that GetScoreMark takes as `art`. AddTrackSpans runs the whole
// loop, and the item methods above have the same form.
BOOL CStaffDoc::GetScoreMarkList(POSITION track, POSITION* out) { return m_pScoreData && Ok(m_pScoreData->GetMarkListHead(track, out)); }
BOOL CStaffDoc::NextScoreMark(POSITION track, POSITION* pos) { return m_pScoreData && Ok(m_pScoreData->SkipMarkListEntry(track, pos)); }
BOOL CStaffDoc::FindScoreMark(POSITION track, POSITION pos, int* out) {
  return m_pScoreData && Ok(m_pScoreData->GetMarkListEntry(track, pos, out));
}
BOOL CStaffDoc::GetScoreMark(LONG art, int index, SCOREMARKRECORD* out) {
  return m_pScoreData && Ok(m_pScoreData->GetScoreMark(art, index, out));
}
BOOL CStaffDoc::BeginScoreEdit() { return m_pScoreData && Ok(m_pScoreData->BeginEdit()); }
BOOL CStaffDoc::EndScoreEdit() { return m_pScoreData && Ok(m_pScoreData->EndEdit()); }
BOOL CStaffDoc::AddScoreEditTarget(POSITION track, POSITION block, POSITION event, LONG art, LONG index,
                                   const NOTEDATA& note) {
  return m_pScoreData && Ok(m_pScoreData->AddEditTarget(track, block, event, art, index, note));
}
BOOL CStaffDoc::ApplyTargetCommand(BYTE kind, DWORD flags, DWORD value) {
  return m_pScoreData && Ok(m_pScoreData->SetNoteAttribute(kind, flags, value));
}
BOOL CStaffDoc::ApplyTargetCommand2(BYTE kind, BYTE value) { return m_pScoreData && Ok(m_pScoreData->MakeGroup(kind, value)); }
BOOL CStaffDoc::AddScoreGrace(POSITION track, POSITION block, const GRACEDATA& grace) {
  return m_pScoreData && Ok(m_pScoreData->AddGrace(track, block, grace));
}
BOOL CStaffDoc::AddScoreMark(POSITION track, POSITION block, const SCOREMARKRECORD& mark, const BYTE* extra) {
  return m_pScoreData && Ok(m_pScoreData->AddMark(track, block, mark, extra));
}
BOOL CStaffDoc::SetScoreMark(POSITION track, POSITION block, LONG art, const SCOREMARKRECORD& mark,
                             const BYTE* extra) {
  return m_pScoreData && Ok(m_pScoreData->SetMark(track, block, art, mark, extra));
}
BOOL CStaffDoc::MakeScoreNotes(POSITION track, POSITION block, BYTE lineCode, DWORD voice) {
  return m_pScoreData && Ok(m_pScoreData->MakeNotes(track, block, lineCode, voice));
}
BOOL CStaffDoc::ClearScoreTargetObjects() { return m_pScoreData && Ok(m_pScoreData->ClearTargetObjects()); }
BOOL CStaffDoc::RegroupScoreTargets() { return m_pScoreData && Ok(m_pScoreData->UpdateObjects()); }
BOOL CStaffDoc::ChangeToScoreA(BYTE kind, DWORD value, DWORD value2) {
  return m_pScoreData && Ok(m_pScoreData->MergeEventsToNote(kind, value, value2));
}
BOOL CStaffDoc::ChangeToScoreB(BYTE slot, BYTE lineCode) { return m_pScoreData && Ok(m_pScoreData->MakeGroupFromEvents(slot, lineCode)); }
BOOL CStaffDoc::ChangeToScoreC(const SCOREMARKRECORD& mark, const BYTE* extra) {
  return m_pScoreData && Ok(m_pScoreData->MakeMarkFromEvents(mark, extra));
}
BOOL CStaffDoc::ScoreArticulation(POSITION track, POSITION block, POSITION event, LONG art, LONG index,
                                  const NOTEDATA& note) {
  return m_pScoreData && Ok(m_pScoreData->ScoreArticulation(track, block, event, art, index, note, 0));
}
BOOL CStaffDoc::SetTargetProperty(BYTE kind, DWORD value) { return m_pScoreData && Ok(m_pScoreData->SetObjectField(kind, value)); }
BOOL CStaffDoc::RelinkScoreTargets() { return m_pScoreData && Ok(m_pScoreData->SetObjectChannels()); }
BOOL CStaffDoc::ExpandToMidi() { return m_pScoreData && Ok(m_pScoreData->Dissolve()); }
BOOL CStaffDoc::WriteScoreTransfer(IStorage* parent, LONG baseTime, const char* name, DWORD header1, DWORD header2) {
  return m_pScoreData && Ok(m_pScoreData->WriteTransferStorage(parent, baseTime, name, header1, header2));
}
BOOL CStaffDoc::HasScoreTransfer(IStorage* parent, const char* name) {
  return m_pScoreData->HasTransferStorage(parent, name) == S_OK;
}
BOOL CStaffDoc::ReadScoreTransfer(IStorage* storage, POSITION track, POSITION block, LONG baseTime, const char* name,
                                  LONG targetPitch) {
  return m_pScoreData && Ok(m_pScoreData->ReadTransferStorage(storage, track, block, baseTime, name, targetPitch));
}
BOOL CStaffDoc::WriteScoreTransfer2(IStorage* parent, LONG baseTime, const char* name, DWORD header1, DWORD header2,
                                    LONG lengthOverride, LONG velocityOverride) {
  return m_pScoreData && Ok(m_pScoreData->WriteTransferStorageEx(parent, baseTime, name, header1, header2, lengthOverride,
                                                 velocityOverride));
}
BOOL CStaffDoc::UnmarkScoreEvents(POSITION track, POSITION block, LONG art) {
  return m_pScoreData && Ok(m_pScoreData->UnmarkGroupEvents(track, block, art));
}
// This method and the ones that go through m_pScoreData2 test that pointer, since OnConnect
// obtains it apart from m_pScoreData and either can be missing after a failed connection.
BOOL CStaffDoc::IsScoreMarkEntry(LONG art, BYTE* isMark) {
  return m_pScoreData2 && Ok(m_pScoreData2->IsMarkGroup(art, isMark));
}
BOOL CStaffDoc::MarkScoreEvents(POSITION track, POSITION block, LONG art, DWORD value) {
  return m_pScoreData2 && Ok(m_pScoreData2->MarkGroupEventsNotify(track, block, art, value));
}
BOOL CStaffDoc::ReadScoreTransfer2(IStorage* storage, POSITION track, POSITION block, LONG baseTime,
                                   const char* name, LONG targetPitch) {
  return m_pScoreData2 && Ok(m_pScoreData2->ReadTransferStorageUser(storage, track, block, baseTime, name, targetPitch));
}

// ---------------------------------------------------------------- attachments

namespace {
// The host's walks hand out the song's own score attachment with every event they pass. One
// object of that class is recognised by a checked cast, the later ones by their class's table,
// so that they are read and dropped through the class itself, with no interface calls.
CScoreAttachment* SongScoreAttachment(IUnknown* object) {
  // Starts as null, which no object's table pointer equals, so the first object goes through the
  // checked cast.
  static std::atomic<const void*> known{nullptr};
  const void* table = nullptr;
  // Copies the table pointer from the start of the object; memcpy does this without reading
  // through a pointer of an unrelated type.
  std::memcpy(&table, static_cast<const void*>(object), sizeof table);
  if (table == known.load(std::memory_order_relaxed))
    return static_cast<CScoreAttachment*>(static_cast<IMPScoreAttachment*>(object));
  // An attachment of another class gives null and is not remembered, so it takes this cast every
  // time.
  auto* own = dynamic_cast<CScoreAttachment*>(object);
  // Relaxed order is enough because the value is only compared: a thread that does not see it yet
  // just repeats the cast.
  if (own) known.store(table, std::memory_order_relaxed);
  return own;
}
}  // namespace

// Takes the attachment away from the event, reads it and drops it. TRUE means that the event had
// one; `out` is filled only if it was a score attachment, so a caller that must tell the
// difference has to preset it.
BOOL CStaffDoc::GetEventAttachment(tagMPEVENT* event, ScoreAttachRecord* out) {
  if (!event || !event->attach) return FALSE;
  IUnknown* attach = event->attach;
  // The reference now belongs to this method, so clearing the event later cannot release it a
  // second time.
  event->attach = nullptr;
  static_assert(sizeof(ScoreRecord) == sizeof(ScoreAttachRecord));
  if (CScoreAttachment* own = SongScoreAttachment(attach)) {
    ScoreRecord bytes;
    own->Get(&bytes);
    std::memcpy(out, &bytes, sizeof bytes);
    // Only the event's reference is held on this path. On the one below QueryInterface adds
    // another, so two are released there.
    own->Release();
    return TRUE;
  }
  IMPScoreAttachment* score = nullptr;
  if (SUCCEEDED(attach->QueryInterface(IID_IMPScoreAttachment, reinterpret_cast<void**>(&score))) && score) {
    score->Get(out);
    score->Release();
  }
  attach->Release();
  return TRUE;
}

BOOL CStaffDoc::WriteWithAttachment(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec,
                                    const ScoreAttachRecord& record, bool insert) {
  _MPBLOCKINFO info{};
  if (!rec || !GetBlock(track, block, &info, 31)) return FALSE;
  // Only the block's start is used, so its name and attachment are freed at once and the early
  // return below leaks nothing.
  FreeRecordParts(info);
  // Song time becomes time within the block: 5760 in a block that starts at 3840 gives 1920. The
  // record keeps the new time after the call, so a caller must set it again before writing the
  // same record once more.
  rec->time = static_cast<int64_t>(static_cast<LONG>(rec->time) - static_cast<LONG>(info.start));
  ScoreBytes bytes{};
  static_assert(sizeof bytes == sizeof record);
  std::memcpy(&bytes, &record, sizeof bytes);
  IMPScoreAttachment* attach = CreateScoreAttachment(bytes);
  // Tested before the old attachment is released, so a failure here leaves the record with the one
  // it had.
  if (!attach) return FALSE;
  // The record's reference passes to the host with the write: the record keeps no pointer to
  // it, so that clearing the record afterwards cannot release the host's attachment.
  if (rec->attach) rec->attach->Release();
  rec->attach = attach;
  // Inserting and changing differ only in this call; the time and the attachment are prepared
  // alike for both.
  const BOOL written = insert ? InsertEvent(track, block, rec, event, FALSE) : SetEvent(track, block, event, rec, 2, FALSE);
  rec->attach = nullptr;
  return written;
}

BOOL CStaffDoc::SetEventWithAttachment(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec,
                                       const ScoreAttachRecord& record) {
  return WriteWithAttachment(track, block, event, rec, record, false);
}

BOOL CStaffDoc::InsertEventWithAttachment(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec,
                                          const ScoreAttachRecord& record) {
  return WriteWithAttachment(track, block, event, rec, record, true);
}

// `outer` is the controlling object when the document is created under COM aggregation, and `ppv`
// receives the interface asked for in `riid`.
HRESULT CreateStaffDocument(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CStaffDoc>(outer, riid, ppv);
}
