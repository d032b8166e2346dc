// Reader of the earlier Tonaria sequencer's song files (.tnq): a plain file of chunks with
// big-endian lengths. Blocks are kept apart from the tracks that place them; the reader builds
// the tracks outside the document and hands them over only when everything was read, so a
// damaged file leaves the song as it was. Every length is checked against its chunk, block
// numbers against the block count, and times are computed in 64 bits and must fit the song's
// tick range.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/files/TonariaEvents.h"
#include "framework/audio/WaveFile.h"
#include "main/files/WaveFileReader.h"
#include "main/song/ConductorMaps.h"
#include "main/song/TaskMemory.h"
#include "main/song/Track.h"

namespace {

using tonaria::kMaxTick;
constexpr size_t kMaxStoredPath = 243;          // bytes of a stored wave path
// Volume and pan events made for audio blocks: one pair per 120 ticks, so this is about four
// and a half hours of audio blocks at 960 ticks a second (1.4 GB of mono CD audio), far beyond
// any song. A few hundred bytes must not cost more: every event is a node of its block's list.
constexpr long long kMaxControlEvents = 1 << 18;
// Wave data is copied in pieces of this size, so the memory used does not grow with the wave, and
// the progress moves once for each piece.
constexpr size_t kCopyPiece = 16384;

// Owns the tracks and blocks while they are built, so an early return from ReadTonariaFile frees
// them. Whatever is handed over or deleted before the end must also be taken out of these vectors,
// or the destructor would delete it a second time.
struct TonariaState {
  std::vector<CTrack*> tracks;
  std::vector<CBlock*> blocks;
  ~TonariaState() {
    for (CBlock* b : blocks) delete b;
    for (CTrack* t : tracks) delete t;
  }
};

DWORD Be32(const BYTE* p) { return ReadBigEndian32(p); }

// A value in 480ths as song ticks; false when it leaves the tick range.
bool Ticks(long long value, int* out) {
  // Doubling turns 480ths into song ticks: 240 in the file becomes 480. The sum is done in 64
  // bits, so 0x40000000, which doubles to 0x80000000, is refused by the next line instead of
  // wrapping to a negative time.
  const long long t = value * 2;
  if (t < -kMaxTick || t > kMaxTick) return false;
  *out = static_cast<int>(t);
  return true;
}

// Makes an event from `d` and gives it to the block. Once AddEvent succeeds the block holds the
// event; until then it belongs to this function, which deletes it on failure. The result is null
// when any step fails.
CSongEvent* AddTo(CBlock* block, const SongEventData& d, BOOL withScore = FALSE) {
  CSongEvent* ev;
  if (!CBlock::CreateEvent(&ev)) return nullptr;
  if (!ev->SetData(&d, withScore) || !block->AddEvent(ev)) {
    delete ev;
    return nullptr;
  }
  return ev;
}

bool IsNormal(const CBlock* b) { return b->m_data.type == BLOCK_NORMAL; }

// The link fields of a block are typed POSITION but also carry plain numbers. ReadTrackChunks
// stores a block number in linkBlock, ResolveLinks replaces it by a real list position with a
// track index in linkTrack, and LinksToIndexes finally turns the position into a block index. Code
// that reads a link must know which stage it runs in.
POSITION IndexAsPosition(int index) { return reinterpret_cast<POSITION>(static_cast<uintptr_t>(index)); }
int PositionAsIndex(POSITION p) { return static_cast<int>(reinterpret_cast<uintptr_t>(p)); }

// The length of a wave file in 100-ns units; 0 when it cannot be opened.
int64_t WaveLength(const std::string& path) {
  WaveFileReader reader;
  WaveFormat format{};
  if (FAILED(reader.Open(path.c_str(), &format))) return 0;
  const DWORD bytes = reader.GetDataSize();
  reader.Close();
  // Channels, whole bytes per sample and sample rate are divisors below, so a format with fewer
  // than 8 bits or a zero in either of the others counts as length 0.
  if (!format.channels || format.bitsPerSample < 8 || !format.sampleRate) return 0;
  const int64_t frames = static_cast<int64_t>(bytes) / format.channels / (format.bitsPerSample / 8);
  // Multiplying first keeps the precision, and 64 bits hold the product. For example, 176400 bytes
  // of 16-bit stereo at 44100 Hz are 44100 frames, which gives 10000000 units or one second.
  return frames * 10000000 / format.sampleRate;
}

// Sets an audio event's path and played region (0 to the file's length).
BOOL SetAudio(CSongEvent* ev, const std::string& path) {
  AudioBlockData audio{};
  audio.path = AnsiToTaskWide(path);
  if (!audio.path) return FALSE;
  audio.regionStart = 0;
  // A file that cannot be opened gives an empty region, not a failure. An embedded wave is first
  // met here under its stored path, before it is extracted; RelocateWavePaths calls this function
  // again with the extracted file, and the region is then measured anew.
  audio.regionEnd = WaveLength(path);
  // Starting from the event's own record keeps its time and channel; only the kind and the data
  // are replaced.
  SongEventData d = ev->Record();
  d.kind = EVK_AUDIO;
  d.size = kAudioBlockSize;
  d.data = reinterpret_cast<BYTE*>(&audio);
  const BOOL ok = ev->SetData(&d, TRUE);
  SongTaskFree(audio.path);
  return ok;
}

// Moves an event to another time within its block, keeping the block's order.
BOOL Retime(CBlock* block, POSITION at, int time) {
  CSongEvent* ev = SongList<CSongEvent>::GetAt(at);
  // The event is taken out before its time changes and then added again, so that AddEvent can find
  // its new place. `at` no longer names the event afterwards. If adding fails, no block holds the
  // event, and it is deleted here.
  if (!block->RemoveEvent(at)) return FALSE;
  ev->m_data.time = time;
  if (block->AddEvent(ev)) return TRUE;
  delete ev;
  return FALSE;
}

// Link blocks on any track that point at a block about to go become normal (empty) blocks.
void DropLinksTo(std::vector<CTrack*>& tracks, int track, POSITION block) {
  for (CTrack* t : tracks)
    for (POSITION p = t->Blocks().GetHeadPosition(); p;) {
      CBlock* b = SongList<CBlock>::GetNext(p);
      // Both the track index and the list position must match. The comparison needs links that
      // ResolveLinks has already turned into positions, and it must run while the block is still
      // in its list.
      if (b->m_data.type == BLOCK_LINK && PositionAsIndex(b->m_data.linkTrack) == track && b->m_data.linkBlock == block) {
        b->m_data.type = BLOCK_NORMAL;
        b->m_data.linkTrack = b->m_data.linkBlock = nullptr;
      }
    }
}

// Moves the events of every normal block of tracks[from] into `into` with the given channel
// and deletes the emptied blocks.
BOOL MoveTrackEvents(std::vector<CTrack*>& tracks, int from, CBlock* into, DWORD channel) {
  CTrack* t = tracks[from];
  const int s = into->m_data.start;
  for (POSITION p = t->Blocks().GetHeadPosition(); p;) {
    // The position is kept and `p` moved on first, because the block at `here` is removed from the
    // list further down.
    const POSITION here = p;
    CBlock* b = SongList<CBlock>::GetNext(p);
    if (!IsNormal(b)) continue;
    // The target only grows at its end; its start stays where it is, and the event times are
    // computed against that start.
    if (b->m_data.end > into->m_data.end) into->m_data.end = b->m_data.end;
    while (POSITION ep = b->Events().GetHeadPosition()) {
      CSongEvent* ev = SongList<CSongEvent>::GetAt(ep);
      b->RemoveEvent(ep);
      // Event times count from the start of their block, so they are rebased. With `into` starting
      // at 0, an event at 100 in a block starting at 1920 moves to 2020. Times that would fall
      // before the target's start or past the tick range are held at the limits.
      const long long time = static_cast<long long>(ev->m_data.time) + b->m_data.start - s;
      ev->m_data.time = static_cast<int>(std::clamp<long long>(time, 0, kMaxTick));
      ev->m_data.channel = channel;
      if (!into->AddEvent(ev)) {
        delete ev;
        return FALSE;
      }
    }
    // Links are released before the block leaves the list, since afterwards they would hold a
    // position that no longer exists.
    DropLinksTo(tracks, from, here);
    t->RemoveBlock(here);
    delete b;
  }
  return TRUE;
}

// Link fields go to the adopting document as a track index and a block index.
void LinksToIndexes(std::vector<CTrack*>& tracks) {
  for (CTrack* t : tracks)
    for (POSITION p = t->Blocks().GetHeadPosition(); p;) {
      CBlock* b = SongList<CBlock>::GetNext(p);
      if (b->m_data.type != BLOCK_LINK) continue;
      const int ti = PositionAsIndex(b->m_data.linkTrack);
      // A track index outside the list and a position that is not found both end as -1, and the
      // link then becomes an empty normal block. linkTrack is already an index and stays as it is.
      const int bi = ti >= 0 && ti < static_cast<int>(tracks.size()) ? tracks[ti]->Blocks().IndexOf(b->m_data.linkBlock) : -1;
      if (bi < 0) {
        b->m_data.type = BLOCK_NORMAL;
        b->m_data.linkTrack = b->m_data.linkBlock = nullptr;
      } else {
        b->m_data.linkBlock = IndexAsPosition(bi);
      }
    }
}

}  // namespace

