/*
 * Checks a style image, splits its track into sections and turns stretches of the track into
 * per-channel event lists. ReadImage fixes the order of a load: Check finds the division and track
 * length, ScanTrack records the setup and section offsets, and BuildChannelMap walks the chunks
 * behind the track. ExtractSetup and ExtractSection later reread the kept image through the
 * file-local Extract, which stops at the next marker, so a section needs no stored end. Extract
 * hands everything but note-ons and meta events to AppendPatternEvent, which decides what is kept.
 */
#include "plugins/arrange/style/StyleFile.h"

#include "plugins/arrange/style/TrackReader.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace arrange {

// Any fixed 64 bytes serve; the library's generator scrambles with the same ones.
const BYTE kStyleScramble[64] = {
    0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x4B, 0xF0, 0x08, 0x66, 0xD3, 0x3C, 0xA5, 0x1F, 0x82, 0xE9, 0x74,
    0x2B, 0xB8, 0x47, 0xDE, 0x05, 0x9C, 0x63, 0xFA, 0x31, 0xC8, 0x7F, 0x16, 0xAD, 0x54, 0xEB, 0x92,
    0x49, 0xE0, 0x17, 0xBE, 0x65, 0x0C, 0xD3, 0x7A, 0x21, 0x98, 0x4F, 0xF6, 0x3D, 0x84, 0xCB, 0x12,
    0x79, 0xA0, 0x57, 0x0E, 0xE5, 0x6C, 0x33, 0xDA, 0x81, 0x28, 0xBF, 0x46, 0x9D, 0x04, 0x6B, 0xF2};

namespace {

// The cast comes before the shift because a byte promotes to int, where a first byte of 0x80 or
// more shifted by 24 would reach the sign bit.
DWORD Be32(const BYTE* p) { return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3]; }
WORD Be16(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }

// The data sizes of the ZV parameter groups by address low byte; 0 = not checked.
struct SizeGroup {
  // Both ends of the middle range are inclusive; equal values cover a single middle byte.
  BYTE high, midFirst, midLast;
  BYTE sizes[128];
};
// Fills all 128 sizes with the common value, then lets the listed pairs override it: with common 1
// and {0x20, 2}, low byte 0x20 takes two data bytes and 0x21 takes one.
constexpr SizeGroup MakeGroup(BYTE high, BYTE midFirst, BYTE midLast, BYTE common, std::initializer_list<std::pair<int, BYTE>> at) {
  SizeGroup g{high, midFirst, midLast, {}};
  for (int i = 0; i < 128; ++i) g.sizes[i] = common;
  for (const auto& [i, s] : at) g.sizes[i] = s;
  return g;
}
// Searched in order, and the first entry that covers an address decides. The two entries with high
// byte 0x02 do not compete, since their middle ranges are disjoint.
const SizeGroup kGroups[13] = {
    MakeGroup(0x00, 0x00, 0x00, 0, {{0x00, 4}, {0x04, 1}, {0x05, 1}, {0x06, 1}, {0x7D, 1}, {0x7E, 1}, {0x7F, 1}}),
    MakeGroup(0x01, 0x00, 0x00, 0, {{0x00, 1}}),
    MakeGroup(0x02, 0x01, 0x01, 1, {{0x00, 2}, {0x20, 2}, {0x40, 2}}),
    MakeGroup(0x02, 0x40, 0x40, 1, {{0x00, 2}}),
    MakeGroup(0x03, 0x00, 0x03, 1, {{0x00, 2}}),
    MakeGroup(0x06, 0x00, 0x00, 1, {}),
    MakeGroup(0x07, 0x00, 0x00, 1, {}),
    MakeGroup(0x08, 0x00, 0x7F, 1, {}),
    MakeGroup(0x0A, 0x00, 0x7F, 1, {}),
    MakeGroup(0x11, 0x00, 0x00, 1, {}),
    MakeGroup(0x30, 0x00, 0x7F, 1, {}),
    MakeGroup(0x70, 0x00, 0x7F, 1, {}),
    MakeGroup(0x71, 0x00, 0x7F, 1, {}),
};

