/*
 * Runs a plug-in on the selected blocks from a dialog and lets the user hear the result before it
 * is applied. RunPage shows CPluginJobRunDlg; its audition button calls back into Preview, which
 * runs the job into lists, and StartAudition turns those lists into streams for the song's player.
 * On OK the job runs again, this time inside an edit of the document. Both classes share
 * m_tempFiles: auditions add the paths of new wave files, TakeAudioFile removes those the document
 * takes, and DeleteTempFiles removes the rest from disk on OK, on cancel and on destruction.
 */
#include "main/shell/PluginJobRun.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "main/appstate/SongEdit.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/WaveFileMap.h"
#include "main/song/BrevanoDoc.h"
#include "platform/win32/CodePage.h"

namespace {
constexpr DWORD kAudioEvent = 0x200000, kAudioJobPlugin = 0x20;
constexpr UINT IDS_STOP = 3005;
constexpr BYTE kVolume = 7;
constexpr int64_t kFade = 50000, kFadeStep = 10000;  // 5 ms, in 1 ms steps

std::string PathOf(const tagMPEVENT& event) {
  return event.path ? zep::Utf16ToUtf8(reinterpret_cast<const char16_t*>(event.path)) : std::string();
}

// A result the job made or changed plays; what it left as read from the song, or deleted, not.
bool Playable(const CLocalEvent& item) {
  // Deletion wins over the other bits, so an event the job both made and deleted stays silent.
  if (item.history & LOCALEVENT_DELETED) return false;
  return (item.history & LOCALEVENT_NEW) || ((item.history & LOCALEVENT_CHANGED) && item.songEvent);
}
}  // namespace

std::vector<std::pair<int64_t, BYTE>> JobAuditionFade(int64_t s, int64_t e) {
  std::vector<std::pair<int64_t, BYTE>> points;
  if (e < s || s < 0) return points;
  // A region under 10 ms gets two fades that meet in the middle. For s = 0 and e = 40000, fade is
  // 20000 and the points are 0:0, 10000:63, 20000:127, then 20000:127, 30000:63, 40000:0. With an
  // empty region fade is 0, neither loop runs, and so nothing is divided by zero.
  const int64_t fade = e - s < 2 * kFade ? (e - s) / 2 : kFade;
  for (int64_t t = s; t < s + fade; t += kFadeStep) points.push_back({t, static_cast<BYTE>(127 * (t - s) / fade)});
  points.push_back({s + fade, 127});
  for (int64_t t = e - fade; t < e; t += kFadeStep) points.push_back({t, static_cast<BYTE>(127 * (e - t) / fade)});
  points.push_back({e, 0});
  return points;
}

BEGIN_MESSAGE_MAP(CPluginJobRunDlg, CPluginTabDlg)
  ON_BN_CLICKED(IDC_JOB_AUDITION, &CPluginJobRunDlg::OnAudition)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CPluginJobRunDlg::CPluginJobRunDlg(CMidiPluginInfo* instance, CPluginJobRun* run, CWnd* parent)
    : CPluginTabDlg(instance, run, parent, IDD_PLUGIN_JOB), m_run(run) {}

BOOL CPluginJobRunDlg::OnInitDialog() {
  const BOOL focus = CPluginTabDlg::OnInitDialog();
  GetDlgItemText(IDC_JOB_AUDITION, m_auditionText);
  CBrevanoApp* app = GetBrevanoApp();
  const int mode = app ? app->GetAudioMode() : 0;
  if (CWnd* audition = GetDlgItem(IDC_JOB_AUDITION)) audition->EnableWindow((mode & 1) != 0);
  // This bit is toggled while the dialog is open; the flag makes OnDestroy toggle it back just
  // when it was toggled here.
  if (app && (mode & 2)) {
    app->ToggleAudioMode(2);
    m_clearedOnlyDuringPlay = true;
  }
  if (CBrevanoDoc* song = m_run ? m_run->GetSong() : nullptr) {
    CSongEdit read(song, 0);
    if (read.IsOpen()) song->CollectWaveFiles(&m_songFiles);
  }
  return focus;
}

void CPluginJobRunDlg::LayoutButtons(const CRect& rect) {
  CWnd* audition = GetDlgItem(IDC_JOB_AUDITION);
  // Hidden first, so the button stays out of sight when the plug-in does not offer an audition.
  if (audition) audition->ShowWindow(SW_HIDE);
  const bool offered = audition && m_instance && (m_instance->m_type & kAudioJobPlugin);
  m_buttonCount = offered ? 3 : 2;
  CPluginTabDlg::LayoutButtons(rect);
  if (!offered) return;
  CRect ok;
  Ok()->GetWindowRect(&ok);
  ScreenToClient(&ok);
  // As wide as the others where the row has room, else what is left of it.
  const int left = ok.left - m_buttonWidth - 2 < rect.left ? rect.left : ok.left - m_buttonWidth - 2;
  audition->MoveWindow(left, ok.top, ok.left - 2 - left, ok.Height());
  audition->ShowWindow(SW_SHOWNA);
}

