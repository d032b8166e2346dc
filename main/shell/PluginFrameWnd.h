// The main frame's windows for plug-in instances. Each instance's window is a top-level frame
// (`CPluginFrame`, on the pin frame base `CPinFrame`) that belongs to the song's main frame, carries
// a "Pin" button in its bottom right corner (the window manager keeps the title bar and its menu
// to itself; the button takes no row of the page's) and hides while another song is active unless
// pinned. Its view
// (`CPluginView`) shows the plug-in's property pages one at a time, with a tab per page when there
// is more than one, and is the pages' site. They are opened through this IPluginFrame; a frame
// tells its manager when it goes, whoever closes it.
#pragma once

#include <string>
#include <vector>

#include "main/host/PluginFrame.h"
#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Frame.h"
#include "platform/com/PropertyPage.h"

inline constexpr UINT ID_PIN_FRAME = 32701;
// Show (lParam non-zero) or hide (lParam 0, unless pinned) a pin frame; activate it.
inline constexpr UINT WM_PIN_SHOW = WM_USER + 100, WM_PIN_ACTIVATE = WM_USER + 101;
// A page site's status flag asking the view to take the page's new size.
inline constexpr DWORD kPageStatusResize = 0x10000000;

// What a plug-in frame asks of the main frame that was the main window when it opened.
class IPluginFrameOwner {
 public:
  // The frame (or its last page) is going: the Window menu is rebuilt without it.
  virtual void OnPluginFrameClosing(HWND frame) = 0;
  // The frame was activated: its song becomes the active one, unless a modal dialog is up.
  virtual void OnPluginFrameActivated(HWND frame) = 0;
  // Whether a modal dialog of the program is up.
  virtual BOOL IsModalDialogUp() = 0;
  // The owner's floating bars are shown (without activation) or hidden.
  virtual void ShowFloatingBars(BOOL show) = 0;
  // The window of the program that is active now (or none) goes to the owner's floating bars.
  virtual void TellBarsActiveFrame(HWND active) = 0;
  // Another song's main frame that is not minimised (for a frame whose owner is), or null.
  virtual HWND OtherRestoredSongFrame() = 0;
  // The small icon of the instance's plug-in class, which the frame keeps and destroys; or null.
  virtual HICON LoadFrameIcon(CPluginTable* instance) = 0;
  // The floating window list: the frame is entered (with its icon), redrawn, removed, or the
  // list is shown.
  enum class ListChange { Add, Redraw, Remove, Show };
  virtual void OnPluginFrameListChange(HWND frame, HICON icon, ListChange change) = 0;
  // A key message of a plug-in window tried against the owner's shortcut keys: S_OK when taken.
  virtual HRESULT TranslatePluginKey(MSG* message) = 0;

 protected:
  ~IPluginFrameOwner() = default;
};

class CPinFrame : public CFrameWnd {
 public:
  CPinFrame();
  ~CPinFrame() override;
  BOOL IsPinned() const { return m_pinned; }
  void SetPinned(BOOL pinned);
  IPluginFrameOwner* GetOwnerFrame() const;
  HWND GetOwnerWindow() const { return m_owner; }
  // The owner goes before this frame (its song is closing): the frame tells it nothing more.
  void ClearOwner() { m_owner = nullptr; }
  // The frame's icon (its big and small window icon), or null.
  HICON GetFrameIcon() const { return m_icon; }
  // A dialog that makes the others wait: a window with a modal frame that is not a tool window.
  static bool IsModalFrameDialog(HWND window);
  // Every visible such dialog of the program comes forward.
  static void BringModalDialogsForward();
  // The window when it belongs to this process, else null.
  static HWND OfThisProcess(CWnd* window);
  // The "Pin" button (control 32701): a click flips the pin flag, it shows pressed while pinned.
  CButton& PinButton() { return m_pinButton; }
  // The frame lays out its client area and keeps the button in its corner, above the page.
  void RecalcLayout(BOOL notify = TRUE) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  // Creates the window without a menu, with its "Pin" button; the owner is the main window now.
  BOOL CreatePinFrame(LPCTSTR title, DWORD style);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg void OnClose();
  afx_msg void OnInitMenu(CMenu* menu);
  afx_msg void OnPin();
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnUpdatePin(CCmdUI* cmd);
  afx_msg LRESULT OnShowRequest(WPARAM, LPARAM show);
  afx_msg LRESULT OnActivateRequest(WPARAM, LPARAM);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  DECLARE_MESSAGE_MAP()

