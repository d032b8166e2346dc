// The "Remote Control" dialog: which input port, MIDI channel and controller move which parameter
// of which strip, and which of those assignments are switched on. It edits a working copy of the
// mixer's assignments and hands it back through the remote library on OK; from the header's
// button it loads, names and stores whole assignment sets, and a control change that arrives
// while it is open fills the channel and controller fields.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ImageList.h"
#include "platform/afx/ui/TreeCtrl.h"
#include "plugins/waveblend/model/MidiRemote.h"
#include "plugins/waveblend/views/PortList.h"
#include "plugins/waveblend/views/StripArt.h"

namespace zep::mixview {

class CProgramNameEdit;

// Posted to the dialog while it is registered: wParam the input port id, lParam a short message
// (status in the low byte, first data byte in the next).
inline constexpr UINT WM_MIX_REMOTELEARN = WM_USER + 2;

// What the dialog needs of the mixer's document.
class RemoteControlHost {
 public:
  virtual ~RemoteControlHost() = default;
  virtual zep::mixer::CMixer* RemoteMixer() const = 0;
  virtual zep::mixer::RemoteSite* RemoteSiteOf() = 0;
  // The window that gets WM_MIX_REMOTELEARN (null: none).
  virtual void SetRemoteLearnWindow(HWND window) = 0;
  // The live assignments read the library's last set again.
  virtual void ReloadRemote() = 0;
};

class CRemoteControlDlg : public CDialog {
 public:
  static constexpr UINT IDD = 130, kTree = 1000, kPort = 1007, kChannel = 1004, kController = 1002,
                        kControllerSpin = 1003, kClearAll = 1006, kHeader = 10022, kUnusedCombo = 10021,
                        kUnusedList = 10012;
  static constexpr UINT kCmdAddSet = 25000, kCmdFirstSet = 25002;
  // Tree item states, also their images.
  enum { kOff = 0, kOn = 1, kMixed = 2 };
  struct ItemData {
    int kind, unit, param, state;
  };

  explicit CRemoteControlDlg(CWnd* parent = nullptr);
  ~CRemoteControlDlg() override;
  void SetDocument(RemoteControlHost* host);

  // For the page's tests and the learn path: the working assignments and the header's text.
  const zep::mixer::CMidiRemote& Working() const { return *m_remote; }
  const CString& HeaderText() const { return m_headerText; }
  CTreeCtrl& Tree() { return m_tree; }
  void Toggle(HTREEITEM item);
  void ChooseSet(UINT command);
  void OpenNameEdit();
  bool NameEditOpen() const { return m_nameEdit != nullptr; }
  // Space toggles the tree's caret item wherever the focus is.
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnClearAll();
  afx_msg void OnPortChange();
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnRemoteLearn(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  ItemData* DataOf(HTREEITEM item) const;
  void SetState(HTREEITEM item, int state);
  void SetOne(HTREEITEM item, int state);
  void FillPorts();
  void ShowPort(int port, bool first);
  void ShowAssignment(int kind, int unit, int param, bool first);
  bool StoreEdits();
  void ReadStates();
  void ShowCaret();
  int SelectedPort() const;
  void SetAllPorts(int port);
  void RunSetMenu();
  void CloseNameEdit();
  void CloseNameEditLater();
  afx_msg LRESULT OnCloseNameEdit(WPARAM, LPARAM);
  void RepaintHeader();
  template <typename F>
  void ForEachItem(F&& f);

  CComboBox m_port;
  CComboBox m_unused;
  CComboBox m_channel;
  CTreeCtrl m_tree;
  CString m_headerText;
  UINT m_controller = 0;
  int m_channelIndex = -1;
  std::unique_ptr<zep::mixer::CMidiRemote> m_remote;
  CPortList m_ports;
  CWnd* m_parent;
  RemoteControlHost* m_host = nullptr;
  ItemData m_selected{0, 0, -1, 0};
  CImageList m_images;
  CFont m_headerFont;
  BOOL m_headerPressed = FALSE;
  CRect m_headerRect, m_buttonRect, m_textRect;
  CProgramNameEdit* m_nameEdit = nullptr;
  CProgramNameEdit* m_closingEdit = nullptr;
  std::vector<std::unique_ptr<ItemData>> m_itemData;
  CStripArt m_art;
  bool m_registered = false;
};

}  // namespace zep::mixview
