#include "main/shell/PluginJobRun.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "main/shell/WaveFileMap.h"
#include "platform/win32/CodePage.h"

namespace {
constexpr DWORD kAudioEvent = 0x200000;
}  // namespace

CPluginJobRunDlg::CPluginJobRunDlg(CMidiPluginInfo* instance, void* job, CWnd* parent)
    : CPluginTabDlg(instance, job, parent, IDD_PLUGIN_JOB) {}

void CPluginJobRunDlg::LayoutButtons(const CRect& rect) {
  // No audition of a job's result is offered: its button stays hidden.
  if (CWnd* audition = GetDlgItem(IDC_JOB_AUDITION)) audition->ShowWindow(SW_HIDE);
  CPluginTabDlg::LayoutButtons(rect);
}

CPluginJobRun::CPluginJobRun(CPlugSysDoc* document, LPCTSTR clsidText, CWaveFileMap* waves)
    : CBlockPluginJob(document, clsidText), m_waves(waves) {}

CPluginJobRun::~CPluginJobRun() { DeleteTempFiles(); }

int CPluginJobRun::ShowPages(CMidiPluginInfo* instance) {
  CPluginJobRunDlg dialog(instance, this, nullptr);
  return static_cast<int>(dialog.DoModal());
}

BOOL CPluginJobRun::RunPage(CMidiPluginInfo* instance) {
  const BOOL ran = CBlockPluginJob::RunPage(instance);
  DeleteTempFiles();
  return ran;
}

void CPluginJobRun::TakeAudioFile(const tagMPEVENT& event) {
  if (event.kind != kAudioEvent || !event.path) return;
  const std::string path = zep::Utf16ToUtf8(reinterpret_cast<const char16_t*>(event.path));
  m_tempFiles.erase(path);
  if (m_waves) m_waves->SetAt(path.c_str(), 0);
}

BOOL CPluginJobRun::InsertAudioEvent(POSITION track, const _MPBLOCKINFO& block, tagMPEVENT* event) {
  TakeAudioFile(*event);
  return CBlockPluginJob::InsertAudioEvent(track, block, event);
}

void CPluginJobRun::OnEventModified(tagMPEVENT* event) { TakeAudioFile(*event); }

void CPluginJobRun::DeleteTempFiles() {
  // A file the engine still holds is tried again for about a second.
  for (const std::string& path : m_tempFiles)
    for (int attempt = 0; attempt < 10 && std::remove(path.c_str()) != 0 && errno != ENOENT; ++attempt)
      usleep(100 * 1000);
  m_tempFiles.clear();
}
