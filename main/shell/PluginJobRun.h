// A plug-in job from Edit > MIDI Plug-in Job or Audio Plug-in Job: the plug-in's pages in the
// program's job dialog (template 154), then the plug-in applied to the selected blocks as one
// undoable edit named after it. The wave files an audio plug-in writes into the song join the
// application's map of written files.
#pragma once

#include <set>
#include <string>

#include "framework/plugins/PluginTabDlg.h"
#include "main/shell/BlockPluginJob.h"

class CWaveFileMap;

inline constexpr UINT IDD_PLUGIN_JOB = 154, IDC_JOB_AUDITION = 1056;

// The job dialog of the program: the framework's tabbed pages and their OK and Cancel.
class CPluginJobRunDlg : public CPluginTabDlg {
 public:
  CPluginJobRunDlg(CMidiPluginInfo* instance, void* job, CWnd* parent = nullptr);
  void LayoutButtons(const CRect& rect) override;
};

class CPluginJobRun : public CBlockPluginJob {
 public:
  // `waves` (may be null): the application's map of the wave files written in this run.
  CPluginJobRun(CPlugSysDoc* document, LPCTSTR clsidText, CWaveFileMap* waves);
  ~CPluginJobRun() override;
  BOOL RunPage(CMidiPluginInfo* instance) override;
  BOOL InsertAudioEvent(POSITION track, const _MPBLOCKINFO& block, tagMPEVENT* event) override;
  void OnEventModified(tagMPEVENT* event) override;

  // Wave files the plug-in made that the song does not use; deleted when the run ends.
  std::set<std::string> m_tempFiles;

 protected:
  int ShowPages(CMidiPluginInfo* instance) override;

 private:
  void TakeAudioFile(const tagMPEVENT& event);
  void DeleteTempFiles();
  CWaveFileMap* m_waves;
};
