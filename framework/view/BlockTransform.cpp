/*
 * Stores blocks as numbered streams in a sub-storage and reads them back as CClipBlock objects.
 * Write puts each block's events, record and extension in streams that share one number, then adds
 * a header with the count, base time and anchor track. Read starts from that header and turns the
 * stored absolute times and track numbers into offsets from the base and anchor. Both go through
 * WriteStream and ReadStream, which open one stream, run the caller's body over an archive and
 * release the stream. A derived class supplies the blocks, their events and their extensions.
 */
#include "framework/view/BlockTransform.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/afx/StreamFile.h"
#include "framework/view/EventTransform.h"
#include "platform/afx/Archive.h"
#include "platform/afx/String.h"
#include "platform/win32/CodePage.h"

namespace {
// STGM_CREATE replaces an element of the same name, so writing into a storage that already holds
// blocks starts afresh.
constexpr DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
// STGM_READ is 0, so the sharing flag alone opens for reading. Compound files demand exclusive
// sharing for the elements inside a storage.
constexpr DWORD kOpen = STGM_SHARE_EXCLUSIVE;  // read

std::u16string Name(const char* pattern, int i) {
  char text[48];
  std::snprintf(text, sizeof text, pattern, i);
  return zep::ToUtf16(text);
}

BOOL WriteStream(IStorage* storage, const std::u16string& name, const std::function<void(CArchive&)>& body) {
  IStream* stream = nullptr;
  if (FAILED(storage->CreateStream(name.c_str(), kCreate, 0, 0, &stream)) || !stream) return FALSE;
  const BOOL ok = ArchiveOverStream(stream, CArchive::store, body);
  stream->Release();
  return ok;
}

// FALSE when the stream is not there (`*present` false) or reading it failed.
BOOL ReadStream(IStorage* storage, const std::u16string& name, const std::function<void(CArchive&)>& body,
                bool* present = nullptr) {
  IStream* stream = nullptr;
  const bool opened = SUCCEEDED(storage->OpenStream(name.c_str(), nullptr, kOpen, 0, &stream)) && stream;
  if (present) *present = opened;
  if (!opened) return FALSE;
  const BOOL ok = ArchiveOverStream(stream, CArchive::load, body);
  stream->Release();
  return ok;
}

void FreePayload(tagMPEVENT& e) { CEventTransform::ClearEventRecord(e); }
}  // namespace

CClipBlock::~CClipBlock() {
  // The vector destroys only the records, so their payloads have to be released here first.
  for (tagMPEVENT& e : events) FreePayload(e);
}

BOOL CBlockTransform::Write(IStorage* parent) {
  if (!parent) return FALSE;
  const std::vector<BlockToWrite> list = BlocksToWrite();
  IStorage* sub = nullptr;
  if (FAILED(parent->CreateStorage(kBlockTransformName, kCreate, 0, 0, &sub)) || !sub) return FALSE;
  CEventTransform events(m_doc);
  int written = 0;
  BOOL ok = TRUE;
  for (const BlockToWrite& e : list) {
    // The first block sets the base time unless the caller has set one of 0 or more before. The
    // same holds below for the anchor track, where 0 means not set.
    if (m_baseTime < 0) m_baseTime = e.start;
    int64_t duration = -1;
    int count = 0;
    // The events are written before the record because the record holds their count and the audio
    // duration, which are known only afterwards.
    ok = WriteStream(sub, Name("BrevanoBlockEvent%d", written),
                     [&](CArchive& ar) { count = WriteBlockEvents(ar, events, e, &duration); });
    if (!ok) break;
    if (m_anchorTrack == 0) m_anchorTrack = e.trackIndex;
    ok = WriteStream(sub, Name("BrevanoBlockInfo%d", written), [&](CArchive& ar) {
      ar << static_cast<LONG>(e.start) << static_cast<LONG>(e.end) << CString(e.name.c_str())
         << static_cast<LONG>(e.trackIndex) << static_cast<LONG>(duration >> 32)
         << static_cast<DWORD>(duration & 0xFFFFFFFF) << static_cast<LONG>(count);
    });
    if (!ok) break;
    ok = WriteStream(sub, Name("BrevanoBlockExt%d", written),
                     [&](CArchive& ar) { SerializeExtension(ar, e.track, e.block); });
    if (!ok) break;
    // The number moves on only after all three streams succeeded. A failure leaves the loop and
    // skips the header, and Read refuses a storage without one.
    ++written;
  }
  // The header counts the blocks that were written, so a short write still reads back.
  if (ok)
    ok = WriteStream(sub, u"BrevanoBlockHeader", [&](CArchive& ar) {
      ar << static_cast<LONG>(written) << static_cast<LONG>(m_grabOffset) << static_cast<LONG>(m_baseTime)
         << static_cast<LONG>(m_anchorTrack);
    });
  sub->Release();
  return ok;
}

