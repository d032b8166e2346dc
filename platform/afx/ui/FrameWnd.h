// Frames: CFrameWnd and CMiniFrameWnd, with the window ids and bar styles frames and bars share.
#pragma once

#include "platform/afx/Array.h"
#include "platform/afx/List.h"
#include "platform/afx/ui/Doc.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Menu.h"

class CControlBar;
class CDockBar;
class CDockState;
class CControlBarInfo;
class CMiniDockFrameWnd;
class CStatusBar;

// Window ids the class library reserves.
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900, AFX_IDW_PANE_LAST = 0xE9FF,
    AFX_IDW_HSCROLL_FIRST = 0xEA00, AFX_IDW_VSCROLL_FIRST = 0xEA10,
    AFX_IDW_SIZE_BOX = 0xEA20, AFX_IDW_PANE_SAVE = 0xEA21,
    AFX_IDW_CONTROLBAR_FIRST = 0xE800, AFX_IDW_CONTROLBAR_LAST = 0xE8FF,
    AFX_IDW_TOOLBAR = 0xE800, AFX_IDW_STATUS_BAR = 0xE801, AFX_IDW_DOCKBAR_TOP = 0xE81B,
    AFX_IDW_DOCKBAR_LEFT = 0xE81C, AFX_IDW_DOCKBAR_RIGHT = 0xE81D,
    AFX_IDW_DOCKBAR_BOTTOM = 0xE81E, AFX_IDW_DOCKBAR_FLOAT = 0xE81F;
inline constexpr UINT ID_SEPARATOR = 0, ID_INDICATOR_CAPS = 0xE700, ID_INDICATOR_NUM = 0xE701,
    ID_INDICATOR_SCRL = 0xE702, AFX_IDS_IDLEMESSAGE = 0xE001, AFX_IDS_APP_TITLE = 0xE000;
inline constexpr UINT ID_FILE_NEW = 0xE100, ID_FILE_OPEN = 0xE101, ID_FILE_CLOSE = 0xE102,
    ID_FILE_SAVE = 0xE103, ID_FILE_SAVE_AS = 0xE104, ID_FILE_PRINT = 0xE107,
    ID_FILE_PRINT_PREVIEW = 0xE109, ID_FILE_PRINT_SETUP = 0xE106, ID_APP_EXIT = 0xE141,
    ID_APP_ABOUT = 0xE140, ID_EDIT_CUT = 0xE123, ID_EDIT_COPY = 0xE122, ID_EDIT_PASTE = 0xE125,
    ID_EDIT_UNDO = 0xE12B, ID_EDIT_REDO = 0xE12C, ID_EDIT_CLEAR = 0xE120,
    ID_EDIT_SELECT_ALL = 0xE12A, ID_VIEW_TOOLBAR = 0xE800, ID_VIEW_STATUS_BAR = 0xE801,
    ID_WINDOW_NEW = 0xE130, ID_HELP = 0xE146;

// Bar styles.
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000, CBRS_ALIGN_TOP = 0x2000,
    CBRS_ALIGN_RIGHT = 0x4000, CBRS_ALIGN_BOTTOM = 0x8000, CBRS_ALIGN_ANY = 0xF000,
    CBRS_BORDER_LEFT = 0x100, CBRS_BORDER_TOP = 0x200, CBRS_BORDER_RIGHT = 0x400,
    CBRS_BORDER_BOTTOM = 0x800, CBRS_BORDER_ANY = 0xF00, CBRS_TOOLTIPS = 0x10,
    CBRS_FLYBY = 0x20, CBRS_FLOAT_MULTI = 0x40, CBRS_BORDER_3D = 0x80, CBRS_HIDE_INPLACE = 0x8,
    CBRS_SIZE_DYNAMIC = 0x4, CBRS_SIZE_FIXED = 0x2, CBRS_FLOATING = 0x1, CBRS_GRIPPER = 0x400000,
    CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM,
    CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT, CBRS_ORIENT_ANY = 0xF000,
    CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP,
    CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT, CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT,
    CBRS_NOALIGN = 0, CBRS_ALL = 0x40FFFF;
inline constexpr DWORD TBSTYLE_FLAT = 0x800, TBSTYLE_TRANSPARENT = 0x8000,
    TBSTYLE_TOOLTIPS = 0x100, TBSTYLE_LIST = 0x1000, TBSTYLE_EX_DRAWDDARROWS = 0x1;