// One event of the track: what the passes need of it.
struct TrackEvent {
  BYTE status = 0;       // 0xF0/0xF7, 0xFF or the channel status
  BYTE metaType = 0;
  const BYTE* body = nullptr;  // the data of system exclusive and meta, else the data bytes
  DWORD size = 0;
  BYTE d1 = 0, d2 = 0;
};

// The next event, with running status; false at a damage.
bool NextEvent(TrackReader& r, BYTE& running, TrackEvent& e) {
  // The running status belongs to the caller and outlives the call: a first byte below 0x80 is the
  // first data byte of another event with the last channel status. After 90 3C 40, the bytes 3E 40
  // are a second note-on. System exclusive and meta events leave it as it is.
  BYTE b = 0;
  if (!r.Byte(&b)) return false;
  if (b == 0xF0 || b == 0xF7) {
    e.status = b;
    if (!r.Quantity(&e.size) || !(e.body = r.Take(e.size))) return false;
    if (!e.size) e.body = nullptr;
    return e.size == 0 || e.body;
  }
  if (b == 0xFF) {
    e.status = b;
    if (!r.Byte(&e.metaType) || !r.Quantity(&e.size)) return false;
    e.body = r.Take(e.size);
    return e.body || e.size == 0;
  }
  if (b & 0x80) {
    // F0, F7 and FF were handled above, so what is left here from F1 upwards is no track event and
    // counts as damage.
    if (b >= 0xF0) return false;
    running = b;
    if (!r.Byte(&e.d1)) return false;
  } else {
    if (!running) return false;
    e.d1 = b;
  }
  e.status = running;
  const BYTE high = running & 0xF0;
  e.d2 = 0;
  // Program change and channel pressure have one data byte; reading a second would swallow the
  // start of the next delta time.
  if (high != 0xC0 && high != 0xD0 && !r.Byte(&e.d2)) return false;
  if ((e.d1 | e.d2) & 0x80) return false;
  return true;
}

// The data starts after the status byte and still holds the closing F7, so a General MIDI mode
// message has five bytes here: 7E, any device number, 09, 01 to 03, F7. The length is tested first
// so that no byte past the end is read.
bool IsDroppedSysex(const BYTE* d, DWORD n) {
  if (n == 5 && d[0] == 0x7E && d[2] == 0x09 && d[3] >= 1 && d[3] <= 3 && d[4] == 0xF7) return true;
  static const BYTE kOn[8] = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
  // The low half of byte 1 is a device number and may be anything, so the comparison with the
  // pattern starts at byte 2.
  if (n == 8 && d[0] == 0x43 && (d[1] & 0xF0) == 0x10 && std::memcmp(d + 2, kOn + 2, 6) == 0) return true;
  return IsBadParameterChange(d, n);
}

// Reads body[0] to body[26] without a test of its own and relies on WalkTables to pass at least
// kTableMinimum bytes. Starting from an empty table keeps values of an earlier search out of the
// result.
void FillTable(const BYTE* body, DWORD size, ChannelTable& t) {
  t = ChannelTable{};
  t.source = body[0] & 0x0F;
  std::memcpy(t.name, body + 1, 8);
  t.destination = body[9] & 0x0F;
  t.stored = body[10];
  const WORD notes = Be16(body + 11);
  // Bit k stands for chord root k, lowest bit first: 0x0091 allows roots 0, 4 and 7.
  for (int k = 0; k < 12; ++k) t.noteFlags[k] = (notes >> k) & 1;
  uint64_t types = 0;
  // Five bytes form one 40-bit big-endian number, so type 0 is the lowest bit of body[17] and type
  // 8 the lowest bit of body[16].
  for (int i = 0; i < 5; ++i) types = (types << 8) | body[13 + i];
  for (int k = 0; k < kChordTypes; ++k) t.typeFlags[k] = (types >> k) & 1;
  t.sourceRoot = body[18];
  t.sourceType = body[19];
  t.rule = body[20];
  t.table = body[21];
  t.highKey = body[22];
  t.lowLimit = body[23];
  t.highLimit = body[24];
  t.retrigger = body[25];
  t.extensionKind = body[26];
  if ((t.extensionKind == 1 || t.extensionKind == 2) && size >= 29) {
    t.extensionWord = Be16(body + 27);
    // A pair is taken when both its bytes are there: with size 33, pairs 0 and 1 fit into bytes 29
    // to 32, while pair 2 would need byte 34.
    for (DWORD i = 0; i < 4 && 29 + 2 * i + 1 < size; ++i) {
      t.pairFirst[i] = body[29 + 2 * i];
      t.pairSecond[i] = body[30 + 2 * i];
    }
  }
}

