/*
 * Extends the common save dialog with a format list, MP3 quality and a tag editor, and turns the
 * choices into a result that the caller renders from. The caller sets the sample rate before
 * DoModal, since both format lists and their defaults depend on it. The file type decides which
 * list is shown, and accepting the name validates the choice, fills the result and stores the
 * settings for the next run. The mix-down variant adds a measure range on top of that, and the tag
 * dialog edits its own copy of the tag until it is confirmed.
 */
#include "main/dialogs/audio/ExportWaveDlg.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "main/files/WaveFolder.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/ConductorMaps.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/SpinButtonCtrl.h"

// Each row yields two list entries, mono at 2 * row and stereo at 2 * row + 1. The entry number is
// also what the profile stores, so reordering rows would change the meaning of saved settings.
// Entry 15 is row 7, {16, 0, 44100}, in stereo.
const ExportFormat kExportFormatTable[kExportFormatCount] = {
    {8, 0, 11025},  {8, 0, 22050},  {8, 0, 44100},  {8, 0, 48000},  {8, 0, 96000},
    {16, 0, 11025}, {16, 0, 22050}, {16, 0, 44100}, {16, 0, 48000}, {16, 0, 96000},
    {24, 0, 11025}, {24, 0, 22050}, {24, 0, 44100}, {24, 0, 48000}, {24, 0, 96000},
    {32, 0, 11025}, {32, 0, 22050}, {32, 0, 44100}, {32, 0, 48000}, {32, 0, 96000},
    {32, 1, 11025}, {32, 1, 22050}, {32, 1, 44100}, {32, 1, 48000}, {32, 1, 96000},
};

// A name's position is the genre byte written to the tag, so the order is fixed and new names can
// only go at the end.
const char* const kId3Genres[kId3GenreCount] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop",
    "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game",
    "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative",
    "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial",
    "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta",
    "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
    "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka",
    "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock", "National Folk", "Swing",
    "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock",
    "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus",
    "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata",
    "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba",
    "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo",
    "A capella", "Euro-House", "Dance Hall",
};