// The high half of the status byte chooses the event's form. `*pos` moves only on success. The
// event's data pointer refers to `*bytes`, so it is valid only until that vector is changed, as by
// the next call. The time is left to the caller.
BOOL CFileManager::ParseTonariaEvent(const BYTE* buf, size_t end, size_t* pos, SongEventData* ev,
                                     std::vector<BYTE>* bytes) {
  size_t at = *pos;
  if (at >= end) return FALSE;
  const BYTE status = buf[at++];
  // Compares with the bytes that remain instead of adding to `at`, so a huge length from the file
  // cannot wrap round and pass.
  auto need = [&](size_t n) { return end - at >= n; };
  auto varText = [&](std::string* text) {
    DWORD len;
    if (!ReadVarLen(buf, end, &at, &len) || !need(len)) return false;
    text->assign(reinterpret_cast<const char*>(buf + at), len);
    at += len;
    return true;
  };
  const BYTE hi = status & 0xF0;
  ev->channel = 0;
  bytes->clear();
  switch (hi) {
    case 0x10:
    case 0x20:
      if (!need(4)) return FALSE;
      ev->kind = hi == 0x10 ? EVK_NRPN : EVK_RPN;
      std::memcpy(ev->bytes, buf + at, 4);
      at += 4;
      break;
    case 0x30:
      if (!need(3)) return FALSE;
      ev->kind = EVK_VOICE;
      std::memcpy(ev->bytes, buf + at, 3);
      at += 3;
      break;
    case 0x40: {
      std::string path;
      if (!need(4)) return FALSE;
      // The four bytes before the path are required but not used.
      at += 4;
      if (!varText(&path)) return FALSE;
      // The path travels in the byte buffer; the caller makes the audio block of it.
      ev->kind = EVK_AUDIO;
      bytes->assign(path.begin(), path.end());
      break;
    }
    case 0x50: {
      std::string a, b;
      if (!varText(&a) || !varText(&b)) return FALSE;
      ev->kind = EVK_MCI;
      // The second text goes first: texts "a" and "b" are joined as "b a".
      const std::string text = b + " " + a;
      bytes->assign(text.begin(), text.end());
      break;
    }
    case 0x60:
    case 0x90: {
      if (!need(6)) return FALSE;
      const BYTE key = buf[at], velocity = buf[at + 1];
      int duration;
      if (!Ticks(Be32(buf + at + 2), &duration)) return FALSE;
      at += 6;
      if (hi == 0x90) {
        ev->kind = EVK_NOTE;
        ev->bytes[0] = key;
        ev->bytes[1] = velocity;
        ev->bytes[2] = 64;
        ev->value = duration;
        break;
      }
      DWORD len;
      if (!ReadVarLen(buf, end, &at, &len) || !need(len)) return FALSE;
      const DWORD d = static_cast<DWORD>(duration);
      // The event data starts with eight fixed bytes, the last four being the duration in ticks
      // with the low byte first. A file duration of 240 becomes 480 ticks and is written as E0 01
      // 00 00. The variable part from the file follows.
      const BYTE head[8] = {0, key, velocity, 64, BYTE(d), BYTE(d >> 8), BYTE(d >> 16), BYTE(d >> 24)};
      bytes->assign(head, head + 8);
      bytes->insert(bytes->end(), buf + at, buf + at + len);
      at += len;
      ev->kind = EVK_SEQDATA;
      break;
    }
    case 0xA0:
    case 0xB0:
    case 0xE0:
      if (!need(2)) return FALSE;
      ev->kind = hi == 0xA0 ? EVK_POLYAT : hi == 0xB0 ? EVK_CONTROL : EVK_PITCHBEND;
      ev->bytes[0] = buf[at];
      ev->bytes[1] = buf[at + 1];
      at += 2;
      break;
    case 0xC0:
    case 0xD0:
      if (!need(1)) return FALSE;
      ev->kind = hi == 0xC0 ? EVK_PROGRAM : EVK_CHANAT;
      ev->bytes[0] = buf[at++];
      break;
    case 0xF0: {
      // Of the statuses in this group only three have a known form; any other fails the read,
      // because its length cannot be known and the next event could not be found.
      if (status != 0xF0 && status != 0xF7 && status != 0xFF) return FALSE;
      BYTE type = 0;
      if (status == 0xFF) {
        if (!need(1)) return FALSE;
        type = buf[at++];
      }
      DWORD len;
      if (!ReadVarLen(buf, end, &at, &len) || !need(len)) return FALSE;
      // A meta event keeps its type as the first data byte, so its size is one more than the
      // length in the file. ReadBlockChunks relies on this when it looks for type 0x54 with size
      // 6.
      if (status == 0xFF) bytes->push_back(type);
      bytes->insert(bytes->end(), buf + at, buf + at + len);
      const BYTE* m = buf + at;
      at += len;
      if (status != 0xFF) {
        ev->kind = status == 0xF0 ? EVK_SYSEX : EVK_SYSEXCONT;
      } else if (type == 0x2F || (len == 4 && m[0] == 0x43 && m[1] != 0 && m[2] != 1)) {
        ev->kind = EVK_OTHER;  // end of track, and the four-byte marks the reader drops
      } else {
        ev->kind = EVK_META;
      }
      break;
    }
    default:
      return FALSE;
  }
  ev->size = static_cast<DWORD>(bytes->size());
  // Events without extra bytes get a null pointer along with size 0.
  ev->data = bytes->empty() ? nullptr : bytes->data();
  *pos = at;
  return TRUE;
}