constexpr DWORD kTableMinimum = 27;

// Walks the chunks after the track: fn(sdec body, sdec size, ctab body, ctab size) per table;
// false when a chunk reaches past the file or a segment lacks its name list.
template <class Fn>
bool WalkTables(const std::vector<BYTE>& image, size_t pos, Fn fn) {
  // Chunks nest as CASM, CSEG, then one Sdec name list followed by Ctab tables, each with a
  // four-byte tag and a big-endian length. Another tag ends the loop at its level, and the walk
  // goes on behind the enclosing chunk.
  const size_t size = image.size();
  const BYTE* d = image.data();
  while (pos + 8 <= size && std::memcmp(d + pos, "CASM", 4) == 0) {
    const DWORD len = Be32(d + pos + 4);
    // Written as a subtraction so that a huge length cannot wrap a sum; the loop condition has
    // already made sure of the 8 header bytes. The inner chunks are tested the same way.
    if (len > size - pos - 8) return false;
    size_t seg = pos + 8;
    const size_t casmEnd = seg + len;
    while (seg + 8 <= casmEnd && std::memcmp(d + seg, "CSEG", 4) == 0) {
      const DWORD segLen = Be32(d + seg + 4);
      if (segLen > casmEnd - seg - 8) return false;
      size_t at = seg + 8;
      const size_t segEnd = at + segLen;
      if (at + 8 > segEnd || std::memcmp(d + at, "Sdec", 4) != 0) return false;
      const DWORD nameLen = Be32(d + at + 4);
      if (nameLen > segEnd - at - 8) return false;
      const BYTE* names = d + at + 8;
      at += 8 + nameLen;
      while (at + 8 <= segEnd && std::memcmp(d + at, "Ctab", 4) == 0) {
        const DWORD tabLen = Be32(d + at + 4);
        if (tabLen > segEnd - at - 8 || tabLen < kTableMinimum) return false;
        // A callback that returns false has what it wants, which is a success, and the chunks
        // after it are not looked at. BuildChannelMap's callback returns true throughout, so a
        // loaded file has been walked to the end once.
        if (!fn(names, nameLen, d + at + 8, tabLen)) return true;
        at += 8 + tabLen;
      }
      seg = segEnd;
    }
    pos = casmEnd;
  }
  // A few bytes too short for any chunk are a chunk cut off.
  return pos >= size || size - pos >= 8;
}

// Compares whole names between commas, with case and blanks counting: in "Main A,Fill In AA" a
// search for "Main A" succeeds and one for "Fill In A" does not.
bool NameListHolds(const BYTE* names, DWORD size, const CString& wanted) {
  const std::string list(reinterpret_cast<const char*>(names), size);
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = list.find(',', start);
    const std::string one = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (one == static_cast<LPCTSTR>(wanted)) return true;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return false;
}