 private:
  CButton m_pinButton;
  CToolTipCtrl m_pinTip;
  BOOL m_pinned = FALSE;
  HWND m_owner = nullptr;
  BOOL m_forwarded = FALSE;

 protected:
  // The frame takes the icon as its big and small window icon and destroys it with itself.
  void TakeIcon(HICON icon);
  HICON m_icon = nullptr;
};

class CPluginView : public CWnd {
 public:
  CPluginView();
  ~CPluginView() override;
  // Creates the plug-in's pages in order; the first that cannot be made ends the list. The first
  // page is shown; the view's size is the page's plus the tab strip. FALSE when the window fails.
  BOOL CreateFor(CWnd* frame, IUnknown* plugin);
  // Deactivates the shown page; FALSE when it refuses (nothing changes then).
  BOOL CloseActivePage();
  // Shows page `index`; FALSE when it cannot be activated (no page is shown then).
  BOOL SelectPage(int index);
  // Takes the shown page's new size and sizes the frame to it.
  BOOL ResizeToActivePage();
  void ShowActivePage(UINT how);
  // The shown page's help, given the plug-in's help folder; FALSE without a page or help.
  BOOL ShowPageHelp(const CString& helpFolder);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  int GetActivePage() const { return m_active; }
  int GetTabHeight() const { return m_tabHeight; }
  CSize GetPageSize(int index) const { return m_pages[static_cast<size_t>(index)].size; }
  CTabCtrl& Tabs() { return m_tabs; }
  // A key message through the shown page's keys, then the main window's; TRUE when taken.
  BOOL TranslateKey(MSG* msg);
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnTabChange(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  struct Page {
    IPropertyPage* page = nullptr;
    CSize size;
    std::string title;
  };
  struct Site;
  void LayOut(int cx, int cy);
  void MeasureTabs();
  // The frame's window size for a view of cx by cy.
  void FitFrame(int cx, int cy);
  Site* m_site;
  IUnknown* m_plugin = nullptr;
  std::vector<Page> m_pages;
  int m_active = -1;
  int m_tabHeight = 0;
  CTabCtrl m_tabs;
};

class CPluginFrame : public CPinFrame {
 public:
  CPluginFrame(CPluginManager* manager, CPluginTable* instance);
  // Creates the frame titled by the instance's display name and its view with the pages.
  BOOL CreateFor();
  CPluginView& View() { return m_view; }
  CPluginTable* GetEntry() const { return m_instance; }
  // Shows the active page again (a frame brought forward).
  void ReshowActivePage() { m_view.ShowActivePage(SW_SHOW); }
  // Follows its song: hidden while another song is active (unless pinned), shown when it is.
  void FollowSong(BOOL songActive);
  // The frame of a window handle, or null.
  static CPluginFrame* FromWindow(HWND window);
  // Rises with each frame made: a frame opened later has a higher one.
  unsigned long long OpenedOrder() const { return m_opened; }
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void PostNcDestroy() override;
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnHelp();
  afx_msg void OnPinAndRedraw();
  DECLARE_MESSAGE_MAP()

 private:
  CPluginManager* m_manager;
  CPluginTable* m_instance;
  CPluginView m_view;
  unsigned long long m_opened;
};

class CPluginFrames : public IPluginFrame {
 public:
  HWND OpenPluginWindow(CPluginManager* manager, CPluginTable* instance) override;
  void ActivatePluginWindow(HWND window) override;
  BOOL DestroyPluginWindow(HWND window) override;
  void SetPluginWindowPlacement(HWND window, const BYTE placement[kPlacementSize]) override;
  BOOL GetPluginWindowPlacement(HWND window, BYTE placement[kPlacementSize]) override;
  BOOL GetPluginWindowRect(HWND window, RECT* rect) override;
  BOOL MovePluginWindow(HWND window, const RECT& rect) override;
  // The main window's shortcut keys, unless a window holds the mouse.
  BOOL TranslateKeyMessage(const MPKEYMESSAGEREC* msg) override;
};