namespace {

}  // namespace

CSongEvent* tonaria::AddParsedEvent(CBlock* block, SongEventData& d, const std::vector<BYTE>& bytes) {
  if (d.kind != EVK_AUDIO) return AddTo(block, d, TRUE);
  CSongEvent* ev;
  if (!CBlock::CreateEvent(&ev)) return nullptr;
  ev->m_data = d;
  // The record still points at the caller's byte buffer, which holds the path text and not an
  // audio block. Size and pointer are cleared before SetAudio reads the record back and sets the
  // real audio data.
  ev->m_data.size = 0;
  ev->m_data.data = nullptr;
  if (!SetAudio(ev, std::string(bytes.begin(), bytes.end())) || !block->AddEvent(ev)) {
    delete ev;
    return nullptr;
  }
  return ev;
}

namespace {

// The data range of the chunk at `at` with the given identifier, wholly inside the buffer.
bool Chunk(const BYTE* buf, size_t size, size_t at, const char* id, size_t* begin, size_t* end) {
  // The first test keeps the subtraction from wrapping when the offset lies past the end, and the
  // second makes sure the 8 header bytes exist before they are read.
  if (at > size || size - at < 8 || !MatchChunkId(buf + at, id)) return false;
  // The end is computed in 64 bits, since the length can be any 32-bit value. A chunk at 100 with
  // length 20 has its data from 108 to 128; an end exactly at the buffer's size is accepted.
  const unsigned long long e = at + 8ull + Be32(buf + at + 4);
  if (e > size) return false;
  *begin = at + 8;
  *end = static_cast<size_t>(e);
  return true;
}

}  // namespace

