/*
 * Turns a Standard MIDI File into lists of work events timed at 480 ticks to the quarter note. A
 * load by path first asks the shared cache; on a miss the file is read whole into memory, its
 * chunk layout is checked, and its tracks are then parsed one after another. The layout check must
 * come first, because the track loop steps from chunk to chunk relying on lengths already proven
 * to fit the image. The reader owns the events, and the file layer hands out only a pointer to a
 * list.
 */
#include "kadel/loader/KadelFileIO.h"

#include <cstring>
#include <vector>

#include "kadel/shell/KadelCash.h"
#include "platform/win32/Global.h"

namespace {
constexpr DWORD kWorkDivision = 480;

DWORD Be32(const BYTE* p) { return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3]; }
WORD Be16(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }
bool Tag(const BYTE* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Data bytes that follow a channel status.
int DataBytes(BYTE status) {
  // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
  // messages two.
  const BYTE high = status & 0xF0;
  return high == 0xC0 || high == 0xD0 ? 1 : 2;
}

// 0xF0, 0xF7 and 0xFF are left out because the track parser handles them as events with a length
// of their own.
bool IsSystemCommon(BYTE status) { return status >= 0xF1 && status <= 0xFE && status != 0xF7; }
}  // namespace

// The read position over one track of the image. Every read is checked against the track end.
struct CKadelSmf::Reader {
  const BYTE* image;
  // Both positions are offsets from the start of the image, not of the track, and pos never passes
  // end.
  DWORD pos;
  DWORD end;
  bool Byte(BYTE* out) {
    if (pos >= end) return false;
    *out = image[pos++];
    return true;
  }
  // A variable-length quantity of at most four bytes.
  bool Vlq(DWORD* out) {
    // Each byte adds seven bits, high ones first, and a clear top bit ends the number: 0x81 0x48
    // gives 1 * 128 + 72 = 200. A fourth byte with its top bit still set is a failure.
    DWORD v = 0;
    for (int i = 0; i < 4; ++i) {
      BYTE b;
      if (!Byte(&b)) return false;
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) {
        *out = v;
        return true;
      }
    }
    return false;
  }
  bool Skip(DWORD n) {
    // Comparing with the bytes left, instead of adding n to pos, cannot wrap for a huge n.
    if (n > end - pos) return false;
    pos += n;
    return true;
  }
};

// Carries the remainder of converting a file's ticks to work ticks.
struct TimeScale {
  DWORD division;
  uint64_t remainder = 0;
  int64_t Step(DWORD delta) {
    // With 1000 ticks to the quarter, three deltas of 1 give 0, 0 and 1, leaving 440 over. Without
    // the carried remainder each would round down to 0 and the track would drift early.
    const uint64_t x = remainder + uint64_t(delta) * kWorkDivision;
    remainder = x % division;
    return static_cast<int64_t>(x / division);
  }
};

CKadelSmf::CKadelSmf() = default;

CKadelSmf::~CKadelSmf() { ClearLists(); }

void CKadelSmf::ClearLists() {
  for (CKadelEvntList& l : m_lists)
    while (!l.IsEmpty()) delete l.RemoveHead();
}

int CKadelSmf::GetEvntList(unsigned int index, CKadelEvntList** list) {
  if (index >= kListCount) {
    if (list) *list = nullptr;
    return 0;
  }
  if (list) *list = &m_lists[index];
  return 1;
}

int CKadelSmf::Recognise(const BYTE* image, DWORD length) {
  if (length >= 4 && Tag(image, "S4WH")) return kChunkFile;
  // 22 bytes are the 14-byte file header plus the tag and length of the first track chunk.
  if (length < 22 || !Tag(image, "MThd") || !Tag(image + 14, "MTrk")) return kUnknown;
  const WORD format = Be16(image + 8);
  const WORD tracks = Be16(image + 10);
  if (format == 0 && tracks == 1) {
    const DWORD len = Be32(image + 18);
    if (len > length - 22) return kUnknown;
    const DWORD next = 22 + len;
    if (length - next >= 8 && Tag(image + next, "ZWIH")) {
      const DWORD second = next + 8 + Be32(image + next + 4);
      if (second >= next && second <= length - 4 && Tag(image + second, "ZWKM")) return kFormat0Extended;
    }
    return kFormat0;
  }
  if (format == 1 && tracks > 0) {
    // Walks every declared track, so that a format 1 file is accepted only if all its chunks lie
    // inside the image.
    DWORD at = 14;
    for (WORD t = 0; t < tracks; ++t) {
      if (length - at < 8 || !Tag(image + at, "MTrk")) return kUnknown;
      const DWORD len = Be32(image + at + 4);
      if (len > length - at - 8) return kUnknown;
      at += 8 + len;
    }
    return kFormat1;
  }
  return kUnknown;
}

