// The Window Layout dialog: named arrangements of the main window and the song's open plug-in
// windows, added from the windows as they stand, replaced after asking, deleted. The caller's
// list is renewed on OK only, and the entry selected then is the one to apply.
#pragma once

#include <string>
#include <vector>

#include "framework/ui/ExtentListBox.h"
#include "platform/afx/ui/Messages.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

// A layout as the dialog edits it (the program keeps it as a `CWindowLayout`): the main
// window's placement and each plug-in window's class with its placement.
struct LayoutRecord {
  struct Window {
    GUID clsid = GUID_NULL;
    WINDOWPLACEMENT placement{};
  };
  std::string name;
  WINDOWPLACEMENT main{};
  std::vector<Window> windows;
};

// An open plug-in window of the song: its plug-in's class and its frame.
struct LayoutWindow {
  GUID clsid = GUID_NULL;
  HWND frame = nullptr;
};

class CWindowLayoutDlg : public CDialog {
 public:
  enum { IDD = 137 };
  enum : UINT { kName = 1024, kList = 1003, kAdd = 1056, kDelete = 1057, IDS_REPLACE_LAYOUT = 3000 };

  // `windows` in the song's order of plug-in entries; `mainWindow` the application's.
  CWindowLayoutDlg(std::vector<LayoutRecord>* layouts, std::vector<LayoutWindow> windows, HWND mainWindow, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* message) override;

  // After OK: the list-box entry that was selected, -1 for none.
  int m_applyIndex = -1;

 protected:
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnSelectionChange();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<LayoutRecord>* m_layouts;
  std::vector<LayoutWindow> m_windows;
  HWND m_mainWindow;
  std::vector<LayoutRecord> m_work;  // the list box's entries, in its order
  CExtentListBox m_list;
  bool m_enterInName = false;
};

// Runs the dialog with this library's resources first.
INT_PTR RunWindowLayoutDlg(CWindowLayoutDlg& dialog);

ZEP_PUBLIC_END(zep_dialogs)
