// The stored forms of the transfer storage's streams.
#include "plugins/score/data/TransferForm.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/afx/Exception.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "plugins/score/data/PlugSysDoc.h"

namespace zep::score {

namespace {

constexpr UINT kPiece = 64 * 1024;

// Reads `n` bytes in pieces, so that a claimed length costs only the bytes present.
std::vector<BYTE> ReadBytes(CArchive& ar, DWORD n) {
  std::vector<BYTE> out;
  // The buffer grows by at most 64 KiB before each read, so a stream that claims 4 GB but holds 10
  // bytes fails on the first piece with one piece allocated.
  while (out.size() < n) {
    const UINT piece = static_cast<UINT>(std::min<size_t>(kPiece, n - out.size()));
    const size_t at = out.size();
    out.resize(at + piece);
    if (ar.Read(out.data() + at, piece) != piece) AfxThrowArchiveException(CArchiveException::endOfFile);
  }
  return out;
}

}  // namespace

void StoreTransferEvent(CArchive& ar, const tagMPEVENT& r, LONG time) {
  ar << time << static_cast<DWORD>(r.channel) << static_cast<DWORD>(r.kind);
  if (r.kind == MPEVENT_AUDIO) {
    // A null path is stored as an empty string, which LoadTransferEvent turns into the empty kind
    // with result 0.
    const std::string path = r.path ? zep::FromUtf16(reinterpret_cast<const char16_t*>(r.path)) : std::string();
    ar << CString(path.c_str());
    ar << r.region[1] << r.region[0] << r.region[3] << r.region[2];
  } else if (r.kind & kDataKinds) {
    ar << static_cast<DWORD>(r.length);
    if (r.length) ar.Write(r.data, r.length);
  } else {
    ar << static_cast<DWORD>(r.duration);
    ar.Write(r.bytes, 4);
  }
}

// 0 for an audio event without its path (read as the empty kind), else 1.
int LoadTransferEvent(CArchive& ar, tagMPEVENT* r) {
  // Cleared first, so path and data stay null where nothing is allocated. Task memory is taken
  // after the last read of its branch, so an archive exception leaves no block behind.
  std::memset(r, 0, sizeof *r);
  LONG time;
  DWORD channel, kind;
  ar >> time >> channel >> kind;
  r->time = time;
  r->format = MPTIME_TICKS;
  r->channel = channel;
  r->kind = kind;
  if (kind == MPEVENT_AUDIO) {
    CString path;
    ar >> path;
    // The region fields must be read in the order StoreTransferEvent writes them: 1, 0, 3, 2.
    ar >> r->region[1] >> r->region[0] >> r->region[3] >> r->region[2];
    const std::u16string wide = zep::ToUtf16(static_cast<const char*>(path));
    if (wide.empty()) {
      r->kind = MPEVENT_EMPTY;
      return 0;
    }
    auto* p = static_cast<char16_t*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(char16_t)));
    if (!p) {
      // Out of memory still returns 1: the bytes of this record are consumed, so the caller can go
      // on with the next one.
      r->kind = MPEVENT_EMPTY;
      return 1;
    }
    std::memcpy(p, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    r->path = reinterpret_cast<WCHAR*>(p);
  } else if (kind & kDataKinds) {
    DWORD length;
    ar >> length;
    const std::vector<BYTE> bytes = ReadBytes(ar, length);
    auto* p = static_cast<BYTE*>(length ? CoTaskMemAlloc(length) : nullptr);
    if (length && !p) {
      r->kind = MPEVENT_EMPTY;
      return 1;
    }
    if (length) std::memcpy(p, bytes.data(), length);
    r->length = length;
    r->data = p;
  } else {
    DWORD duration;
    ar >> duration;
    r->duration = duration;
    if (ar.Read(r->bytes, 4) != 4) AfxThrowArchiveException(CArchiveException::endOfFile);
  }
  return 1;
}


void StoreGroupTransfer(CArchive& ar, const CArt& g, LONG time) {
  ar << g.m_art << g.m_live << g.m_blockIndex << time;
  const_cast<CDispList&>(g.m_objects).Serialize(ar);
  ar << static_cast<DWORD>(g.m_transfer.size());
  for (const tagMPEVENT& r : g.m_transfer) StoreTransferEvent(ar, r, static_cast<LONG>(r.time));
}

void LoadGroupTransfer(CArchive& ar, CArt* g, LONG* art, LONG* time) {
  // The live flag and block index are read just to reach the time behind them; they are not put
  // into the group.
  LONG live, index;
  ar >> *art >> live >> index >> *time;
  g->m_objects.Serialize(ar);
  DWORD n;
  ar >> n;
  for (DWORD k = 0; k < n; ++k) {
    tagMPEVENT rec;
    LoadTransferEvent(ar, &rec);
    // The copy in m_transfer takes over the record's path or data, so whoever empties the list
    // must free them first. A record that came back as the empty kind is kept too.
    g->m_transfer.push_back(rec);
  }
}

}  // namespace zep::score
