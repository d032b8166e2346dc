// The printing side of the staff window: a copy of the screen pane's tracks and staff settings,
// paginated into systems and pages from the Staff Print Setup values and painted page by page in
// 0.1 mm units with y growing upward (the low-metric mapping) for the printer and the preview.
// The song's own texts (title, composer, arranger, tempo, chords, markers, lyrics) are read
// from the conductor track and the printed tracks inside read brackets.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Print.h"
#include "plugins/staff/window/StaffLayout.h"

class CCaretRollWnd;
class CStaffDoc;

namespace zep::staff {

class CPianoView;

inline constexpr UINT IDS_TOO_MANY_LINES = 59485, IDS_PRINT_COMPOSER = 5903, IDS_PRINT_ARRANGER = 5904;
// Text fonts: face, height and character set triples.
inline constexpr UINT IDS_FONT_TITLE = 5022, IDS_FONT_MEASURE = 5025, IDS_FONT_LYRIC = 5028,
                      IDS_FONT_LYRIC_BRACKET = 5031, IDS_FONT_MARKER = 5945, IDS_FONT_CHORD = 5948,
                      IDS_TITLE_HEIGHT_LATER = 5902;
// The preview's own tool-bar buttons.
inline constexpr UINT ID_PREVIEW_TITLE = 5220, ID_PREVIEW_SETUP = 5221;
// The sequencer-specific maker byte of the chord and score meta events.
inline constexpr BYTE kSeqSpecMakerId = 0x43;

// The Staff Print Setup values the view keeps between jobs.
struct StaffPrintSettings {
  int measuresPerLine = 4;
  BOOL smallSize = FALSE;
  int startMeasure = 1;
  BOOL printMarkers = TRUE, printChords = TRUE, songNameAfterPage1 = TRUE, pageNumbers = TRUE;
  BOOL trackNames = TRUE, trackNamesAfterPage1 = FALSE, printLyrics = TRUE, measureNumbers = TRUE,
       printTempo = TRUE;
};

// The conductor state at a measure's start as printing reads it; `flags` says what its header
// shows: bit 0 a time signature, bit 8 a key signature with its accidental count in bits 4..7,
// bit 12 a clef column.
struct PrintMeasureRecord {
  int key = 7;
  int numerator = 4, denominator = 4;
  int beatLength = 480;
  DWORD flags = 0;
};

class CStaffPrintWnd {
 public:
  explicit CStaffPrintWnd(CStaffDoc* doc);
  ~CStaffPrintWnd();
  CStaffPrintWnd(const CStaffPrintWnd&) = delete;
  CStaffPrintWnd& operator=(const CStaffPrintWnd&) = delete;

  // ---- the job
  // Copies the source pane's tracks and staff settings, every track printed.
  void SetUpForPrint(CCaretRollWnd* source);
  void ApplySettings(const StaffPrintSettings& s);
  StaffPrintSettings Settings() const;
  // Paginates for the printer, offering the set-up until a layout fits; FALSE when cancelled.
  BOOL PrepareForPrinter(HDC printer, CPrintInfo* info);
  void BeginPrinting(CDC* dc, CPrintInfo* info);
  void EndPrinting() { m_measureInfo.clear(); }
  // The page rectangle of a printer: its physical size in 0.1 mm, y downward negative.
  void SetPageFromPrinter(CDC* dc);

  // ---- pagination
  BOOL Paginate(const std::vector<BYTE>& flags, BOOL small, BOOL markers, BOOL chords, BOOL pageNumbers,
                BOOL report);
  BOOL PaginateWithScreenSettings(const std::vector<BYTE>& flags, BOOL small, BOOL markers, BOOL chords,
                                  BOOL pageNumbers);
  BOOL PaginateTrial(const std::vector<BYTE>& flags, BOOL small, BOOL markers, BOOL chords, BOOL pageNumbers,
                     int track, int kind, int additional, int strings);
  int CountPrintStaves(const std::vector<BYTE>& flags) const;
  int GetLastMeasure(const std::vector<BYTE>& flags);
  int BuildMeasureInfo();
  CStaffSetting* GetStaffTrack(int index) const;
  int TrackCount() const { return static_cast<int>(m_layout.m_rows.size()); }
  // The track's name as the grid and the page show it ("Track%d" when it has none).
  CString TrackName(int index);

