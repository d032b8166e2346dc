// A plug-in job from Edit > MIDI Plug-in Job or Audio Plug-in Job: the plug-in's pages in the
// program's job dialog (template 154), then the plug-in applied to the selected blocks as one
// undoable edit named after it. The wave files an audio plug-in writes into the song join the
// application's map of written files. An audio plug-in's result can be heard first: the dialog's
// Audition runs the job into result lists and plays their audio through the song's audition
// player; the files it made and the song did not take are deleted when the run ends.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/plugins/PluginTabDlg.h"
#include "main/shell/BlockPluginJob.h"

class CBrevanoDoc;
class CPluginJobRun;
class CWaveFileMap;

inline constexpr UINT IDD_PLUGIN_JOB = 154, IDC_JOB_AUDITION = 1056, ID_JOB_AUDITION_TIMER = 4;

// The volume points (time, controller-7 value) that fade an auditioned region from `start` to
// `end` (100-ns units) in and out: 5 ms each way, half the region when it is shorter than 10 ms;
// none for a region that ends before it begins or starts below 0.
std::vector<std::pair<int64_t, BYTE>> JobAuditionFade(int64_t start, int64_t end);

// One wave stretch an audition plays: from `start` (100-ns units from the audition's start) the
// file's region [regionStart, regionEnd).
struct JobAuditionStream {
  std::string path;
  int64_t start = 0, regionStart = 0, regionEnd = 0;
};

// The job dialog of the program: the framework's tabbed pages, OK, Cancel and, for an audio
// plug-in, Audition.
class CPluginJobRunDlg : public CPluginTabDlg {
 public:
  CPluginJobRunDlg(CMidiPluginInfo* instance, CPluginJobRun* run, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void LayoutButtons(const CRect& rect) override;
  BOOL IsAuditioning() const { return m_timer != 0; }

  // What the last audition started playing, in the order given to the player.
  std::vector<JobAuditionStream> m_auditioned;

 protected:
  afx_msg void OnAudition();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL StartAudition();
  void StopAudition();

  CPluginJobRun* m_run;
  // The wave files the song's audio events use when the dialog opened: never temporary.
  std::set<std::string> m_songFiles;
  UINT_PTR m_timer = 0;
  CString m_auditionText;
  bool m_clearedOnlyDuringPlay = false;
};

class CPluginJobRun : public CBlockPluginJob {
 public:
  // `waves` (may be null): the application's map of the wave files written in this run; `song`
  // (may be null: no audition) the song the blocks belong to; `target` (may be null) the object
  // of the window's conductor section: with one, the document's selected events take the
  // plug-in too, in the same undoable step and before the blocks.
  CPluginJobRun(CPlugSysDoc* document, LPCTSTR clsidText, CWaveFileMap* waves, CBrevanoDoc* song = nullptr,
                IUnknown* target = nullptr);
  ~CPluginJobRun() override;
  BOOL RunPage(CMidiPluginInfo* instance) override;
  BOOL InsertAudioEvent(POSITION track, const _MPBLOCKINFO& block, tagMPEVENT* event) override;
  void OnEventModified(tagMPEVENT* event) override;
  // The job run on the selected blocks into `results` (one CLocalEventList per block, the
  // caller's to delete) instead of the song, with no undo step.
  void Preview(CMidiPluginInfo* instance, CPtrList* results);
  CBrevanoDoc* GetSong() const { return m_song; }

  // Wave files the plug-in made that the song does not use; deleted when the run ends.
  std::set<std::string> m_tempFiles;

 protected:
  int ShowPages(CMidiPluginInfo* instance) override;

 private:
  void TakeAudioFile(const tagMPEVENT& event);
  void DeleteTempFiles();
  CWaveFileMap* m_waves;
  CBrevanoDoc* m_song;
  IUnknown* m_target;
};
