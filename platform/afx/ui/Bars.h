// More control bars: a bar laid out from a dialog template (CDialogBar), a bar of bands that
// each hold a child window (CReBar), and the tool-tip control (CToolTipCtrl) bars and controls
// show their tips with.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/afx/ui/ControlBar.h"

// ---- Tool tips ----
inline constexpr UINT TTM_ACTIVATE = 0x0401, TTM_SETDELAYTIME = 0x0403, TTM_ADDTOOL = 0x0404,
                      TTM_DELTOOL = 0x0405, TTM_RELAYEVENT = 0x0407, TTM_GETTOOLCOUNT = 0x040D,
                      TTM_POP = 0x041C;
inline constexpr UINT TTF_IDISHWND = 0x0001, TTF_SUBCLASS = 0x0010;
inline constexpr UINT TTDT_AUTOMATIC = 0, TTDT_RESHOW = 1, TTDT_AUTOPOP = 2, TTDT_INITIAL = 3;
inline constexpr DWORD TTS_ALWAYSTIP = 0x01, TTS_NOPREFIX = 0x02;

struct TOOLINFO {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;
  LPARAM lParam;
};

class CToolTipCtrl : public CWnd {
 public:
  using CWnd::Create;
  DECLARE_DYNAMIC(CToolTipCtrl)
 public:
  CToolTipCtrl();
  ~CToolTipCtrl() override;
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  // A tool is a window (the whole window when rect is null) or a rectangle of it.
  BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  int GetToolCount() const;
  void Activate(BOOL bActivate);
  void SetDelayTime(UINT nDelay);
  void SetDelayTime(DWORD dwDuration, int iTime);
  // Shows the tip of the tool under a mouse message of one of the tools' windows; any other
  // message leaves it.
  void RelayEvent(LPMSG lpMsg);
  void Pop();
  // The text shown at the moment, empty when no tip is up.
  CString GetShownText() const;
  UINT GetDelayTime() const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_pImpl;
};

// ---- Dialog bar ----
class CDialogBar : public CControlBar {
 public:
  using CControlBar::Create;
  DECLARE_DYNAMIC(CDialogBar)
 public:
  CDialogBar();
  ~CDialogBar() override;
  BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
  // Stretched to the dock side's length; else the template's size.
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  // The template's controls take their state from the frame's update handlers.
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  CSize m_sizeDefault;
};

// ---- Rebar ----
inline constexpr UINT RBBS_BREAK = 0x1, RBBS_FIXEDSIZE = 0x2, RBBS_CHILDEDGE = 0x4, RBBS_HIDDEN = 0x8,
                      RBBS_GRIPPERALWAYS = 0x80, RBBS_NOGRIPPER = 0x100;
inline constexpr DWORD RBS_BANDBORDERS = 0x400, RBS_AUTOSIZE = 0x2000;

class CReBar : public CControlBar {
 public:
  using CControlBar::Create;
  DECLARE_DYNAMIC(CReBar)
 public:
  CReBar();
  ~CReBar() override;
  BOOL Create(CWnd* pParentWnd, DWORD dwCtrlStyle = RBS_BANDBORDERS,
              DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
              UINT nID = 0xE81A);
  // Adds a band holding the window (a control bar or any child), labelled with text; a band
  // with RBBS_BREAK starts a new row. The window becomes the rebar's child.
  BOOL AddBar(CWnd* pBar, LPCTSTR pszText = nullptr, CBitmap* pbmp = nullptr,
              DWORD dwStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDSIZE);
  int GetBandCount() const;
  // The rectangle of band n in the rebar's client area.
  BOOL GetRect(int nBand, LPRECT lprc) const;
  int GetRowCount() const;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  void LayoutBands();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  struct Band {
    CWnd* wnd;
    std::string text;
    DWORD style;
    CRect rect;
  };
  std::vector<Band> m_bands;
  int m_sizeRows = 0;
};
