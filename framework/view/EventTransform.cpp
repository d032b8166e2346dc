/*
 * Packs events into a structured storage and unpacks them again. WriteToStorage goes through
 * WriteEventStream and ArchiveOverStream into Serialize, which hands each event to SerializeEvent;
 * reading passes through the same serializers, so their storing and loading halves must agree
 * field by field. The records in m_events own their memory, while m_track and m_block name the
 * block that events are copied from or pasted into. A dragged event travels apart from the list,
 * in m_dragEvent and an element of its own. CClipFormat carries the finished storage to and from
 * OLE data objects.
 */
#include "framework/view/EventTransform.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/doc/PlugDoc.h"
#include "platform/afx/StreamFile.h"
#include "platform/com/Com.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/CodePage.h"

namespace {

// STGM_CREATE replaces an element of the same name, so writing twice into one root leaves the
// newer contents.
constexpr DWORD kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;  // 0x1012
constexpr DWORD kOpenMode = STGM_SHARE_EXCLUSIVE | STGM_READ;                        // 0x10
constexpr DWORD kEmptyKind = 1;
constexpr DWORD kAudioKind = 0x200000;
constexpr DWORD kKindFamily = 0x3F0000;
constexpr DWORD kSelectedFlag = 4;
constexpr UINT kBufferSize = 4096;
constexpr UINT kChunk = 4096;  // data blocks are read this much at a time, as the bytes arrive

const OLECHAR kStreamName[] = u"Brevano Event";
const OLECHAR kDragName[] = u"Drag Event";

bool IsAudio(DWORD kind) { return kind == kAudioKind; }
// The audio kind lies inside the family mask (0x200000 & 0x3F0000 is not zero), so it has to be
// excluded by name. Both tests compare the whole value: 0x200001 counts as data, not audio.
bool IsData(DWORD kind) { return (kind & kKindFamily) != 0 && kind != kAudioKind; }

void Raise() { AfxThrowArchiveException(CArchiveException::badIndex, nullptr); }

}  // namespace

// ---- Transform ----

CEventTransform::CEventTransform(CPlugSysDoc* document) : m_doc(document) {
  // The target is the document's current track and block at this moment and does not follow later
  // changes. With a document that is not a CPlugDoc both stay null.
  m_dragEvent.kind = kEmptyKind;
  if (auto* doc = dynamic_cast<CPlugDoc*>(document)) {
    m_track = doc->m_posCurTrack;
    m_block = doc->m_posCurBlock;
  }
}

CEventTransform::~CEventTransform() {
  RemoveAll();
  ClearEventRecord(m_dragEvent);
}

const OLECHAR* CEventTransform::GetName() const { return u"Brevano Event Transform"; }

// The kind decides which pointer is freed, so it must match the payload when this is called. The
// record ends up empty, which makes a second call harmless.
void CEventTransform::ClearEventRecord(tagMPEVENT& record) {
  if (IsAudio(record.kind) && record.path) CoTaskMemFree(record.path);
  if (IsData(record.kind) && record.data) CoTaskMemFree(record.data);
  if (record.attach) record.attach->Release();
  record = tagMPEVENT{};
  record.kind = kEmptyKind;
}

void CEventTransform::RemoveAll() {
  for (POSITION pos = m_events.GetHeadPosition(); pos;) {
    tagMPEVENT* record = m_events.GetNext(pos);
    ClearEventRecord(*record);
    delete record;
  }
  m_events.RemoveAll();
}

BOOL CEventTransform::OpenSubStorage(IStorage* root, IStorage** storage) {
  *storage = nullptr;
  // GetName is virtual, so a derived transform opens its own element through this same code.
  return root && SUCCEEDED(root->OpenStorage(GetName(), nullptr, kOpenMode, nullptr, 0, storage)) && *storage;
}

BOOL CEventTransform::OpenStream(IStorage* storage, IStream** stream) {
  *stream = nullptr;
  return storage && SUCCEEDED(storage->OpenStream(kStreamName, nullptr, kOpenMode, 0, stream)) && *stream;
}