namespace {
// These match the dialog's filter index, which counts from 1 in the order of the filter string
// given to the constructor.
constexpr DWORD kWaveType = 1, kMp3Type = 2;
constexpr int kDefaultFormat = 15;  // 16 bit, 44.100 kHz, stereo
constexpr DWORD kDefaultBitRate = 192000;
const char kSection[] = "MixDown";

CString LoadText(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

CComboBox* Combo(CWnd* dialog, UINT id) { return static_cast<CComboBox*>(dialog->GetDlgItem(static_cast<int>(id))); }

// A template without the control is passed over.
void EnableItem(CWnd* dialog, UINT id, BOOL on) {
  if (CWnd* w = dialog->GetDlgItem(static_cast<int>(id))) w->EnableWindow(on);
}

// A text field of the tag: up to its first zero, at most its size.
CString TagText(const char* field, size_t size) { return CString(std::string(field, strnlen(field, size)).c_str()); }
// Clearing first leaves no rest of a longer earlier text. A text that fills the field has no
// closing zero, which TagText allows for by stopping at the size.
void SetTagText(char* field, size_t size, const CString& text) {
  std::memset(field, 0, size);
  std::memcpy(field, static_cast<LPCTSTR>(text), std::min(size, static_cast<size_t>(text.GetLength())));
}

// The WAVE entry offered when none is stored: 16-bit stereo at the rate the song or the sources
// run at (a JACK server's 48 kHz, say), so that a first mix-down keeps the song's rate; 44.1 kHz
// for a rate the list does not hold.
int DefaultExportFormat(DWORD rate) {
  // For 48000 the match is row 8, so the result is 2 * 8 + 1 = 17, the stereo entry.
  for (int f = 0; f < kExportFormatCount; ++f)
    if (kExportFormatTable[f].bits == 16 && kExportFormatTable[f].rate == rate) return 2 * f + 1;
  return kDefaultFormat;
}
}  // namespace

// The entry must lie within 0 to 2 * kExportFormatCount - 1, as it is not checked here. Entry 47
// is row 23, shown as "32 bit Float - 48.000 kHz" and the stereo text.
CString ExportFormatText(int entry) {
  const ExportFormat& f = kExportFormatTable[entry / 2];
  CString text;
  text.Format("%d bit %s - %.3f kHz %s", f.bits, f.bits == 32 ? (f.floatFlag ? "Float" : "Int") : "", f.rate * 0.001,
              static_cast<LPCTSTR>(LoadText(entry % 2 ? CExportWaveDlg::IDS_STEREO : CExportWaveDlg::IDS_MONO)));
  return text;
}

BEGIN_MESSAGE_MAP(CExportWaveDlg, CFileDialog)
  ON_CBN_SELCHANGE(kQuality, &CExportWaveDlg::OnQualityChange)
  ON_BN_CLICKED(kId3, &CExportWaveDlg::OnId3Check)
  ON_BN_CLICKED(kTagEdit, &CExportWaveDlg::OnTagEdit)
END_MESSAGE_MAP()

CExportWaveDlg::CExportWaveDlg(IMp3Encoder* encoder, CWnd* parent) : CExportWaveDlg(encoder, IDD, IDS_EXPORT, parent) {}

CExportWaveDlg::CExportWaveDlg(IMp3Encoder* encoder, UINT templateId, UINT caption, CWnd* parent)
    : CFileDialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_ENABLETEMPLATE,
                  encoder ? "Wave File (*.wav)|*.wav|MP3 (*.mp3)|*.mp3||" : "Wave File (*.wav)|*.wav||", parent),
      m_encoder(encoder), m_template(templateId), m_caption(caption) {
  // The dialog holds its own reference until the destructor releases it. A null encoder also
  // removes the MP3 type from the filter.
  if (m_encoder) m_encoder->AddRef();
  const DWORD stored = AfxGetApp() ? AfxGetApp()->GetProfileInt(kSection, "File Type", 0) : 0;
  // The dialog shows the first type for a type it does not offer (none stored yet, or MP3
  // without an encoder): its formats are listed, as the type shown says.
  m_ofn.nFilterIndex = stored == kMp3Type && m_encoder ? kMp3Type : kWaveType;
  m_ofn.lpTemplateName = MAKEINTRESOURCE(m_template);
}

CExportWaveDlg::~CExportWaveDlg() {
  if (m_encoder) m_encoder->Release();
}

INT_PTR CExportWaveDlg::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  m_title = LoadText(m_caption);
  // The text up to the first line break is the title: "A\nB" becomes "A". It is kept in a member
  // because the structure points into it while the dialog runs.
  const int line = m_title.Find('\n');
  if (line >= 0) m_title = m_title.Left(line);
  m_ofn.lpstrTitle = m_title.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_title);
  return CFileDialog::DoModal();
}

BOOL CExportWaveDlg::OnInitDialog() {
  CFileDialog::OnInitDialog();
  if (CComboBox* quality = Combo(this, kQuality)) {
    // The three texts have consecutive ids, and the position in the list is the quality code
    // passed to the encoder.
    for (UINT id = IDS_LOW_QUALITY; id < IDS_LOW_QUALITY + 3; ++id) quality->AddString(LoadText(id));
    int stored = static_cast<int>(AfxGetApp()->GetProfileInt(kSection, "MP3 Quality", 0));
    quality->SetCurSel(stored >= 0 && stored < 3 ? stored : 0);
  }
  // Comes after the quality is selected, because filling the MP3 list reads that selection.
  OnTypeChange();
  return TRUE;
}

