// Score tracks set up from the song at start-up: staves chosen from the range of the host
// song's notes, or, for a song of the earlier sequencer's files, the file's score groups put on
// the tracks with the staves its track records ask for.
#include <cstdlib>
#include <string>

#include "platform/afx/File.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Profile.h"
#include "plugins/score/data/EarlierScore.h"
#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/ScoreModule.h"
#include "plugins/score/data/SongWalk.h"
#include "plugins/score/data/Track.h"

using namespace zep::score;

namespace {

// Walks the host song's tracks, gives a score track to MIDI tracks that have a block, and sets the
// fields of its staff. Both ways in share AddScoreTrackFor and ForEachTrackEvent, and gather a
// NoteRange from events that belong to no score group. The import first fills m_import from the
// file, then joins linked groups, then string tracks, and only then applies the records, since
// that last step reads what the others left. Its event walk also ties groups to their host events
// and turns their block times into song times.
constexpr DWORD kTrackFilterAll = 31;

// The low and high halves of a track's notes (split at 60).
struct NoteRange {
  bool low = false;
  bool high = false;
  // A note event's number, or a packed note's (second data byte), moved by `offset` as a
  // 16-bit value: a negative sum counts as high.
  void Classify(const tagMPEVENT& rec, int offset) {
    // Stays -1 for records that are neither notes nor packed notes, so they leave both halves
    // alone.
    int key = -1;
    if (rec.kind == MPEVENT_NOTE)
      key = rec.bytes[0];
    else if (rec.kind == 0x80000 && rec.data && rec.length >= 12 && rec.data[0] == 0)
      key = rec.data[1];
    if (key < 0) return;
    // With no offset, 59 is low and 60 is high. Key 2 moved by -12 gives -10, which becomes 65526
    // and so counts as high.
    const auto moved = static_cast<uint16_t>(key + offset);
    (moved < 60 ? low : high) = true;
  }
  // The staff a range asks for, unless the caller has chosen one.
  void Apply(CStaffInfo* staff) const {
    // Both halves give the same fields as staffChoice 3 in ApplyTrackRecord, low alone the same
    // m_staffWord2 as choice 2. High notes alone, or no notes, leave the staff as it was.
    if (high && low) {
      staff->m_staffByte2 = 1;
      staff->m_staffWord2 = 16;
    } else if (low) {
      staff->m_staffWord2 = 1;
    }
  }
};

}  // namespace

std::string InstrumentTypeFilePath() { return ModuleFolder() + "InstType.ini"; }

// Calls f for the events of the track's blocks. The record is cleared right after f returns, so f
// must not keep rec or its data pointer.
template <class F>
int CScoreDoc::ForEachTrackEvent(POSITION track, F&& f) {
  return ForEachBlock(track, [&](POSITION block, const _MPBLOCKINFO& info) {
    if (info.type == 4) return 1;  // links are read through their source
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT rec;
    for (int found = GetFirstEvent(track, block, &event, &rec, &next, kEventFilterAttached); found;) {
      ScoreAttachment a{};
      // The callers take 0 and up as a group's number, so "no group" has to start as -1, not as
      // the zero of the initializer.
      a.art = -1;
      ReadScoreAttachment(&rec, reinterpret_cast<BYTE*>(&a));
      f(block, info, event, rec, a);
      ClearEventRecord(&rec);
      if (!next) break;
      found = GetNextEvent(track, block, &next, &event, &rec, kEventFilterAttached);
    }
    return 1;
  });
}

// A MIDI track with a block gets a score track; 0 for other tracks, -1 when it cannot be made.
int CScoreDoc::AddScoreTrackFor(POSITION track, const _MPTRACKINFO& info) {
  POSITION block = nullptr, next = nullptr;
  _MPBLOCKINFO blockInfo;
  // The block is only a test that the track has one; its name is freed here, as the track's name
  // is freed by the callers.
  if (info.type != kTrackFilterMidi || !GetFirstBlock(track, &block, &blockInfo, &next, kBlockFilterAll)) return 0;
  CoTaskMemFree(blockInfo.name);
  return AddTrack(track) ? 1 : -1;
}

int CScoreDoc::ScanHostSongStaves() {
  POSITION track = nullptr, next = nullptr;
  _MPTRACKINFO info;
  for (int found = GetFirstTrack(&track, &info, &next, kTrackFilterAll); found;) {
    CoTaskMemFree(info.name);
    const int added = AddScoreTrackFor(track, info);
    if (added < 0) return 1;
    if (added > 0) {
      NoteRange range;
      const int walked = ForEachTrackEvent(
          track, [&](POSITION, const _MPBLOCKINFO&, POSITION, const tagMPEVENT& rec, const ScoreAttachment& a) {
            // Notes that belong to a group do not count towards the range.
            if (a.art < 0) range.Classify(rec, 0);
          });
      if (!walked) return 0;
      range.Apply(&FindTrack(track)->m_staff);
    }
    // No next position means the last track is done, result 1. A failed event walk, or a next
    // track that cannot be fetched, gives 0.
    if (!next) return 1;
    found = GetNextTrack(&track, &info, &next, kTrackFilterAll);
    if (!found) return 0;
  }
  return 1;
}

