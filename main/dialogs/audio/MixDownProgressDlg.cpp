/*
 * Runs a mix-down or an MP3 encoding behind a progress bar, as a chain of timer and message steps
 * on the dialog's thread. StartRendering plays the song into the capture file and OnTimer watches
 * the position; past the end of the range it calls StopRendering, then ConvertToWave or
 * StartEncoding. With m_encodeOnly set the chain starts at StartEncoding. The encoder works on
 * m_worker, which reports back only by posting WM_ENCODE_DONE, and OnEncodeDone then joins it and
 * ends the dialog.
 */
#include "main/dialogs/audio/MixDownProgressDlg.h"

#include <cstdio>

#include "main/files/WaveFileReader.h"
#include "main/files/WaveMixRenderer.h"
#include "main/song/BrevanoDoc.h"
#include "main/transport/AudioJobs.h"
#include "main/transport/DocTransport.h"
#include "platform/afx/String.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/ProgressCtrl.h"
#include "platform/win32/CodePage.h"

BEGIN_MESSAGE_MAP(CMixDownProgressDlg, CDialog)
  ON_WM_TIMER()
  ON_MESSAGE(WM_ENCODE_DONE, &CMixDownProgressDlg::OnEncodeDone)
END_MESSAGE_MAP()

CMixDownProgressDlg::CMixDownProgressDlg(CBrevanoDoc* song, const MixDownResult& result, IMp3Encoder* encoder,
                                         const Id3TagInfo* tag, DWORD channels, CWnd* parent)
    : CDialog(IDD, parent), m_song(song), m_result(result), m_encoder(encoder), m_tag(tag), m_channels(channels) {
  // The dialog holds its own reference, released in the destructor. The tag is kept as a pointer,
  // so the caller's tag must outlive the dialog.
  if (m_encoder) m_encoder->AddRef();
}

CMixDownProgressDlg::~CMixDownProgressDlg() {
  // The worker uses the encoder and reads the capture file, so it has to finish before the file is
  // deleted and the encoder released. A joinable std::thread would also terminate the program when
  // destroyed.
  if (m_worker.joinable()) m_worker.join();
  if (!m_result.tempPath.empty()) std::remove(m_result.tempPath.c_str());
  if (m_encoder) m_encoder->Release();
}

INT_PTR CMixDownProgressDlg::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CDialog::DoModal();
}

BOOL CMixDownProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_encodeOnly) {
    if (!StartEncoding()) {
      AfxMessageBox(IDS_NO_MEMORY, MB_OK | MB_ICONEXCLAMATION);
      EndDialog(IDOK);
    }
    return TRUE;
  }
  StartRendering();
  return TRUE;
}

void CMixDownProgressDlg::StartRendering() {
  // The bar counts ticks from the start of the range: for ticks 1920 to 7680 it runs from 0 to
  // 5760, and position 3840 shows as 1920.
  if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(kProgress))) bar->SetRange32(0, m_result.endTick - m_result.startTick);
  if (!m_song) {
    EndDialog(IDCANCEL);
    return;
  }
  // The song is stopped and placed at the start before the capture opens, and playing begins only
  // once the capture and the loop are set up.
  m_song->StopAndWait();
  m_song->Locate(m_result.startTick);
  if (FAILED(m_song->StartMixCapture(m_result.tempPath.c_str()))) {
    m_song->StopAndWait();
    EndDialog(IDCANCEL);
    return;
  }
  // The range decides where playing ends, not the song's end or its loop.
  m_song->Transport().tb.songEndEnabled = 0;
  CBrevanoDoc::LocatorRange loop = m_song->GetLocatorRange();
  // A loop inside the range would send the position back before it passed endTick; m_loopWasOn
  // tells StopRendering to switch it on again.
  if (loop.on) {
    m_loopWasOn = TRUE;
    loop.on = FALSE;
    m_song->SetLocatorRange(loop);
  }
  m_song->SetTransportMode(MPTRANSPORT_PLAY);
  m_renderTimer = SetTimer(kRenderTimer, 250, nullptr);
}

// Playing stops before the capture is closed. OnTimer and OnCancel call this only while
// m_renderTimer is set, which also implies a song.
void CMixDownProgressDlg::StopRendering() {
  if (m_renderTimer) KillTimer(m_renderTimer);
  m_renderTimer = 0;
  m_song->SetTransportMode(0);
  m_song->StopMixCapture();
  if (m_loopWasOn) {
    CBrevanoDoc::LocatorRange loop = m_song->GetLocatorRange();
    loop.on = TRUE;
    m_song->SetLocatorRange(loop);
    m_loopWasOn = FALSE;
  }
}

