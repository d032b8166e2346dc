// The audio mixer's main page, which is also the COM property page the host shows for the
// mixer document: the menu bar over the channel view and the 98-pixel master column, a status
// bar, the 50 ms meter timer and the handling of the document's refresh messages.
#pragma once

#include <functional>

#include "framework/section/PlugSysPropPage.h"
#include "framework/ui/EditorBars.h"
#include "framework/ui/KeyAssign.h"
#include "framework/ui/MenuBar.h"
#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/SplitterWnd.h"
#include "platform/afx/ui/StatusBar.h"
#include "plugins/waveblend/views/AuxBusView.h"
#include "plugins/waveblend/views/MixViews.h"
#include "plugins/waveblend/views/StripArt.h"

class CWaveBlendDoc;

namespace zep::mixview {

// The page's refresh messages from the document.
inline constexpr UINT WM_MIX_REFRESH = WM_USER + 1, WM_MIX_REFRESHSYNTH = WM_USER + 3, WM_MIX_RACKCHANGED = WM_USER + 6,
                      WM_MIX_LAYOUTRESET = WM_USER + 7, WM_MIX_REFRESHVOLUME = WM_USER + 8,
                      WM_MIX_REFRESHSYNTHVOLUME = WM_USER + 9;
// A strip to bring into view, as WM_MIX_SHOWUNIT, whose window is brought forward too; the AUX/BUS
// window opened, or (word parameter 1) brought forward when open.
inline constexpr UINT WM_MIX_SHOWUNITACTIVATE = WM_USER + 11, WM_MIX_SHOWAUXBUS = WM_USER + 12;
// The unit the document keeps as the selection selected again (as WM_MIX_SELCHANGE to the page).
inline constexpr UINT WM_MIX_RESELECT = WM_USER + 4, WM_MIX_RESELECT2 = WM_USER + 5;
inline constexpr UINT kCmdSendSection = 27222, kCmdPeakHold = 27228, kCmdMuteOff = 27232, kCmdSoloOff = 27233,
                      kCmdAbout = 27236, kCmdCopy = 27238, kCmdPaste = 27239, kCmdSendEff = 27240,
                      kCmdSendRouting = 27242, kCmdSetting = 27225, kCmdModeUp = 27220, kCmdModeDown = 27221,
                      kCmdManual = 27234, kCmdIndex = 27235, kCmdShortcutKey = 27226, kCmdRemoteControl = 27227,
                      kCmdInsertParams = 27237, kCmdGetParams = 27229, kCmdAutomationRead = 27230,
                      kCmdAutomationWrite = 27231, kCmdSynthRack = 27223;
inline constexpr UINT kMenuBarTemplate = 27054, kMenu = 27053, kAboutDialog = 27044, kToolBar = 27043;

// The page's two panes, the channel view and the master column beside it (98 pixels, however
// wide the page), with the vertical bar they share at the right when shown; once locked the
// border between them cannot be dragged.
class CFixedSplitter : public CSplitterWnd {
 public:
  BOOL m_locked = FALSE;
  void ShowVerticalBar(BOOL shown);
  BOOL HasVerticalBar() const { return m_bHasVScroll; }
  void RecalcLayout() override;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint at);
  afx_msg void OnMouseMove(UINT flags, CPoint at);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
  // Each pane of the row scrolls from where the bar was.
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()
};

class CWaveBlendPropPage : public CPlugSysPropPage {
 public:
  CWaveBlendPropPage() = default;
  ~CWaveBlendPropPage() override;

  HRESULT OnSetObjects(ULONG count, IUnknown** objects) override;
  HRESULT OnGetPageInfo(PROPPAGEINFO* info) override;
  BOOL CreatePage(HWND parent, const RECT* rect) override;
  BOOL OnDeactivate() override;
  HRESULT OnTranslateAccelerator(MSG* msg) override;
  // The frame's own layout: the menu bar on top, the status bar below, the panes between (not
  // the section pages' one view filling the client).
  void RecalcLayout(BOOL notify = TRUE) override { CFrameWnd::RecalcLayout(notify); }

  // The channel area's size and the page's ideal size for the send section's state.
  CSize GetChannelAreaSize() const;
  CSize GetIdealSize() const;
  static CSize ClampToScreen(CSize size, CSize screen);
  // The column widths at a client width: the channels' (never negative) and the master's.
  static int ChannelColumnWidth(int cx, int scrollBar) { return cx - CWaveBlendMstrView::kWidth - scrollBar > 0 ? cx - CWaveBlendMstrView::kWidth - scrollBar : 0; }
  // The selected unit, current (0) or previous (1).
  mixer::MixerUnitAddress GetSelection(int which) const { return which ? m_previous : m_current; }
  void SetSelection(const mixer::MixerUnitAddress& a);
  // The unit the document keeps as the selection, which the page then selects.
  void SelectUnitAddress(const mixer::MixerUnitAddress& a);
  // The unit the document keeps as the selection (the first channel without a document).
  mixer::MixerUnitAddress StoredSelection() const;