int CKadelSmf::LoadSmf(CFile* file) {
  ClearLists();
  m_kind = kUnknown;
  m_division = 480;
  if (!file) return 0;
  const ULONGLONG size = file->GetLength();
  if (size == 0 || size > 0x7FFFFFFF) return 0;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size));
  if (!mem) return 0;
  int result = 0;
  if (auto* image = static_cast<BYTE*>(GlobalLock(mem))) {
    file->SeekToBegin();
    if (file->Read(image, static_cast<UINT>(size)) == size) {
      result = LoadSmf(image, static_cast<DWORD>(size));
      if (result) m_path = file->GetFilePath();
    }
    GlobalUnlock(mem);
  }
  GlobalFree(mem);
  return result;
}

int CKadelSmf::LoadSmf(const BYTE* image, DWORD length) {
  ClearLists();
  m_division = 480;
  m_kind = image ? Recognise(image, length) : kUnknown;
  // The chunk file and the extended format 0 are recognised but not loaded. Passing this test also
  // means at least 22 bytes are there, which the header reads below depend on.
  if (m_kind != kFormat0 && m_kind != kFormat1) return 0;
  m_tracks = Be16(image + 10);
  m_division = Be16(image + 12);
  // A file without ticks to the quarter note has no times to convert.
  if (m_division == 0) return 0;
  DWORD at = 14;
  const WORD tracks = m_kind == kFormat0 ? 1 : m_tracks;
  BYTE running = 0;
  for (WORD t = 0; t < tracks; ++t) {
    const DWORD len = Be32(image + at + 4);
    Reader r{image, at + 8, at + 8 + len};
    if (!ReadTrack(r, r.end, m_kind == kFormat1, t == 0, running)) {
      // Drops the events of the tracks already read, so a failed load leaves no partial song.
      ClearLists();
      return 0;
    }
    at += 8 + len;
  }
  return 1;
}

