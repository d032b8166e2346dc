/*
 * Lets the user pick an audio file, hear it first and, for an MP3 file, get back a WAVE file made
 * from it. A new selection reaches OnFileNameChange, which probes the file, fills the panel and
 * may restart the audition. Accepting goes through OnFileNameOK, whose decoded path GetFilePath
 * then returns in place of the chosen one. m_timer doubles as the audition's running flag:
 * StartAudition sets it, OnTimer polls under it and StopAudition clears it. OnDestroy ends a
 * running audition and puts back the audio mode that OnInitDialog changed.
 */
#include "main/dialogs/audio/ImportWaveDlg.h"

#include <cmath>
#include <cstdio>

#include "main/dialogs/audio/AudioExport.h"
#include "main/files/WaveFileReader.h"
#include "main/files/WaveFolder.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/win32/CodePage.h"

namespace {
constexpr char kSettings[] = "Settings", kAutoKey[] = "ImportDialog Auto Audition";

CString LoadText(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}
}  // namespace

BEGIN_MESSAGE_MAP(CImportWaveDlg, CFileDialog)
  ON_BN_CLICKED(kAudition, &CImportWaveDlg::OnAudition)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CImportWaveDlg::CImportWaveDlg(const std::string& recordFolder, IImportAudition* audition, CWnd* parent)
    : CFileDialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_ENABLETEMPLATE,
                  nullptr, parent),
      m_decoder(static_cast<IMp3Decoder*>(CreateMp3Codec(kMp3DecoderKey, IID_IMp3Decoder))),
      m_audition(audition),
      m_folder(recordFolder) {
  // Labels and patterns alternate between bars and a double bar ends the list; the MP3 entries
  // depend on whether a decoder could be created.
  m_strFilter = m_decoder ? "Wave File & MP3 (*.wav *.mp3)|*.wav; *.mp3|Wave File (*.wav)|*.wav|MP3 (*.mp3)|*.mp3||"
                          : "Wave File (*.wav)|*.wav||";
  m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD);
}

CImportWaveDlg::~CImportWaveDlg() {
  if (m_decoder) m_decoder->Release();
}

// The dot must come after the last slash, so a folder such as "a.mp3/take" does not count, nor
// does a name without a dot (both searches give -1). The case of the extension is ignored.
bool CImportWaveDlg::IsMp3(const CString& path) {
  const int slash = path.ReverseFind('/'), dot = path.ReverseFind('.');
  if (dot <= slash) return false;
  CString ext = path.Mid(dot + 1);
  ext.MakeLower();
  return ext == "mp3";
}

CString CImportWaveDlg::GetFilePath() const { return m_converted.empty() ? GetPathName() : CString(m_converted.c_str()); }

INT_PTR CImportWaveDlg::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  m_title = LoadText(IDS_TITLE);
  const int line = m_title.Find('\n');
  if (line >= 0) m_title = m_title.Left(line);
  // The dialog structure keeps only a pointer, so the text is held in a member that lives as long
  // as the dialog runs. A null title leaves the system's default one.
  m_ofn.lpstrTitle = m_title.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_title);
  // A path decoded in an earlier run must not be returned for this run's choice.
  m_converted.clear();
  return CFileDialog::DoModal();
}