void CMixDownProgressDlg::OnTimer(UINT_PTR id) {
  if (id == kEncodeTimer) {
    DWORD position = 0;
    if (m_encoder && SUCCEEDED(m_encoder->GetProgress(&position)))
      if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(kProgress))) bar->SetPos(static_cast<int>(position));
    return;
  }
  if (id != kRenderTimer || !m_renderTimer) return;
  const int position = m_song->GetSongPosition();
  if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(kProgress))) bar->SetPos(position - m_result.startTick);
  // The end tick itself still belongs to the range; rendering ends at the first check that finds
  // the position beyond it.
  if (position <= m_result.endTick) return;
  // The capture must be closed before the conversion or the encoder reads it.
  StopRendering();
  if (!m_result.mp3) {
    ConvertToWave();
    EndDialog(IDOK);
  } else if (m_result.format >= 0 && m_encoder && !StartEncoding()) {
    AfxMessageBox(IDS_NO_MEMORY, MB_OK | MB_ICONEXCLAMATION);
    EndDialog(IDOK);
  }
}

// Uses the mix renderer with the capture as its single source to reach the chosen rate, bits and
// channels. A negative duration means the capture could not be measured, and the renderer is then
// not called.
void CMixDownProgressDlg::ConvertToWave() {
  CWaitCursor wait;
  const int64_t length = GetWaveFileDuration(m_result.tempPath);
  const WaveMixItem source{m_result.tempPath.c_str(), 0, 0, 0, length};
  const WaveMixJob job{m_result.targetPath.c_str(), static_cast<BYTE>(m_channels), m_result.sampleRate, m_result.bits,
                       m_result.floatFlag, &source, 1, 1};
  if (length < 0 || RenderWaveMix(&job) != WAVEMIX_OK) AfxMessageBox(IDS_COMMAND_FAILED, MB_OK | MB_ICONEXCLAMATION);
}

// FALSE means there is no encoder, a worker already exists or the thread could not be started.
BOOL CMixDownProgressDlg::StartEncoding() {
  if (!m_encoder || m_worker.joinable()) return FALSE;
  SetWindowText("MP3 Encoding");
  DWORD range = 0;
  m_encoder->GetProgressRange(&range);
  if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(kProgress))) {
    bar->SetRange32(0, static_cast<int>(range));
    bar->SetPos(0);
  }
  // The worker gets copies of these locals and never reads the dialog's members; the strings are
  // copied into the thread with it.
  const HWND self = m_hWnd;
  IMp3Encoder* encoder = m_encoder;
  const Id3TagInfo* tag = m_tag;
  const int format = m_result.format;
  const std::u16string source = zep::ToUtf16(m_result.tempPath), target = zep::ToUtf16(m_result.targetPath);
  try {
    m_worker = std::thread([=]() {
      const HRESULT hr = encoder->Encode(format, source.c_str(), target.c_str(), tag);
      ::PostMessage(self, WM_ENCODE_DONE, SUCCEEDED(hr) ? 1 : 0, 0);
    });
  } catch (const std::system_error&) {
    return FALSE;
  }
  // The worker's message cannot be handled before this function returns to the message loop, so
  // OnEncodeDone will find the timer id set.
  m_encodeTimer = SetTimer(kEncodeTimer, 250, nullptr);
  return TRUE;
}

LRESULT CMixDownProgressDlg::OnEncodeDone(WPARAM ok, LPARAM) {
  if (m_encodeTimer) KillTimer(m_encodeTimer);
  m_encodeTimer = 0;
  // The message is the worker's last action, so this wait is short.
  if (m_worker.joinable()) m_worker.join();
  if (!ok) {
    // A failed or aborted encoding must not leave a partial target file.
    std::remove(m_result.targetPath.c_str());
    if (!m_cancelled) AfxMessageBox(IDS_ENCODE_FAILED, MB_OK | MB_ICONEXCLAMATION);
  }
  EndDialog(m_cancelled ? IDCANCEL : IDOK);
  return 0;
}

// The timer and the worker show which stage is running: rendering stops at once, whereas encoding
// is only asked to abort and the dialog stays open until the worker answers.
void CMixDownProgressDlg::OnCancel() {
  if (m_renderTimer) {
    StopRendering();
    EndDialog(IDCANCEL);
  } else if (m_worker.joinable()) {
    // The worker's message ends the dialog once the encoder has stopped.
    m_cancelled = TRUE;
    if (m_encodeTimer) KillTimer(m_encodeTimer);
    m_encodeTimer = 0;
    m_encoder->Abort();
  } else {
    EndDialog(IDCANCEL);
  }
}