  // ---- the set-up
  BOOL PrintSetup(CWnd* parent);
  // The staff setting of one printed track from a record as the staff setting dialog builds it
  // (its names are taken over and freed), confirmed inside the set-up: the pane takes the set-up's
  // values and print flags as they stand, the view keeps them with every printed track's setting,
  // and the pages are counted again (told when they do not fit).
  BOOL ApplyPrintStaffSetting(int track, STAFFINFORECORD& record, const StaffPrintSettings& setup,
                              const std::vector<BYTE>& flags);
  // "Same as StaffSetting": the screen pane's settings, when they fit (FALSE, told, when not),
  // then taken as a confirmed print staff setting is.
  BOOL CopyScreenStaffSettings(const StaffPrintSettings& setup, const std::vector<BYTE>& flags);
  // After the screen pane rebuilt its tables: the same here, paginated again; a track the screen
  // pane no longer shows is no longer printed.
  void RebuildPrintLayout();
  // A measure of a printed track cannot be written at its display quantize: the print copy of its
  // setting takes the 32nd, or the next finer value from there, and m_bRelayout asks for the same
  // measures again; FALSE (nothing changed) once it is at the 64th.
  BOOL OnMeasureOverflow(CStaffSetting* setting);

  // ---- painting
  void PrintPage(CDC* dc, CPrintInfo* info);
  void PaintPage(CDC* dc, int page);
  // The x of each measure start of one system (first..last, one entry more) and of every tick.
  void LayoutSystemX(int first, int last, std::vector<int>* x, std::vector<double>* ticks);
  int DrawStaffLines(CDC* dc, int x0, int x1, int y, int lines, BOOL tab);
  void DrawBarLine(CDC* dc, int x, int yTop, int yBottom, int kind);
  int GlyphWidth(CDC* dc, int code, int face);

  // ---- the song's texts
  static BOOL IsSongInfoText(const BYTE* data, DWORD length);
  // Up to eight fields; the first starts with the meta type byte.
  static int SplitSongInfoText(const BYTE* data, DWORD length, CString fields[8]);
  // A lyric's bytes into the text and the bracketed text; `inBracket` carries to the next.
  static void SplitLyricText(const BYTE* data, DWORD length, CString* text, CString* bracketed, BOOL* inBracket);
  static CString CleanTitle(const CString& raw);
  static CString ChordText(const BYTE* data, DWORD length);
  void GetComposerArranger(CString* composer, CString* arranger);
  void GetSongTitle(CString* title, BOOL raw);
  int GetInitialTempo();
  // The tempo heading's figure from the conductor track's events handed over in order: the first
  // tempo event with a tempo decides; a zero tempo says nothing and leaves the next one to decide.
  struct InitialTempoReader {
    int bpm = 120;
    // FALSE once an event has decided.
    BOOL Take(const tagMPEVENT& e);
  };
  // Writes title, composer and arranger into the song as one undoable edit; TRUE when written.
  BOOL WriteSongInfo(const CString& title, const CString& composer, const CString& arranger);
  // The title dialog, then WriteSongInfo; a field holding ':' is refused with the reason.
  BOOL EditSongInfo(CWnd* parent);

  CStaffDoc* m_doc;
  CCaretRollWnd* m_pSourceWnd = nullptr;
  CPianoView* m_pView = nullptr;  // keeps the set-up between jobs and shows the preview
  CStaffLayout m_layout;  // the printed tracks, their settings and the conductor tables
  CPrintInfo* m_pPrintInfo = nullptr;
  CDC* m_pPrintDC = nullptr;
  CRect m_rcPage{0, 0, 2100, -2970};
  CString m_strTitle;

  // Staff Print Setup values.
  int m_nMeasuresPerLine = 4;
  BOOL m_bSmallSize = FALSE;
  int m_nStartMeasure = 1;
  BOOL m_bPrintMarkers = TRUE, m_bPrintChords = TRUE, m_bSongNameAfterPage1 = TRUE, m_bPageNumbers = TRUE,
       m_bTrackNames = TRUE, m_bTrackNamesAfterPage1 = FALSE, m_bPrintLyrics = TRUE, m_bMeasureNumbers = TRUE,
       m_bPrintTempo = TRUE;
  std::vector<BYTE> m_printTrack;

  // Printed metrics and pagination results.
  int m_nMusicFontHeight = -56, m_nStaffHeight = -56, m_nLineSpace = -14, m_nTwoSpaces = -28, m_nTabSpace = -17;
  int m_nSystemGap = -112, m_nTextRows = -100, m_nPageNumberSpace = -100, m_nHeaderGap = 10;
  int m_nClefWidth = 0, m_nAccWidth = 0, m_nDigitWidth = 0;
  int m_nStaffLeft = 90, m_nStaffRight = 2040;
  int m_nLastMeasure = 1, m_nLinesPerPage = 0, m_nMeasuresPerPage = 0, m_nPageCount = 1;
  int m_nEndMarkTime = -1;
  int m_nLineFirstMeasure = 1;
  int m_nLineStartTime = 0, m_nLineEndTime = 0;
  BOOL m_bPaint = FALSE;
  BOOL m_bRelayout = FALSE;
  std::vector<PrintMeasureRecord> m_measureInfo;
  std::map<int, int> m_measureX, m_timeX;