BOOL CFileManager::ReadBlockChunks(const BYTE* buf, size_t size, const FileProbeRecord& record,
                                   std::vector<CBlock*>& blocks) {
  // The block chunks stand one directly after the other from this offset, so the end of each is
  // the start of the next, and the n-th chunk fills blocks[n]. Tracks refer to blocks by this
  // number.
  size_t at = record.Word(7);
  for (size_t i = 0; i < blocks.size(); ++i) {
    size_t begin, end;
    if (!Chunk(buf, size, at, "S4WB", &begin, &end)) return FALSE;
    CBlock* block = blocks[i];
    const BOOL ok = tonaria::ReadEvents(buf, begin, end, [&](SongEventData& d, const std::vector<BYTE>& bytes) {
      // The SMPTE offset does not become an event. It is kept as hours, minutes, seconds and
      // frames in one word, so 01:02:03:04 gives 0x01020304, with the fifth byte held separately.
      // If several appear, the last one read stays.
      if (d.kind == EVK_META && d.size == 6 && d.data[0] == 0x54) {
        m_smpteTime = DWORD(d.data[1]) << 24 | DWORD(d.data[2]) << 16 | DWORD(d.data[3]) << 8 | d.data[4];
        m_smpteSubFrame = d.data[5];
        return true;
      }
      return tonaria::AddParsedEvent(block, d, bytes) != nullptr;
    });
    if (!ok) return FALSE;
    at = end;
  }
  return TRUE;
}

BOOL CFileManager::ReadTrackHeader(const BYTE* p, size_t size, int version, TrackData* d, size_t* used) {
  if (size < 32) return FALSE;
  d->type = p[0] == 1 ? TRACK_MIDI : p[0] == 2 ? TRACK_AUDIO : 1;
  d->port = p[1];
  d->channel = p[2];
  // The byte is signed: 0xFF means one down, not 255 up.
  d->transpose = static_cast<signed char>(p[3]);
  d->solo = p[4];
  d->mute = p[5];
  d->transposeOn = p[6];
  if (version >= 4) {
    const BYTE g = p[7], b8 = p[8], b9 = p[9], b10 = p[10];
    d->groupKind = g;
    if (g == 1) {
      d->groupValue = b9;
    } else if (g == 5 || g == 6) {
      const BYTE part = b9 >> 4;
      // The word holds the part in its top byte, the group number in the next and a value from 1
      // to 16 at the bottom. With b8 = 5 and b9 = 0x23 it becomes 0x02050004. MergePartGroups
      // takes group and part out of it by shifting.
      d->groupWord = DWORD(part) << 24 | DWORD(b8) << 16 | DWORD((b9 & 0x0F) + 1);
      // The part can be as high as 15 here, but only the first eight have a place in the arrays.
      if (part < 8) {
        d->partChannels[part] = BYTE(d->channel & 0x0F);
        d->partValues[part] = b10;
      }
    } else if (g == 7) {
      // For this kind the whole byte is the part number, and the low bits of the word stay 0.
      d->groupWord = DWORD(b9) << 24 | DWORD(b8) << 16;
      if (b9 < 8) d->partChannels[b9] = BYTE(d->channel & 0x0F);
    }
    if (d->type == TRACK_AUDIO) d->audioLevel = p[12];
  }
  size_t at = 32;
  DWORD len;
  // The name follows the 32 fixed bytes with its own length. `*used` then tells the caller where
  // the first placement begins.
  if (!ReadVarLen(p, size, &at, &len) || size - at < len) return FALSE;
  d->name.assign(reinterpret_cast<const char*>(p + at), len);
  *used = at + len;
  return TRUE;
}

BOOL CFileManager::ReadPlacement(const BYTE* p, size_t size, size_t blockCount, BlockData* d, DWORD* number,
                                 size_t* used) {
  if (size < 32) return FALSE;
  d->type = p[0] == 1 ? BLOCK_NORMAL : p[0] == 2 ? BLOCK_LINK : 1;
  // Start and end must fit the tick range after doubling. Their order is not tested, so later code
  // has to cope with an end before the start.
  if (!Ticks(Be32(p + 2), &d->start) || !Ticks(Be32(p + 6), &d->end) || d->start < 0) return FALSE;
  *number = Be32(p + 10);
  // This check lets ReadTrackChunks and ResolveLinks use the number as an index into the blocks
  // and places without testing it again.
  if (*number >= blockCount) return FALSE;
  size_t at = 32;
  DWORD len;
  if (!ReadVarLen(p, size, &at, &len) || size - at < len) return FALSE;
  d->name.assign(reinterpret_cast<const char*>(p + at), len);
  *used = at + len;
  return TRUE;
}

// Moves a block chunk's events into the block that places it, on the track's channel.
BOOL CFileManager::TakeChunkEvents(CBlock* chunk, CBlock* block, DWORD channel) {
  // Each event leaves the head of the chunk before it is added to the block, so it is never in two
  // lists. Times stay as they are because both count from the block's start. The chunk ends up
  // empty but is not deleted.
  while (POSITION ep = chunk->Events().GetHeadPosition()) {
    CSongEvent* ev = SongList<CSongEvent>::GetAt(ep);
    chunk->RemoveEvent(ep);
    ev->m_data.channel = channel;
    if (!block->AddEvent(ev)) {
      delete ev;
      return FALSE;
    }
  }
  return TRUE;
}