void FillChannelRecord(tagMPEVENT& rec, int channel, int64_t time, int port, const BYTE* map,
                       const POSITION* partTracks) {
  // The part goes into the record even when it is kNoPart; the track is filled in for parts below
  // kParts and is null otherwise.
  const BYTE part = map[channel & 0x0F];
  rec.port = static_cast<DWORD>(port);
  rec.time = time;
  rec.format = MPTIME_TICKS;
  rec.channel = part;
  rec.track = part < kParts && partTracks ? partTracks[part] : nullptr;
}

// One pass over [start, end) of the track until the next marker or its end.
BOOL Extract(const BYTE* data, size_t start, size_t end, WORD division, int tpq, const BYTE* map, bool section,
             StyleEventList* lists, int port, const POSITION* partTracks) {
  if (!division) return FALSE;
  // Time counts from the start offset, so a section's events are relative to its marker. Damage
  // returns FALSE but leaves the events gathered so far in the lists, and the caller has to
  // discard them.
  TrackReader r(data, start, end, division, tpq);
  BYTE running = 0;
  int64_t time = 0;
  while (!r.AtEnd()) {
    int64_t delta = 0;
    if (!r.Delta(&delta)) return FALSE;
    time += delta;
    TrackEvent e;
    if (!NextEvent(r, running, e)) return FALSE;
    if (e.status == 0xFF) {
      if (e.metaType == 6 || e.metaType == 0x2F) break;
      continue;
    }
    if (e.status == 0xF0 || e.status == 0xF7 || (e.status & 0xF0) != 0x90) {
      // The result is not looked at, because FALSE here means an event that is not kept rather
      // than damage.
      AppendPatternEvent(e.status, e.d1, e.d2, e.body, e.size, time, port, map, partTracks, lists);
      continue;
    }
    // Setup passes leave notes out. A velocity of 0 is the end of a note, which the scan below
    // finds by itself.
    if (!section || e.d2 == 0) continue;
    const int channel = e.status & 0x0F;
    StyleEvent out;
    tagMPEVENT& rec = out.rec;
    FillChannelRecord(rec, channel, time, port, map, partTracks);
    rec.kind = MPEVENT_NOTE;
    rec.bytes[0] = e.d1;
    rec.bytes[1] = e.d2;
    rec.bytes[2] = 0x40;
    // The duration runs to the note's end, or to where the part ends.
    TrackReader scan(data, r.Pos(), end, division, tpq);
    // The scan works on a copy of the running status, since the bytes after the note may lean on
    // it, and the main reader stays where it is. Overlapping notes of one key share the first
    // release: starts at 0 and 100 with a release at 200 give lengths 200 and 100.
    BYTE scanRunning = running;
    int64_t length = 0;
    while (!scan.AtEnd()) {
      int64_t d = 0;
      // Damage merely ends the scan; the main pass reaches the same bytes later and returns FALSE
      // there.
      if (!scan.Delta(&d)) break;
      length += d;
      TrackEvent n;
      if (!NextEvent(scan, scanRunning, n)) break;
      if (n.status == 0xFF && (n.metaType == 6 || n.metaType == 0x2F)) break;
      if ((n.status & 0x0F) != channel || n.status >= 0xF0 || n.d1 != e.d1) continue;
      if ((n.status & 0xF0) == 0x80 || ((n.status & 0xF0) == 0x90 && n.d2 == 0)) break;
    }
    // At least one tick, so that a note released at once still has an end to count down to.
    rec.duration = static_cast<DWORD>(length > 0 ? length : 1);
    lists[channel].push_back(std::move(out));
  }
  return TRUE;
}

}  // namespace

