// What the main frame's edit, transport and setup commands ask of the song's transport and of
// the track window's block area, and the arithmetic they share (measures, grid steps, step
// note lengths, the remote keys' repeat rule).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "interfaces/NotePalette.h"
#include "main/song/BrevanoDoc.h"

class CWinApp;

// The song's transport as the frame's commands drive it. The song's own by default; tests put a
// logging one.
class IFrameTransport {
 public:
  virtual ~IFrameTransport() = default;
  virtual DWORD GetFlags(CBrevanoDoc* song) = 0;
  virtual void SetMode(CBrevanoDoc* song, DWORD flags) = 0;
  virtual int GetPosition(CBrevanoDoc* song) = 0;
  virtual void Locate(CBrevanoDoc* song, int tick) = 0;
  virtual CBrevanoDoc::LocatorRange GetLocator(CBrevanoDoc* song) = 0;
  virtual void SetLocator(CBrevanoDoc* song, const CBrevanoDoc::LocatorRange& range) = 0;
  virtual BOOL GetClick(CBrevanoDoc* song) = 0;
  virtual void SetClick(CBrevanoDoc* song, BOOL on) = 0;
  virtual int GetSyncMode(CBrevanoDoc* song) = 0;
  // Non-zero when the song took the mode.
  virtual int SetSyncMode(CBrevanoDoc* song, int mode) = 0;
  virtual HRESULT SendEvent(CBrevanoDoc* song, WORD port, const SongEventData& event) = 0;
};

// The song's own transport.
IFrameTransport& SongTransport();

// What the frame asks of the block area: its grid, tool, scroll lock and zoom. The track
// window's block-area view serves it; until one does, the frame keeps a beat grid and the
// states itself (CFrameBlockArea).
class IBlockArea {
 public:
  virtual ~IBlockArea() = default;
  // The grid step at a tick, 0 when the grid is off.
  virtual int GridStep(CBrevanoDoc* song, int tick) = 0;
  // The nearest grid point at or before the tick.
  virtual int SnapToGrid(CBrevanoDoc* song, int tick) = 0;
  virtual int GetTool() const = 0;
  virtual void SetTool(int tool) = 0;
  virtual BOOL GetScrollLock() const = 0;
  virtual void SetScrollLock(BOOL on) = 0;
  // The zoom buttons: 102/103 horizontal out/in, 104/105 vertical.
  virtual void Zoom(int button) = 0;
  virtual void RefreshWaves() = 0;
  // The grid bar's value: note index + 7 x kind index, bit 15 the grid off.
  virtual WORD GetGridValue() const = 0;
  virtual void SetGridValue(WORD value) = 0;
  // Places WAVE files from the track under a point of the frame's client area on, at the point's
  // time; FALSE when no track lies there.
  virtual BOOL ImportAudioAt(const std::vector<std::string>& files, POINT frameClientPoint) = 0;
  virtual COLORREF GetBackgroundColour() const = 0;
  virtual void SetBackgroundColour(COLORREF colour) = 0;
};

class CFrameBlockArea : public IBlockArea {
 public:
  int GridStep(CBrevanoDoc* song, int tick) override;
  int SnapToGrid(CBrevanoDoc* song, int tick) override;
  int GetTool() const override { return m_tool; }
  void SetTool(int tool) override { m_tool = tool; }
  BOOL GetScrollLock() const override { return m_scrollLock; }
  void SetScrollLock(BOOL on) override { m_scrollLock = on; }
  void Zoom(int button) override { m_lastZoom = button; }
  void RefreshWaves() override {}
  WORD GetGridValue() const override { return m_grid; }
  void SetGridValue(WORD value) override { m_grid = value; }
  // No track window to place audio in.
  BOOL ImportAudioAt(const std::vector<std::string>&, POINT) override { return FALSE; }
  COLORREF GetBackgroundColour() const override { return m_background; }
  void SetBackgroundColour(COLORREF colour) override { m_background = colour; }
  int m_lastZoom = 0;

 private:
  WORD m_grid = 2;
  COLORREF m_background = 0x00FFFFFF;
  int m_tool = 0;
  BOOL m_scrollLock = FALSE;
};

// Measures of the song's meter map (measures and beats count from 1).
MusicalPosition TickToMeasure(const CBrevanoDoc* song, int tick);
int MeasureToTick(const CBrevanoDoc* song, int measure, int beat = 1, int tick = 0);
// Beat 1 of the measure after the tick's, and of the tick's own.
int NextMeasureTick(const CBrevanoDoc* song, int tick);
int MeasureStartTick(const CBrevanoDoc* song, int tick);

// The length of a grid value at a time base (ticks per quarter): note 0 whole to 6 sixty-fourth;
// kind 0 plain, 1 dotted, 2 to 14 tuplets of 3 to 15 notes in the time of a power of two; 0 when
// the grid is off.
int GridLength(WORD value, int timebase);

// One grid step from a tick that never passes a barline: forward stops on the next one, back on
// the measure's own.
int StepGridTick(IBlockArea& area, CBrevanoDoc* song, int tick, bool forward);

// The step lengths the note palette's state gives (without a palette: 960, 960, 100, 64).
struct StepNote {
  int step = 960, gate = 960, velocity = 100, offVelocity = 64;
};
StepNote StepNoteLength(const NotePaletteState* palette);

// The remote keys held down and the repeat rule. Type 1 pressed, 2 released, 0 the timer's
// repeat; TRUE when the command is to be skipped.
class CRemoteKeys {
 public:
  bool Skip(int code, int type, DWORD now, bool* startTimer, bool* stopTimer);
  // The codes held longer than a second at `now`.
  std::vector<int> Repeating(DWORD now) const;
  void Clear() { m_held.clear(); }
  bool TimerRunning() const { return m_timer; }
  void SetTimerRunning(bool on) { m_timer = on; }

 private:
  std::map<int, DWORD> m_held;
  bool m_timer = false;
};

// The MP3 decoder registered under HKEY_LOCAL_MACHINE "Software\Veltra\MP3Decode" converts the
// file into a WAVE file of a free name in `folder`; FALSE (silently) without a decoder.
BOOL DecodeMp3ToWave(const std::string& path, const std::string& folder, std::string* out);
// What a dropped file is: 1 WAVE, 2 MP3, 0 anything else (opened as a song).
int DroppedFileKind(const std::string& path);

// The colour dialog's 16 custom colours: "Settings" "Background Color0" ... "15" (0x68514F for
// number 0, white for the others when absent); written back from number 1 on, never number 0.
std::vector<COLORREF> ReadCustomColours(CWinApp& app);
void WriteCustomColours(CWinApp& app, const std::vector<COLORREF>& colours);

// The first line of a string of the string table: the name of an undoable step.
std::string FirstLineOfString(UINT id);
// The track data "Insert Track" adds after `current` (null: a default MIDI track at order 1).
TrackData TrackToInsert(const TrackData* current, int audioChannels);