BOOL CFileManager::ReadTrackChunks(const BYTE* buf, size_t size, const FileProbeRecord& record,
                                   std::vector<CTrack*>& tracks, std::vector<CBlock*>& blocks,
                                   std::vector<TonariaPlace>& places) {
  // The version is what lies above the low eight bits of the word: 0x0400 gives 4.
  const int version = static_cast<int>(record.Word(4) >> 8);
  size_t at = record.Word(5);
  for (size_t i = 0; i < tracks.size(); ++i) {
    size_t begin, end;
    if (!Chunk(buf, size, at, "S4WT", &begin, &end)) return FALSE;
    CTrack* track = tracks[i];
    TrackData d;
    size_t used;
    if (!ReadTrackHeader(buf + begin, end - begin, version, &d, &used) || !track->SetData(&d, TRUE)) return FALSE;
    // Placements fill the rest of the track chunk. Each successful one uses at least its 32 fixed
    // bytes, so the loop always advances.
    for (size_t pos = begin + used; pos < end; pos += used) {
      BlockData bd;
      DWORD number;
      if (!ReadPlacement(buf + pos, end - pos, blocks.size(), &bd, &number, &used)) return FALSE;
      CBlock* b = new (std::nothrow) CBlock;
      if (!b || !b->SetData(&bd, TRUE)) {
        // The block is not in the track yet, so it has to be deleted here. After InsertBlock it
        // goes with the track.
        delete b;
        return FALSE;
      }
      const POSITION placed = track->InsertBlock(b);
      if (bd.type == BLOCK_NORMAL) {
        if (!TakeChunkEvents(blocks[number], b, track->m_data.channel)) return FALSE;
        places[number] = {static_cast<int>(i), placed};
      } else if (bd.type == BLOCK_LINK) {
        // Only the number is noted for now, because the normal placement this link refers to may
        // come later, even on another track. ResolveLinks replaces it once all the tracks are
        // read.
        b->m_data.linkBlock = IndexAsPosition(static_cast<int>(number));
      }
    }
    at = end;
  }
  return TRUE;
}

BOOL CFileManager::ResolveLinks(std::vector<CTrack*>& tracks, std::vector<CBlock*>& blocks,
                                std::vector<TonariaPlace>& places) {
  for (size_t ti = 0; ti < tracks.size(); ++ti) {
    CTrack* t = tracks[ti];
    for (POSITION p = t->Blocks().GetHeadPosition(); p;) {
      const POSITION here = p;
      CBlock* b = SongList<CBlock>::GetNext(p);
      if (b->m_data.type != BLOCK_LINK) continue;
      const int number = PositionAsIndex(b->m_data.linkBlock);
      // A reference, so that filling in the place below is seen by later links. If block 3 is only
      // linked, on tracks 0 and 2, the link on track 0 becomes the normal block and the one on
      // track 2 is pointed at it.
      TonariaPlace& place = places[static_cast<size_t>(number)];
      if (place.block) {
        b->m_data.linkTrack = IndexAsPosition(place.track);
        b->m_data.linkBlock = place.block;
      } else {
        // Nothing placed the block normally: like the song loader, the first link becomes the
        // normal block, with the chunk's events, and the later links refer to it.
        b->m_data.type = BLOCK_NORMAL;
        b->m_data.linkTrack = b->m_data.linkBlock = nullptr;
        if (!TakeChunkEvents(blocks[static_cast<size_t>(number)], b, t->m_data.channel)) return FALSE;
        place = {static_cast<int>(ti), here};
      }
    }
  }
  return TRUE;
}

// Gathers the tracks that share a group kind and number into one block on one track. The other
// tracks stay in the list but lose their normal blocks, so track indexes held by links remain
// valid.
BOOL CFileManager::MergePartGroups(std::vector<CTrack*>& tracks) {
  for (size_t ti = 0; ti < tracks.size(); ++ti) {
    CTrack* t = tracks[ti];
    const DWORD kind = t->m_data.groupKind;
    if (kind != 5 && kind != 6 && kind != 7) continue;
    const DWORD group = (t->m_data.groupWord >> 16) & 0xFF;
    auto* merged = new (std::nothrow) CBlock;
    if (!merged) return FALSE;
    // The merged block must not be in the track yet: MoveTrackEvents empties and deletes every
    // normal block it finds there, and would take this one too.
    if (!MoveTrackEvents(tracks, static_cast<int>(ti), merged, t->m_data.channel)) {
      delete merged;
      return FALSE;
    }
    // From here the track holds the merged block, which is why the failures below do not delete
    // it.
    t->InsertBlock(merged);
    for (size_t ri = 0; ri < tracks.size(); ++ri) {
      CTrack* r = tracks[ri];
      if (ri == ti || r->m_data.groupKind != kind || ((r->m_data.groupWord >> 16) & 0xFF) != group) continue;
      TrackData td = t->m_data;
      // The merged track has no single channel any more; each event keeps the channel of the track
      // it came from.
      td.channel = DWORD(-1);
      td.name += "+" + r->m_data.name;
      const DWORD part = r->m_data.groupWord >> 24;
      if (part < 8) {
        td.partChannels[part] = BYTE(r->m_data.channel & 0x0F);
        td.partValues[part] = r->m_data.partValues[part];
      }
      if (!t->SetData(&td, TRUE) || !MoveTrackEvents(tracks, static_cast<int>(ri), merged, r->m_data.channel))
        return FALSE;
      TrackData rd = r->m_data;
      // Clearing the kind keeps this emptied track from being taken as a group of its own when the
      // outer loop reaches it.
      rd.groupKind = 0;
      if (!r->SetData(&rd, TRUE)) return FALSE;
    }
    TrackData td = t->m_data;
    td.groupWord &= 0x0F;
    if (!t->SetData(&td, TRUE)) return FALSE;
  }
  return TRUE;
}

namespace {

// A new block with another's data and colour, `offset` ticks later, linked to `linkBlock`.
CBlock* BlockLike(const BlockData& from, int offset, POSITION linkBlock) {
  // Null stands for a start past the tick range as well as for lack of memory. The new block
  // belongs to the caller until it is inserted in a track.
  const long long start = static_cast<long long>(from.start) + offset;
  if (start > kMaxTick) return nullptr;
  BlockData d;
  d.CopyHead(from);
  d.colour = from.colour;
  d.start = static_cast<int>(start);
  d.linkBlock = linkBlock;
  auto* block = new (std::nothrow) CBlock;
  if (block && block->SetData(&d, TRUE)) return block;
  delete block;
  return nullptr;
}

}  // namespace

