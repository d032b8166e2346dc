/*
 * Builds a style file's bytes in memory, innermost parts first, because each chunk's length
 * precedes its body. The track is a chain of delta times, so one running absolute tick is handed
 * from the setup events through every section to the end of track. Section events carry times
 * relative to their section and are shifted by its start as they are written. Channel tables
 * follow the track in nested chunks, and scrambling comes last, over the finished file.
 */
#include "plugins/arrange/style/StyleWriter.h"

#include <algorithm>
#include <cstring>

#include "plugins/arrange/style/StyleFile.h"

namespace arrange {
namespace {

void Be32(std::vector<BYTE>& o, DWORD v) {
  for (int s = 24; s >= 0; s -= 8) o.push_back(static_cast<BYTE>(v >> s));
}
void Be16(std::vector<BYTE>& o, WORD v) {
  o.push_back(static_cast<BYTE>(v >> 8));
  o.push_back(static_cast<BYTE>(v));
}
// Seven-bit groups are collected lowest first and written in reverse, with the high bit on all but
// the last byte: 480 becomes 83 60. Five bytes hold any DWORD, but TrackReader::Quantity accepts
// at most four, so values must stay below 0x10000000 to be read back.
void Quantity(std::vector<BYTE>& o, DWORD v) {
  BYTE tmp[5];
  int n = 0;
  tmp[n++] = v & 0x7F;
  while (v >>= 7) tmp[n++] = static_cast<BYTE>(0x80 | (v & 0x7F));
  while (n) o.push_back(tmp[--n]);
}
void Chunk(std::vector<BYTE>& o, const char* tag, const std::vector<BYTE>& body) {
  o.insert(o.end(), tag, tag + 4);
  Be32(o, static_cast<DWORD>(body.size()));
  o.insert(o.end(), body.begin(), body.end());
}

struct Timed {
  DWORD time;
  int order;  // note-offs before note-ons at one time
  std::vector<BYTE> bytes;
};

void Meta(std::vector<BYTE>& o, DWORD delta, BYTE type, const std::string& text) {
  Quantity(o, delta);
  o.push_back(0xFF);
  o.push_back(type);
  Quantity(o, static_cast<DWORD>(text.size()));
  o.insert(o.end(), text.begin(), text.end());
}

void Events(std::vector<BYTE>& o, std::vector<Timed> events, DWORD start, DWORD* last) {
  // A note ending at tick 480 is released before the same note starts again there. The stable sort
  // leaves other ties in the order they were added.
  std::stable_sort(events.begin(), events.end(),
                   [](const Timed& a, const Timed& b) { return a.time != b.time ? a.time < b.time : a.order < b.order; });
  for (const Timed& e : events) {
    Quantity(o, start + e.time - *last);
    *last = start + e.time;
    if (e.bytes[0] == 0xF0) {
      o.push_back(0xF0);
      // The length counts what follows F0, including the closing F7.
      Quantity(o, static_cast<DWORD>(e.bytes.size() - 1));
      o.insert(o.end(), e.bytes.begin() + 1, e.bytes.end());
    } else {
      o.insert(o.end(), e.bytes.begin(), e.bytes.end());
    }
  }
}

}  // namespace

std::vector<BYTE> ChannelTableBody(const ChannelTable& t) {
  std::vector<BYTE> b;
  b.push_back(t.source);
  b.insert(b.end(), t.name, t.name + 8);
  b.push_back(t.destination);
  b.push_back(t.stored);
  WORD notes = 0;
  for (int k = 0; k < 12; ++k) notes = static_cast<WORD>(notes | (t.noteFlags[k] ? 1 << k : 0));
  Be16(b, notes);
  uint64_t types = 0;
  // 35 flags need a 64-bit mask, stored in five bytes; all set gives 07 FF FF FF FF.
  for (int k = 0; k < kChordTypes; ++k) types |= uint64_t(t.typeFlags[k] ? 1 : 0) << k;
  for (int s = 32; s >= 0; s -= 8) b.push_back(static_cast<BYTE>(types >> s));
  for (BYTE v : {t.sourceRoot, t.sourceType, t.rule, t.table, t.highKey, t.lowLimit, t.highLimit, t.retrigger,
                 t.extensionKind})
    b.push_back(v);
  return b;
}

// The source root and type stay at their zero defaults, which mean C major.
ChannelTable OpenTable(BYTE source, BYTE destination, BYTE rule, BYTE table) {
  ChannelTable t;
  t.source = source;
  std::memcpy(t.name, "Part    ", 8);
  t.destination = destination;
  for (BYTE& f : t.noteFlags) f = 1;
  for (BYTE& f : t.typeFlags) f = 1;
  t.rule = rule;
  t.table = table;
  t.highKey = 11;
  t.lowLimit = 0;
  t.highLimit = 127;
  return t;
}

std::vector<BYTE> WriteStyleFile(const StyleSpec& spec, bool scramble) {
  std::vector<BYTE> track;
  Meta(track, 0, 0x03, spec.name);
  const std::string tempo{static_cast<char>(spec.tempo >> 16), static_cast<char>(spec.tempo >> 8),
                          static_cast<char>(spec.tempo)};
  Meta(track, 0, 0x51, tempo);
  Meta(track, 0, 0x58, std::string{static_cast<char>(spec.numerator), static_cast<char>(spec.denominator), 24, 8});
  Meta(track, 0, 0x06, "SFF1");
  Meta(track, 0, 0x06, "SInt");
  DWORD last = 0, at = 0;
  std::vector<Timed> setup;
  // Setup times must be 0: the first section marker stands at tick 0 and its unsigned delta would
  // wrap.
  for (const StyleMessage& m : spec.setup) setup.push_back({m.time, 1, m.bytes});
  Events(track, setup, 0, &last);
  for (const StyleSectionSpec& s : spec.sections) {
    // No event or note-off may lie past its section's length, or this subtraction wraps. With
    // length 1920 and a last note-off at 1680, the next marker's delta is 240.
    Meta(track, at - last, 0x06, s.name);
    last = at;
    std::vector<Timed> events;
    for (const StyleNote& n : s.notes) {
      events.push_back({n.time, 1, {static_cast<BYTE>(0x90 | n.channel), n.note, n.velocity}});
      if (n.length) events.push_back({n.time + n.length, 0, {static_cast<BYTE>(0x80 | n.channel), n.note, 0x40}});
    }
    for (const StyleMessage& m : s.messages) events.push_back({m.time, 1, m.bytes});
    Events(track, events, at, &last);
    at += s.length;
  }
  // Keeps the silence at the end of the last section.
  Quantity(track, at - last);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});

  std::vector<BYTE> file = {'M', 'T', 'h', 'd'};
  Be32(file, 6);
  Be16(file, 0);
  Be16(file, 1);
  Be16(file, spec.division);
  Chunk(file, "MTrk", track);
  if (!spec.tables.empty()) {
    std::vector<BYTE> casm;
    for (const StyleTableSpec& t : spec.tables) {
      std::vector<BYTE> seg, names;
      for (size_t i = 0; i < t.sections.size(); ++i) {
        if (i) names.push_back(',');
        names.insert(names.end(), t.sections[i].begin(), t.sections[i].end());
      }
      Chunk(seg, "Sdec", names);
      for (const ChannelTable& c : t.tables) Chunk(seg, "Ctab", ChannelTableBody(c));
      Chunk(casm, "CSEG", seg);
    }
    Chunk(file, "CASM", casm);
  }
  // XOR is its own inverse, so applying the same table again from byte 0 restores the file.
  if (scramble)
    for (size_t i = 0; i < file.size(); ++i) file[i] ^= kStyleScramble[i % 64];
  return file;
}

}  // namespace arrange
