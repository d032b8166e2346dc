// The "Device" page of the MIDI sheet: the input and output devices the program opens, in the
// order the user drags them into, and MIDI thru. Showing the page lists the engine's devices
// again with all of them closed; OK opens the chosen ones, Cancel the ones that were open.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class ISettingsApp;
class CListBox;
class CMidiSysExPropPage;

class CMidiDevPropPage : public CPropertyPage {
  DECLARE_DYNCREATE(CMidiDevPropPage)
 public:
  enum { IDD = 134 };
  enum : UINT {
    kInList = 1003, kOutList = 1004, kThruOff = 1008, kThruOn = 1009, kThruOffChannelOn = 1060,
    kThruOffChannel = 1011, kThruOffSpin = 1012, kDirectThru = 1022
  };
  // Posted to the page on every left button press (wParam 1) and release (2) inside it.
  static constexpr UINT WM_DRAG_BUTTON = WM_USER + 78;

  CMidiDevPropPage();
  explicit CMidiDevPropPage(ISettingsApp* app);
  void SetSysExPage(CMidiSysExPropPage* page) { m_sysExPage = page; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Opens again every present port that was open, with the system-exclusive buffers first.
  void ReopenDevices();

 protected:
  afx_msg void OnThruOff();
  afx_msg void OnThruOn();
  afx_msg void OnThruOffChannel();
  afx_msg LRESULT OnDragButton(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CListBox* List(UINT id) const;
  void FillList(bool output);
  void EnableThruControls(bool on);
  void OpenSelected(bool output);
  void GiveSongSettings();

  ISettingsApp* m_app = nullptr;
  CMidiSysExPropPage* m_sysExPage = nullptr;
  UINT m_thruOffChannel = 1;
  int m_thruOffChannelOn = 0;
  CListBox* m_dragList = nullptr;
  int m_dragFrom = -1;
};

// What the device pages and the system-exclusive page share: the engine's buffers, every open
// port of the application closed, and reopened.
namespace zep::dialogs {
void SendSysExBuffers(ISettingsApp* app);
void CloseOpenPorts(ISettingsApp* app);
// FALSE (and string 3033 shown) while the active song plays or records.
BOOL SongIsStopped(ISettingsApp* app);
// The folder browser from `folder`; a chosen folder replaces it, and the edit shows it either way.
void BrowseForFolder(CWnd* dialog, UINT edit, CString* folder);
// A task-memory wide string in the system's code page, freed; empty for null.
std::string TakeTaskText(WCHAR* text);
// A dragged list entry (text and item data) moved from `from` to `to`'s place; the moved entry
// becomes the current one, not selected. Its new index, or -1 when nothing moved.
int MoveListEntry(CListBox* list, int from, int to);
// The first of the dialog's lists `ids` (in that order) whose window holds the cursor; null when none.
CListBox* ListUnderCursor(CWnd* dialog, std::initializer_list<UINT> ids);
}  // namespace zep::dialogs

ZEP_PUBLIC_END(zep_dialogs)