int CScoreDoc::ImportEarlierSong(const std::u16string& path) {
  CFile file;
  const std::string name = zep::FromUtf16(path);
  // Stays 0 when the file cannot be opened or reading throws. The steps below run all the same, so
  // the host's tracks still get score tracks from whatever was read.
  int ok = 0;
  try {
    if (file.Open(name.c_str(), CFile::modeRead | CFile::shareExclusive)) {
      ok = ReadEarlierScore(file, [this](LONG entry) { return NewEntryGroup(entry); }, &m_import);
      file.Close();
    }
  } catch (CException* e) {
    e->Delete();
  }
  MergeLinkedGroups();
  MergeStringTracks();
  // ApplyImportedTracks stands first because && would skip it after a failed read, and it is also
  // what empties m_import.
  return ApplyImportedTracks() && ok;
}

// Makes a group whose number is the file's entry number, so that FindArt finds it by the numbers
// in m_import.linked and in the events' attachments. It has no track or block yet;
// ApplyImportedTracks sets the block.
CArt* CScoreDoc::NewEntryGroup(LONG entry) {
  if (CArt* taken = FindArt(entry); taken) return nullptr;  // an entry is read once
  CArt* g = NewArt(nullptr, nullptr);
  if (!g || g->m_art == entry) return g;
  // The map is keyed by m_art, so the group is taken out under its old number and put back under
  // the new one. If it was made as 3 for entry 10, it moves to key 10 and m_nNextArt becomes at
  // least 11, above the entry.
  m_mapArt.RemoveKey(g->m_art);
  g->m_art = entry;
  m_mapArt.SetAt(entry, g);
  if (m_nNextArt <= entry) m_nNextArt = entry + 1;
  return g;
}

namespace {

bool SharesLine(const CScoreItem* a, const CScoreItem* b) {
  if (!IsNoteOrGrace(a) || !IsNoteOrGrace(b)) return false;
  const auto* x = static_cast<const CNote*>(a);
  const auto* y = static_cast<const CNote*>(b);
  // A negative line number means the slot is empty. Code and number must both agree in the same
  // slot: number 7 in slot 1 does not match number 7 in slot 3.
  for (int slot : {1, 3, 4})
    if (x->m_lineNumbers[slot] >= 0 && y->m_lineNumbers[slot] >= 0 && x->m_lineCodes[slot] == y->m_lineCodes[slot] &&
        x->m_lineNumbers[slot] == y->m_lineNumbers[slot])
      return true;
  return false;
}

}  // namespace

// Joins linked groups whose notes share a line. The later group goes into the earlier one and is
// deleted, so its number in the list then finds nothing and is skipped.
void CScoreDoc::MergeLinkedGroups() {
  const std::vector<LONG>& linked = m_import.linked;
  for (size_t i = 0; i < linked.size(); ++i) {
    CArt* n = FindArt(linked[i]);
    if (!n) continue;
    for (POSITION p = n->m_objects.GetHeadPosition(); p;) {
      const CScoreItem* object = n->m_objects.GetNext(p);
      if (object->IsKindOf(RUNTIME_CLASS(CMark))) continue;
      for (size_t j = i + 1; j < linked.size(); ++j) {
        CArt* m = FindArt(linked[j]);
        if (!m || m == n) continue;
        bool shares = false;
        for (POSITION q = m->m_objects.GetHeadPosition(); q && !shares;) shares = SharesLine(object, m->m_objects.GetNext(q));
        if (!shares) continue;
        // The joined objects keep their song times: both groups' offsets move to the earlier time.
        const LONG start = std::min(n->m_groupTime, m->m_groupTime);
        // With n at 480 and m at 240, start is 240: n's offsets grow by 240 and m's by 0, so both
        // sets count from 240 before they are joined.
        n->ShiftTimes(n->m_groupTime - start);
        m->ShiftTimes(m->m_groupTime - start);
        n->m_groupTime = start;
        const int appended = AppendGroup(m, n);
        n->m_objects.SortByTime();
        delete m_mapArt.RemoveKey(m->m_art);
        if (!appended) return;
        // The list of n changed under the walk: start its objects again.
        p = n->m_objects.GetHeadPosition();
        break;
      }
    }
  }
}

// Gathers string tracks of the same kind and instrument into the first of them. If track 0 holds
// string 0 and track 1 string 1, slot 1 of track 1 is copied to track 0 and track 1 goes out of
// use, so ApplyStrings passes it over.
void CScoreDoc::MergeStringTracks() {
  auto& tracks = m_import.tracks;
  for (LONG i = 0; tracks.count(i); ++i) {
    ImportedTrackInfo& a = tracks[i];
    if (!a.inUse || a.kind < 5 || a.kind > 7) continue;
    for (auto it = tracks.upper_bound(i); it != tracks.end(); ++it) {
      ImportedTrackInfo& b = it->second;
      if (b.kind != a.kind || b.instrument != a.instrument || b.stringIndex == a.stringIndex || b.stringIndex >= 6)
        continue;
      a.channels[b.stringIndex] = b.channels[b.stringIndex];
      a.openNotes[b.stringIndex] = b.openNotes[b.stringIndex];
      b.inUse = 0;
    }
  }
}