BOOL CImportWaveDlg::OnInitDialog() {
  CFileDialog::OnInitDialog();
  // Stays disabled until OnFileNameChange finds a file of a known format while audio is on.
  if (CWnd* button = GetDlgItem(kAudition)) button->EnableWindow(FALSE);
  // Audio that runs only while the song records or plays is switched on for the audition.
  if (m_audition && (m_audition->GetAudioMode() & 2)) {
    m_audition->ToggleAudioMode(2);
    m_clearedOnlyDuringPlay = true;
  }
  CheckDlgButton(kAutoAudition, AfxGetApp()->GetProfileInt(kSettings, kAutoKey, 0) ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CImportWaveDlg::OnFileNameChange() {
  const CString path = GetPathName();
  CString text;
  bool known = false;
  if (!path.IsEmpty()) {
    if (IsMp3(path) && m_decoder) {
      Mp3WaveInfo info{};
      if (SUCCEEDED(m_decoder->GetInfo(reinterpret_cast<LPCWSTR>(zep::ToUtf16(static_cast<LPCTSTR>(path)).c_str()), &info))) {
        // The rate comes in bytes per second: 16000 * 8 / 1000 gives 128 kbps.
        text.Format("%d kbps\n%.3f kHz\n%s", static_cast<int>(std::lround(info.bytesPerSecond * 8 / 1000.0)),
                    info.sampleRate * 0.001, static_cast<LPCTSTR>(LoadText(info.channels == 2 ? IDS_STEREO : IDS_MONO)));
        known = true;
      }
    }
    // The WAVE reader is tried whatever the extension, so a WAVE file under another name is still
    // recognised; if it succeeds, its text replaces the MP3 one.
    WaveFileReader reader;
    WaveFormat format{};
    if (SUCCEEDED(reader.Open(path, &format))) {
      text.Format("%.3fkHz\n%dbit\n%s", format.sampleRate * 0.001, format.bitsPerSample,
                  static_cast<LPCTSTR>(LoadText(format.channels == 1 ? IDS_MONO : IDS_STEREO)));
      known = true;
    }
    if (!known) text = LoadText(IDS_UNSUPPORTED);
  }
  SetDlgItemText(kInfo, text);
  if (m_audition && (m_audition->GetAudioMode() & 1)) {
    if (CWnd* button = GetDlgItem(kAudition)) button->EnableWindow(known);
    // Another file ends the audition running, also one of no known format.
    if (!path.IsEmpty() && IsDlgButtonChecked(kAutoAudition)) {
      StopAudition();
      StartAudition();
    }
  }
}

// Writes a new WAVE file at a path that MakeAudioRecordPath builds from the file's title,
// "take.mp3" giving a name based on "take.wav". The caller owns the file: StopAudition deletes an
// auditioned one, while OnFileNameOK keeps its own for the import.
std::string CImportWaveDlg::Decode(const CString& path, DWORD mode) {
  if (!m_decoder) return {};
  CWaitCursor wait;
  std::string target;
  UINT counter = 0;
  if (!MakeAudioRecordPath(m_folder, std::string(static_cast<LPCTSTR>(GetFileTitle())) + ".wav", &target, &counter)) {
    AfxMessageBox(IDS_BAD_RECORD_FOLDER, MB_OK | MB_ICONEXCLAMATION);
    return {};
  }
  // The request holds bare pointers into these strings, so both must outlive the Decode call.
  const std::u16string source = zep::ToUtf16(static_cast<LPCTSTR>(path)), wide = zep::ToUtf16(target);
  const Mp3DecodeRequest request{{0, 0, 0}, mode, reinterpret_cast<LPCWSTR>(wide.c_str())};
  if (FAILED(m_decoder->Decode(reinterpret_cast<LPCWSTR>(source.c_str()), &request))) {
    // A failed decode may leave a partial file behind in the record folder.
    std::remove(target.c_str());
    return {};
  }
  return target;
}

void CImportWaveDlg::OnAudition() {
  if (m_timer) StopAudition();
  else StartAudition();
}

void CImportWaveDlg::StartAudition() {
  const CString path = GetPathName();
  if (!m_audition || path.IsEmpty()) return;
  std::string file = static_cast<LPCTSTR>(path);
  // The preview is given a WAVE file, so an MP3 file is decoded first; m_auditionFile remembers
  // the copy for deletion.
  if (IsMp3(path)) {
    m_auditionFile = Decode(path, 5);
    if (m_auditionFile.empty()) return;
    file = m_auditionFile;
  }
  if (!m_audition->StartPreview(file.c_str())) {
    if (!m_auditionFile.empty()) std::remove(m_auditionFile.c_str());
    m_auditionFile.clear();
    return;
  }
  SetDlgItemText(kAudition, LoadText(IDS_STOP));
  m_timer = SetTimer(kAuditionTimer, 250, nullptr);
}

// Can be called with nothing running: the preview and the button are touched only if the timer was
// set. The decoded copy is deleted after the preview has stopped playing it.
void CImportWaveDlg::StopAudition() {
  if (m_timer) KillTimer(m_timer);
  const bool running = m_timer != 0;
  m_timer = 0;
  if (m_audition && running) m_audition->StopPreview();
  if (running) SetDlgItemText(kAudition, LoadText(IDS_AUDITION));
  if (!m_auditionFile.empty()) std::remove(m_auditionFile.c_str());
  m_auditionFile.clear();
}

void CImportWaveDlg::OnTimer(UINT_PTR id) {
  if (id != kAuditionTimer || !m_timer || !m_audition) return;
  // Setting the same timer id again replaces the timer, so after the first 250 ms the end of the
  // preview is checked about every 100 ms.
  if (m_audition->IsPreviewPlaying()) m_timer = SetTimer(kAuditionTimer, 100, nullptr);
  else StopAudition();
}

BOOL CImportWaveDlg::OnFileNameOK() {
  const CString path = GetPathName();
  // FALSE lets the file dialog close with the chosen path, TRUE keeps it open.
  if (!IsMp3(path)) return FALSE;
  // Without the decoder nothing can read the file: refused, and the user chooses again.
  const std::string decoded = Decode(path, 0);
  if (decoded.empty()) {
    AfxMessageBox(IDS_COMMAND_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
  }
  m_converted = decoded;
  return FALSE;
}

void CImportWaveDlg::OnDestroy() {
  // The audition goes first, while the button and the audio mode it ran under are still there.
  StopAudition();
  if (m_clearedOnlyDuringPlay && m_audition) m_audition->ToggleAudioMode(2);
  m_clearedOnlyDuringPlay = false;
  AfxGetApp()->WriteProfileInt(kSettings, kAutoKey, IsDlgButtonChecked(kAutoAudition) ? 1 : 0);
  CFileDialog::OnDestroy();
}