// Rebuilds the format list for the current file type; the framework calls it again when the user
// picks another type. A stored entry outside the list falls back to the usual one for the rate.
void CExportWaveDlg::OnTypeChange() {
  CComboBox* formats = Combo(this, kFormat);
  if (!formats) return;
  formats->ResetContent();
  if (m_ofn.nFilterIndex == kWaveType) {
    for (int i = 0; i < 2 * kExportFormatCount; ++i) formats->AddString(ExportFormatText(i));
    for (UINT id : {kQuality, kId3, kTagEdit}) EnableItem(this, id, FALSE);
    const int usual = DefaultExportFormat(m_songRate);
    const int stored = static_cast<int>(AfxGetApp()->GetProfileInt(kSection, "Format", usual));
    formats->SetCurSel(stored >= 0 && stored < 2 * kExportFormatCount ? stored : usual);
  } else if (m_ofn.nFilterIndex == kMp3Type) {
    EnableItem(this, kQuality, TRUE);
    EnableItem(this, kId3, TRUE);
    // The tag can be edited only while the tag box is checked.
    EnableItem(this, kTagEdit, IsDlgButtonChecked(kId3));
    FillMp3Formats();
  }
}

// Asks the encoder for the formats of the chosen quality at the song's rate, in stereo. When there
// is no encoder, no quality selected or no answer, the list stays empty, and OnFileNameOK then
// refuses for want of a selection.
void CExportWaveDlg::FillMp3Formats() {
  CComboBox* formats = Combo(this, kFormat);
  CComboBox* quality = Combo(this, kQuality);
  if (!formats || !quality) return;
  formats->ResetContent();
  const int code = quality->GetCurSel();
  const Mp3Format* list = nullptr;
  DWORD count = 0;
  if (!m_encoder || code < 0 || FAILED(m_encoder->GetFormats(m_songRate, 2, static_cast<DWORD>(code), &list, &count)) || !list)
    return;
  CWinApp* app = AfxGetApp();
  const DWORD bitRate = app->GetProfileInt(kSection, "MP3 BitRate", kDefaultBitRate);
  const DWORD rate = app->GetProfileInt(kSection, "MP3 SampleRate", 44100);
  const DWORD channels = app->GetProfileInt(kSection, "MP3 Ch", 2);
  // `stored` keeps the first row equal to the saved bit rate, sample rate and channels; `usual` is
  // a row with the default bit rate at the song's rate.
  int stored = -1, usual = -1;
  for (DWORD i = 0; i < count; ++i) {
    const Mp3Format& f = list[i];
    CString text;
    text.Format("%d kbps - %.3f kHz, %s", static_cast<int>(f.bitRate / 1000), f.sampleRate * 0.001,
                static_cast<LPCTSTR>(LoadText(f.channels > 1 ? IDS_STEREO : IDS_MONO)));
    formats->AddString(text);
    if (stored < 0 && f.bitRate == bitRate && f.sampleRate == rate && f.channels == channels) stored = static_cast<int>(i);
    if (f.bitRate == kDefaultBitRate && f.sampleRate == m_songRate) usual = static_cast<int>(i);
  }
  // The saved format wins, then the usual one, then the last row. With no rows the index is -1,
  // which selects nothing.
  formats->SetCurSel(stored >= 0 ? stored : usual >= 0 ? usual : static_cast<int>(count) - 1);
}

void CExportWaveDlg::OnQualityChange() {
  // The quality has no bearing on the WAVE list, so that list and its selection are left alone.
  if (m_ofn.nFilterIndex == kMp3Type) FillMp3Formats();
}

void CExportWaveDlg::OnId3Check() {
  // The callers pass the tag to the encoding step when this is set.
  m_id3 = IsDlgButtonChecked(kId3) ? 1 : 0;
  EnableItem(this, kTagEdit, m_id3);
}

void CExportWaveDlg::OnTagEdit() {
  // The editor works on copies, so cancelling leaves `m_tag` untouched.
  CId3TagDlg dialog(this);
  dialog.ReadTag(m_tag);
  if (dialog.DoModal() == IDOK) dialog.WriteTag(&m_tag);
}

