/*
 * Turns a one-track MIDI file into list entries with times and lengths at the reader's resolution,
 * and answers questions about such lists. Read loads the bytes and hands them to ReadBytes, which
 * checks the header, pulls events from the parser and appends notes, controls, pitch bends and a
 * few meta events. A note enters the list when it starts and gets its length later, from its note
 * off or from the end of what was read. GetTemplateKey and IsEndMarker depend on the byte layout
 * ReadBytes gives the meta entries.
 */
#include "plugins/score/articulation/TemplateReader.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>

#include "main/files/MidiChunkParser.h"
#include "plugins/score/articulation/ArtParam.h"
#include "plugins/score/data/Evnt.h"

namespace zep::score {

namespace {

// Templates are a few hundred bytes; anything this large is not one.
constexpr long kLargestTemplate = 16L << 20;

CPos1* Append(CPosList1* list, LONG time, DWORD kind, DWORD channel, BYTE b0, BYTE b1) {
  CPos1* e = NewEntry(list, time, kind, b0, b1);
  if (e) e->m_channel = channel;
  return e;
}

}  // namespace

bool CTemplateReader::Read(const char* path, CPosList1* list) {
  if (!list || !path) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path, "rb"), &std::fclose);
  if (!f) return false;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(f.get());
  if (size < 0 || size > kLargestTemplate || std::fseek(f.get(), 0, SEEK_SET) != 0) return false;
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  // An empty file skips the read and is refused by ReadBytes for its size; a short read fails
  // here, before anything is appended.
  if (size && std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
  return ReadBytes(bytes, list);
}

bool CTemplateReader::ReadBytes(const std::vector<BYTE>& file, CPosList1* list) {
  // The file header takes 14 bytes and the track header 8, so past this check the fixed offsets up
  // to 21 can be read and file.size() - begin cannot wrap.
  if (!list || file.size() < 22 || m_resolution <= 0) return false;
  const BYTE* buf = file.data();
  auto word = [&](size_t at) { return static_cast<DWORD>(buf[at] << 8 | buf[at + 1]); };
  // The header's own length is not read: the track must follow its six data bytes.
  if (!MatchChunkId(buf, "MThd") || word(8) != 0 || word(10) != 1 || !MatchChunkId(buf + 14, "MTrk"))
    return false;
  const DWORD division = word(12);
  if (division == 0) return false;
  const size_t begin = 22;
  // A track that claims more than the file holds is read as far as it goes, then refused.
  const size_t claimed = ReadBigEndian32(buf + 18);
  const size_t end = begin + std::min<size_t>(claimed, file.size() - begin);

  CMidiChunkParser parser(buf, begin, end, division, static_cast<DWORD>(m_resolution));
  // Notes waiting for their note off, by channel and key, first come first closed, with the
  // file ticks they began at.
  std::map<int, std::deque<std::pair<CPos1*, unsigned long long>>> waiting;
  SongEventData d;
  std::vector<BYTE> data;
  // A 100-byte file has 78 track bytes; if it claims 90, those 78 are parsed and the result is
  // still false.
  bool ok = claimed <= file.size() - begin;
  while (!parser.AtEnd()) {
    if (!parser.Next(&d, &data)) {
      ok = false;
      break;
    }
    const auto time = static_cast<LONG>(d.time);
    // One number per channel and key: channel 2, key 60 gives 2 * 128 + 60 = 316. Only the note
    // branches use it.
    const int slot = static_cast<int>((d.channel & 0x0F) << 7 | (d.bytes[0] & 0x7F));
    if (d.kind == EVK_NOTE) {
      CPos1* e = Append(list, time, kEvNote, d.channel, d.bytes[0], d.bytes[1]);
      if (!e) {
        ok = false;
        break;
      }
      // The queue keeps a pointer to the entry, so entries must stay where they are until the
      // track is read.
      waiting[slot].emplace_back(e, parser.FileTicks());
    } else if (d.kind == EVK_NOTEOFF) {
      auto it = waiting.find(slot);
      if (it != waiting.end() && !it->second.empty()) {
        // Overlapping notes on one key: starts at 0 and 240 with offs at 480 and 720 give 480 file
        // ticks each, before conversion.
        auto [e, from] = it->second.front();
        it->second.pop_front();
        e->m_duration = static_cast<DWORD>(parser.Convert(parser.FileTicks() - from));
      }
    } else if (d.kind == EVK_CONTROL || d.kind == EVK_PITCHBEND) {
      if (!Append(list, time, d.kind == EVK_CONTROL ? kEvControl : kEvPitchBend, d.channel, d.bytes[0], d.bytes[1])) {
        ok = false;
        break;
      }
    } else if (d.kind == EVK_META && d.size >= 1) {
      const BYTE type = d.data[0];
      const DWORD len = d.size - 1;
      const BYTE* text = d.data + 1;
      CPos1* e = nullptr;
      bool entry = false;
      if (type == 0x51 && len == 3) {
        entry = true;
        e = Append(list, time, kPosMeta, 0, 0x51, text[0]);
        if (e) e->m_bytes[2] = text[1], e->m_bytes[3] = text[2];
      } else if (type == 0x59 && len == 2) {
        entry = true;
        e = Append(list, time, kPosMeta, 0, 0x59, text[0]);
        if (e) e->m_bytes[2] = text[1];
      } else if (type == 0x01 && len == 3 && text[0] == 'E' && text[1] == 'O' && text[2] == 'D') {
        entry = true;
        e = Append(list, time, kPosMeta, 0, 0x01, 'E');
        if (e) e->m_bytes[2] = 'O', e->m_bytes[3] = 'D';
      } else if (type == 0x01 && len > 3 && text[0] == 'A' && text[1] == 'R' && text[2] == 'T') {
        m_name = CString(reinterpret_cast<const char*>(text + 3), static_cast<int>(len - 3));
      }
      // The flag tells a failed append from a meta event that is skipped on purpose; only the
      // failure ends the read.
      if (entry && !e) {
        ok = false;
        break;
      }
    }
  }
  // Notes no note off closed last to the end of what was read.
  const unsigned long long last = parser.FileTicks();
  // This also runs after a failure, so the notes that stay in the list still get a length.
  for (auto& [slot, notes] : waiting)
    for (auto& [e, from] : notes) e->m_duration = static_cast<DWORD>(parser.Convert(last - from));
  return ok;
}

int KeyIndex(int count, bool flats, bool minor) {
  if (count < 0 || count > 7) return 0;
  const int major = count == 0 ? 0 : flats ? 7 + count : count;
  return minor ? major + 15 : major;
}

int GetTemplateKey(const CPosList1& list) {
  int key = 0;
  for (POSITION p = list.GetHeadPosition(); p;) {
    const CPos1* e = list.GetNext(p);
    if (e->m_kind == kPosMeta && e->m_bytes[0] == 0x59) {
      const BYTE sf = e->m_bytes[1];
      const bool flats = sf >= 128;
      // A negative count in two's complement means flats: 0xFD gives 128 - 125 = 3 flats, index
      // 10, or 25 in minor.
      key = KeyIndex(flats ? 128 - (sf & 0x7F) : sf, flats, e->m_bytes[2] != 0);
    }
    if (e->m_kind == kEvNote) break;
  }
  return key;
}

bool IsEndMarker(const CPos1& e) {
  return e.m_kind == kPosMeta && e.m_bytes[0] == 0x01 && e.m_bytes[1] == 'E' && e.m_bytes[2] == 'O' &&
         e.m_bytes[3] == 'D';
}

}  // namespace zep::score