// The length covers 43, 1n, 4C, three address bytes, s data bytes and F7, which makes s + 7.
// Address 02 01 20 has size 2, so 9 bytes fit and 8 are reported as bad.
bool IsBadParameterChange(const BYTE* d, size_t n) {
  if (n < 7 || d[0] != 0x43 || (d[1] & 0xF0) != 0x10 || d[2] != 0x4C) return false;
  const BYTE high = d[3], mid = d[4], low = d[5];
  // Keeps the low byte within the 128 sizes; an address with a top bit set is not judged at all.
  if ((high | mid | low) & 0x80) return false;
  for (const SizeGroup& g : kGroups) {
    const bool highMatches = g.high == 0x30 ? (high >= 0x30 && high <= 0x3F) : high == g.high;
    if (!highMatches || mid < g.midFirst || mid > g.midLast) continue;
    const BYTE s = g.sizes[low];
    return s != 0 && n != static_cast<size_t>(s) + 7;
  }
  return false;
}

BOOL AppendPatternEvent(BYTE status, BYTE d1, BYTE d2, const BYTE* data, DWORD size, int64_t time, int port,
                        const BYTE* channelMap, const POSITION* partTracks, StyleEventList* lists) {
  StyleEvent out;
  tagMPEVENT& rec = out.rec;
  if (status == 0xF0 || status == 0xF7) {
    if (!size || !data || IsDroppedSysex(data, size)) return FALSE;
    rec.port = static_cast<DWORD>(port);
    rec.time = time;
    rec.format = MPTIME_TICKS;
    rec.kind = MPEVENT_SYSEX;
    rec.length = size;
    rec.channel = 0;
    rec.track = reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
    // The bytes travel in out.data. The record's data pointer is not set here; CStylePlayer points
    // it at a fresh copy when it sends the event.
    out.data.assign(data, data + size);
    // A system exclusive message belongs to no channel: it is kept with channel 0's.
    lists[0].push_back(std::move(out));
    return TRUE;
  }
  const int channel = status & 0x0F;
  FillChannelRecord(rec, channel, time, port, channelMap, partTracks);
  switch (status & 0xF0) {
    case 0xA0: rec.kind = MPEVENT_POLYPRESSURE; break;
    case 0xB0: rec.kind = MPEVENT_CONTROL; break;
    case 0xE0: rec.kind = MPEVENT_PITCHBEND; break;
    case 0xC0: rec.kind = MPEVENT_PROGRAM; break;
    case 0xD0: rec.kind = MPEVENT_CHANPRESSURE; break;
    // Note-ons and releases end up here before anything is appended. Extract builds notes itself,
    // because it needs their length.
    default: return FALSE;
  }
  rec.bytes[0] = d1;
  rec.bytes[1] = d2;
  lists[channel].push_back(std::move(out));
  return TRUE;
}

CStyleFile::~CStyleFile() { CSingleLock hold(&m_lock, TRUE); }

BOOL CStyleFile::Read(LPCTSTR path, int ticksPerQuarter) {
  // A failed read also drops the style loaded before, but keeps the path that was asked for.
  if (!path || !*path) {
    CSingleLock hold(&m_lock, TRUE);
    m_path = path ? path : "";
    m_image.clear();
    m_sections.clear();
    return FALSE;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    CSingleLock hold(&m_lock, TRUE);
    m_path = path;
    m_image.clear();
    m_sections.clear();
    return FALSE;
  }
  // The file is read before ReadImage takes the lock, so disk access does not hold it.
  std::vector<BYTE> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadImage(std::move(image), path, ticksPerQuarter);
}

BOOL CStyleFile::ReadImage(std::vector<BYTE> image, LPCTSTR path, int ticksPerQuarter) {
  CSingleLock hold(&m_lock, TRUE);
  m_path = path ? path : "";
  m_sections.clear();
  m_image = std::move(image);
  m_ticksPerQuarter = ticksPerQuarter > 0 ? ticksPerQuarter : 960;
  // A plain image passes the first Check. Otherwise every byte is combined with the table and
  // checked again; xor undoes itself, so the same table serves both ways, and byte 64 starts over
  // at entry 0.
  if (!Check()) {
    for (size_t i = 0; i < m_image.size(); ++i) m_image[i] ^= kStyleScramble[i % 64];
    if (!Check()) {
      m_image.clear();
      return FALSE;
    }
  }
  // Unlike a failed Check, a failure from here on keeps the image and empties the section list, so
  // GetSection returns null for any index.
  if (!ScanTrack()) {
    m_sections.clear();
    return FALSE;
  }
  // Tables that reach past the file's end damage the whole file.
  if (!BuildChannelMap()) {
    m_sections.clear();
    return FALSE;
  }
  return TRUE;
}