void CPluginJobRunDlg::OnAudition() {
  if (!m_run || !m_run->GetSong()) return;
  // The timer id doubles as the playing state. A failed start also goes through StopAudition,
  // which stops the player and restores the caption.
  if (m_timer) StopAudition();
  else if (!StartAudition()) StopAudition();
}

BOOL CPluginJobRunDlg::StartAudition() {
  CBrevanoDoc* song = m_run->GetSong();
  if (!song->CreateAuditionPlayer()) return FALSE;
  CPtrList results;
  m_run->Preview(m_instance, &results);
  // Frees the result lists on every return path below, as Preview leaves them to its caller.
  struct Results {
    CPtrList& lists;
    ~Results() {
      while (!lists.IsEmpty()) delete static_cast<CLocalEventList*>(lists.RemoveHead());
    }
  } owned{results};
  // The earliest start among the selected blocks becomes time 0 of the audition. With blocks at
  // ticks 1920 and 3840, an event at the start of the first plays at once, and the second keeps
  // its distance.
  int earliest = -1;
  {
    CSongEdit read(song, 0);
    if (!read.IsOpen()) return FALSE;
    for (POSITION p = song->GetFirstSelectedBlockPosition(); p;) {
      POSITION track = nullptr, block = nullptr;
      song->GetNextSelectedBlock(&p, &track, &block);
      BlockData data;
      if (song->GetBlockData(track, block, &data) && (earliest < 0 || data.start < earliest)) earliest = data.start;
    }
  }
  if (earliest < 0) return FALSE;
  const int64_t origin = song->TickToTime(earliest);
  m_auditioned.clear();
  DWORD id = 0;
  // Each result knows the block it was read from by its start: a block the job passed over
  // (empty, or gone meanwhile) leaves no result, so results and blocks need not pair in order.
  for (POSITION r = results.GetHeadPosition(); r;) {
    const auto* list = static_cast<CLocalEventList*>(results.GetNext(r));
    for (POSITION p = list->GetHeadPosition(); p;) {
      const CLocalEvent* item = list->GetNext(p);
      if (item->record.kind != kAudioEvent || !Playable(*item)) continue;
      JobAuditionStream stream;
      stream.path = PathOf(item->record);
      if (stream.path.empty()) continue;
      // A file the song did not use when the dialog opened was made by the job. It is noted before
      // the stream is added, so it is cleaned up even if the player refuses it.
      if (!m_songFiles.count(stream.path)) m_run->m_tempFiles.insert(stream.path);
      stream.start = song->TickToTime(static_cast<int>(list->m_blockStart + item->record.time)) - origin;
      // The 64-bit region bounds lie in the record's region array from elements 0 and 2, hence the
      // byte copies.
      std::memcpy(&stream.regionStart, &item->record.region[0], sizeof stream.regionStart);
      std::memcpy(&stream.regionEnd, &item->record.region[2], sizeof stream.regionEnd);
      if (!song->AuditionAddStream(++id, stream.path.c_str(), stream.start, stream.regionStart, stream.regionEnd, 0))
        return FALSE;
      // The fade uses the stream's id and the same time base as its start, and spans the length of
      // the region played.
      for (const auto& [time, value] : JobAuditionFade(stream.start, stream.start + stream.regionEnd - stream.regionStart))
        song->AuditionAddControlPoint(id, time, kVolume, value);
      m_auditioned.push_back(std::move(stream));
    }
  }
  if (!song->RunAuditionPlayer(1)) return FALSE;
  CString stop;
  stop.LoadString(IDS_STOP);
  SetDlgItemText(IDC_JOB_AUDITION, stop);
  // The player is polled every 200 ms; OnTimer resets the button once playing has ended.
  m_timer = SetTimer(ID_JOB_AUDITION_TIMER, 200, nullptr);
  return TRUE;
}

void CPluginJobRunDlg::StopAudition() {
  if (m_timer) KillTimer(m_timer);
  m_timer = 0;
  if (CBrevanoDoc* song = m_run ? m_run->GetSong() : nullptr) song->RunAuditionPlayer(0);
  SetDlgItemText(IDC_JOB_AUDITION, m_auditionText);
}

