/*
 * Imports an arrangement file into the editor as style blocks and part settings.
 * ReadArrangementImage checks the header and sorts the chunks into patterns, settings and blocks,
 * and only then builds the blocks, because they refer to patterns by index. ReadBlock fills one
 * CStyleBlk from fixed offsets, and its events come from the patterns it names.
 * CEditor::ImportStyle parses the whole file before it opens an edit, then applies the settings
 * and adds the blocks inside that one edit.
 */
#include "plugins/arrange/doc/StyleImport.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "platform/afx/String.h"
#include "plugins/arrange/doc/ArrangeIds.h"
#include "plugins/arrange/doc/Editor.h"
#include "plugins/arrange/style/StyleFile.h"
#include "plugins/arrange/style/TrackReader.h"

namespace arrange {
namespace {

// Files with a higher format number are refused.
constexpr BYTE kNewestFormat = 15;
constexpr size_t kHeaderBytes = 10;   // the format at 0, the resolution at 8
// The settings are read up to offset 103, so 104 bytes is the least that will do.
constexpr size_t kSettingsBytes = 104;
constexpr size_t kPartRecordBytes = 4 + kChannelTableBytes;
// Sixteen indexes of four bytes start at 70, and 70 + 64 = 134 is where the part records begin.
constexpr size_t kSetupIndexes = 70, kPartRecords = 134;
// With 81 bytes to a part record this is 134 + 16 * 81 = 1430, the end of the fixed part of a
// block chunk.
constexpr size_t kBlockNames = kPartRecords + kParts * kPartRecordBytes;

// The highest byte comes first: 00 00 01 E0 gives 480. Each byte is widened before its shift, so a
// high first byte does not land in the sign bit of an int.
DWORD Be32(const BYTE* p) { return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3]; }
WORD Be16(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }

// A view into the image that owns nothing, so the image must outlive it.
struct Chunk {
  const BYTE* data;
  size_t size;
};

// File ticks to song ticks by the exact ratio of the two resolutions.
class Scale {
 public:
  // The resolution must not be 0, since Of divides by it; ReadArrangementImage refuses such a file
  // before a Scale is made.
  Scale(int timeBase, WORD resolution) : m_base(static_cast<uint64_t>(timeBase)), m_resolution(resolution) {}
  // Multiplying first keeps the precision, and a 32-bit time cannot overflow the product. 240
  // ticks at resolution 480 become 480 at time base 960; fractions are cut off.
  uint64_t Of(uint64_t t) const { return t * m_base / m_resolution; }
  // Leaves out untouched when the scaled time needs more than 32 bits.
  bool Fits(DWORD t, DWORD* out) const {
    const uint64_t v = Of(t);
    if (v > 0xFFFFFFFFu) return false;
    *out = static_cast<DWORD>(v);
    return true;
  }

