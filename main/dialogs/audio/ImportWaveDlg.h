// The Import Audio file dialog: the audio file to place on the song. Its panel shows the
// selected file's format and auditions it through the song. With the MP3 decoder, MP3 files are
// offered too and a chosen one is decoded into a WAVE file in the audio record folder, which is
// what the caller imports; without it a name ending in ".mp3" is refused.
#pragma once

#include <string>

#include "interfaces/Mp3Codec.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

// What the dialog's audition uses of the application: a wave played through the active song,
// and the audio mode flags (bit 0 audio on, bit 1 audio only while recording or playing).
class IImportAudition {
 public:
  virtual BOOL StartPreview(const char* path) = 0;
  virtual void StopPreview() = 0;
  virtual BOOL IsPreviewPlaying() = 0;
  virtual int GetAudioMode() = 0;
  virtual void ToggleAudioMode(int bits) = 0;

 protected:
  ~IImportAudition() = default;
};

class CImportWaveDlg : public CFileDialog {
 public:
  enum : UINT { IDD = 138, kAudition = 1056, kInfo = 1058, kAutoAudition = 1060, kAuditionTimer = 4 };
  enum : UINT {
    IDS_TITLE = 32773, IDS_STOP = 3005, IDS_AUDITION = 3019, IDS_MONO = 3020, IDS_STEREO = 3021,
    IDS_UNSUPPORTED = 4005, IDS_BAD_RECORD_FOLDER = 4020, IDS_COMMAND_FAILED = 61705
  };
  // `recordFolder` receives decoded MP3 files; the audition may be null (none offered).
  CImportWaveDlg(const std::string& recordFolder, IImportAudition* audition, CWnd* parent = nullptr);
  ~CImportWaveDlg() override;
  INT_PTR DoModal() override;
  // The path the caller imports: the decoded file of an accepted MP3 file, else the chosen one.
  CString GetFilePath() const;
  // Whether that path is a file the dialog wrote (it joins the files written in this run).
  bool IsConverted() const { return !m_converted.empty(); }

 protected:
  BOOL OnInitDialog() override;
  void OnFileNameChange() override;
  BOOL OnFileNameOK() override;
  afx_msg void OnAudition();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  static bool IsMp3(const CString& path);
  // The MP3 file decoded into the record folder under its own name; empty on failure.
  std::string Decode(const CString& path, DWORD mode);
  void StartAudition();
  void StopAudition();
  IMp3Decoder* m_decoder = nullptr;
  IImportAudition* m_audition;
  std::string m_folder, m_converted, m_auditionFile;
  CString m_title;
  UINT_PTR m_timer = 0;
  bool m_clearedOnlyDuringPlay = false;
};

ZEP_PUBLIC_END(zep_dialogs)
