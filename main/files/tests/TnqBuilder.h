// Writes Tonaria song files (.tnq) byte by byte for the tests, independently of the reader:
// header, block chunks, track chunks with placements, optional score chunks and embedded waves.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace tnqtest {

using Bytes = std::vector<uint8_t>;

// Keeps the low 16 bits and writes the high byte first, so 0x12345 becomes 23 45. Be32 relies on
// this cut when it passes the two halves of its value.
inline void Be16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
inline void Be32(Bytes& b, uint32_t v) {
  Be16(b, v >> 16);
  Be16(b, v & 0xFFFF);
}
// The groups are collected lowest first and then written in reverse, with the high bit set on each
// byte but the last: 240 becomes 81 70. The loop runs before it tests, so zero still gives one
// byte, and five groups hold 35 bits, enough for any uint32_t.
inline void Var(Bytes& b, uint32_t v) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = uint8_t(v & 0x7F);
    v >>= 7;
  } while (v && n < 5);
  while (n-- > 0) b.push_back(uint8_t(groups[n] | (n ? 0x80 : 0)));
}
inline void Text(Bytes& b, const std::string& s) {
  Var(b, uint32_t(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
// The id must have at least four characters, as exactly four are copied. The length counts the
// body alone, not the eight bytes of id and length in front of it.
inline void Chunk(Bytes& out, const char* id, const Bytes& body) {
  out.insert(out.end(), id, id + 4);
  Be32(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

// Events of a block chunk or score entry: each call appends a delta (in 480ths) and one event.
struct Events {
  Bytes b;
  // The delta has a variable length but the duration takes four fixed bytes: Note(0, 60, 100, 240)
  // writes 00 90 3C 64 00 00 00 F0.
  Events& Note(uint32_t delta, uint8_t key, uint8_t velocity, uint32_t duration) {
    Var(b, delta);
    b.insert(b.end(), {0x90, key, velocity});
    Be32(b, duration);
    return *this;
  }
  // Like Note up to the duration, then a counted run of bytes that belongs to the same event.
  Events& PackedNote(uint32_t delta, uint8_t key, uint8_t velocity, uint32_t duration, const Bytes& exclusive) {
    Var(b, delta);
    b.insert(b.end(), {0x60, key, velocity});
    Be32(b, duration);
    Var(b, uint32_t(exclusive.size()));
    b.insert(b.end(), exclusive.begin(), exclusive.end());
    return *this;
  }
  // The message carries its own status byte and gets no length, so the reader has to know the size
  // from the status.
  Events& Short(uint32_t delta, std::initializer_list<uint8_t> message) {
    Var(b, delta);
    b.insert(b.end(), message);
    return *this;
  }
  Events& Meta(uint32_t delta, uint8_t type, const Bytes& data) {
    Var(b, delta);
    b.insert(b.end(), {0xFF, type});
    Var(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return *this;
  }
  // The status is the caller's choice between the 0xF0 and 0xF7 forms. A closing 0xF7 is not
  // added; where one is wanted it must be part of the data.
  Events& Exclusive(uint32_t delta, uint8_t status, const Bytes& data) {
    Var(b, delta);
    b.push_back(status);
    Var(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return *this;
  }
  Events& Tempo(uint32_t delta, uint32_t microseconds) {
    // Three bytes, highest first: 500000 microseconds per quarter note, which is 120 bpm, becomes
    // 07 A1 20.
    return Meta(delta, 0x51, {uint8_t(microseconds >> 16), uint8_t(microseconds >> 8), uint8_t(microseconds)});
  }
  Events& Meter(uint32_t delta, uint8_t numerator, uint8_t power) {
    // The power is an exponent of two, so Meter(0, 4, 2) is 4/4.
    return Meta(delta, 0x58, {numerator, power, 24, 8});
  }
  // The sequencer-specific event that carries a mark number in five base-128 digits.
  Events& MarkNumber(uint32_t delta, uint32_t n) {
    Bytes d = {0x43, 0x00, 0x00};
    // Highest digit first: mark 300 becomes 00 00 00 02 2C, as 2 * 128 + 44 is 300.
    for (int i = 4; i >= 0; --i) d.push_back(uint8_t((n >> (7 * i)) & 0x7F));
    return Meta(delta, 0x7F, d);
  }
  Events& Audio(uint32_t delta, const std::string& path) {
    Var(b, delta);
    b.insert(b.end(), {0x40, 0, 0, 0, 0});
    Text(b, path);
    return *this;
  }
  Events& Mci(uint32_t delta, const std::string& a, const std::string& text) {
    Var(b, delta);
    b.push_back(0x50);
    Text(b, a);
    Text(b, text);
    return *this;
  }
  // Adds no delta of its own: the first byte given has to be the delta. This allows events that
  // the other methods cannot write, such as cut or unknown ones.
  Events& Raw(std::initializer_list<uint8_t> bytes) {
    b.insert(b.end(), bytes);
    return *this;
  }
};

struct Placement {
  uint8_t type = 1;  // 1 normal, 2 link
  // Times are in 480ths like the event deltas. The number is the zero-based position of the block
  // in File::blocks.
  uint32_t start = 0, end = 480, number = 0;
  std::string name;
};

struct Track {
  uint8_t type = 1, port = 0, channel = 0;
  // Written as a two's complement byte, so -2 becomes FE.
  int8_t transpose = 0;
  uint8_t solo = 0, mute = 0, transposeOn = 1;
  uint8_t group[4] = {0, 0, 0, 0};  // kind, group number, part byte, value
  uint8_t level = 0;                // audio level (version 4 on)
  std::string name;
  std::vector<Placement> placements;
  uint32_t headerBytes = 32;        // fewer makes a damaged header
};

struct Wave {
  std::string path;
  Bytes data;
};

struct File {
  uint8_t version = 4;
  std::vector<Bytes> blocks;
  std::vector<Track> tracks;
  bool scra = false, scrs = false;
  Bytes scraBody, scrsBody;  // the chunks' data, from their entry count on
  bool waves = false;
  uint8_t waveFormat = 1;
  std::vector<Wave> waveList;

  Bytes Build() const {
    Bytes out;
    Bytes head = {version, 0};
    Be16(head, uint32_t(tracks.size()));
    Be32(head, uint32_t(blocks.size()));
    // The version, a zero and the two counts fill eight bytes; zeros bring the header to sixteen.
    head.resize(16, 0);
    Chunk(out, "S4WH", head);
    // Blocks keep their order in the vector, since placements refer to them by that position.
    for (const Bytes& b : blocks) Chunk(out, "S4WB", b);
    for (const Track& t : tracks) {
      Bytes body = {t.type, t.port, t.channel, uint8_t(t.transpose), t.solo, t.mute, t.transposeOn,
                    t.group[0], t.group[1], t.group[2], t.group[3], 0, t.level};
      // Thirteen bytes are set so far, the level being the last of them. The resize fills up to 32
      // with zeros; with headerBytes at 20 the fields survive, but the header ends early and the
      // name is left out.
      body.resize(t.headerBytes, 0);
      if (t.headerBytes >= 32) Text(body, t.name);
      for (const Placement& p : t.placements) {
        Bytes pl = {p.type, 0};
        Be32(pl, p.start);
        Be32(pl, p.end);
        Be32(pl, p.number);
        // The type, a zero byte and three numbers take 14 bytes; the fixed part of a placement is
        // 32, and its name follows that.
        pl.resize(32, 0);
        Text(pl, p.name);
        body.insert(body.end(), pl.begin(), pl.end());
      }
      Chunk(out, "S4WT", body);
    }
    if (scra) Chunk(out, "SCRA", scraBody);
    if (scrs) Chunk(out, "SCRS", scrsBody);
    if (waves) {
      Bytes body = {waveFormat, 0};
      Be32(body, uint32_t(waveList.size()));
      for (const Wave& w : waveList) {
        // Wave paths and data have four-byte lengths here, unlike the variable-length counts that
        // Text writes.
        Be32(body, uint32_t(w.path.size()));
        body.insert(body.end(), w.path.begin(), w.path.end());
        Be32(body, uint32_t(w.data.size()));
        body.insert(body.end(), w.data.begin(), w.data.end());
      }
      Chunk(out, "S4WV", body);
    }
    return out;
  }
};

// Score chunk bodies: a count, then entries of a length and their bytes.
struct ScoreChunk {
  std::vector<Bytes> entries;
  // An entry's position in the list is its mark number, so a mark without content still needs an
  // entry to keep the later ones in place.
  Bytes Body() const {
    Bytes b;
    Be32(b, uint32_t(entries.size()));
    for (const Bytes& e : entries) {
      Be32(b, uint32_t(e.size()));
      b.insert(b.end(), e.begin(), e.end());
    }
    return b;
  }
};

// A "SCRA" entry: base time, then sub-entries.
struct MarkEntry {
  Bytes b;
  explicit MarkEntry(int32_t base = 0) { Be32(b, uint32_t(base)); }
  MarkEntry& Mark(char c, int32_t part1 = 0, int32_t part2 = 0, uint32_t value = 0, uint8_t carried = 0) {
    Bytes d;
    Be32(d, uint32_t(part1));
    Be32(d, uint32_t(part2));
    Be32(d, value);
    // The three numbers take twelve bytes, which puts the mark character at offset 14 and the
    // carried byte at 15 of a sixteen-byte sub-entry.
    d.insert(d.end(), {0, 0, uint8_t(c), carried});
    return Sub(0x30, d);
  }
  // A grouping sub-entry naming (bit, code, key) attributes.
  MarkEntry& Group(std::vector<std::tuple<int, uint8_t, uint32_t>> attributes) {
    Bytes d(16, 0);
    d.push_back(0);  // no first-mask bytes
    uint8_t mask = 0;
    for (auto& [bit, code, key] : attributes) mask |= uint8_t(1 << bit);
    d.push_back(mask);
    // Attributes are written in ascending bit order, whatever order they were given in, because
    // the mask alone tells which bit each belongs to. {1, 7, 77} and {2, 7, 78} give the mask 06,
    // then 07 with 77 and 07 with 78.
    for (int k = 0; k < 8; ++k)
      for (auto& [bit, code, key] : attributes)
        if (bit == k) {
          d.push_back(code);
          Be32(d, key);
        }
    return Sub(0x10, d);
  }
  // Mark and Group both end here. Called directly, it makes sub-entries with a type or size that
  // those two would not write.
  MarkEntry& Sub(uint8_t type, const Bytes& d) {
    b.push_back(type);
    Be32(b, uint32_t(d.size()));
    b.insert(b.end(), d.begin(), d.end());
    return *this;
  }
};

// A "SCRS" entry: eight unused bytes, then events.
inline Bytes EventEntry(const Events& e) {
  Bytes b(8, 0);
  b.insert(b.end(), e.b.begin(), e.b.end());
  return b;
}

}  // namespace tnqtest
