/*
 * Walks a song file once from front to back and turns its score entries into groups of notes,
 * grace notes and marks. Source does the file access, each chunk of interest is loaded whole, and
 * a bounded Cursor parses it in memory. The order matters: ScanBlock fills entryBlock, the track
 * records then fill tracks and blockTrack, and only after that can ReadEntries find an entry's
 * channel through all three maps. Damage inside a block or block list merely ends that scan, while
 * damage in the chunk layout or in an entry makes the whole read return 0 without undoing what was
 * built.
 */
#include "plugins/score/data/EarlierScore.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/afx/Exception.h"

namespace zep::score {

namespace {

constexpr LONG kFileTicks = 480;
constexpr LONG kSongTicks = 960;
// The largest chunk read into memory; larger score chunks count as damaged.
constexpr uint64_t kMaxChunk = 256ull << 20;

// The file's times in the song's ticks, in 64-bit arithmetic and held to 32 bits.
LONG Convert(int64_t fileTime) {
  // Multiplying before dividing keeps the ratio exact: 240 file ticks become 480 song ticks. An
  // unsigned file value of 3,000,000,000 doubles past 32 bits and is held at 2,147,483,647 instead
  // of turning negative.
  const int64_t v = fileTime * kSongTicks / kFileTicks;
  return static_cast<LONG>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// A bounded walk over bytes held in memory: every read past the end fails the cursor.
class Cursor {
 public:
  // The cursor borrows the bytes, so the buffer must outlive it and its sub-cursors. A copy passed
  // by value advances on its own and leaves the caller's position alone.
  Cursor(const BYTE* data, size_t size) : m_data(data), m_size(size) {}
  bool Ok() const { return m_ok; }
  size_t Pos() const { return m_at; }
  // Zero after a failure too, so loops on Left() stop on damage just as they do at the end; Ok()
  // tells the two apart.
  size_t Left() const { return m_ok ? m_size - m_at : 0; }
  void Fail() { m_ok = false; }
  BYTE Byte() {
    if (!Need(1)) return 0;
    return m_data[m_at++];
  }
  DWORD Be32() {
    if (!Need(4)) return 0;
    const BYTE* p = m_data + m_at;
    m_at += 4;
    return (DWORD{p[0]} << 24) | (DWORD{p[1]} << 16) | (DWORD{p[2]} << 8) | p[3];
  }
  // At most four bytes of seven bits, as in MIDI files.
  DWORD Vlq() {
    // Seven bits per byte, high group first, with the top bit meaning that more follows: 81 48
    // gives 1 * 128 + 72 = 200. A fourth byte that still has its top bit set fails the cursor.
    DWORD v = 0;
    for (int i = 0; i < 4; ++i) {
      const BYTE b = Byte();
      if (!m_ok) return 0;
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
    Fail();
    return 0;
  }
  const BYTE* Take(uint64_t n) {
    // Null means failure only; a request for zero bytes on a good cursor succeeds and moves
    // nothing.
    if (!Need(n)) return nullptr;
    const BYTE* p = m_data + m_at;
    m_at += static_cast<size_t>(n);
    return p;
  }
  void Skip(uint64_t n) { Take(n); }
  // A sub-cursor over the next n bytes, which this one steps past.
  Cursor Sub(uint64_t n) {
    // When fewer than n bytes remain, both cursors end up failed, so a caller may test either one.
    const BYTE* p = Take(n);
    Cursor c(p, p ? static_cast<size_t>(n) : 0);
    if (!p) c.Fail();
    return c;
  }

 private:
  bool Need(uint64_t n) {
    // m_at never passes m_size, so the subtraction cannot wrap, and comparing against the
    // remainder avoids the overflow that m_at + n could have. A failure is sticky: later reads
    // return 0 or null, which lets callers read several fields and check once.
    if (!m_ok || n > m_size - m_at) m_ok = false;
    return m_ok;
  }
  const BYTE* m_data;
  size_t m_size;
  size_t m_at = 0;
  bool m_ok = true;
};

// The file layer: exact reads and seeks, every failure caught and reported as 0.
class Source {
 public:
  explicit Source(CFile& file) : m_file(file) {}
  int Length(uint64_t* out) {
    return Guard([&] { *out = m_file.GetLength(); });
  }
  int ReadExact(void* buf, UINT n) {
    UINT got = 0;
    // A read that ends early raises no exception in CFile, so the count has to be compared as
    // well.
    return Guard([&] { got = m_file.Read(buf, n); }) && got == n ? 1 : 0;
  }
  int Seek(int64_t offset, UINT from) {
    return Guard([&] { m_file.Seek(offset, from); });
  }
  uint64_t Position() {
    uint64_t p = 0;
    Guard([&] { p = m_file.GetPosition(); });
    return p;
  }
  // The chunk's data, read whole; empty and 0 on a short read or a chunk beyond the limit.
  int ReadData(uint64_t n, std::unique_ptr<BYTE[]>* out) {
    // The limit also guarantees that the later cast to UINT loses nothing.
    if (n > kMaxChunk) return 0;
    // An empty chunk still gets one byte, so a null pointer can only mean that memory ran out.
    out->reset(new (std::nothrow) BYTE[n ? n : 1]);
    return *out && ReadExact(out->get(), static_cast<UINT>(n));
  }

 private:
  template <class F>
  int Guard(F&& f) {
    // CFile throws its exceptions by pointer, and the handler has to release them with Delete().
    try {
      f();
      return 1;
    } catch (CException* e) {
      e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return 0;
  }
  CFile& m_file;
};

DWORD Be32At(const BYTE* p) { return (DWORD{p[0]} << 24) | (DWORD{p[1]} << 16) | (DWORD{p[2]} << 8) | p[3]; }

// The entry numbers a block's events carry; an unknown event ends the block's scan.
void ScanBlock(Cursor c, LONG block, ImportTables* tables) {
  // Each round takes a delta time and a status byte, then steps over exactly the data that status
  // implies. Times are ignored here; a wrong size would make the next data byte look like a
  // status.
  while (c.Left()) {
    c.Vlq();
    const BYTE b = c.Byte();
    if (!c.Ok()) return;
    if (b >= 0x10 && b <= 0x2F) {
      c.Skip(4);
    } else if (b >= 0x30 && b <= 0x3F) {
      c.Skip(3);
    } else if (b >= 0x40 && b <= 0x4F) {
      c.Skip(4);
      // The length is read by the inner call before the skip. If that read fails it yields 0 and
      // the cursor stays failed, so the loop ends.
      c.Skip(c.Vlq());
    } else if (b >= 0x50 && b <= 0x5F) {
      c.Skip(c.Vlq());
      c.Skip(c.Vlq());
    } else if (b >= 0x60 && b <= 0x6F) {
      c.Skip(6);  // key, velocity and a 32-bit duration come before the data
      c.Skip(c.Vlq());
    } else if (b >= 0x90 && b <= 0x9F) {
      c.Skip(6);
    } else if ((b >= 0xA0 && b <= 0xBF) || (b >= 0xE0 && b <= 0xEF)) {
      c.Skip(2);
    } else if (b >= 0xC0 && b <= 0xDF) {
      c.Skip(1);
    } else if (b == 0xF0 || b == 0xF7) {
      c.Skip(c.Vlq());
    } else if (b == 0xFF) {
      const BYTE type = c.Byte();
      const DWORD n = c.Vlq();
      const BYTE* d = c.Take(n);
      // The entry number travels in a sequencer-specific meta event of eight bytes starting 43 00
      // 00. If Take failed, the continue leads to Left() being 0 and the loop ends.
      if (!d || type != 0x7F || n != 8 || d[0] != 0x43 || d[1] != 0 || d[2] != 0) continue;
      uint64_t entry = 0;
      // The last five bytes are base-128 digits, highest first: 0 0 0 1 5 gives 128 + 5 = 133. The
      // sum is held in 64 bits because five digits can exceed a LONG. If two blocks carry the same
      // entry, the later block wins.
      for (int i = 3; i < 8; ++i) entry = entry * 128 + d[i];
      if (entry <= INT32_MAX) tables->entryBlock[static_cast<LONG>(entry)] = block;
    } else {
      return;
    }
  }
}

// Picks the fields of the 13 bytes that follow a track chunk's head. Members not set here keep
// their defaults, so a string track replaces just its own slot in channels and openNotes.
ImportedTrackInfo TrackInfoFrom(const BYTE r[13]) {
  ImportedTrackInfo t;
  t.kind = r[7];
  t.instrument = r[8];
  t.staffChoice = r[11];
  if (t.kind == 5 || t.kind == 6) {
    // Two values share this byte: 0x25 means string index 2 and a count of 5 + 1 = 6.
    t.stringIndex = r[9] >> 4;
    t.stringCount = static_cast<BYTE>((r[9] & 0x0F) + 1);
    // The index nibble can reach 15 while the arrays have six slots, so larger indexes are kept
    // but never used to address them.
    if (t.stringIndex < 6) {
      t.channels[t.stringIndex] = r[2];
      t.openNotes[t.stringIndex] = r[10];
    }
  } else {
    t.stringIndex = r[9];
    // Here the whole byte is the index and the count is fixed at three; the remaining kinds use
    // one channel, held in slot 0.
    if (t.kind == 7) {
      t.stringCount = 3;
      if (t.stringIndex < 6) t.channels[t.stringIndex] = r[2];
    } else {
      t.channels[0] = r[2];
    }
  }
  return t;
}

// Records of a length-prefixed name, 10 bytes, a block number and 18 bytes.
void ScanBlockList(Cursor c, LONG track, ImportTables* tables) {
  for (;;) {
    // The list has no count: at its end this read fails the cursor and the function returns. A
    // record with a 4-byte name takes 1 + 4 + 10 + 4 + 18 = 37 bytes.
    const DWORD n = c.Vlq();
    if (!c.Ok() || uint64_t{n} >= c.Left()) return;
    c.Skip(n + 10);
    const DWORD block = c.Be32();
    c.Skip(18);
    if (!c.Ok()) return;
    if (block <= INT32_MAX) tables->blockTrack[static_cast<LONG>(block)] = track;
  }
}

// One performance block's events, counted from the group time.
int ReadEvents(Cursor c, CScoreItem* object, bool controller) {
  CRealBlk* block = nullptr;
  if (!(controller ? object->CreateCtrlBlk(&block) : object->CreateRealBlk(&block))) return 0;
  // Deltas are summed in file ticks and the total is converted, so an event's time does not depend
  // on earlier clamping. The 64-bit sum cannot wrap for a chunk of the permitted size.
  int64_t sum = 0;
  while (c.Left()) {
    sum += c.Vlq();
    const BYTE status = c.Byte();
    if (!c.Ok()) return 0;
    BYTE bytes[4] = {};
    DWORD kind = 0, length = 0;
    std::vector<BYTE> data;
    const BYTE* p = nullptr;
    switch (status >> 4) {
      case 0x1: case 0x2:
        // The raw numbers are event kinds stored through SetRaw, which accepts any kind without
        // checking it.
        kind = status >> 4 == 1 ? 2 : 4;
        if (!(p = c.Take(4))) return 0;
        std::memcpy(bytes, p, 4);
        break;
      case 0x3:
        kind = 8;
        if (!(p = c.Take(3))) return 0;
        std::memcpy(bytes, p, 3);
        break;
      case 0x6: {
        kind = 0x80000;
        const BYTE a = c.Byte(), b = c.Byte();
        const LONG gate = Convert(c.Be32());
        const DWORD n = c.Vlq();
        if (!(p = c.Take(n))) return 0;
        // The data is rebuilt as a 0 byte, the two bytes read, 64, the converted gate low byte
        // first, then the payload. A gate of 480 becomes 960 and is stored as C0 03 00 00.
        data = {0, a, b, 64};
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<BYTE>(static_cast<DWORD>(gate) >> (8 * i)));
        data.insert(data.end(), p, p + n);
        break;
      }
      case 0x9: {
        kind = kEvNote;
        bytes[0] = c.Byte();
        bytes[1] = c.Byte();
        // The third byte of a note is set to 64, as CEvnt::SetFromEvent does; the file supplies
        // only the first two.
        bytes[2] = 64;
        length = static_cast<DWORD>(Convert(c.Be32()));
        break;
      }
      case 0xA: case 0xB: case 0xE:
        kind = status >> 4 == 0xA ? kEvChannelPressure : status >> 4 == 0xB ? kEvControl : kEvPitchBend;
        if (!(p = c.Take(2))) return 0;
        std::memcpy(bytes, p, 2);
        break;
      case 0xC: case 0xD:
        kind = status >> 4 == 0xC ? kEvProgram : kEvChannelPressure;
        bytes[0] = c.Byte();
        break;
      case 0xF:
        if (status == 0xF0 || status == 0xF7) {
          kind = status == 0xF0 ? 0x10000 : 0x20000;
          const DWORD n = c.Vlq();
          if (!(p = c.Take(n))) return 0;
          data.assign(p, p + n);
        } else if (status == 0xFF) {
          const BYTE type = c.Byte();
          const DWORD n = c.Vlq();
          if (!(p = c.Take(n))) return 0;
          const bool marker = n == 4 && p[0] == 0x43 && p[1] != 0 && p[2] != 1;
          if (type == 0x2F || marker) {
            kind = 1;  // kept as an empty event
          } else {
            kind = kEvData;
            // The type goes in front because SetData expects it as the first byte and counts it in
            // the length: a tempo event is 51 plus three bytes, four in all.
            data.push_back(type);
            data.insert(data.end(), p, p + n);
          }
        } else {
          return 0;
        }
        break;
      default:
        return 0;
    }
    // Covers the cases that read with Byte() and Be32() and did not test the result themselves,
    // before an event is added.
    if (!c.Ok()) return 0;
    CEvnt* ev = nullptr;
    if (!block->AddNewEvnt(&ev)) return 0;
    const LONG time = Convert(sum);
    // Meta events go through SetData because it checks the type and length; the other kinds go
    // through SetRaw. The fallback has no data to copy, so it cannot fail, and it keeps the
    // event's place in the block.
    if (kind == kEvData) {
      if (!ev->SetData(time, kind, static_cast<DWORD>(data.size()), data.data())) {
        const BYTE none[4] = {};
        ev->SetRaw(time, 1, none, 1, nullptr, 0);  // a meta event the song cannot hold
      }
    } else if (!ev->SetRaw(time, kind, bytes, data.empty() ? length : static_cast<DWORD>(data.size()), data.data(),
                           static_cast<DWORD>(data.size()))) {
      return 0;
    }
  }
  return c.Ok() ? 1 : 0;
}

// Reads a 32-bit byte count and that many bytes of events. A count of 0 is valid and creates no
// block on the object; otherwise the parent cursor moves past the field even if its events turn
// out damaged.
int ReadBlockField(Cursor& c, CScoreItem* object, bool controller) {
  const DWORD size = c.Be32();
  if (!c.Ok()) return 0;
  if (!size) return 1;
  Cursor events = c.Sub(size);
  return events.Ok() && ReadEvents(events, object, controller);
}

CString ReadText(Cursor& c) {
  const DWORD n = c.Vlq();
  // Damaged text comes back as an empty string, so callers must check the cursor to tell it from
  // text that is really empty.
  const BYTE* p = c.Take(n);
  return p ? CString(reinterpret_cast<const char*>(p), static_cast<int>(n)) : CString();
}

// A note or grace note after its kind byte and value; `linked` is set by the codes that reach
// into other entries.
CNote* ReadNote(Cursor& c, bool grace, DWORD channel, bool* linked) {
  // The smart pointer frees the half-read note on each early return; only the final release()
  // hands it to the caller.
  std::unique_ptr<CNote> n(grace ? new (std::nothrow) CGrace : new (std::nothrow) CNote);
  if (!n) return nullptr;
  // Offsets may lie before their reference point, so they are cast to signed first: FFFFFFFF is -1
  // and becomes -2. The length below stays unsigned.
  n->m_timeOffset = Convert(static_cast<LONG>(c.Be32()));
  n->m_perfOffset = Convert(static_cast<LONG>(c.Be32()));
  n->m_length = static_cast<DWORD>(Convert(c.Be32()));
  n->m_pitch = c.Byte();
  n->m_velocity = c.Byte();
  auto* g = grace ? static_cast<CGrace*>(n.get()) : nullptr;
  if (g) g->m_graceKind = static_cast<BYTE>(c.Byte() + 1);
  c.Byte();
  // Each set bit announces one more byte, in bit order: 0x05 means an accidental byte and then an
  // ornamentValue byte. The bytes for 0x40 and 0x80 are read and dropped, to keep the following
  // fields in step.
  const BYTE a = c.Byte();
  if (a & 0x01) n->m_accidental = c.Byte();
  if (a & 0x02) n->m_ornament = c.Byte();
  if (a & 0x04) n->m_ornamentValue = c.Byte();
  if (a & 0x08) n->m_staccato = c.Byte();
  if (a & 0x10) n->m_accent = c.Byte();
  if (a & 0x20) n->m_guitar = c.Byte();
  if (a & 0x40) c.Byte();
  if (a & 0x80) c.Byte();
  const BYTE lines = c.Byte();
  for (int slot = 0; slot < CNote::kLineSlots; ++slot) {
    // A clear bit has no bytes in the file; a set one has a code byte and a 32-bit number.
    if (!(lines & (1 << slot))) continue;
    BYTE code = c.Byte();
    const LONG number = static_cast<LONG>(c.Be32());
    // This test and the grace kinds below need the code as stored, so they must run before it is
    // rewritten.
    if ((slot == 1 && (code == 7 || code == 8)) || (slot == 3 && code >= 20 && code <= 38) ||
        (slot == 4 && (code == 10 || code == 11)))
      *linked = true;
    if (g && slot == 4 && (code == 1 || code == 10)) g->m_graceKind = 2;
    if (g && slot == 4 && (code == 2 || code == 11)) g->m_graceKind = 4;
    // Folds the linking codes into the ordinary ones: in slot 1, 7 and 8 become 5 and 6; in slot
    // 3, 20 to 38 become 1 to 19; in slot 4 any code becomes 1. The link itself survives only
    // through *linked.
    if (slot == 1 && code == 8) code = 6;
    else if (slot == 1 && code == 7) code = 5;
    else if (slot == 3 && code >= 20 && code <= 38) code = static_cast<BYTE>(code - 19);
    else if (slot == 4) code = 1;
    if (slot == 3) n->m_voice = 0;
    n->m_lineCodes[slot] = code;
    n->m_lineNumbers[slot] = number;
  }
  n->m_channel = channel;
  if (!ReadBlockField(c, n.get(), false) || !ReadBlockField(c, n.get(), true)) return nullptr;
  n->m_params = ReadText(c);
  n->m_technique = ReadText(c);
  n->m_recorded = c.Byte() ? 1 : 0;
  n->m_display0 = c.Byte();
  // The stored byte is still consumed above, then overridden for grace notes.
  if (g) n->m_display0 = 1;
  n->m_display2 = c.Byte();
  return c.Ok() ? n.release() : nullptr;
}

CMark* ReadMark(Cursor& c, DWORD channel) {
  std::unique_ptr<CMark> m(new (std::nothrow) CMark);
  if (!m) return nullptr;
  // The mark's first time field is read only to step past it; a mark sits at offset 0 of its
  // group.
  c.Be32();
  m->m_timeOffset = 0;
  m->m_perfOffset = Convert(static_cast<LONG>(c.Be32()));
  // Kept unconverted as well, because kind 43 uses the raw word and not a length in song ticks.
  const DWORD stored = c.Be32();
  m->m_length = static_cast<DWORD>(Convert(stored));
  m->m_value1 = c.Byte();
  c.Byte();
  m->m_kind = c.Byte();
  const BYTE b = c.Byte();
  if (m->m_kind == 17) m->m_value2 = b;
  if (m->m_kind == 43) {
    m->m_markByte = b;
    m->m_markWord = stored;
  }
  m->m_text = ReadText(c);
  m->m_channel = channel;
  if (!ReadBlockField(c, m.get(), false) || !ReadBlockField(c, m.get(), true)) return nullptr;
  m->m_params = ReadText(c);
  m->m_technique = ReadText(c);
  const DWORD extra = c.Vlq();
  if (extra == CMark::kExtraSize) {
    const BYTE* p = c.Take(extra);
    if (!p || !m->SetExtraBlock(p)) return nullptr;
  }
  m->m_recorded = c.Byte() ? 1 : 0;
  m->m_display0 = c.Byte();
  m->m_display2 = c.Byte();
  return c.Ok() ? m.release() : nullptr;
}

// Follows entry to block to track to track record, and returns channel 0 when a link is missing.
// An entry in block 3, placed on track 1 of kind 6 with string index 2, gets channels[2].
DWORD EntryChannel(LONG entry, const ImportTables& t) {
  const auto block = t.entryBlock.find(entry);
  if (block == t.entryBlock.end()) return 0;
  const auto track = t.blockTrack.find(block->second);
  if (track == t.blockTrack.end()) return 0;
  const auto info = t.tracks.find(track->second);
  if (info == t.tracks.end()) return 0;
  const ImportedTrackInfo& i = info->second;
  const bool strings = i.kind >= 5 && i.kind <= 7;
  return strings && i.stringIndex < 6 ? i.channels[i.stringIndex] : i.channels[0];
}

int ReadEntries(Cursor c, const EntryGroupMaker& newGroup, ImportTables* tables) {
  const DWORD count = c.Be32();
  // An entry's number is its position in the chunk, matching the numbers ScanBlock collected.
  // Running out of data exactly between entries ends the loop without an error, even if the count
  // promised more.
  for (DWORD i = 0; i < count && c.Ok() && c.Left() && i <= INT32_MAX; ++i) {
    const DWORD length = c.Be32();
    // The length confines parsing to this entry, so the next one starts at the right place
    // whatever was consumed here.
    Cursor entry = c.Sub(length);
    if (!entry.Ok()) return 0;
    const size_t entryEnd = c.Pos();
    const LONG groupTime = Convert(static_cast<LONG>(entry.Be32()));
    const LONG number = static_cast<LONG>(i);
    CArt* g = newGroup(number);
    if (!g || !entry.Ok()) return 0;
    g->m_live = 0;
    g->m_groupTime = groupTime;
    const DWORD channel = EntryChannel(number, *tables);
    bool linked = false;
    while (entry.Left()) {
      const BYTE k = entry.Byte();
      const DWORD v = entry.Be32();
      // The value is not stored; it only has to lie no further than this entry's end, measured
      // from the start of the chunk.
      if (!entry.Ok() || v > entryEnd) return 0;
      CScoreItem* object = nullptr;
      switch (k & 0xF0) {
        case 0x10: object = ReadNote(entry, false, channel, &linked); break;
        case 0x20: object = ReadNote(entry, true, channel, &linked); break;
        case 0x30: object = ReadMark(entry, channel); break;
        default: continue;  // nothing of it is known past the value
      }
      if (!object || !g->InsertObject(object, object->m_timeOffset)) return 0;
    }
    // Recorded once per entry, however many of its notes have linking codes.
    if (linked) tables->linked.push_back(number);
  }
  return c.Ok() ? 1 : 0;
}

bool TagIs(const BYTE* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

}  // namespace

int ReadEarlierScore(CFile& file, const EntryGroupMaker& newGroup, ImportTables* tables) {
  Source src(file);
  uint64_t size = 0;
  if (!src.Length(&size) || size < 18 || !src.Seek(0, CFile::begin)) return 0;
  BYTE head[18];
  if (!src.ReadExact(head, 18) || !TagIs(head, "S4WH")) return 0;
  // The length counts from byte 8 and 10 of those bytes are already in head, so the seek covers
  // the rest.
  const uint64_t headLength = Be32At(head + 4);
  const DWORD tracks = (DWORD{head[10]} << 8) | head[11];
  const DWORD blocks = Be32At(head + 12);
  if (headLength < 10 || !src.Seek(static_cast<int64_t>(headLength - 10), CFile::current)) return 0;
  std::unique_ptr<BYTE[]> data;
  auto remaining = [&] {
    const uint64_t at = src.Position();
    // A seek may land beyond the end; returning 0 then keeps the unsigned difference from
    // wrapping.
    return at < size ? size - at : 0;
  };
  for (DWORD b = 0; b < blocks; ++b) {
    BYTE h[8];
    if (!src.ReadExact(h, 8) || !TagIs(h, "S4WB")) return 0;
    const uint64_t n = Be32At(h + 4);
    if (n > remaining() || !src.ReadData(n, &data)) return 0;
    // Blocks are numbered by their order in the file, the same numbers the track block lists refer
    // to.
    ScanBlock(Cursor(data.get(), static_cast<size_t>(n)), static_cast<LONG>(b & INT32_MAX), tables);
  }
  for (DWORD t = 0; t < tracks; ++t) {
    BYTE h[8 + 13];
    if (!src.ReadExact(h, sizeof h) || !TagIs(h, "S4WT")) return 0;
    const uint64_t n = Be32At(h + 4);
    // The 32 bytes are the 13 already read plus the 19 skipped below; what is left, n - 32 bytes,
    // is the block list.
    if (n < 32 || n - 13 > remaining()) return 0;
    tables->tracks[static_cast<LONG>(t)] = TrackInfoFrom(h + 8);
    if (!src.Seek(19, CFile::current) || !src.ReadData(n - 32, &data)) return 0;
    ScanBlockList(Cursor(data.get(), static_cast<size_t>(n - 32)), static_cast<LONG>(t), tables);
  }
  // A file that stops after its tracks is accepted as having no score entries.
  if (remaining() <= 14) return 1;
  BYTE h[14];
  if (!src.ReadExact(h, 14)) return 0;
  if (TagIs(h, "S4ST")) {
    const uint64_t n = Be32At(h + 4);
    const DWORD sub = Be32At(h + 10);
    // Six bytes of this chunk's data came in with the 14-byte read, so n must cover them and only
    // n - 6 are skipped.
    if (n < 6 || n - 6 > remaining() || !src.Seek(static_cast<int64_t>(n - 6), CFile::current)) return 0;
    for (DWORD i = 0; i < sub; ++i) {
      BYTE sh[8];
      if (!src.ReadExact(sh, 8) || !TagIs(sh, "S4SB")) return 0;
      const uint64_t len = Be32At(sh + 4);
      if (len > remaining() || !src.Seek(static_cast<int64_t>(len), CFile::current)) return 0;
    }
  } else if (!src.Seek(-14, CFile::current)) {
    return 0;
  }
  while (remaining() >= 8) {
    BYTE ch[8];
    if (!src.ReadExact(ch, 8)) return 0;
    const uint64_t n = Be32At(ch + 4);
    if (n > remaining()) return 0;
    if (TagIs(ch, "SCRA")) {
      if (!src.ReadData(n, &data)) return 0;
      // The first such chunk settles the result; anything after it is not read.
      return ReadEntries(Cursor(data.get(), static_cast<size_t>(n)), newGroup, tables);
    }
    if (!src.Seek(static_cast<int64_t>(n), CFile::current)) return 0;
  }
  return 1;
}

}  // namespace zep::score
