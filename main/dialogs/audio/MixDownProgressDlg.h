// The Mixdown progress dialog (161): plays the song's range into a capture file and writes it
// in the chosen WAVE format, or hands a WAVE file to the MP3 encoder on a worker thread.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "main/dialogs/audio/ExportWaveDlg.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class CBrevanoDoc;

class CMixDownProgressDlg : public CDialog {
 public:
  enum { IDD = 161 };
  enum : UINT { kProgress = 1079, kRenderTimer = 5, kEncodeTimer = 6, WM_ENCODE_DONE = WM_USER + 5 };
  enum : UINT { IDS_ENCODE_FAILED = 4006, IDS_COMMAND_FAILED = 61705, IDS_NO_MEMORY = 61706 };
  // The tag may be null (no tag); the encoder may be null (WAVE only).
  CMixDownProgressDlg(CBrevanoDoc* song, const MixDownResult& result, IMp3Encoder* encoder, const Id3TagInfo* tag,
                      DWORD channels, CWnd* parent = nullptr);
  ~CMixDownProgressDlg() override;
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void OnCancel() override;

  BOOL m_encodeOnly = FALSE;

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnEncodeDone(WPARAM ok, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void StartRendering();
  void StopRendering();
  BOOL StartEncoding();
  void ConvertToWave();
  CBrevanoDoc* m_song;
  MixDownResult m_result;
  IMp3Encoder* m_encoder;
  const Id3TagInfo* m_tag;
  DWORD m_channels;
  UINT_PTR m_renderTimer = 0, m_encodeTimer = 0;
  std::thread m_worker;
  BOOL m_loopWasOn = FALSE;
  BOOL m_cancelled = FALSE;
};

ZEP_PUBLIC_END(zep_dialogs)