void CPluginJobRunDlg::OnTimer(UINT_PTR id) {
  // A timer message already queued when the timer was killed can still arrive, so a zero m_timer
  // is ignored.
  if (id != ID_JOB_AUDITION_TIMER || !m_timer) return;
  CBrevanoDoc* song = m_run ? m_run->GetSong() : nullptr;
  if (!song || !song->IsAuditionPlaying()) StopAudition();
}

void CPluginJobRunDlg::OnDestroy() {
  // Stops timer and player as StopAudition does, but leaves the caption alone because the window
  // is going away.
  if (m_timer) KillTimer(m_timer);
  m_timer = 0;
  if (CBrevanoDoc* song = m_run ? m_run->GetSong() : nullptr) song->RunAuditionPlayer(0);
  if (m_clearedOnlyDuringPlay)
    if (CBrevanoApp* app = GetBrevanoApp()) app->ToggleAudioMode(2);
  m_clearedOnlyDuringPlay = false;
  CPluginTabDlg::OnDestroy();
}

CPluginJobRun::CPluginJobRun(CPlugSysDoc* document, LPCTSTR clsidText, CWaveFileMap* waves, CBrevanoDoc* song,
                             IUnknown* target)
    : CBlockPluginJob(document, clsidText), m_waves(waves), m_song(song), m_target(target) {}

CPluginJobRun::~CPluginJobRun() { DeleteTempFiles(); }

int CPluginJobRun::ShowPages(CMidiPluginInfo* instance) {
  CPluginJobRunDlg dialog(instance, this, nullptr);
  return static_cast<int>(dialog.DoModal());
}

BOOL CPluginJobRun::RunPage(CMidiPluginInfo* instance) {
  // Auditions may have left files behind, so a cancelled dialog has to clean up too.
  if (ShowPages(instance) != IDOK) {
    DeleteTempFiles();
    return FALSE;
  }
  CWinApp* app = AfxGetApp();
  if (app) app->BeginWaitCursor();
  m_plugins->SaveInstanceState(instance);
  {
    // One step for everything the plug-in changes; nothing is applied without it.
    CDocEdit edit(m_document, static_cast<LPCSTR>(instance->m_displayName));
    if (edit.IsOpen()) {
      if (m_target) {
        CSelectionPageEntry selection(m_document, m_clsidText);
        // The surrounding edit is already the undo step, so the selection job must not add its
        // own.
        selection.m_noUndoStep = 1;
        selection.RunJob(instance);
      }
      RunJob(instance);
    }
  }
  // Runs after the job, when TakeAudioFile has struck the files now in use off the list; any
  // earlier and those would be deleted as well.
  DeleteTempFiles();
  if (app) app->EndWaitCursor();
  return TRUE;
}

void CPluginJobRun::Preview(CMidiPluginInfo* instance, CPtrList* results) {
  CWinApp* app = AfxGetApp();
  if (app) app->BeginWaitCursor();
  m_plugins->SaveInstanceState(instance);
  // The flag is put back afterwards, so the later real run is not affected by an audition.
  const BYTE hadNoStep = m_noUndoStep;
  m_noUndoStep = 1;
  RunJob(instance, results);
  m_noUndoStep = hadNoStep;
  if (app) app->EndWaitCursor();
}

void CPluginJobRun::TakeAudioFile(const tagMPEVENT& event) {
  if (event.kind != kAudioEvent || !event.path) return;
  const std::string path = PathOf(event);
  // From here on the file belongs to the document and must survive DeleteTempFiles.
  m_tempFiles.erase(path);
  if (m_waves) m_waves->SetAt(path.c_str(), 0);
}

BOOL CPluginJobRun::InsertAudioEvent(POSITION track, const _MPBLOCKINFO& block, tagMPEVENT* event) {
  TakeAudioFile(*event);
  return CBlockPluginJob::InsertAudioEvent(track, block, event);
}

void CPluginJobRun::OnEventModified(tagMPEVENT* event) { TakeAudioFile(*event); }

// A file that is already gone counts as done. The wait applies to each file in turn and blocks the
// caller, so three held files can take about three seconds. The set is emptied in any case, which
// makes a second call harmless.
void CPluginJobRun::DeleteTempFiles() {
  // A file the engine still holds is tried again for about a second.
  for (const std::string& path : m_tempFiles)
    for (int attempt = 0; attempt < 10 && std::remove(path.c_str()) != 0 && errno != ENOENT; ++attempt)
      usleep(100 * 1000);
  m_tempFiles.clear();
}
