// Standard MIDI file reader: formats 0 and 1 and the ZW variant, into tracks and blocks built
// outside the document and handed over whole.
#include "main/files/FileManager.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <vector>

#include "main/files/MidiChunkParser.h"
#include "main/files/SongFile.h"
#include "main/song/Track.h"

namespace {

const char* const kBadMidiData = "The MIDI file is damaged or uses an unsupported form.";

// Deletes whatever the reader still owns when it leaves.
struct ReadState {
  std::vector<CTrack*> tracks;
  std::vector<CBlock*> blocks;
  ~ReadState() {
    for (CBlock* b : blocks) delete b;
    for (CTrack* t : tracks) delete t;
  }
};

bool IsChannelKind(DWORD kind) { return kind >= EVK_NOTEOFF && kind <= EVK_PITCHBEND; }

bool IsSeqSpecific43(const SongEventData& d) {
  return d.kind == EVK_META && d.size >= 3 && d.data[0] == 0x7F && d.data[1] == 0x43 && d.data[2] == 0x00;
}

bool IsPortMeta(const SongEventData& d) {
  return d.kind == EVK_META && d.size == 5 && d.data[1] == 0x43 && d.data[2] == 0x00 && d.data[3] == 0x01;
}

int TargetBlock(const SongEventData& d) {
  if (IsChannelKind(d.kind)) return static_cast<int>(d.channel) + 1;
  if (d.kind == EVK_SYSEX || d.kind == EVK_SYSEXCONT) return 1;
  if (d.kind == EVK_META) return d.size >= 1 && d.data[0] == 0x05 ? 1 : 0;
  return -1;
}

void ExtendBlock(CBlock* block, long long reach) {
  if (static_cast<long long>(block->m_data.end) - block->m_data.start < reach)
    block->m_data.end = static_cast<int>(reach);
}

CSongEvent* AddToBlock(CBlock* block, const SongEventData& d) {
  CSongEvent* ev;
  if (!CBlock::CreateEvent(&ev)) return nullptr;
  if (!ev->SetData(&d, FALSE) || !block->AddEvent(ev)) {
    delete ev;
    return nullptr;
  }
  ExtendBlock(block, static_cast<long long>(d.time) + GetEventLength(&d));
  return ev;
}

// Pairs notes with their note-offs while a chunk is read in order into blocks whose lists
// follow the file's order: first on with first off, as the pairing pass does, without making
// the note-off events that pass would delete again.
class NotePairing {
 public:
  // Takes a note-off for a waiting note of its block; false when no note waits for it.
  bool TakeOff(CBlock* block, const SongEventData& d) {
    Fifo& f = Waiting(block, d);
    if (f.head == f.notes.size()) return false;
    CSongEvent* note = f.notes[f.head++];
    if (f.head == f.notes.size()) {
      f.notes.clear();
      f.head = 0;
    }
    note->m_data.value = d.time - note->m_data.time;
    note->m_data.bytes[2] = d.bytes[1];
    ExtendBlock(block, d.time);
    return true;
  }
  void Wait(CBlock* block, CSongEvent* note) { Waiting(block, note->m_data).notes.push_back(note); }
  // Notes that no note-off closed last one tick.
  void Finish() {
    for (BlockNotes& b : m_blocks)
      for (Fifo& f : b.fifos)
        for (size_t i = f.head; i < f.notes.size(); ++i) {
          f.notes[i]->m_data.value = 1;
          f.notes[i]->m_data.bytes[2] = 64;
        }
    m_blocks.clear();
  }

 private:
  // Notes of one channel and key in the order they began.
  struct Fifo {
    std::vector<CSongEvent*> notes;
    size_t head = 0;
  };
  struct BlockNotes {
    const CBlock* block;
    std::vector<Fifo> fifos;  // by channel and key, as the chunk parser gives them
  };
  Fifo& Waiting(const CBlock* b, const EventFields& d) {
    if (m_last >= m_blocks.size() || m_blocks[m_last].block != b) {
      m_last = 0;
      while (m_last < m_blocks.size() && m_blocks[m_last].block != b) ++m_last;
      if (m_last == m_blocks.size()) m_blocks.push_back({b, std::vector<Fifo>(16 * 128)});
    }
    return m_blocks[m_last].fifos[(d.channel & 0x0F) << 7 | (d.bytes[0] & 0x7F)];
  }
  std::vector<BlockNotes> m_blocks;
  size_t m_last = 0;
};

// Adds an event read in file order, pairing notes on the way when `pairing` is given.
bool AddInOrder(CBlock* block, const SongEventData& d, NotePairing* pairing) {
  if (pairing && d.kind == EVK_NOTEOFF && pairing->TakeOff(block, d)) return true;
  CSongEvent* ev = AddToBlock(block, d);
  if (!ev) return false;
  if (pairing && d.kind == EVK_NOTE) pairing->Wait(block, ev);
  return true;
}

void TakeSmpte(const SongEventData& d, DWORD* time, DWORD* sub) {
  *time = DWORD(d.data[1]) << 24 | DWORD(d.data[2]) << 16 | DWORD(d.data[3]) << 8 | d.data[4];
  *sub = d.data[5];
}

bool IsSmpteOffset(const SongEventData& d) { return d.kind == EVK_META && d.size == 6 && d.data[0] == 0x54; }

}  // namespace

