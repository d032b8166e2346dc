// The top-level window of one song: menu 128, the main, grid and draw/edit tool bars in one row,
// the five-pane status bar and the splitter of the track window's two panes. It receives the
// song's, the engine's and a second instance's posted messages and routes the song commands
// through the command table.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "main/song/SongWindow.h"
#include "platform/afx/ui/Frame.h"

class CBrevanoDoc;
class CSongDocument;
class CTPToolBar;

// A status bar whose panes may carry a background colour.
class CColorStatusBar : public CStatusBar {
 public:
  void SetPaneTextColor(int pane, LPCTSTR text, COLORREF colour);
  void ClearPaneColor(int pane, LPCTSTR text);
  BOOL GetPaneColor(int pane, COLORREF* colour) const;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  std::map<int, COLORREF> m_colours;
};

// The song's window for its posted and sent messages: the frame's window handle.
class CFrameSongWindow : public ISongWindow {
 public:
  void SetWindow(HWND window) { m_window = window; }
  BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HWND m_window = nullptr;
};

inline constexpr UINT IDW_GRID_BAR = 109, IDW_DRAWEDIT_BAR = 110, IDW_MAIN_TOOLBAR = 0xE800,
                      IDW_STATUS_BAR = 0xE801;
inline constexpr UINT WM_FRAME_REACTIVATE = 0x0400 + 102, WM_ENGINE_STATUS = 0x0400 + 110;
inline constexpr UINT_PTR kPlayTimer = 1, kLoadTimer = 2;
inline constexpr int kStatusPaneWidths[5] = {200, 100, 125, 125, 125};
inline constexpr UINT IDS_DROPOUT = 3056, IDS_OVERLOAD = 3063;

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CMainFrame();
  ~CMainFrame() override;

  // The song of the frame (the document of its panes), or null.
  CBrevanoDoc* GetSong();
  CSongDocument* GetSongDocument();
  // After the song was opened or created and the frame's initial update ran: the menu, the
  // bar layout of the profile and the shown-bar set.
  void CompleteSetup();
  void ShowBar(CControlBar* bar, BOOL show);
  void KillLoadTimer();
  void SetLoadPanes(int cpu, int disk);
  void SetStatusText(int pane, LPCTSTR text);
  CString GetTitleText();
  BYTE GetPenShape() const { return m_penShape; }
  bool IsPlayTimerRunning() const { return m_playTimer != 0; }
  void UpdatePosition();

  CColorStatusBar& StatusBar() { return m_wndStatusBar; }
  CToolBar& MainToolBar() { return m_wndToolBar; }
  CToolBar& GridBar() { return m_wndGridBar; }
  CToolBar& DrawEditBar() { return m_wndDrawEditBar; }
  CSplitterWnd& Splitter() { return m_wndSplitter; }
  const std::string& PendingFile() const { return m_pendingFile; }
  // The transport bar of a kind (1 transport, 2 recording, 3 location), or null.
  CTPToolBar* GetTransportBar(int kind) const;
  int GetBackLocation() const { return m_backLocation; }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg LRESULT OnSongNotify(WPARAM code, LPARAM value);
  afx_msg LRESULT OnSongRequest(WPARAM code, LPARAM value);
  afx_msg LRESULT OnEngineStatus(WPARAM code, LPARAM value);
  afx_msg LRESULT OnHandOver(WPARAM, LPARAM);
  afx_msg LRESULT OnHandOverOpen(WPARAM, LPARAM);
  afx_msg LRESULT OnDocCommand(WPARAM stringId, LPARAM);
  afx_msg LRESULT OnReactivate(WPARAM, LPARAM);
  afx_msg void OnPenShape(UINT id);
  afx_msg void OnUpdatePenShape(CCmdUI* ui);
  afx_msg void OnSongFrame(UINT id);
  afx_msg void OnViewBar(UINT id);
  afx_msg void OnViewBarMain();
  afx_msg void OnUpdateViewBar(CCmdUI* ui);
  afx_msg void OnActivateTrackView();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL CreateBar(CToolBar& bar, UINT id, UINT resource, DWORD extraStyle);
  void DockRightOf(CControlBar* bar, CControlBar* left);
  CControlBar* BarOfCommand(UINT id);
  BOOL CreateTransportBars();
  void DockTransportBars();
  void DestroyTransportBars();

  std::string m_pendingFile;
  CColorStatusBar m_wndStatusBar;
  CToolBar m_wndToolBar;
  CToolBar m_wndGridBar;
  CToolBar m_wndDrawEditBar;
  CSplitterWnd m_wndSplitter;
  std::map<CControlBar*, BYTE> m_shownBars;
  std::map<BYTE, CTPToolBar*> m_transportBars;  // by kind - 1
  std::vector<CTPToolBar*> m_transportOrder;     // in creation order
  BYTE m_penShape = 0;
  UINT_PTR m_loadTimer = 0;
  UINT_PTR m_playTimer = 0;
  int m_backLocation = 0;
  int m_drawInterval = 120;
  CFrameSongWindow m_songWindow;
};

// Message boxes with the application's title as caption over the active window.
int ShowAppMessage(UINT stringId, UINT style);
// The string of an engine error value, 0 when the value is not exactly one known bit.
UINT EngineErrorString(DWORD bits);