  CFixedSplitter m_splitter;
  CWaveBlendChView m_channels;
  CWaveBlendMstrView m_master;
  MixViewState m_state;
  // The AUX/BUS window while it is open.
  CAuxBusFrame* m_auxBus = nullptr;
  void OpenAuxBusWindow();
  void OnAuxBusClosed();
  // The page shown in (or as) a host window.
  static CWaveBlendPropPage* InWindow(HWND host);
  // The key a command of the mixer's table is given; empty when it has none.
  CString KeyText(UINT command) const { return m_keys.GetKeyText(command); }

 protected:
  // The page's commands do nothing while a strip's name is being typed or the page is disabled.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  // The shared vertical bar is shown while the master column is lower than its content (517
  // pixels with the send section, 366 without), and the channels take the width it leaves.
  afx_msg void OnSize(UINT type, int cx, int cy);
  // The menu bar's font made again and every bar laid out anew.
  afx_msg void OnSysColorChange();
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  // The menus show the keys of their commands as the user set them.
  afx_msg void OnInitMenuPopup(CMenu* menu, UINT index, BOOL sysMenu);
  afx_msg void OnAuxBus();
  // The host opens its soft-synth rack window.
  afx_msg void OnSynthRack();
  afx_msg void OnSendSection();
  afx_msg void OnSendMode(UINT id);
  afx_msg void OnStepSendMode(UINT id);
  afx_msg void OnPeakHold();
  afx_msg void OnAllOff(UINT id);
  afx_msg void OnCopy();
  afx_msg void OnPaste();
  afx_msg void OnAbout();
  // The manual beside the module, its contents or its index, in the desktop's browser.
  afx_msg void OnManual(UINT id);
  BOOL OnHelp() override;
  afx_msg void OnSetting();
  afx_msg void OnInsertParams();
  afx_msg void OnGetParams();
  afx_msg void OnAutomationSwitch(UINT id);
  afx_msg void OnUpdateAutomationSwitch(CCmdUI* cmd);
  afx_msg void OnShortcutKey();
  afx_msg void OnRemoteControl();
  afx_msg void OnUpdateSendSection(CCmdUI* cmd);
  afx_msg void OnUpdateSendMode(CCmdUI* cmd);
  afx_msg void OnUpdatePeakHold(CCmdUI* cmd);
  afx_msg void OnUpdateAuxBus(CCmdUI* cmd) { cmd->Enable(TRUE); }
  afx_msg void OnUpdatePaste(CCmdUI* cmd);
  afx_msg void OnSoftSynth(UINT id);
  afx_msg LRESULT OnRefresh(WPARAM kinds, LPARAM index);
  afx_msg LRESULT OnRefreshSynth(WPARAM position, LPARAM index);
  afx_msg LRESULT OnRefreshSynthVolume(WPARAM position, LPARAM index);
  afx_msg LRESULT OnRackChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnLayoutReset(WPARAM, LPARAM);
  // The document's selection selected again.
  afx_msg LRESULT OnReselect(WPARAM, LPARAM);
  afx_msg LRESULT OnShowUnit(WPARAM kinds, LPARAM unitAndIndex);
  afx_msg LRESULT OnShowUnitActivate(WPARAM kinds, LPARAM unitAndIndex);
  afx_msg LRESULT OnShowAuxBus(WPARAM activate, LPARAM);
  afx_msg LRESULT OnRefreshVolume(WPARAM kinds, LPARAM index);
  DECLARE_MESSAGE_MAP()

 private:
  mixer::CMixer* Mixer() const;
  void LayOutPanes();
  // Each strip of every rack entry, in the rack's order.
  void ForEachSynthStrip(const std::function<void(const mixer::MixerUnitAddress&)>& act) const;
  CWaveBlendDoc* m_document = nullptr;
  CStripArt m_art;
  CReBar m_reBar;
  CMenuDlgBar m_menuBar;
  // The menu bar's width as its template gives it.
  int m_menuBarWidth = 0;
  // The tool bar under the menu bar, each button's tip the second line of its command's text.
  CToolTipToolBar m_toolBar;
  // The installed instruments the menu bar's soft-synth menu lists.
  CMixPopupMenu m_synthMenu;
  CStatusBar m_statusBar;
  // The mixer's keys: the user's from the key file, else the defaults; written back when the
  // page goes, over a key file that did not open only once the user set keys.
  CKeyAssign m_keys;
  bool m_writeKeys = true;
  void SetDefaultKeys(CKeyCommandGroupList* list);
  static CString KeyFilePath();
  UINT_PTR m_timer = 0;
  int m_ticks = 0;
  bool m_levelMeter = true;
  BOOL m_clientReady = FALSE;
  mixer::MixerUnitAddress m_current{mixer::kCh, 0, 0}, m_previous{mixer::kCh, 0, 0};
  // The latest request to show a strip (kinds 0: none), served by the timer every 400 ms.
  struct ShowRequest {
    int kinds = 0;
    LPARAM unitAndIndex = 0;
    bool activate = false;
  } m_show;
  void StoreShowRequest(WPARAM kinds, LPARAM unitAndIndex, bool activate);
  void ServeShowRequest();
};

HRESULT CreateWaveBlendPage(IUnknown* outer, REFIID riid, void** ppv);

}  // namespace zep::mixview

// What tests and scripts read of a shown mixer: the channel and master views in `host`.
using WaveBlendViewsFn = BOOL (*)(HWND host, HWND* channels, HWND* master);
inline constexpr const char kWaveBlendViewsSymbol[] = "ZepWaveBlendViews";