// Leaves at most one audio event in each normal block of an audio track. The first stays; each
// later one moves to a new block that starts where the event did. A block at 1920 with waves at 0
// and 960 keeps the first, and the second gets a block at 2880.
BOOL CFileManager::SplitAudioBlocks(std::vector<CTrack*>& tracks) {
  for (size_t ti = 0; ti < tracks.size(); ++ti) {
    CTrack* t = tracks[ti];
    if (t->m_data.type != TRACK_AUDIO) continue;
    // The positions are collected first, since the pieces are inserted into this same list and a
    // direct walk could come upon them.
    std::vector<POSITION> normal;
    for (POSITION p = t->Blocks().GetHeadPosition(); p; p = SongList<CBlock>::Next(p))
      if (IsNormal(SongList<CBlock>::GetAt(p))) normal.push_back(p);
    for (POSITION bp : normal) {
      CBlock* b = SongList<CBlock>::GetAt(bp);
      std::vector<POSITION> audio;
      for (POSITION ep = b->Events().GetHeadPosition(); ep; ep = SongList<CSongEvent>::Next(ep))
        if (SongList<CSongEvent>::GetAt(ep)->m_data.kind == EVK_AUDIO) audio.push_back(ep);
      // Links to this block on audio tracks, found before the new links are made.
      std::vector<CBlock*> links;
      // Runs parallel to `links`: entry n is the track that holds link n and will receive its new
      // links.
      std::vector<CTrack*> linkTracks;
      for (CTrack* lt : tracks) {
        if (lt->m_data.type != TRACK_AUDIO) continue;
        for (POSITION p = lt->Blocks().GetHeadPosition(); p;) {
          CBlock* l = SongList<CBlock>::GetNext(p);
          if (l->m_data.type == BLOCK_LINK && PositionAsIndex(l->m_data.linkTrack) == static_cast<int>(ti) &&
              l->m_data.linkBlock == bp) {
            links.push_back(l);
            linkTracks.push_back(lt);
          }
        }
      }
      for (size_t k = 1; k < audio.size(); ++k) {
        CSongEvent* a = SongList<CSongEvent>::GetAt(audio[k]);
        const int offset = a->m_data.time;
        CBlock* piece = BlockLike(b->m_data, offset, b->m_data.linkBlock);
        if (!piece) return FALSE;
        // The piece exists before the event is taken out, so a failure to make it leaves the event
        // in its block.
        b->RemoveEvent(audio[k]);
        a->m_data.time = 0;
        if (!piece->AddEvent(a)) {
          delete a;
          delete piece;
          return FALSE;
        }
        const POSITION placed = t->InsertBlock(piece);
        for (size_t li = 0; li < links.size(); ++li) {
          // Each link is repeated for the new piece at the same distance. If the event was at 960,
          // a link at 7680 gets a second one at 8640, pointing at the piece.
          CBlock* link = BlockLike(links[li]->m_data, offset, placed);
          if (!link) return FALSE;
          linkTracks[li]->InsertBlock(link);
        }
      }
    }
  }
  return TRUE;
}

BOOL CFileManager::ExtractWaves(CFile& file, const FileProbeRecord& record) {
  m_wavePaths.clear();
  ULONGLONG length = 0;
  if (!GetFileLength(file, &length)) return FALSE;
  // Offset and length come from the file, so the end is added up in 64 bits before it is compared
  // with the file's length.
  const ULONGLONG at = record.Word(19), chunkEnd = at + 8ull + record.Word(20);
  if (chunkEnd > length || record.Word(20) < 6 || !EnsureWaveFolder()) return FALSE;
  BYTE head[6];
  if (!SeekFile(file, LONGLONG(at + 8), CFile::begin) || !ReadBytes(file, head, 6) || head[0] != 1) return FALSE;
  if (Be32(head + 2) == 0) return TRUE;
  // The entries begin after 8 bytes of chunk header and 6 of wave header. From here `pos` has to
  // follow the file's own position exactly, as the bounds are checked against it and not against
  // the file.
  ULONGLONG pos = at + 14;
  std::vector<BYTE> piece(kCopyPiece);
  while (pos < chunkEnd) {
    BYTE word[4];
    if (chunkEnd - pos < 4 || !ReadBytes(file, word, 4)) return FALSE;
    const DWORD pathLength = Be32(word);
    pos += 4;
    // The extra 4 are for the data length that follows the path, so one test covers both reads.
    if (pathLength > kMaxStoredPath || chunkEnd - pos < pathLength + 4ull) return FALSE;
    std::string stored(pathLength, '\0');
    if (pathLength && !ReadBytes(file, stored.data(), pathLength)) return FALSE;
    if (!ReadBytes(file, word, 4)) return FALSE;
    pos += pathLength + 4ull;
    const DWORD dataLength = Be32(word);
    if (chunkEnd - pos < dataLength) return FALSE;
    // An empty wave makes no file and no map entry; events that name it keep their stored path.
    if (dataLength == 0) continue;
    // Cuts the path at its first zero byte, so that it can match the path text of the events when
    // RelocateWavePaths looks it up.
    stored.resize(std::strlen(stored.c_str()));
    std::string target;
    if (FAILED(MakeWaveFolderPath(stored, &target))) return FALSE;
    CFile out;
    if (!OpenFile(out, target.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) return FALSE;
    // Noted before any data is written, so that a copy that fails halfway has its partial file
    // deleted too.
    m_extractedWaves.push_back(target);
    CWaveCopyProgress progress(dataLength);
    for (DWORD done = 0; done < dataLength;) {
      const UINT n = static_cast<UINT>(std::min<DWORD>(kCopyPiece, dataLength - done));
      if (!ReadBytes(file, piece.data(), n) || !WriteBytes(out, piece.data(), n)) {
        // The file is closed before the caller's cleanup tries to delete it.
        out.Abort();
        return FALSE;
      }
      done += n;
      progress.Step(done);
    }
    // The guarded close answers FALSE either way; a failed close shows as an exception here.
    try {
      out.Close();
    } catch (CException* e) {
      e->Delete();
      return FALSE;
    }
    pos += dataLength;
    // Entered only after the copy was closed successfully. When two entries have the same stored
    // path, the later file is used.
    m_wavePaths[stored] = target;
  }
  return TRUE;
}

BOOL CFileManager::RelocateWavePaths(std::vector<CTrack*>& tracks) {
  if (m_wavePaths.empty()) return TRUE;
  for (CTrack* t : tracks)
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      CBlock* b = SongList<CBlock>::GetNext(bp);
      if (!IsNormal(b)) continue;
      bool first = true;
      std::vector<POSITION> moved;
      for (POSITION ep = b->Events().GetHeadPosition(); ep; ep = SongList<CSongEvent>::Next(ep)) {
        CSongEvent* ev = SongList<CSongEvent>::GetAt(ep);
        if (ev->m_data.kind != EVK_AUDIO || !AudioPath(&ev->m_data)) continue;
        auto it = m_wavePaths.find(WideToAnsi(AudioPath(&ev->m_data)));
        if (it == m_wavePaths.end()) continue;
        if (!SetAudio(ev, it->second)) return FALSE;
        // Only the first relocated event of a block can shift the block. With the block at 1920
        // and the event at 480, the block moves to 2400 and the event to 0, so the wave still
        // sounds at the same moment.
        if (first && ev->m_data.time != 0) moved.push_back(ep);
        first = false;
      }
      // Done after the walk, because Retime takes the event out of the list that was being walked.
      for (POSITION ep : moved) {
        const long long start = static_cast<long long>(b->m_data.start) + SongList<CSongEvent>::GetAt(ep)->m_data.time;
        if (start > kMaxTick || !Retime(b, ep, 0)) return FALSE;
        b->m_data.start = static_cast<int>(start);
      }
    }
  return TRUE;
}