 private:
  uint64_t m_base;
  uint64_t m_resolution;
};

// The 77 bytes of a part record's channel settings, in the channel table's field order.
void ReadChannelTable(const BYTE* p, ChannelTable& t) {
  // The caller must have all 77 bytes at hand, since nothing is checked here.
  t = ChannelTable{};
  t.source = p[0];
  std::memcpy(t.name, p + 1, 8);
  t.destination = p[9];
  t.stored = p[10];
  std::memcpy(t.noteFlags, p + 11, 12);
  std::memcpy(t.typeFlags, p + 23, kChordTypes);
  BYTE* bytes[] = {&t.sourceRoot, &t.sourceType, &t.rule,      &t.table,        &t.highKey,
                   &t.lowLimit,   &t.highLimit,  &t.retrigger, &t.extensionKind};
  // The flags before these end at 23 + 35 = 58, so the nine bytes fill 58 to 66 and the word
  // follows at 67.
  for (int i = 0; i < 9; ++i) *bytes[i] = p[58 + i];
  t.extensionWord = Be16(p + 67);
  std::memcpy(t.pairFirst, p + 69, 4);
  std::memcpy(t.pairSecond, p + 73, 4);
}

// Reads one length byte and then that many characters, with no terminator; false when the chunk
// ends too early.
bool Name(TrackReader& c, CString* out) {
  BYTE n = 0;
  const BYTE* text = nullptr;
  if (!c.Byte(&n) || !(text = c.Take(n))) return false;
  *out = CString(reinterpret_cast<const char*>(text), n);
  return true;
}

// The section events of one pattern chunk into the block's section lists; a status the pattern
// data does not hold (a note-off among them) ends the chunk, the events before it kept.
void ParseSection(const Chunk& chunk, WORD resolution, int timeBase, CStyleBlk& blk) {
  // The first kParts lists hold setup events, the second kParts the section's.
  StyleEventList* lists = blk.m_lists + kParts;
  const Scale scale(timeBase, resolution);
  TrackReader c(chunk.data, 0, chunk.size, resolution, timeBase);
  int64_t time = 0;
  while (!c.AtEnd()) {
    int64_t delta = 0;
    BYTE status = 0;
    if (!c.Delta(&delta) || !c.Byte(&status)) return;
    time += delta;
    const BYTE high = status & 0xF0;
    if (high == 0x90) {
      BYTE key = 0, velocity = 0;
      DWORD gate = 0;
      if (!c.Byte(&key) || !c.Byte(&velocity) || !c.Quantity(&gate)) return;
      const int channel = status & 0x0F;
      // The list is chosen by the channel in the file, but the event itself carries the part which
      // that channel maps to, so the channel map must be complete before this runs.
      const BYTE part = blk.m_channelMap[channel];
      StyleEvent e;
      e.rec.kind = MPEVENT_NOTE;
      e.rec.channel = part;
      e.rec.track = part < kParts ? blk.m_partTracks[part] : nullptr;
      e.rec.time = time;
      const uint64_t duration = scale.Of(gate);
      // A note lasts at least one tick and at most what 32 bits hold. A gate of 1 at resolution
      // 960 and time base 480 scales to 0 and becomes 1.
      e.rec.duration = duration == 0 ? 1 : duration > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(duration);
      e.rec.bytes[0] = key;
      e.rec.bytes[1] = velocity;
      e.rec.bytes[2] = 0x40;
      lists[channel].push_back(std::move(e));
    } else if (high == 0xC0 || high == 0xD0) {
      BYTE d1 = 0;
      if (!c.Byte(&d1)) return;
      AppendPatternEvent(status, d1, 0, nullptr, 0, time, blk.m_port, blk.m_channelMap, blk.m_partTracks, lists);
    } else if (high == 0xA0 || high == 0xB0 || high == 0xE0) {
      BYTE d1 = 0, d2 = 0;
      if (!c.Byte(&d1) || !c.Byte(&d2)) return;
      AppendPatternEvent(status, d1, d2, nullptr, 0, time, blk.m_port, blk.m_channelMap, blk.m_partTracks, lists);
    } else if (status == 0xF0 || status == 0xF7) {
      DWORD size = 0;
      const BYTE* data = nullptr;
      if (!c.Quantity(&size) || !(data = c.Take(size))) return;
      AppendPatternEvent(status, 0, 0, data, size, time, blk.m_port, blk.m_channelMap, blk.m_partTracks, lists);
    } else if (status == 0xFF) {
      BYTE type = 0;
      DWORD size = 0;
      // Meta events are not kept, but their bytes must be taken so that the next delta is read
      // from the right place.
      if (!c.Byte(&type) || !c.Quantity(&size) || !c.Take(size)) return;
    } else {
      return;
    }
  }
}

// One style block of an "S4SB" chunk; null when the chunk is too short or its times do not fit.
std::unique_ptr<CStyleBlk> ReadBlock(const Chunk& sb, const std::vector<Chunk>& patterns, WORD resolution,
                                     int timeBase, const POSITION* partTracks, int port, CArrangeDoc* doc) {
  // This one test covers every fixed offset read below; only the names after them need checks of
  // their own.
  if (sb.size < kBlockNames) return nullptr;
  const BYTE* d = sb.data;
  const Scale scale(timeBase, resolution);
  DWORD sectionClock = 0, top = 0, end = 0;
  // A time that does not fit refuses the whole block, because a cut-off value would put it
  // elsewhere in the song.
  if (!scale.Fits(Be32(d + 22), &sectionClock) || !scale.Fits(Be32(d + 30), &top) || !scale.Fits(Be32(d + 34), &end))
    return nullptr;
  std::unique_ptr<CStyleBlk> blk(new (std::nothrow) CStyleBlk(doc));
  if (!blk) return nullptr;
  TrackReader names(d, kBlockNames, sb.size, resolution, timeBase);
  if (!Name(names, &blk->m_fileName) || !Name(names, &blk->m_styleName) || !Name(names, &blk->m_sectionName))
    return nullptr;
  for (int j = 0; j < kParts; ++j) blk->m_mute[j] = d[j];
  blk->m_numerator = d[16];
  blk->m_denominator = d[17];
  blk->m_measClock = Be32(d + 18);
  blk->m_sectionClock = sectionClock;
  std::memcpy(blk->m_tempo, d + 27, 3);
  blk->SetTime(top, end);
  blk->m_port = port;
  for (int j = 0; j < kParts; ++j) blk->m_partTracks[j] = partTracks ? partTracks[j] : nullptr;
  std::memset(blk->m_channelMap, 0, sizeof blk->m_channelMap);
  DWORD sections[kParts] = {};
  for (int j = 0; j < kParts; ++j) {
    const BYTE* record = d + kPartRecords + static_cast<size_t>(j) * kPartRecordBytes;
    sections[j] = Be32(record);
    ReadChannelTable(record + 4, blk->m_tables[j]);
    // A destination outside the parts becomes kNoPart, so values from the file never index beyond
    // the part arrays.
    blk->m_channelMap[j] = record[4 + 9] < kParts ? record[4 + 9] : kNoPart;
  }
  // Index 0 names no chunk.
  auto pattern = [&](DWORD index) { return index != 0 && index < patterns.size() ? &patterns[index] : nullptr; };
  for (int j = 0; j < kParts; ++j) {
    // An index of 0 or past the last pattern is passed over, and the block is kept without those
    // events.
    if (const Chunk* c = pattern(Be32(d + kSetupIndexes + 4 * static_cast<size_t>(j))))
      ExtractSetupRange(c->data, c->size, resolution, 0, c->size, timeBase, blk->m_channelMap, blk->m_lists, port,
                        blk->m_partTracks);
  }
  for (int j = 0; j < kParts; ++j) {
    if (const Chunk* c = pattern(sections[j])) ParseSection(*c, resolution, timeBase, *blk);
  }
  return blk;
}

}  // namespace