 private:
  struct Metrics;
  Metrics Keep() const;
  void Restore(const Metrics& m);
  // The last time of the printed tracks (0 when no read bracket opens), and the final-bar time.
  BOOL LastTime(const std::vector<BYTE>& flags, const std::vector<CStaffLayout::Row>* rows, int64_t* last);
  int MeasureOfLastTime(int64_t last, BOOL* ok);
  int SystemHeight(const std::vector<BYTE>& flags, const std::vector<CStaffLayout::Row>& rows);
  BOOL PaginateRows(const std::vector<BYTE>& flags, BOOL small, BOOL markers, BOOL chords, BOOL pageNumbers,
                    BOOL report, const std::vector<CStaffLayout::Row>& rows);
  void TellTooManyLines();
  int64_t MeasureTime(int measure);
  // Painting of one system's track: staves, brackets, bar lines, number and name; its height.
  int PaintTrackStaves(CDC* dc, const CStaffSetting& s, POSITION track, int y0, const std::vector<int>& x,
                       int count, BOOL last, BOOL names, int lanes[4]);
  // `topStaff`, `bottomStaff`: the track is the system's first, last printed one.
  void PaintTrackSystem(CDC* dc, CStaffLayout::Row& row, const int lanes[4], const std::vector<int>& x,
                        const std::vector<double>& ticks, int first, int count, bool topStaff, bool bottomStaff);
  // The song's repeat signs, double and final bars, jump signs, endings, tempo and rehearsal
  // texts of one system's staff, in black, in the notation model's frame (`frameX` places a tick,
  // `toFrame` scales page units).
  void PaintMasterMarks(CDC* dc, const CStaffSetting& s, bool topStaff, bool bottomStaff,
                        const std::function<int(int)>& frameX, double toFrame);
  // The song's repeat bars, double and final bar marks of one system's staff in page units:
  // bars through every stave of the track, thinner on paper than in a preview (thick 0.3 and thin
  // 0.13 line spaces printed, 0.4 and 0.15 previewed), the repeat dots on each stave and a repeat
  // count; the final bar that closes the piece is the staves'.
  void PaintBarMarks(CDC* dc, const CStaffSetting& s, const int lanes[4], const std::vector<double>& ticks);
  void PaintMeasureHeader(CDC* dc, const CStaffSetting& s, POSITION track, const int lanes[4], int measure,
                          int x, BOOL systemStart);
  void PaintCredits(CDC* dc, int page);
  void PaintTempoHeading(CDC* dc);
  // The y of the page's first system: the top line of its first staff.
  int FirstSystemY() const { return m_nSystemGap + m_nTextRows - 200; }
  // How far above its staff's top line a system's measure number stands and where its text ends.
  static constexpr int kNumberLift = 5;
  int MeasureNumberTop() const;
  void PaintConductorRows(CDC* dc, int markerY, const std::vector<double>& ticks);
  void PaintLyricRow(CDC* dc, POSITION track, int y, const std::vector<double>& ticks);
  int TickX(const std::vector<double>& ticks, int64_t time) const;
  BOOL MakeTextFont(CFont* font, UINT faceId, UINT heightId, BOOL bold, BOOL italic = FALSE);
  void MakeMusicFont(CFont* font, int height, LPCSTR face);
  std::vector<CStaffLayout::Row> CopyRows(CCaretRollWnd* source) const;
  // After a printed track's staff setting changed inside the set-up: the set-up's values taken,
  // the tables built again, the view told, the pages counted again.
  BOOL TakeStaffSettings(const StaffPrintSettings& setup, const std::vector<BYTE>& flags);
  void TellView();
  // Each printed track's staff setting for the trial of a set-up change.
  std::vector<std::unique_ptr<CStaffSetting>> m_saved;
  BOOL m_bTrackNamesOnPage = TRUE;
  // The page being painted is a preview's; the lowest line of the track whose staves were drawn last.
  BOOL m_bPreviewPage = FALSE;
  int m_nTrackBottom = 0;
  CFont* m_pageFont = nullptr;  // the second music font of the page being painted
};

}  // namespace zep::staff
