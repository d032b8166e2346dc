/*
 * Gathers one job per selected audio block, each pairing the block's source wave with a new file
 * name, and afterwards points the blocks at the new files. Build fills m_jobs under the document's
 * lock and Apply reads the same list, so the files at newPath have to be written between the two
 * calls. The pointer Build returns lies inside m_jobs and ends with the next Build.
 */
#include "main/transport/AudioJobs.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "main/files/WaveFolder.h"
#include "main/files/WaveFileReader.h"
#include "main/song/SongApp.h"
#include "main/song/TaskMemory.h"
#include "main/transport/DocTransport.h"

namespace zep::transport {

namespace {

// The folder is cut off first, so a dot in a folder name is not taken for the extension:
// "a.b\drum.loop.wav" gives "drum.loop".
std::string StemOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

BOOL FindWaveEvent(CBrevanoDoc* doc, POSITION track, POSITION block, POSITION* event, std::string* path,
                   int64_t* regionStart, int64_t* regionEnd) {
  if (!doc) return FALSE;
  for (POSITION p = doc->GetFirstEventPosition(track, block); p;) {
    const POSITION here = p;
    SongEventData d;
    if (!doc->GetNextEvent(track, block, &p, &d, FALSE)) break;
    // Only events at the block's start count; the first later one ends the search, with the
    // outputs untouched.
    if (d.time > 0) break;
    if (d.kind != EVK_AUDIO) continue;
    const WCHAR* wide = AudioPath(&d);
    if (!wide) return FALSE;
    *event = here;
    *path = WideToAnsi(wide);
    *regionStart = AudioRegionStart(&d);
    *regionEnd = AudioRegionEnd(&d);
    return TRUE;
  }
  return FALSE;
}

const AudioJob* AudioJobList::Build(int* channelFlags) {
  if (channelFlags) *channelFlags = 0;
  m_jobs.clear();
  if (!m_doc) return nullptr;
  std::lock_guard<DocLock> g(m_doc->Lock());
  if (!m_doc->GetSelectedBlockCount()) return nullptr;
  const std::string folder = m_doc->Settings().audioRecordFolder;
  UINT counter = 0;
  int clashes = 0;
  size_t chosen = 0;
  int chosenStart = 0;
  DWORD chosenOrder = 0;
  for (POSITION s = m_doc->GetFirstSelectedBlockPosition(); s;) {
    POSITION track = nullptr, block = nullptr;
    m_doc->GetNextSelectedBlock(&s, &track, &block);
    BlockData bd;
    if (!m_doc->GetBlockData(track, block, &bd) || bd.type == BLOCK_LINK) continue;
    AudioJob job;
    job.track = track;
    job.block = block;
    if (!FindWaveEvent(m_doc, track, block, &job.event, &job.sourcePath, &job.regionStart, &job.regionEnd)) continue;
    // Query mode pushes no job; one mono and one stereo file together give 1 | 2 = 3.
    if (channelFlags) {
      WaveFileReader reader;
      WaveFormat f{};
      if (FAILED(reader.Open(job.sourcePath.c_str(), &f))) {
        *channelFlags = 0;
        return nullptr;
      }
      *channelFlags |= f.channels == 2 ? 2 : 1;
      continue;
    }
    const std::string stem = StemOf(job.sourcePath);
    std::string name = stem;
    for (;;) {
      if (!MakeAudioRecordPath(folder, name, &job.newPath, &counter)) {
        m_doc->ShowMessageBox(4020, 0);  // "Audio Record Folder or File Name may be invalid."
        m_jobs.clear();
        return nullptr;
      }
      // Paths are compared without regard to case, so "Take.wav" and "take.wav" clash. Each retry
      // starts again from the stem, giving "take_0", then "take_1", not "take_0_1".
      const bool clash = std::any_of(m_jobs.begin(), m_jobs.end(), [&](const AudioJob& j) {
        return j.newPath.size() == job.newPath.size() && strcasecmp(j.newPath.c_str(), job.newPath.c_str()) == 0;
      });
      if (!clash) break;
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "_%d", clashes++);
      name = stem + suffix;
    }
    TrackData td;
    m_doc->GetTrackData(track, &td);
    if (m_jobs.empty() || (bd.start <= chosenStart && td.number <= chosenOrder)) {
      // An index is kept rather than a pointer, as push_back may move the jobs.
      chosen = m_jobs.size();
      chosenStart = bd.start;
      chosenOrder = td.number;
    }
    m_jobs.push_back(job);
  }
  return channelFlags || m_jobs.empty() ? nullptr : &m_jobs[chosen];
}

int AudioJobList::Apply(const char* undoName) {
  if (ISongApp* app = GetSongApp())
    for (const AudioJob& job : m_jobs) app->EnterWaveFileName(job.newPath.c_str(), 0);
  if (!m_doc || !m_doc->BeginUndo(undoName ? undoName : "")) return 0;
  for (const AudioJob& job : m_jobs) {
    // A negative length means no usable result, and that block keeps its old file.
    const int64_t length = GetWaveFileDuration(job.newPath);
    if (length < 0) continue;
    SongEventData d;
    // The event is read again so that its other fields survive; one that is gone or no longer
    // audio is skipped.
    if (!m_doc->GetEventData(job.track, job.block, job.event, &d, FALSE) || d.kind != EVK_AUDIO) continue;
    AudioBlockData a{};
    a.path = AnsiToTaskWide(job.newPath);
    a.regionStart = 0;
    a.regionEnd = length;
    d.size = kAudioBlockSize;
    d.data = reinterpret_cast<BYTE*>(&a);
    m_doc->ModifyEvent(job.track, job.block, job.event, &d, FALSE);
    // The path is task memory owned here, freed once ModifyEvent has returned.
    SongTaskFree(a.path);
  }
  m_doc->EndUndo(TRUE);
  return 1;
}

}  // namespace zep::transport
