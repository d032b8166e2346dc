// The job list behind the main frame's offline processing of the selected audio blocks: the
// audio event of every selected block, the channel counts of their files, a new unique file in
// the audio record folder for each result, and, once the results are written, every block
// pointed at its new file in one undoable edit.
#pragma once

#include <string>
#include <vector>

#include "main/song/BrevanoDoc.h"

namespace zep::transport {

struct AudioJob {
  std::string sourcePath;
  std::string newPath;
  int64_t regionStart = 0;
  int64_t regionEnd = 0;
  POSITION track = nullptr;
  POSITION block = nullptr;
  POSITION event = nullptr;
};

// The block pane's service the jobs use: the audio event of a block (the first audio event at the
// block's start). A wave's duration is the wave reader's GetWaveFileDuration.
BOOL FindWaveEvent(CBrevanoDoc* doc, POSITION track, POSITION block, POSITION* event, std::string* path,
                   int64_t* regionStart, int64_t* regionEnd);

class AudioJobList {
 public:
  explicit AudioJobList(CBrevanoDoc* doc) : m_doc(doc) {}
  // With channelFlags: only reports the or of the files' channel counts (1 mono, 2 stereo; 0
  // when a file cannot be opened) and makes no job. Else the jobs, and the chosen one (the
  // earliest block on the first track); null when nothing is selected or the record folder or
  // name is invalid (the message box "Audio Record Folder or File Name may be invalid." shown).
  const AudioJob* Build(int* channelFlags);
  // Points every job's block at its new file; 0 when the edit cannot be opened.
  int Apply(const char* undoName);
  const std::vector<AudioJob>& Jobs() const { return m_jobs; }

 private:
  CBrevanoDoc* m_doc;
  std::vector<AudioJob> m_jobs;
};

}  // namespace zep::transport