// Layout: time, channel and kind, then by kind either path and region, length and bytes, or
// duration and four bytes. Time is cut to 32 bits on the way out. On loading, whatever the record
// held is freed first, so it must be initialised before the call.
void CEventTransform::SerializeEvent(CArchive& ar, tagMPEVENT& record) {
  if (ar.IsStoring()) {
    ar << static_cast<LONG>(static_cast<int32_t>(record.time)) << static_cast<DWORD>(record.channel)
       << static_cast<DWORD>(record.kind);
    if (IsAudio(record.kind)) {
      const std::u16string wide = record.path ? std::u16string(record.path) : std::u16string();
      ar << CString(zep::FromUtf16(wide).c_str());
      // The region goes out in the order 1, 0, 3, 2, and the loading half reads it in that same
      // order; change both or neither.
      ar << record.region[1] << record.region[0] << record.region[3] << record.region[2];
    } else if (IsData(record.kind)) {
      ar << static_cast<DWORD>(record.length);
      if (record.length) ar.Write(record.data, record.length);
    } else {
      ar << static_cast<DWORD>(record.duration);
      ar.Write(record.bytes, 4);
    }
    return;
  }
  ClearEventRecord(record);
  LONG time = 0;
  DWORD channel = 0, kind = 0;
  ar >> time >> channel >> kind;
  record.time = time;  // the upper word follows the sign of the stored one
  record.channel = channel;
  record.kind = kind;
  // The format is not in the stream; every loaded record gets this value.
  record.format = static_cast<_MPTIME_FORMAT>(2);
  if (IsAudio(kind)) {
    CString ansi;
    ar >> ansi;
    const std::u16string wide = zep::ToUtf16(std::string_view(static_cast<const char*>(ansi), ansi.GetLength()));
    ar >> record.region[1] >> record.region[0] >> record.region[3] >> record.region[2];
    auto* path = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
    // Without memory the record turns empty instead of throwing. Its bytes are already consumed,
    // so the archive still stands at the start of the next event.
    if (!path) {
      record.kind = kEmptyKind;
      return;
    }
    std::memcpy(path, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    record.path = path;
  } else if (IsData(kind)) {
    DWORD length = 0;
    ar >> length;
    // The block grows as its bytes arrive, so a declared length the stream does not hold ends
    // in a read failure, not in an allocation of that size.
    std::vector<BYTE> bytes;
    while (bytes.size() < length) {
      // A length of 10000 is read in steps of 4096, 4096 and 1808; a length of 0 skips the loop
      // and leaves data null.
      const size_t step = std::min<size_t>(length - bytes.size(), kChunk);
      const size_t at = bytes.size();
      bytes.resize(at + step);
      if (ar.Read(bytes.data() + at, static_cast<UINT>(step)) != step)
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    }
    record.length = length;
    if (length) {
      auto* data = static_cast<BYTE*>(CoTaskMemAlloc(length));
      if (!data) {
        record.kind = kEmptyKind;
        record.length = 0;
        return;
      }
      std::memcpy(data, bytes.data(), length);
      record.data = data;
    }
  } else {
    ar >> record.duration;
    if (ar.Read(record.bytes, 4) != 4) AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
  }
}

// Loading appends to m_events without emptying it, so callers clear the list first. Storing takes
// its events from the document when selected is given, otherwise from m_events.
void CEventTransform::Serialize(CArchive& ar, CPtrList* selected) {
  if (ar.IsLoading()) {
    LONG grab = 0, value = 0, count = 0;
    ar >> grab >> value >> count;
    m_grabOffset = grab;
    m_editorValue = value;
    // The count needs no check of its own: a negative one runs no round, and one that is too large
    // runs into the end of the stream, since each event takes at least twelve bytes.
    for (LONG i = 0; i < count; ++i) {
      auto* record = new tagMPEVENT{};
      record->kind = kEmptyKind;
      try {
        SerializeEvent(ar, *record);
      } catch (...) {
        // The record is not in the list yet, so RemoveAll would not reach it; it is freed here
        // before the exception goes on to ArchiveOverStream.
        ClearEventRecord(*record);
        delete record;
        throw;
      }
      m_events.AddTail(record);
    }
    LONG origin = 0;
    ar >> origin;
    m_origin = origin;
    return;
  }
  // Gather what is to be written first, so the count always matches the entries.
  std::vector<tagMPEVENT> records;
  std::vector<bool> owned;
  if (selected) {
    if (!m_doc) Raise();
    CDocAccess access(m_doc);
    if (!access.IsOpen()) Raise();
    for (POSITION pos = selected->GetHeadPosition(); pos;) {
      auto handle = static_cast<POSITION>(selected->GetNext(pos));
      tagMPEVENT record{};
      if (!m_doc->GetEvent(m_track, m_block, handle, &record, 0)) break;
      records.push_back(record);
    }
  } else {
    // These are shallow copies whose pointers still belong to m_events, so they must not be
    // cleared afterwards, unlike the records fetched from the document.
    for (POSITION pos = m_events.GetHeadPosition(); pos;) records.push_back(*m_events.GetNext(pos));
  }
  ar << static_cast<LONG>(m_grabOffset) << static_cast<LONG>(m_editorValue) << static_cast<LONG>(records.size());
  int64_t smallest = -1;
  for (const tagMPEVENT& source : records) {
    if (smallest < 0 || source.time < smallest) smallest = source.time;
    // The base time is taken off a copy, which leaves the list's own times as they were. The copy
    // shares the source's pointers and is therefore not cleared.
    tagMPEVENT copy = source;
    copy.time -= m_baseTime;
    SerializeEvent(ar, copy);
  }
  if (selected)
    for (tagMPEVENT& record : records) ClearEventRecord(record);
  // The origin is what PopEvent later subtracts. Events at 960 and 1440 with base 0 are stored
  // unchanged with origin 960 and pop as 0 and 480; with base 960 they are stored as 0 and 480
  // with origin 0 and pop the same.
  ar << static_cast<LONG>(m_baseTime != 0 ? 0 : static_cast<int32_t>(smallest));
}

BOOL CEventTransform::WriteEventStream(IStorage* storage, CPtrList* selected) {
  IStream* stream = nullptr;
  if (!storage || FAILED(storage->CreateStream(kStreamName, kCreateMode, 0, 0, &stream)) || !stream) return FALSE;
  const BOOL ok = ArchiveOverStream(stream, CArchive::store, [&](CArchive& ar) { Serialize(ar, selected); });
  stream->Release();
  return ok;
}

BOOL CEventTransform::ReadEventStream(IStorage* storage) {
  IStream* stream = nullptr;
  if (!OpenStream(storage, &stream)) return FALSE;
  const BOOL ok = ArchiveOverStream(stream, CArchive::load, [&](CArchive& ar) { Serialize(ar, nullptr); });
  stream->Release();
  // A failure halfway would leave the events read so far in the list, so all of them are dropped.
  if (!ok) RemoveAll();
  return ok;
}

BOOL CEventTransform::WriteToStorage(IStorage* root, DWORD flags) {
  if (!root) return FALSE;
  CPtrList handles;
  // The selection is collected before the element is created, so an empty selection returns
  // without changing the root. This access ends with the block; Serialize opens another for
  // reading the events.
  if (flags & 1) {
    if (!m_doc) return FALSE;
    CDocAccess access(m_doc);
    if (!access.IsOpen() || !m_doc->CollectSelEvents(m_track, m_block, &handles) || handles.IsEmpty()) return FALSE;
  }
  IStorage* sub = nullptr;
  if (FAILED(root->CreateStorage(GetName(), kCreateMode, 0, 0, &sub)) || !sub) return FALSE;
  const BOOL ok = WriteEventStream(sub, (flags & 1) ? &handles : nullptr);
  sub->Release();
  // A stream that could not be written whole is not left for a reader to trip over.
  if (!ok) root->DestroyElement(GetName());
  // The result is ignored because having no drag event is a normal case; the return value speaks
  // for the event list alone.
  SaveDragEvent(root);
  return ok;
}

// The list is emptied even when bit 0 asks only whether the element exists.
BOOL CEventTransform::LoadFromStorage(IStorage* root, DWORD flags) {
  RemoveAll();
  IStorage* sub = nullptr;
  if (!OpenSubStorage(root, &sub)) return FALSE;
  const BOOL ok = (flags & 1) ? TRUE : ReadEventStream(sub);
  sub->Release();
  return ok;
}

// Reads just the two values ahead of the event count, so m_events and the members stay untouched.
// On failure *grabOffset is 0, but *editorValue keeps what the caller put there.
BOOL CEventTransform::ReadHeader(IStorage* root, int* grabOffset, int* editorValue) {
  if (grabOffset) *grabOffset = 0;
  IStorage* sub = nullptr;
  if (!OpenSubStorage(root, &sub)) return FALSE;
  IStream* stream = nullptr;
  BOOL ok = OpenStream(sub, &stream);
  if (ok) {
    LONG grab = 0, value = 0;
    ok = ArchiveOverStream(stream, CArchive::load, [&](CArchive& ar) { ar >> grab >> value; });
    if (ok) {
      if (grabOffset) *grabOffset = grab;
      if (editorValue) *editorValue = value;
    }
    stream->Release();
  }
  sub->Release();
  return ok;
}

// Hands out a shallow copy and moves position on. The list keeps ownership of path, data and
// attach, so the caller must not clear the copy.
void CEventTransform::PopEvent(POSITION& position, tagMPEVENT* record) {
  *record = *m_events.GetNext(position);
  record->time -= m_origin;
}

BOOL CEventTransform::PasteFromStorage(IStorage* root, int time, const std::function<void(tagMPEVENT&)>& adjust) {
  if (!m_doc) return FALSE;
  RemoveAll();
  IStorage* sub = nullptr;
  if (!OpenSubStorage(root, &sub)) return FALSE;
  // The whole stream is read before the document is opened, so a damaged one fails with no event
  // inserted.
  const BOOL read = ReadEventStream(sub);
  sub->Release();
  if (!read) return FALSE;
  CDocAccess access(m_doc);
  _MPBLOCKINFO block{};
  if (!access.IsOpen() || !m_doc->GetBlock(m_track, m_block, &block, 0)) return FALSE;
  CoTaskMemFree(block.name);  // only the block's start is needed
  for (POSITION pos = m_events.GetHeadPosition(); pos;) {
    tagMPEVENT record{};
    PopEvent(pos, &record);
    // Event times count from the start of the block. Pasting at 1920 into a block that starts at
    // 960 puts an event popped as 480 at 1440; a result before the block's start becomes 0.
    int64_t at = static_cast<int64_t>(time) + record.time - block.start;
    record.time = at < 0 ? 0 : at;
    record.flags |= kSelectedFlag;
    // The record still shares its pointers with m_events, so adjust may change values but must not
    // free that memory.
    if (adjust) adjust(record);
    POSITION inserted = nullptr;
    if (!m_doc->InsertEvent(m_track, m_block, &record, &inserted, FALSE)) return FALSE;
  }
  return TRUE;
}

void CEventTransform::SetDragEvent(const tagMPEVENT& record) {
  // Clearing m_dragEvent would free the very memory about to be copied if the caller passed the
  // member itself.
  if (&record == &m_dragEvent) return;
  ClearEventRecord(m_dragEvent);
  m_dragEvent = record;
  // No reference is taken on attach, so the pointer is dropped; otherwise ClearEventRecord would
  // release one that this object does not hold.
  m_dragEvent.attach = nullptr;
  if (IsAudio(record.kind)) {
    // Nulled before the allocation, so that the clearing after a failed one does not free the
    // caller's path. The data branch does the same.
    m_dragEvent.path = nullptr;
    // Converting to narrow text and back gives the path the form it would have after passing
    // through SerializeEvent.
    const std::u16string wide = zep::ToUtf16(zep::FromUtf16(record.path ? std::u16string(record.path) : u""));
    auto* path = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
    if (!path) return ClearEventRecord(m_dragEvent);
    std::memcpy(path, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    m_dragEvent.path = path;
  } else if (IsData(record.kind)) {
    m_dragEvent.data = nullptr;
    if (record.length) {
      auto* data = static_cast<BYTE*>(CoTaskMemAlloc(record.length));
      if (!data) return ClearEventRecord(m_dragEvent);
      std::memcpy(data, record.data, record.length);
      m_dragEvent.data = data;
    }
  }
}

BOOL CEventTransform::SaveDragEvent(IStorage* root) {
  // An empty drag event is refused before anything is created in the root.
  if (!root || m_dragEvent.kind == 0 || m_dragEvent.kind == kEmptyKind) return FALSE;
  IStorage* sub = nullptr;
  if (FAILED(root->CreateStorage(kDragName, kCreateMode, 0, 0, &sub)) || !sub) return FALSE;
  IStream* stream = nullptr;
  BOOL ok = SUCCEEDED(sub->CreateStream(kStreamName, kCreateMode, 0, 0, &stream)) && stream;
  if (ok) {
    ok = ArchiveOverStream(stream, CArchive::store, [&](CArchive& ar) { SerializeEvent(ar, m_dragEvent); });
    stream->Release();
  }
  sub->Release();
  return ok;
}

BOOL CEventTransform::LoadDragEvent(IStorage* root) {
  IStorage* sub = nullptr;
  if (!root || FAILED(root->OpenStorage(kDragName, nullptr, kOpenMode, nullptr, 0, &sub)) || !sub) return FALSE;
  IStream* stream = nullptr;
  BOOL ok = OpenStream(sub, &stream);
  if (ok) {
    // The earlier drag event survives a missing element or stream and is given up only once there
    // is a stream to read.
    ClearEventRecord(m_dragEvent);
    ok = ArchiveOverStream(stream, CArchive::load, [&](CArchive& ar) { SerializeEvent(ar, m_dragEvent); });
    if (!ok) ClearEventRecord(m_dragEvent);
    stream->Release();
  }
  sub->Release();
  return ok;
}

// ---- Conductor track ----

CCondTrackTransform::CCondTrackTransform(CPlugSysDoc* document) : CEventTransform(document) {
  // Drops the current track and block that the base constructor picked. Both stay null unless the
  // document opens and has a first track with a first block.
  m_track = m_block = nullptr;
  if (!document) return;
  CDocAccess access(document);
  if (!access.IsOpen()) return;
  POSITION track = nullptr, block = nullptr, next = nullptr;
  _MPTRACKINFO trackInfo{};
  _MPBLOCKINFO blockInfo{};
  // Every track and block type: a host that filters by type answers a filter of 0 with nothing.
  if (document->GetFirstTrack(&track, &trackInfo, &next, MPFILTER_ALLTYPES) &&
      document->GetFirstBlock(track, &block, &blockInfo, &next, MPFILTER_ALLTYPES)) {
    m_track = track;
    m_block = block;
  }
  if (blockInfo.name) CoTaskMemFree(blockInfo.name);
}

const OLECHAR* CCondTrackTransform::GetName() const { return u"Brevano CondTrack Transform"; }

// ---- Clipboard format ----

namespace {
FORMATETC StorageFormat(CLIPFORMAT format) { return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE}; }
}  // namespace

CClipFormat::CClipFormat() : CClipFormat("Brevano Clip Format") {}

// Registering the same name again yields the same id, in other processes too, which lets them
// exchange the format.
CClipFormat::CClipFormat(LPCTSTR formatName) : m_format(static_cast<CLIPFORMAT>(::RegisterClipboardFormat(formatName))) {}

CClipFormat::~CClipFormat() {
  if (m_storage) m_storage->Release();
}

// The returned pointer is borrowed: it lasts until the next successful call or the destructor, and
// the caller must not release it. A failed call leaves the earlier storage in place.
IStorage* CClipFormat::GetStorage(COleDataObject* dataObject) {
  if (!dataObject || !dataObject->IsDataAvailable(m_format)) return nullptr;
  FORMATETC fe = StorageFormat(m_format);
  STGMEDIUM medium{};
  if (!dataObject->GetData(m_format, &medium, &fe) || medium.tymed != TYMED_ISTORAGE || !medium.pstg) return nullptr;
  if (m_storage) m_storage->Release();
  m_storage = medium.pstg;
  return m_storage;
}

COleDataSource* CClipFormat::CreateDataSource(IStorage* storage) {
  auto* source = new (std::nothrow) COleDataSource;
  if (!source) {
    if (storage) storage->Release();
    return nullptr;
  }
  FORMATETC fe = StorageFormat(m_format);
  STGMEDIUM medium{};
  medium.tymed = TYMED_ISTORAGE;
  medium.pstg = storage;
  // From here the data source frees the medium, so storage is not released in this method.
  source->CacheData(m_format, &medium, &fe);
  return source;
}

BOOL ArchiveOverStream(IStream* stream, UINT mode, const std::function<void(CArchive&)>& body) {
  if (!stream) return FALSE;
  CStreamFile file(stream);
  CArchive ar(&file, mode, kBufferSize);
  try {
    body(ar);
    // Close writes out what is still buffered and can itself fail, so it belongs inside the try,
    // ahead of returning TRUE.
    ar.Close();
    return TRUE;
  } catch (CException* e) {
    e->Delete();
    ar.Abort();
    return FALSE;
  }
}

IStorage* CreateMemoryStorage() {
  ILockBytes* bytes = nullptr;
  // TRUE ties the memory block to the lock bytes object. The storage holds its own reference to
  // that object, so releasing ours below does not free the memory.
  if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes)) || !bytes) return nullptr;
  IStorage* storage = nullptr;
  if (FAILED(StgCreateDocfileOnILockBytes(bytes, kCreateMode, 0, &storage))) storage = nullptr;
  bytes->Release();
  return storage;
}