BOOL CBlockTransform::Read(IStorage* parent, DWORD mode) {
  if (!parent) return FALSE;
  IStorage* sub = nullptr;
  if (FAILED(parent->OpenStorage(kBlockTransformName, nullptr, kOpen, nullptr, 0, &sub)) || !sub) return FALSE;
  // The presence test ends here, before the header is read or a member is changed.
  if (mode & 1) {
    sub->Release();
    return TRUE;
  }
  CEventTransform reader(m_doc);
  BOOL ok = ReadStream(sub, u"BrevanoBlockHeader", [&](CArchive& ar) {
    LONG count = 0, grab = 0, base = 0, anchor = 0;
    ar >> count >> grab >> base >> anchor;
    m_blockCount = count;
    m_grabOffset = grab;
    m_baseTime = base;
    m_anchorTrack = anchor;
  });
  if (ok && m_blockCount < 0) ok = FALSE;
  for (int i = 0; ok && i < m_blockCount; ++i) {
    auto block = std::make_unique<CClipBlock>();
    LONG events = 0;
    ok = ReadStream(sub, Name("BrevanoBlockInfo%d", i), [&](CArchive& ar) {
      LONG start = 0, end = 0, track = 0, high = 0, count = 0;
      DWORD low = 0;
      CString name;
      ar >> start >> end >> name >> track >> high >> low >> count;
      // With a base time of 1920, a block stored at 3840 gets the relative start 1920. Both
      // relative values are negative for a block before the base or above the anchor track.
      block->relativeStart = start - m_baseTime;
      block->length = end - start;
      block->relativeTrack = track - m_anchorTrack;
      block->name = name.str();
      // Joins the halves that Write split. The high half passes through uint32_t so that its sign
      // does not spread. A duration of -1 is stored as two halves of all ones and comes back as
      // -1.
      block->audioDuration = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low);
      events = count;
    });
    if (!ok || events < 0) {
      ok = FALSE;
      break;
    }
    if (!(mode & 2)) {
      ok = ReadStream(sub, Name("BrevanoBlockEvent%d", i), [&](CArchive& ar) {
        for (LONG n = 0; n < events; ++n) {
          // Each record starts zeroed and then belongs to the block, which frees it even when a
          // later step fails.
          tagMPEVENT rec{};
          reader.SerializeEvent(ar, rec);
          block->events.push_back(rec);
        }
      });
      if (!ok) break;
      bool present = false;
      // A missing extension stream is accepted, but one that is present and cannot be read fails
      // the whole read. The null track and block are what an override gets when loading, and the
      // block is not yet in m_blocks at that moment.
      if (!ReadStream(sub, Name("BrevanoBlockExt%d", i), [&](CArchive& ar) { SerializeExtension(ar, nullptr, nullptr); },
                      &present) &&
          present)
        ok = FALSE;
    }
    // Blocks are appended and stay here when a later one fails, so a caller has to go by the
    // result and not by the list.
    m_blocks.push_back(std::move(block));
  }
  // More block streams than the header counts: the two disagree.
  if (ok) {
    IStream* extra = nullptr;
    // Numbering starts at 0, so with a count of 3 the streams 0 to 2 were read and finding number
    // 3 means a mismatch. A count that is too high has already failed above on a missing record.
    const std::u16string next = Name("BrevanoBlockInfo%d", m_blockCount);
    if (SUCCEEDED(sub->OpenStream(next.c_str(), nullptr, kOpen, 0, &extra)) && extra) {
      extra->Release();
      ok = FALSE;
    }
  }
  sub->Release();
  return ok;
}