namespace {

// Gains of the volume controller values 0 to 127 as audio tracks hear them: decibels linear
// between fixed points down to value 6, then a few small gains, then silence.
const std::array<float, 128>& AudioVolumeGains() {
  // Built once, on first use. The gains never fall as the value rises, and AddAudioTrackControls
  // depends on that when it takes the last value whose gain is not above the level.
  static const std::array<float, 128> table = [] {
    std::array<float, 128> g{};
    const int index[] = {127, 116, 101, 88, 73, 52, 37, 23, 14, 10, 6};
    const double db[] = {0, -5, -10, -15, -20, -30, -40, -50, -60, -70, -80};
    for (int k = 0; k + 1 < 11; ++k)
      for (int i = index[k + 1]; i <= index[k]; ++i) {
        // Interpolates in decibels between two neighbouring points. Value 30 lies midway between
        // 23 (-50 dB) and 37 (-40 dB), giving -45 dB or a gain of about 0.0056.
        const double at = db[k + 1] + (db[k] - db[k + 1]) * (i - index[k + 1]) / double(index[k] - index[k + 1]);
        g[i] = static_cast<float>(std::pow(10.0, at / 20.0));
      }
    const float low[] = {0.0f, 0.000015f, 0.0000306f, 0.000042f, 0.000056f, 0.000074f};
    for (int i = 0; i < 6; ++i) g[i] = low[i];
    g[127] = 1.0f;
    return g;
  }();
  return table;
}

}  // namespace

BOOL CFileManager::AddAudioTrackControls(std::vector<CTrack*>& tracks) {
  const std::array<float, 128>& gains = AudioVolumeGains();
  // A few bytes of file must not make millions of events: counted before any is made.
  long long made = 0;
  for (CTrack* t : tracks) {
    if (t->m_data.type != TRACK_AUDIO) continue;
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      CBlock* b = SongList<CBlock>::GetNext(bp);
      if (!IsNormal(b)) continue;
      // A block whose end lies before its start counts as length 0 and gets no events.
      const long long length = std::max<long long>(0, static_cast<long long>(b->m_data.end) - b->m_data.start);
      // Rounds up to whole steps of 120 ticks with two events each: a length of 250 needs steps at
      // 0, 120 and 240, so 6 events. This must agree with the loop that makes them.
      made += 2 * ((length + 119) / 120);
      if (made > kMaxControlEvents) return FALSE;
    }
  }
  for (CTrack* t : tracks) {
    if (t->m_data.type != TRACK_AUDIO) continue;
    // Level and pan are read before SetData below replaces the fields they come from.
    const DWORD level = t->m_data.audioLevel & 0x7F;
    const DWORD pan = t->m_data.channel & 0xFF;
    TrackData d = t->m_data;
    // The old port becomes the channel and must be read before it is overwritten: port 3 turns
    // into channel 6 on port 1.
    d.channel = 2 * d.port;
    d.port = 1;
    d.audioLevel = 0;
    if (!t->SetData(&d, TRUE)) return FALSE;
    int volume = 0;
    for (int i = 0; i < 128; ++i)
      if (gains[i] <= static_cast<float>(level) / 127.0f) volume = i;
    // Level 100 is a gain of about 0.787 and gives volume 122. Low levels are raised to 80, so
    // even level 0 does not silence the track.
    volume = std::max(volume, 80);
    // Each pan step counts 9: pan 7 becomes 63 and pan 14 becomes 126, where higher values are
    // held.
    const BYTE panValue = BYTE(std::min<DWORD>(9 * pan, 126));
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      CBlock* b = SongList<CBlock>::GetNext(bp);
      if (!IsNormal(b)) continue;
      const long long length = std::max<long long>(0, static_cast<long long>(b->m_data.end) - b->m_data.start);
      for (long long tick = 0; tick < length; tick += 120) {
        SongEventData c;
        InitSongEventData(&c);
        c.kind = EVK_CONTROL;
        c.time = static_cast<int>(tick);
        // In MIDI, controller 7 is the channel volume and controller 10, set below, is the pan.
        // The same record serves for both.
        c.bytes[0] = 7;
        c.bytes[1] = BYTE(volume);
        if (!AddTo(b, c)) return FALSE;
        c.bytes[0] = 10;
        c.bytes[1] = panValue;
        if (!AddTo(b, c)) return FALSE;
      }
    }
  }
  return TRUE;
}

