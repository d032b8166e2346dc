// The Export Audio and Mixdown file dialogs: a save dialog whose panel picks one of the 50 WAVE
// sample formats or, with an MP3 encoder, an MP3 format, its quality and an ID3 tag; the
// mix-down's panel adds the range of measures to play.
#pragma once

#include <string>

#include "interfaces/Mp3Codec.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class CBrevanoDoc;

struct ExportFormat {
  BYTE bits;
  BYTE floatFlag;
  DWORD rate;
};
// 8, 16, 24, 32-bit integer and 32-bit float, each at 11025 to 96000 Hz; list entry i of the
// WAVE formats is table entry i / 2, mono for even i and stereo for odd i.
inline constexpr int kExportFormatCount = 25;
extern const ExportFormat kExportFormatTable[kExportFormatCount];
// "16 bit - 44.100 kHz Stereo" for list entry i (English or Japanese channel names).
CString ExportFormatText(int entry);

// What the dialog hands the progress dialog.
struct MixDownResult {
  std::string tempPath;    // the mix-down's capture, numbered in the target's folder
  std::string targetPath;  // the chosen name with ".wav" or ".mp3"
  DWORD mp3 = 0;
  int format = -1;         // the selected entry of the format list
  int startTick = 0, endTick = 0;
  BYTE bits = 8;
  BYTE floatFlag = 0;
  DWORD sampleRate = 11025;
};

class CExportWaveDlg : public CFileDialog {
 public:
  enum : UINT { IDD = 13007, kFormat = 1055, kQuality = 1059, kId3 = 1060, kTagEdit = 1056 };
  enum : UINT {
    IDS_LOW_QUALITY = 3006, IDS_SELECT_FORMAT = 3009, IDS_MONO = 3020, IDS_STEREO = 3021,
    IDS_EXPORT = 32774, IDS_WRITE_FAILED = 4013
  };
  // The encoder may be null (WAVE only); the dialog keeps a reference until it goes.
  explicit CExportWaveDlg(IMp3Encoder* encoder, CWnd* parent = nullptr);
  ~CExportWaveDlg() override;
  INT_PTR DoModal() override;
  // The rate the encoder is asked for formats at (the sources' or the song's); the WAVE format
  // offered when none is stored is 16-bit stereo at it.
  void SetSampleRate(DWORD rate) { m_songRate = rate; }
  IMp3Encoder* GetEncoder() const { return m_encoder; }

  MixDownResult m_result;
  Id3TagInfo m_tag{};
  BYTE m_id3 = 0;
  DWORD m_channels = 2;

 protected:
  CExportWaveDlg(IMp3Encoder* encoder, UINT templateId, UINT caption, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnTypeChange() override;
  BOOL OnFileNameOK() override;
  afx_msg void OnQualityChange();
  afx_msg void OnId3Check();
  afx_msg void OnTagEdit();
  DECLARE_MESSAGE_MAP()

 private:
  void FillMp3Formats();
  IMp3Encoder* m_encoder;
  UINT m_template, m_caption;
  CString m_title;
  DWORD m_songRate = 44100;
};

class CMixDownDlg : public CExportWaveDlg {
 public:
  enum : UINT { IDD = 13014, kStart = 1024, kEnd = 1025, kStartSpin = 1040, kEndSpin = 1041 };
  enum : UINT { IDS_MIXDOWN = 32775, IDS_INVALID_RANGE = 3027 };
  CMixDownDlg(CBrevanoDoc* song, IMp3Encoder* encoder, CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnFileNameOK() override;

 private:
  CBrevanoDoc* m_song;
};

// The ID3 version 1.1 tag of an MP3 file (dialog 162).
class CId3TagDlg : public CDialog {
 public:
  enum { IDD = 162 };
  enum : UINT {
    kTitle = 1024, kArtist = 1025, kAlbum = 1026, kYear = 1027, kComment = 1028, kTrack = 1029,
    kYearSpin = 1040, kTrackSpin = 1041, kGenre = 1055
  };
  explicit CId3TagDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Between the tag and the fields: texts up to their first zero, the track as shown (1-256).
  void ReadTag(const Id3TagInfo& tag);
  void WriteTag(Id3TagInfo* tag) const;

  CString m_title, m_artist, m_album, m_year, m_comment;
  int m_track = 1;
  int m_genre = 0;
};
inline constexpr int kId3GenreCount = 126;
extern const char* const kId3Genres[kId3GenreCount];

ZEP_PUBLIC_END(zep_dialogs)