BOOL CStyleFile::Check() {
  const BYTE* d = m_image.data();
  // The 14-byte file header and the 8-byte track header make 22, the offset of the first event.
  // The size test stands first because the reads below go up to byte 21.
  if (m_image.size() < 22 || std::memcmp(d, "MThd", 4) != 0 || Be16(d + 8) != 0 || Be16(d + 10) != 1 ||
      std::memcmp(d + 14, "MTrk", 4) != 0)
    return FALSE;
  m_division = Be16(d + 12);
  m_trackLength = Be32(d + 18);
  // A division of 0 would divide every delta by it; a track past the file's end is cut.
  return m_division != 0 && m_trackLength <= m_image.size() - 22;
}

BOOL CStyleFile::ScanTrack() {
  // Defaults for a track that states none: 4/4, with the denominator held as a power of two, and
  // 0x07A120, which is 500000 microseconds per quarter note. Setting them on each scan keeps an
  // earlier file's values out.
  m_numerator = 4;
  m_denominator = 2;
  m_tempo[0] = 0x07;
  m_tempo[1] = 0xA1;
  m_tempo[2] = 0x20;
  m_styleName.Empty();
  m_setupStart = 0;
  TrackReader r(m_image.data(), 22, GetTrackEnd(), m_division, m_ticksPerQuarter);
  BYTE running = 0;
  int64_t sinceStart = 0, sinceMarker = 0;
  int markers = 0;
  std::string name;
  // With 960 ticks per quarter, 4/4 gives 960 * 4 * 4 >> 2 = 3840 ticks and 6/8 gives 960 * 6 * 4
  // >> 3 = 2880.
  auto measure = [this] { return static_cast<int64_t>((m_ticksPerQuarter * m_numerator * 4) >> m_denominator); };
  // A section's length in whole measures; only the last one may not be empty (a section of no
  // length between two others plays nothing).
  auto close = [&](bool last) {
    if (m_sections.empty()) return true;
    const int64_t m = measure();
    // Rounds up to whole measures: at 3840 ticks per measure, 3850 becomes 7680 and 3840 stays.
    const int64_t len = (sinceMarker + m - 1) / m * m;
    if (len < 0 || len > 0xFFFFFFFF || (last && len == 0)) return false;
    m_sections.back().length = static_cast<DWORD>(len);
    return true;
  };
  bool ended = false;
  while (!r.AtEnd() && !ended) {
    int64_t delta = 0;
    if (!r.Delta(&delta)) return FALSE;
    sinceStart += delta;
    sinceMarker += delta;
    TrackEvent e;
    if (!NextEvent(r, running, e)) return FALSE;
    if (e.status != 0xFF) continue;
    const std::string text(reinterpret_cast<const char*>(e.body ? e.body : reinterpret_cast<const BYTE*>("")), e.size);
    switch (e.metaType) {
      case 6:
        ++markers;
        if (markers == 1) {
          if (text != "SFF1") return FALSE;
        } else if (markers == 2) {
          if (text != "SInt") return FALSE;
          // Cannot be 0, since the track's events begin at byte 22; ExtractSetup therefore takes 0
          // as no setup part.
          m_setupStart = r.Pos();
        } else {
          // Sections end where the next begins.
          if (!close(false)) return FALSE;
          m_sections.push_back({CString(text.c_str()), r.Pos(), 0});
        }
        // Reset after close has used it, because the marker's own delta still belongs to the
        // section that ends here.
        sinceMarker = 0;
        break;
      case 3:
        // Several names at time 0 are joined into one.
        if (sinceStart == 0)
          for (unsigned char c : text) name += (c < 32 || c >= 128) ? ' ' : static_cast<char>(c);
        break;
      case 0x51:
        if (sinceStart == 0 && e.size >= 3) std::memcpy(m_tempo, e.body, 3);
        break;
      case 0x58:
        // A later change of time signature is ignored, so all sections are measured alike.
        if (sinceStart == 0 && e.size >= 2) {
          m_numerator = e.body[0];
          m_denominator = e.body[1];
        }
        break;
      case 0x2F: ended = true; break;
      default: break;
    }
    // Tested after each meta event and so before close can run again: a numerator of 0 would make
    // the measure 0, which close divides by.
    if (m_numerator == 0 || m_denominator > 6) return FALSE;
  }
  if (m_tempo[0] == 0 && m_tempo[1] == 0 && m_tempo[2] == 0) return FALSE;
  m_styleName = name.c_str();
  return !m_sections.empty() && close(true);
}