// A read that fails after the waves were extracted leaves no file of them behind.
void CFileManager::DeleteExtractedWaves() {
  for (const std::string& path : m_extractedWaves) std::remove(path.c_str());
  m_extractedWaves.clear();
}

// Hands the list of written files to the caller and leaves it empty here, so a later
// DeleteExtractedWaves no longer touches them.
std::vector<std::string> CFileManager::TakeExtractedWaves() {
  std::vector<std::string> out;
  out.swap(m_extractedWaves);
  return out;
}

// Builds the song in steps that depend on their order and touches the document's tracks only at
// the end. FALSE means nothing was adopted; the waves written until then are deleted.
BOOL CFileManager::ReadTonariaFile(CFile& file, const FileProbeRecord& record) {
  if (!m_doc) return FALSE;
  m_extractedWaves.clear();
  // The common exit for bad content: reports it, drops the lookup tables kept between the steps
  // and removes the extracted waves. It returns FALSE so that callers can return its result
  // directly.
  auto damaged = [&] {
    char text[600];
    std::snprintf(text, sizeof text, "The song file %s is damaged or uses an unsupported form.",
                  static_cast<const char*>(file.GetFilePath()));
    ReportFileMessage(text);
    m_markIndex.clear();
    m_markKinds.clear();
    m_markGroups.clear();
    m_wavePaths.clear();
    DeleteExtractedWaves();
    return FALSE;
  };
  ULONGLONG length = 0;
  if (!GetFileLength(file, &length)) return FALSE;
  const bool waves = record.Word(1) == FILETYPE_TONARIA_WAVES;
  // With embedded waves, only the part before the wave chunk is read into memory; ExtractWaves
  // copies the waves straight from the file.
  const ULONGLONG kept = waves ? record.Word(19) : length;
  // The probe found every chunk it counts, each at least 8 bytes: the counts are bounded by the file.
  const size_t trackCount = record.Word(6), blockCount = record.Word(8);
  if (kept > length || kept > 0x7FFFFFFF || trackCount * 8 > length || blockCount * 8 > length) return damaged();

  TonariaState st;
  if (!CreateTracks(st.tracks, static_cast<int>(trackCount)) || !CreateBlocks(st.blocks, static_cast<int>(blockCount))) {
    ReportFileMessage("Out of memory.");
    return FALSE;
  }
  std::vector<BYTE> buffer;
  try {
    buffer.resize(static_cast<size_t>(kept) + 1);
  } catch (const std::bad_alloc&) {
    ReportFileMessage("Out of memory.");
    return FALSE;
  }
  if (!SeekFile(file, 0, CFile::begin) || !ReadBytes(file, buffer.data(), static_cast<UINT>(kept))) return FALSE;
  const BYTE* buf = buffer.data();
  const size_t size = static_cast<size_t>(kept);
  std::vector<TonariaPlace> places(blockCount);
  // Blocks come first, since reading the tracks moves events out of them. Links are resolved only
  // when every track has been read and all normal placements are known.
  if (!ReadBlockChunks(buf, size, record, st.blocks)) return damaged();
  if (!ReadTrackChunks(buf, size, record, st.tracks, st.blocks, places)) return damaged();
  if (!ResolveLinks(st.tracks, st.blocks, places)) return damaged();
  IndexMarkNumbers(st.tracks);
  if (!ReadScoreMarks(buf, size, record, st.tracks) || !ReadScoreEvents(buf, size, record, st.tracks) ||
      !UnifyMarkGroups(st.tracks))
    return damaged();
  m_markIndex.clear();
  m_markGroups.clear();
  m_markKinds.clear();
  if (!MergePartGroups(st.tracks)) return damaged();
  // Nothing after this reads the chunks, so their memory is given back before the waves are
  // copied.
  buffer.clear();
  buffer.shrink_to_fit();
  // Splitting comes before relocation, which shifts a block by its first relocated event only.
  // With one audio event to a block, each wave on an audio track gets its own start.
  if (!SplitAudioBlocks(st.tracks)) return damaged();
  if (waves && !ExtractWaves(file, record)) return damaged();
  // Relocation can move a block's start and so change its length, from which the number of volume
  // and pan events is worked out; it therefore runs first.
  if (!RelocateWavePaths(st.tracks) || !AddAudioTrackControls(st.tracks) || !JoinExclusivePackets(st.tracks))
    return damaged();
  m_wavePaths.clear();
  // Must come after merging and splitting, which insert and remove blocks and would make indexes
  // taken earlier point at the wrong ones.
  LinksToIndexes(st.tracks);
  // The blocks placed from the block chunks are empty now; the tracks go to the document.
  for (CBlock* b : st.blocks) delete b;
  // Emptied so that the destructor of `st` does not delete the same blocks again.
  st.blocks.clear();
  if (!AdoptImportedTracks(*m_doc, st.tracks)) {
    // Without the tracks nothing would refer to the extracted files, so they are removed.
    DeleteExtractedWaves();
    return FALSE;
  }
  return TRUE;
}