BOOL CFileManager::CreateTracks(std::vector<CTrack*>& tracks, int count) {
  for (int i = 0; i < count; ++i) {
    auto* t = new (std::nothrow) CTrack;
    if (!t) return FALSE;
    tracks.push_back(t);
    TrackData d;
    d.channel = i == 0 ? 0 : static_cast<DWORD>((i - 1) % 16);
    d.number = static_cast<DWORD>(i);
    d.transposeOn = d.channel == 9 ? 0 : 1;
    t->SetData(&d, TRUE);
  }
  return TRUE;
}

BOOL CFileManager::CreateBlocks(std::vector<CBlock*>& blocks, int count) {
  for (int i = 0; i < count; ++i) {
    CBlock* b = new (std::nothrow) CBlock;
    if (!b) return FALSE;
    blocks.push_back(b);
    BlockData d;
    d.end = 960;
    char name[32];
    std::snprintf(name, sizeof name, "Block%d", i);
    d.name = name;
    b->SetData(&d, TRUE);
  }
  return TRUE;
}

void CFileManager::AttachBlocks(std::vector<CTrack*>& tracks, std::vector<CBlock*>& blocks, BOOL dropEmpty) {
  for (size_t i = 0; i < blocks.size(); ++i) {
    CBlock* b = blocks[i];
    blocks[i] = nullptr;
    if (i >= tracks.size() || (dropEmpty && b->Events().IsEmpty())) delete b;
    else tracks[i]->InsertBlock(b);
  }
  blocks.clear();
}

// Notes pair with the earliest following note-off of their channel and key, first on with
// first off.
void CFileManager::PairNoteOffs(std::vector<CTrack*>& tracks) {
  std::map<unsigned, std::deque<CSongEvent*>> waiting;
  for (CTrack* t : tracks) {
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      CBlock* b = SongList<CBlock>::GetNext(bp);
      if (b->m_data.type == BLOCK_LINK) continue;
      waiting.clear();
      for (POSITION ep = b->Events().GetHeadPosition(); ep;) {
        POSITION here = ep;
        CSongEvent* ev = SongList<CSongEvent>::GetNext(ep);
        EventFields& d = ev->m_data;
        const unsigned key = (d.channel & 0xFFFF) << 8 | d.bytes[0];
        if (d.kind == EVK_NOTE && d.value <= 0) {
          waiting[key].push_back(ev);
        } else if (d.kind == EVK_NOTEOFF) {
          auto it = waiting.find(key);
          if (it == waiting.end() || it->second.empty()) continue;
          CSongEvent* note = it->second.front();
          it->second.pop_front();
          note->m_data.value = d.time - note->m_data.time;
          note->m_data.bytes[2] = d.bytes[1];
          b->RemoveEvent(here);
          delete ev;
        }
      }
      for (auto& kv : waiting)
        for (CSongEvent* note : kv.second) {
          note->m_data.value = 1;
          note->m_data.bytes[2] = 64;
        }
    }
  }
}

BOOL CFileManager::JoinExclusivePackets(std::vector<CTrack*>& tracks) {
  for (CTrack* t : tracks) {
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      CBlock* b = SongList<CBlock>::GetNext(bp);
      if (b->m_data.type == BLOCK_LINK) continue;
      CSongEvent* open = nullptr;
      std::vector<BYTE> joined;
      auto flush = [&] {
        if (!open || joined.size() == open->m_data.size) return true;
        SongEventData d = open->Record();
        d.size = static_cast<DWORD>(joined.size());
        d.data = joined.data();
        return open->SetData(&d, FALSE) != 0;
      };
      for (POSITION ep = b->Events().GetHeadPosition(); ep;) {
        POSITION here = ep;
        CSongEvent* ev = SongList<CSongEvent>::GetNext(ep);
        if (ev->m_data.kind == EVK_SYSEX) {
          if (!flush()) return FALSE;
          open = ev;
          joined.assign(ev->m_data.data, ev->m_data.data + ev->m_data.size);
        } else if (ev->m_data.kind == EVK_SYSEXCONT) {
          if (open) joined.insert(joined.end(), ev->m_data.data, ev->m_data.data + ev->m_data.size);
          b->RemoveEvent(here);
          delete ev;
        }
      }
      if (!flush()) return FALSE;
    }
  }
  return TRUE;
}