// FALSE means that the image is not a readable arrangement. TRUE with found still false means that
// the header is good but the settings or blocks are missing or too short.
BOOL ReadArrangementImage(const std::vector<BYTE>& image, int timeBase, const POSITION* partTracks, int port,
                          CArrangeDoc* doc, ImportedArrangement* out) {
  *out = ImportedArrangement{};
  const BYTE* d = image.data();
  const size_t size = image.size();
  // The size is tested first, because the comparisons after it read the first bytes of the image.
  if (size < 8 + kHeaderBytes || std::memcmp(d, "S4WH", 4) != 0 || Be32(d + 4) < kHeaderBytes) return FALSE;
  const WORD resolution = Be16(d + 16);
  if (d[8] > kNewestFormat || resolution == 0 || timeBase <= 0) return FALSE;
  std::vector<Chunk> patterns, settings, blocks;
  // A chunk that reaches past the image ends the walk.
  for (size_t pos = 0; size - pos >= 8;) {
    const DWORD length = Be32(d + pos + 4);
    // The length is compared with what remains, not added to pos, so a huge value cannot overflow.
    // It also keeps pos within the image, which the unsigned subtraction in the loop condition
    // relies on.
    if (length > size - pos - 8) break;
    const Chunk c{d + pos + 8, length};
    if (std::memcmp(d + pos, "S4WB", 4) == 0) patterns.push_back(c);
    else if (std::memcmp(d + pos, "S4ST", 4) == 0) settings.push_back(c);
    else if (std::memcmp(d + pos, "S4SB", 4) == 0) blocks.push_back(c);
    // Unknown chunks are stepped over, the header among them: one of length 10 at 0 puts the next
    // at 18.
    pos += 8 + static_cast<size_t>(length);
  }
  if (settings.empty() || blocks.empty() || settings.front().size < kSettingsBytes) return TRUE;
  out->found = true;
  // Only the first settings chunk counts.
  const BYTE* st = settings.front().data;
  for (int j = 0; j < kParts; ++j) {
    // A transposition is a signed semitone count.
    out->transpose[j] = static_cast<signed char>(st[39 + j]);
    out->info[j] = st[55 + j];
    out->solo[j] = st[71 + j] != 0;
    out->mute[j] = st[87 + j] != 0;
  }
  out->setupChannel = st[103];
  // A block that cannot be read is left out, and the others are still imported.
  for (const Chunk& sb : blocks)
    if (auto blk = ReadBlock(sb, patterns, resolution, timeBase, partTracks, port, doc)) out->blocks.push_back(std::move(blk));
  return TRUE;
}

}  // namespace arrange

void CEditor::ImportStyle(LPCTSTR path) {
  // Does nothing once m_loaded is set, or when the path is null or empty.
  if (m_loaded || !path || !*path) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  const std::vector<BYTE> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  arrange::ImportedArrangement got;
  // A file that cannot be used ends the import here, before any edit is open, so the song stays as
  // it was.
  if (!arrange::ReadArrangementImage(image, GetTimeBase(), m_partTracks, m_port, m_doc, &got) || !got.found) return;
  CString name;
  if (!name.LoadString(arrange::IDS_CREATE_STYLE_BLOCK)) name = "Create Style Block";
  // Only the text after the first line break of the resource string names the edit; a string
  // without one is used whole.
  if (const int line = name.Find('\n'); line >= 0) name = name.Mid(line + 1);
  if (!OpenEdit(name)) return;
  for (int j = 0; j < arrange::kParts; ++j) {
    SetPartTranspose(j, got.transpose[j]);
    SetPartInfo(j, got.info[j]);
    SetPartSolo(j, got.solo[j]);
    SetPartMute(j, got.mute[j]);
  }
  SetSetupChannel(got.setupChannel);
  for (auto& blk : got.blocks) {
    // Ownership passes to the editor only when AddStyle succeeds; otherwise the block is deleted
    // here and the loop goes on with the next one.
    CStyleBlk* b = blk.release();
    if (!AddStyle(b->GetTimeTop(), b, TRUE)) delete b;
  }
  CloseEdit(FALSE);
}