// Sets the staff from the track's record. The offset handed back only shifts notes for the range
// test; it changes no note.
void CScoreDoc::ApplyTrackRecord(const ImportedTrackInfo& record, CStaffInfo* staff, int* offset) {
  *offset = 0;
  if (record.kind == 1) {
    staff->m_instrumentType = "";
    char buf[256] = {};
    // Keys count from 1, so instrument 0 reads key "1". A value "Name,-12" gives the type "Name"
    // and offset -12; a missing key or a value without a comma leaves the type empty and the
    // offset 0.
    GetPrivateProfileStringA("Instrument", std::to_string(int{record.instrument} + 1).c_str(), "", buf, sizeof buf,
                             InstrumentTypeFilePath().c_str());
    const std::string value(buf);
    const size_t comma = value.find(',');
    if (comma != std::string::npos) {
      staff->m_instrumentType = value.substr(0, comma).c_str();
      *offset = static_cast<signed char>(std::strtol(value.c_str() + comma + 1, nullptr, 10) & 0xFF);
    }
  }
  staff->m_staffByte1 = 0;
  staff->m_staffByte2 = 0;
  switch (record.staffChoice) {
    case 2: staff->m_staffWord2 = 1; break;
    case 3:
      staff->m_staffWord2 = 16;
      staff->m_staffByte2 = 1;
      break;
    case 4: staff->m_staffWord2 = 2; break;
    case 5: staff->m_staffWord2 = 3; break;
    default: staff->m_staffWord2 = 0; break;
  }
}

void CScoreDoc::ApplyStrings(const ImportedTrackInfo& record, CStaffInfo* staff) {
  if (!record.inUse) return;
  // Six is also the limit MergeStringTracks puts on a string's index.
  const int strings = std::min<int>(record.stringCount, 6);
  if (record.kind == 5 || record.kind == 6) {
    staff->m_staffByte1 = 3;
    staff->m_staffByte2 = 1;
    staff->m_stringCount = record.stringCount;
    staff->m_staffWord2 = record.kind == 5 ? 0x40 : 0x41;
    for (int s = 0; s < strings; ++s) {
      staff->m_stringMap[s] = record.channels[s];
      staff->m_tuning[s] = record.openNotes[s];
    }
  } else if (record.kind == 7) {
    staff->m_staffByte1 = 4;
    staff->m_staffByte2 = 2;
    staff->m_staffWord2 = 0x110;
    for (int s = 0; s < strings; ++s) staff->m_stringMap[s] = record.channels[s];
  }
}

int CScoreDoc::ApplyImportedTracks() {
  int result = 1;
  POSITION track = nullptr, next = nullptr;
  _MPTRACKINFO info;
  const ImportedTrackInfo* record = nullptr;
  LONG number = 0;
  for (int found = GetFirstTrack(&track, &info, &next, kTrackFilterAll); found; ++number) {
    CoTaskMemFree(info.name);
    // Numbers count all host tracks, not just MIDI ones, so number goes up for skipped tracks too.
    if (auto it = m_import.tracks.find(number); it != m_import.tracks.end()) record = &it->second;
    const int added = AddScoreTrackFor(track, info);
    if (added < 0) break;
    if (added > 0) {
      CTrack* score = FindTrack(track);
      int offset = 0;
      if (record) ApplyTrackRecord(*record, &score->m_staff, &offset);
      NoteRange range;
      const int walked = ForEachTrackEvent(
          track, [&](POSITION block, const _MPBLOCKINFO& bi, POSITION event, const tagMPEVENT& rec,
                     const ScoreAttachment& a) {
            CArt* g = a.art >= 0 ? FindArt(a.art) : nullptr;
            if (!g) {
              // Only events without a group count for the range. An event whose group number is
              // not found is passed over.
              if (a.art < 0) range.Classify(rec, offset);
              return;
            }
            g->m_live = 1;
            g->AddGeneratedEvent(event);
            g->m_hostBlock = block;
            g->m_blockStart = static_cast<LONG>(bi.start);
            // A group often has several events. The first one lists it and adds the block's start,
            // say 120 + 960 = 1080; later ones stop here, or the start would be added again.
            if (g->IsMarkGroup() ? score->HasMark(g->m_art) : score->HasItem(g->m_art)) return;
            g->m_groupTime += static_cast<LONG>(bi.start);
            ListGroup(score, g);
          });
      if (!walked) {
        result = 0;
        break;
      }
      // The range decides only when the record leaves the choice open. ApplyStrings comes last
      // because its staff values replace those set before.
      if (record && record->staffChoice == 0) range.Apply(&score->m_staff);
      if (record) ApplyStrings(*record, &score->m_staff);
    }
    if (!next) break;
    found = GetNextTrack(&track, &info, &next, kTrackFilterAll);
    if (!found) result = 0;
  }
  // The loop is left by break, not return, so that this line is reached; record points into
  // m_import and must not be used after it.
  m_import.Clear();
  return result;
}