// Button styles (also TBBS_ states).
inline constexpr UINT TBBS_BUTTON = 0x0, TBBS_SEPARATOR = 0x1, TBBS_CHECKBOX = 0x2,
    TBBS_GROUP = 0x4, TBBS_CHECKGROUP = TBBS_GROUP | TBBS_CHECKBOX, TBBS_DROPDOWN = 0x8,
    TBBS_AUTOSIZE = 0x10, TBBS_CHECKED = 0x10000, TBBS_INDETERMINATE = 0x20000,
    TBBS_DISABLED = 0x40000, TBBS_PRESSED = 0x80000, TBBS_HIDDEN = 0x100000,
    TBSTYLE_DROPDOWN = TBBS_DROPDOWN, TBSTYLE_SEP = TBBS_SEPARATOR,
    TBSTYLE_CHECK = TBBS_CHECKBOX, TBSTYLE_GROUP = TBBS_GROUP;
inline constexpr UINT SBPS_NORMAL = 0x0, SBPS_NOBORDERS = 0x100, SBPS_POPOUT = 0x200,
    SBPS_OWNERDRAW = 0x1000, SBPS_DISABLED = 0x4000000, SBPS_STRETCH = 0x8000000;
inline constexpr DWORD AFX_WS_DEFAULT_VIEW = WS_CHILD | WS_VISIBLE | WS_BORDER;
inline constexpr DWORD MFS_SYNCACTIVE = 0x4, MFS_4THICKFRAME = 0x2, MFS_THICKFRAME = 0x1,
    MFS_MOVEFRAME = 0x8, MFS_BLOCKSYSMENU = 0x8000;

// ---- Frames ----

class CFrameWnd;
// The frame whose command route runs now on this thread (the innermost when routes nest), or
// null: the frame a command came through while its handlers run.
CFrameWnd* AfxGetRoutingFrame();

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  static const CRect rectDefault;
  CFrameWnd();
  ~CFrameWnd() override;

  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
              DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
  // Menu, title (the resource string up to its first '\n'), accelerators and icon of one id.
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
  virtual void ActivateFrame(int nCmdShow = -1);
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
  virtual CFrameWnd* GetActiveFrame() { return this; }
  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  virtual CDocument* GetActiveDocument();
  void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
  CString GetTitle() const { return m_strTitle; }
  void SetMessageText(LPCTSTR lpszText);
  void SetMessageText(UINT nID);
  virtual CWnd* GetMessageBar();
  BOOL IsFrameWnd() const { return TRUE; }
  void BeginModalState();
  void EndModalState();
  BOOL InModalState() const { return m_cModalStack > 0; }

  // Docking.
  void EnableDocking(DWORD dwDockStyle);
  void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
  void DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
  void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = CBRS_ALIGN_TOP);
  // Docks a bar again at its remembered place: on the given dock bar, or on the first side
  // its dock style allows when that is null.
  void ReDockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
  // A new floating frame of m_pFloatingFrameClass (a CMiniDockFrameWnd) whose window is made
  // with Create(this, dwStyle); null when either fails.
  virtual CMiniDockFrameWnd* CreateFloatingFrame(DWORD dwStyle);
  CRuntimeClass* m_pFloatingFrameClass;
  void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
  CControlBar* GetControlBar(UINT nID);
  void SaveBarState(LPCTSTR lpszProfileName) const;
  void LoadBarState(LPCTSTR lpszProfileName);
  void GetDockState(CDockState& state) const;
  void SetDockState(const CDockState& state);
  // How SetDockState floats a bar whose entry floats: at the entry's place (brought onto this
  // screen), in the entry's orientation. Saved places to go back to are restored with it.
  virtual void FloatBarOfState(CControlBar* pBar, const CControlBarInfo& info, CPoint point);
  void AddControlBar(CControlBar* pBar);
  void RemoveControlBar(CControlBar* pBar);
  // Every control bar of the frame, dock bars included, in the order they were added.
  CPtrList m_listControlBars;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
  afx_msg BOOL OnBarCheck(UINT nID);

  BOOL m_bAutoMenuEnable = TRUE;
  HACCEL m_hAccelTable = nullptr;
  UINT m_nIDHelp = 0;

 protected:
  CView* m_pViewActive = nullptr;
  CString m_strTitle;
  CMenu m_menu;
  int m_cModalStack = 0;
  std::vector<HWND> m_disabledByModal;
  DECLARE_MESSAGE_MAP()
  friend class CControlBar;
};

// A small top-level frame for floating bars and palettes.
class CMiniFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMiniFrameWnd)
 public:
  CMiniFrameWnd();
  BOOL Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
              CWnd* pParentWnd = nullptr, UINT nID = 0);
  BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle,
                const RECT& rect, CWnd* pParentWnd = nullptr, UINT nID = 0);
};