BOOL CStyleFile::BuildChannelMap() {
  // A channel without any table stays at kNoPart. Where tables of several sections name one source
  // channel, the first in the file sets its part for all sections.
  std::memset(m_channelMap, kNoPart, sizeof m_channelMap);
  return WalkTables(m_image, GetTrackEnd(), [this](const BYTE*, DWORD, const BYTE* body, DWORD) {
    if (m_channelMap[body[0] & 0x0F] == kNoPart) m_channelMap[body[0] & 0x0F] = body[9] & 0x0F;
    return true;
  });
}

CString CStyleFile::GetSectionName(int index) const {
  const Section* s = GetSection(index);
  return s ? s->name : CString();
}

DWORD CStyleFile::GetSectionLength(int index) const {
  const Section* s = GetSection(index);
  return s ? s->length : 0;
}

const CStyleFile::Section* CStyleFile::GetSection(int index) const {
  // The pointer goes into m_sections and holds until the next load.
  return index >= 0 && index < GetSectionCount() ? &m_sections[static_cast<size_t>(index)] : nullptr;
}

int CStyleFile::CountMainSections() const {
  int n = 0;
  for (const Section& s : m_sections)
    if (s.name.Find("Main") >= 0) ++n;
  return n;
}

BOOL CStyleFile::FindChannelTable(const CString& section, int channel, ChannelTable& out) const {
  bool found = false;
  WalkTables(m_image, GetTrackEnd(), [&](const BYTE* names, DWORD nameLen, const BYTE* body, DWORD size) {
    // The first fitting table in file order is taken and ends the walk; out stays untouched when
    // none fits.
    if (!NameListHolds(names, nameLen, section) || body[0] != channel) return true;
    FillTable(body, size, out);
    found = true;
    return false;
  });
  return found;
}

BOOL CStyleFile::ExtractSetup(StyleEventList* lists, int port, const POSITION* partTracks) const {
  if (!m_setupStart) return FALSE;
  return Extract(m_image.data(), m_setupStart, GetTrackEnd(), m_division, m_ticksPerQuarter, m_channelMap, false,
                 lists, port, partTracks);
}

BOOL CStyleFile::ExtractSection(int index, StyleEventList* lists, int port, const POSITION* partTracks) const {
  const Section* s = GetSection(index);
  if (!s) return FALSE;
  return Extract(m_image.data(), s->offset, GetTrackEnd(), m_division, m_ticksPerQuarter, m_channelMap, true, lists,
                 port, partTracks);
}

BOOL ExtractSetupRange(const BYTE* data, size_t size, WORD division, size_t start, size_t end, int ticksPerQuarter,
                       const BYTE* channelMap, StyleEventList* lists, int port, const POSITION* partTracks) {
  // An empty range is allowed and appends nothing.
  if (!data || start > end || end > size) return FALSE;
  return Extract(data, start, end, division, ticksPerQuarter, channelMap, false, lists, port, partTracks);
}

}  // namespace arrange