// Returning TRUE keeps the dialog open and FALSE lets it close. Nothing is stored in the result or
// the profile until a format is selected and a temporary path is found.
BOOL CExportWaveDlg::OnFileNameOK() {
  CComboBox* formats = Combo(this, kFormat);
  const int entry = formats ? formats->GetCurSel() : -1;
  if (entry < 0) {
    AfxMessageBox(IDS_SELECT_FORMAT, MB_OK | MB_ICONEXCLAMATION);
    if (formats) formats->SetFocus();
    return TRUE;
  }
  const std::string folder = static_cast<LPCTSTR>(GetFolderPath());
  // The title comes without its extension, and the file type supplies the new one: "song.wav"
  // saved as MP3 becomes "song.mp3", with a temporary name built from "song.mix".
  const std::string name = static_cast<LPCTSTR>(GetFileTitle());
  std::string temp;
  UINT counter = 0;
  if (!MakeAudioRecordPath(folder, name + ".mix", &temp, &counter)) {
    AfxMessageBox(IDS_WRITE_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
  }
  const bool mp3 = m_ofn.nFilterIndex == kMp3Type;
  m_result.tempPath = temp;
  m_result.targetPath = folder + "/" + name + (mp3 ? ".mp3" : ".wav");
  m_result.mp3 = mp3 ? 1 : 0;
  m_result.format = entry;
  CWinApp* app = AfxGetApp();
  app->WriteProfileInt(kSection, "File Type", static_cast<int>(m_ofn.nFilterIndex));
  // In this branch bits, rate and channels of the result stay as they were; the choice travels as
  // the entry number in `format`.
  if (mp3) {
    m_id3 = IsDlgButtonChecked(kId3) ? 1 : 0;
    CComboBox* quality = Combo(this, kQuality);
    const int code = quality ? quality->GetCurSel() : 0;
    app->WriteProfileInt(kSection, "MP3 Quality", code);
    // The same arguments as in FillMp3Formats make `entry` point at the row the user saw. The
    // row's values are saved, not its number, because the rows depend on quality and song rate.
    const Mp3Format* list = nullptr;
    DWORD count = 0;
    if (m_encoder && SUCCEEDED(m_encoder->GetFormats(m_songRate, 2, static_cast<DWORD>(code), &list, &count)) && list &&
        static_cast<DWORD>(entry) < count) {
      app->WriteProfileInt(kSection, "MP3 BitRate", static_cast<int>(list[entry].bitRate));
      app->WriteProfileInt(kSection, "MP3 SampleRate", static_cast<int>(list[entry].sampleRate));
      app->WriteProfileInt(kSection, "MP3 Ch", static_cast<int>(list[entry].channels));
    }
  } else {
    // Undoes the numbering of the list: entry 14 is row 7 in mono, entry 15 the same row in
    // stereo.
    const ExportFormat& f = kExportFormatTable[entry / 2];
    m_result.bits = f.bits;
    m_result.floatFlag = f.floatFlag;
    m_result.sampleRate = f.rate;
    m_channels = entry % 2 ? 2 : 1;
    app->WriteProfileInt(kSection, "Format", entry);
  }
  return FALSE;
}

// ---------------------------------------------------------------- mix-down

CMixDownDlg::CMixDownDlg(CBrevanoDoc* song, IMp3Encoder* encoder, CWnd* parent)
    : CExportWaveDlg(encoder, IDD, IDS_MIXDOWN, parent), m_song(song) {}

BOOL CMixDownDlg::OnInitDialog() {
  CExportWaveDlg::OnInitDialog();
  for (UINT id : {kStartSpin, kEndSpin})
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(static_cast<int>(id)))) spin->SetRange32(1, 9999);
  SetDlgItemInt(kStart, 1, FALSE);
  MusicalPosition end;
  MeterEntry entry;
  // The end field names the measure where the range stops, so it is one past the measure the song
  // ends in: a song ending in measure 8 offers 9, and its last measure is included.
  if (m_song) MeterMapTickToMeasure(*m_song->GetMeterMap(), m_song->GetSongEndTick(), &end, &entry);
  SetDlgItemInt(kEnd, static_cast<UINT>(end.measure + 1), FALSE);
  return TRUE;
}