BOOL CFileManager::ReadFormat0(CFile& file, const FileProbeRecord& record) {
  return ReadMidiFile(file, record, FILETYPE_SMF0);
}
BOOL CFileManager::ReadFormat1(CFile& file, const FileProbeRecord& record) {
  return ReadMidiFile(file, record, FILETYPE_SMF1);
}
BOOL CFileManager::ReadZwFile(CFile& file, const FileProbeRecord& record) {
  return ReadMidiFile(file, record, FILETYPE_ZW);
}

BOOL CFileManager::ReadMidiFile(CFile& file, const FileProbeRecord& record, int code) {
  if (!m_doc) return FALSE;
  // The file's ticks per quarter. A division with its top bit set counts frames per second (its
  // high byte, negative; 29 stands for 29.97 drop-frame) and ticks per frame (its low byte): that
  // file is read as real time at the song's default tempo of 500000 us per quarter, 1920 ticks a
  // second. A division of 0 has no meaning.
  DWORD division = record.Word(2) & 0xFFFF;
  DWORD resolution = 960;
  if (division & 0x8000) {
    const DWORD fps = 256 - (division >> 8), perFrame = division & 0xFF;
    division = fps == 29 ? 30000 * perFrame : fps * perFrame;
    resolution = fps == 29 ? 1920 * 1001 : 1920;
  }
  if (division == 0) {
    ReportFileMessage(kBadMidiData);
    return FALSE;
  }
  const int fileTracks = static_cast<int>(record.Word(4) >> 16);
  const int count = code == FILETYPE_SMF1 ? fileTracks + 1 : 17;
  ReadState st;
  if (!CreateTracks(st.tracks, count) || !CreateBlocks(st.blocks, count)) {
    ReportFileMessage("Out of memory.");
    return FALSE;
  }
  // A track's port is the index its port event gives; without one, the first connected port.
  for (size_t i = 1; i < st.tracks.size(); ++i) st.tracks[i]->m_data.port = 0;

  ULONGLONG length = 0;
  if (!GetFileLength(file, &length)) return FALSE;
  if (length > 0x7FFFFFFF) {
    ReportFileMessage(kBadMidiData);
    return FALSE;
  }
  const size_t size = static_cast<size_t>(length);
  // One chunk at a time in memory, not the whole file: a large song's events are the read's
  // cost, the file's bytes only as far as one track. chunk[0, 8) is the head, the data follows
  // (with room for the parser to look a little past the end).
  std::vector<BYTE> chunk;
  BYTE head[8];
  // The 8-byte head at file offset `at`; false past the end.
  // A read that fails has been reported by the guarded file operations (or as out of memory).
  bool readFailed = false;
  auto headAt = [&](size_t at) {
    if (at + 8 > size) return false;
    if (SeekFile(file, static_cast<LONGLONG>(at), CFile::begin) && ReadBytes(file, head, 8)) return true;
    readFailed = true;
    return false;
  };
  // The chunk whose head is at `at`, clipped to the file, in `chunk` as [begin, end); `next` is
  // where the chunk ends in the file.
  auto readChunk = [&](size_t at, size_t* begin, size_t* end, size_t* next) {
    if (!headAt(at)) return false;
    const unsigned long long e = at + 8ull + ReadBigEndian32(head + 4);
    const size_t stop = static_cast<size_t>(e < size ? e : size);
    try {
      chunk.assign(stop - at + 32, 0);
    } catch (const std::bad_alloc&) {
      ReportFileMessage("Out of memory.");
      readFailed = true;
      return false;
    }
    std::memcpy(chunk.data(), head, 8);
    if (stop > at + 8 && !ReadBytes(file, chunk.data() + 8, static_cast<UINT>(stop - at - 8))) {
      readFailed = true;
      return false;
    }
    *begin = 8;
    *end = stop - at;
    if (next) *next = stop;
    return true;
  };

  SongEventData d;
  std::vector<BYTE> bytes;
  bool ok = true;
  bool packets = false;  // a system exclusive continuation packet was read
  // Blocks of one chunk take their events in file order; the ZW chunks start again at time 0
  // in the same blocks, so a ZW file is paired afterwards.
  NotePairing pairing;
  NotePairing* inOrder = code == FILETYPE_ZW ? nullptr : &pairing;
  if (code != FILETYPE_SMF1) {
    const size_t heads[3] = {record.Word(7), record.Word(9), record.Word(11)};
    const int parts = code == FILETYPE_ZW ? 3 : 1;
    for (int part = 0; part < parts && ok; ++part) {
      size_t begin, end;
      if (!readChunk(heads[part], &begin, &end, nullptr)) {
        ok = false;
        break;
      }
      CMidiChunkParser p(chunk.data(), begin, end, division, resolution);
      while (ok && !p.AtEnd()) {
        if (!p.Next(&d, &bytes)) {
          ok = false;
          break;
        }
        if (!d.kind || IsSeqSpecific43(d)) continue;
        packets |= d.kind == EVK_SYSEXCONT;
        if (IsSmpteOffset(d)) {
          TakeSmpte(d, &m_smpteTime, &m_smpteSubFrame);
          continue;
        }
        const int target = TargetBlock(d);
        if (target >= 0 && !AddInOrder(st.blocks[target], d, inOrder)) ok = false;
      }
    }
  } else {
    size_t at = record.Word(7);
    for (int k = 0; k < fileTracks && ok; ++k) {
      // Chunks of other kinds between the tracks are skipped by their length.
      while (headAt(at) && !MatchChunkId(head, "MTrk")) {
        const unsigned long long next = at + 8ull + ReadBigEndian32(head + 4);
        at = next <= size ? static_cast<size_t>(next) : at + 1;
      }
      size_t begin, end, next;
      if (!readChunk(at, &begin, &end, &next)) {
        ok = false;
        break;
      }
      CTrack* track = st.tracks[k + 1];
      CBlock* own = st.blocks[k + 1];
      bool haveChannel = false, mixed = false;
      DWORD channel = 0;
      CMidiChunkParser p(chunk.data(), begin, end, division, resolution);
      while (!p.AtEnd()) {
        if (!p.Next(&d, &bytes)) {
          ok = false;
          break;
        }
        if (!d.kind) continue;
        packets |= d.kind == EVK_SYSEXCONT;
        if (IsPortMeta(d)) {
          track->m_data.port = d.data[4];
          continue;
        }
        if (IsSeqSpecific43(d)) continue;
        if (IsSmpteOffset(d)) {
          TakeSmpte(d, &m_smpteTime, &m_smpteSubFrame);
          continue;
        }
        if (k > 0 && d.time == 0 && d.kind == EVK_META && d.size >= 1 && (d.data[0] == 1 || d.data[0] == 3)) {
          track->m_data.name.assign(reinterpret_cast<const char*>(d.data + 1), d.size - 1);
          continue;
        }
        const int target = TargetBlock(d);
        if (target < 0) continue;
        CBlock* block = k == 0 && target == 0 ? st.blocks[0] : own;
        if (block == own && IsChannelKind(d.kind)) {
          if (!haveChannel) {
            haveChannel = true;
            channel = d.channel;
          } else if (d.channel != channel) {
            mixed = true;
          }
        }
        if (!AddInOrder(block, d, inOrder)) {
          ok = false;
          break;
        }
      }
      track->m_data.channel = !haveChannel ? 0 : mixed ? DWORD(-1) : channel;
      track->m_data.transposeOn = track->m_data.channel == 9 ? 0 : 1;
      at = next;
    }
  }
  chunk.clear();
  chunk.shrink_to_fit();
  if (readFailed) return FALSE;
  if (!ok) {
    ReportFileMessage(kBadMidiData);
    return FALSE;
  }

  AttachBlocks(st.tracks, st.blocks, code != FILETYPE_SMF1);
  if (code == FILETYPE_SMF1 && st.tracks.size() > 1) {
    CTrack* first = st.tracks[1];
    const CBlock* b = first->Blocks().GetHead();
    if (b && b->Events().IsEmpty()) {
      delete first;
      st.tracks.erase(st.tracks.begin() + 1);
    }
  }
  if (inOrder) pairing.Finish();
  else PairNoteOffs(st.tracks);
  // Only a file with continuation packets needs the walk over every event that joins them.
  if (packets && !JoinExclusivePackets(st.tracks)) return FALSE;
  return AdoptImportedTracks(*m_doc, st.tracks);
}