int CKadelSmf::ReadTrack(Reader& r, DWORD end, bool format1, bool firstTrack, BYTE& running) {
  TimeScale scale{m_division};
  int64_t time = 0;
  uint64_t ticks = 0;  // the file's own ticks since the track start
  // Notes waiting for their end, per channel and key, oldest first: each end goes to the
  // oldest note still waiting, so an end once taken ends no other note. A note's length is
  // its span in file ticks converted at once (the same as converting its deltas one by one
  // with their remainders carried).
  struct Waiting {
    CKadelWrkEvnt* note;
    uint64_t on;
  };
  std::vector<std::vector<Waiting>> waiting(16 * 128);
  std::vector<size_t> first(16 * 128, 0);
  auto lengthTo = [&](const Waiting& w, uint64_t at) {
    // Example: at 96 ticks to the quarter a span of 48 becomes 48 * 480 / 96 = 240. A span that
    // converts to 0 is raised to 1.
    const int64_t gate = static_cast<int64_t>((at - w.on) * kWorkDivision / m_division);
    w.note->SetGateTime(gate > 0 ? gate : 1);
  };
  // Appends in reading order. Time restarts at 0 for each track, so a list filled from several
  // tracks is not in time order as a whole.
  auto add = [&](CKadelWrkEvnt* e, int list) {
    e->SetTime(time, 0);
    m_lists[list].AddTail(e);
  };

  while (r.pos < end) {
    DWORD delta;
    BYTE status;
    if (!r.Vlq(&delta)) return 0;
    time += scale.Step(delta);
    ticks += delta;
    if (!r.Byte(&status)) return 0;
    if (status < 0x80) {
      if (running == 0) return 0;
      status = running;
      // With running status the byte just read is already the first data byte, so it is stepped
      // back over to be read again below.
      --r.pos;
    } else {
      running = status;
    }
    if (IsSystemCommon(status)) return 0;
    if (status == 0xFF) {
      BYTE type;
      DWORD n;
      if (!r.Byte(&type) || !r.Vlq(&n) || n > end - r.pos) return 0;
      const BYTE* data = r.image + r.pos;
      r.pos += n;
      // Meta events of the first track of a format 1 file go to list 0 and everything else to list
      // 1. Later tracks of such a file lose their end-of-track marks and any text or track name at
      // time 0.
      int list = 1;
      if (format1 && firstTrack) list = 0;
      else if (format1 && (type == 0x2F || ((type == 1 || type == 3) && time == 0))) continue;
      auto* e = new CKadelWrkEvnt;
      e->SetStatus(0xFF);
      e->SetMeta(type, data, n);
      add(e, list);
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      DWORD n;
      if (!r.Vlq(&n) || n > end - r.pos) return 0;
      auto* e = new CKadelWrkEvnt;
      e->SetStatus(status);
      e->SetSys(r.image + r.pos, n);
      r.pos += n;
      add(e, 1);
      continue;
    }
    BYTE d1 = 0, d2 = 0;
    if (!r.Byte(&d1)) return 0;
    if (DataBytes(status) == 2 && !r.Byte(&d2)) return 0;
    const BYTE high = status & 0xF0;
    // A key is a data byte; anything above 127 there means the bytes are not a MIDI track.
    if ((high == 0x80 || high == 0x90) && d1 > 0x7F) return 0;
    // One slot per channel and key: status 0x92 with key 60 gives 2 * 128 + 60 = 316.
    const size_t slot = (status & 0x0F) * 128u + (d1 & 0x7F);
    // A note-on with velocity 0 counts as a note-off. Ends produce no event of their own, and one
    // with no note waiting is ignored.
    if (high == 0x80 || (high == 0x90 && d2 == 0)) {
      if (first[slot] < waiting[slot].size()) lengthTo(waiting[slot][first[slot]++], ticks);
      continue;
    }
    auto* e = new CKadelWrkEvnt;
    // Only the message type is stored in the status; the channel has served its purpose in
    // choosing the slot.
    e->SetStatus(high);
    e->SetPost1(d1);
    e->SetPost2(d2);
    // The note enters the list now and gets its length later through this pointer, so it must stay
    // in the list until the track is done.
    if (high == 0x90) waiting[slot].push_back({e, ticks});
    add(e, 1);
  }
  // Notes without an end last to the end of their track.
  for (size_t slot = 0; slot < waiting.size(); ++slot)
    for (size_t i = first[slot]; i < waiting[slot].size(); ++i) lengthTo(waiting[slot][i], ticks);
  return 1;
}

CKadelFileIO::CKadelFileIO() : m_smf(new CKadelSmf) {}

CKadelFileIO::~CKadelFileIO() { delete m_smf; }

unsigned int CKadelFileIO::CheckPrefix(const char* path) {
  if (!path) return 2;
  // Only the text from the last dot counts, in any letter case: "a.b.MID" gives 0.
  const char* dot = std::strrchr(path, '.');
  if (!dot) return 2;
  CString ext(dot);
  ext.MakeLower();
  if (ext == ".mid") return 0;
  if (ext == ".dat") return 1;
  return 2;
}

int CKadelFileIO::LoadFile(CFile* file, unsigned int type) {
  if (!file || type != 0) return 0;
  if (!m_smf->LoadSmf(file)) return 0;
  // List 1 is the one handed out; meta events put in list 0 are not part of the result.
  m_smf->GetEvntList(1, &m_result);
  return 1;
}

int CKadelFileIO::GetEvntList(CKadelEvntList** list) {
  // The list still belongs to the reader or to the cached buffer, so the caller must not delete
  // it.
  if (list) *list = m_result;
  return m_result ? 1 : 0;
}

int CKadelFileIO::Load(const char* path) {
  m_result = nullptr;
  if (!path) return 0;
  CKadelSmfBuf* cached = nullptr;
  CKadelCash::IsSmfBuf(path, &cached);
  // A hit returns without opening the file.
  if (cached) {
    m_result = cached->GetEvntListPtr();
    return 1;
  }
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return 0;
  const int read = LoadFile(&file, CheckPrefix(path));
  file.Close();
  CKadelSmfBufList* cache = nullptr;
  CKadelCash::GetSmfBufList(&cache);
  // A failed read leaves the result null, so failures are not cached and the path is tried again
  // next time.
  if (m_result && cache) {
    auto* buf = new CKadelSmfBuf;
    buf->SetFullPath(path);
    buf->CopyEvntList(m_result);
    cache->AddTail(buf);
    return 1;
  }
  return read;
}