BOOL CMixDownDlg::OnFileNameOK() {
  // The base goes first because it checks the format and fills the result; its refusal is passed
  // on unchanged.
  if (CExportWaveDlg::OnFileNameOK()) return TRUE;
  if (m_song) {
    auto meter = m_song->GetMeterMap();
    MusicalPosition start, end;
    start.measure = static_cast<int>(GetDlgItemInt(kStart, nullptr, TRUE));
    end.measure = static_cast<int>(GetDlgItemInt(kEnd, nullptr, TRUE));
    // Both measures become ticks through the meter map, since a measure's length depends on the
    // meters before and in it.
    m_result.startTick = MeterMapMeasureToTick(*meter, start);
    m_result.endTick = MeterMapMeasureToTick(*meter, end);
  }
  // Equal ends are refused too: from 5 to 5 holds no music. The focus moves to the end field for
  // correction.
  if (m_result.startTick >= m_result.endTick) {
    AfxMessageBox(IDS_INVALID_RANGE, MB_OK | MB_ICONEXCLAMATION);
    if (CWnd* w = GetDlgItem(kEnd)) w->SetFocus();
    return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------- the tag

CId3TagDlg::CId3TagDlg(CWnd* parent) : CDialog(IDD, parent) {
  // The current year is the preset, and ReadTag replaces it when the tag has one. `tm_year` counts
  // from 1900, so 100 means 2000.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  m_year.Format("%d", local.tm_year + 1900);
}

// Has to run before DoModal, because the fields are copied into the controls when the dialog
// initialises.
void CId3TagDlg::ReadTag(const Id3TagInfo& tag) {
  m_title = TagText(tag.title, sizeof tag.title);
  m_artist = TagText(tag.artist, sizeof tag.artist);
  m_album = TagText(tag.album, sizeof tag.album);
  m_comment = TagText(tag.comment, sizeof tag.comment);
  const CString year = TagText(tag.year, sizeof tag.year);
  if (!year.IsEmpty()) m_year = year;
  // The tag stores the track from 0 and the dialog shows it from 1, so a stored 0 appears as 1.
  m_track = tag.track + 1;
  m_genre = tag.genre;
}

void CId3TagDlg::WriteTag(Id3TagInfo* tag) const {
  SetTagText(tag->title, sizeof tag->title, m_title);
  SetTagText(tag->artist, sizeof tag->artist, m_artist);
  SetTagText(tag->album, sizeof tag->album, m_album);
  SetTagText(tag->year, sizeof tag->year, m_year);
  SetTagText(tag->comment, sizeof tag->comment, m_comment);
  // A genre of -1, meaning nothing selected, turns into the byte 255.
  tag->genre = static_cast<BYTE>(m_genre);
  // The clamp keeps the value within a byte after the subtraction: 256 is stored as 255, and 0 is
  // raised to 1 and stored as 0.
  tag->track = static_cast<BYTE>(std::clamp(m_track, 1, 256) - 1);
}

BOOL CId3TagDlg::OnInitDialog() {
  // The list is filled before the base call, which transfers `m_genre` to the combo box; an empty
  // list would have nothing to select.
  if (CComboBox* genres = Combo(this, kGenre))
    for (int i = 0; i < kId3GenreCount; ++i) {
      CString text;
      text.Format("%d: %s", i, kId3Genres[i]);
      genres->AddString(text);
    }
  CDialog::OnInitDialog();
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kYearSpin))) spin->SetRange32(1, 9999);
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kTrackSpin))) spin->SetRange32(1, 99);
  return TRUE;
}

// Runs in both directions, filling the controls at the start and reading them on OK. Each limit
// directly follows the transfer of its own field, since a failed check returns the focus to the
// control transferred last. A failed check on OK keeps the dialog open.
void CId3TagDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, kTitle, m_title);
  DDV_MaxChars(pDX, m_title, 30);
  DDX_Text(pDX, kArtist, m_artist);
  DDV_MaxChars(pDX, m_artist, 30);
  DDX_Text(pDX, kAlbum, m_album);
  DDV_MaxChars(pDX, m_album, 30);
  DDX_Text(pDX, kYear, m_year);
  DDV_MaxChars(pDX, m_year, 4);
  DDX_Text(pDX, kComment, m_comment);
  DDV_MaxChars(pDX, m_comment, 28);
  DDX_Text(pDX, kTrack, m_track);
  DDV_MinMaxInt(pDX, m_track, 1, 256);
  DDX_CBIndex(pDX, kGenre, m_genre);
}
