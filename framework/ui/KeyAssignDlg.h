// The "Shortcut Key" dialog over a copy of a frame's key table: categories, the commands of one
// with their keys, a hot-key field that takes the next key pressed, a warning when that key
// belongs to another command, Clear and Default. Beside it the settings folder of the window
// plug-ins and the key table's settings file, which every editor loads and saves the same way.
#pragma once

#include "framework/ui/KeyAssign.h"
#include "platform/afx/String.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Dialog.h"

inline constexpr UINT IDD_SHORTCUT_KEYS = 13000, IDC_KEY_GROUPS = 13001, IDC_KEY_COMMANDS = 13002,
                      IDC_KEY_HOTKEY = 13003, IDC_KEY_OWNER = 13004, IDC_KEY_OWNER_LABEL = 13005,
                      IDC_KEY_CLEAR = 13006, IDC_KEY_DEFAULT = 13007, IDC_KEY_PROMPT = 13008;

// The hot-key field of the dialog: while it has the focus it takes each key pressed, with the
// navigation block's mark, and reports it; a modifier alone reports no key.
class CKeyHotKeyCtrl : public CHotKeyCtrl {
 public:
  using ChangeFn = void (*)(CWnd* parent, UINT key, UINT modifiers);
  // Shows the key as the table names it ("Ctrl + Num /" for the keypad's divide).
  void SetKey(WORD key, WORD modifiers);
  // Handles one message of the capture; TRUE when it was a key the field took or reported.
  BOOL CaptureMessage(const MSG& msg);

  BOOL m_stopCapture = FALSE;
  ChangeFn m_onChange = nullptr;

 protected:
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  DECLARE_MESSAGE_MAP()
};

// The control ids of the dialog's template: the framework's own unless a program's template
// numbers its controls otherwise.
struct KeyAssignIds {
  UINT groups = IDC_KEY_GROUPS, commands = IDC_KEY_COMMANDS, hotKey = IDC_KEY_HOTKEY, owner = IDC_KEY_OWNER,
       ownerLabel = IDC_KEY_OWNER_LABEL, clear = IDC_KEY_CLEAR, defaults = IDC_KEY_DEFAULT, prompt = IDC_KEY_PROMPT;
};

class CKeyAssignDlg : public CDialog {
 public:
  // `templateId`: a program may show the dialog from a template of its own numbering, whose
  // controls `ids` names.
  explicit CKeyAssignDlg(CWnd* parent = nullptr, UINT templateId = IDD_SHORTCUT_KEYS, const KeyAssignIds& ids = KeyAssignIds());
  ~CKeyAssignDlg() override;

  BOOL OnInitDialog() override;
  // The dialog's answer to a key from the hot-key field, for the selected command.
  void OnHotKey(UINT key, UINT modifiers);
  void FillCategories(int selection);
  void FillCommands(int category);
  void ClearDisplay();
  // The group shown and the command selected in it; null without.
  CKeyCommandGroup* CurrentGroup() const;
  CKeyCommand* CurrentCommand(int* item = nullptr) const;

  CKeyCommandGroupList m_workGroups;
  CKeyCommandGroupList m_defaultGroups;
  CListBox m_groupList;
  CListCtrl m_commandList;
  CKeyHotKeyCtrl m_hotKey;

 protected:
  afx_msg void OnGroupChange();
  afx_msg void OnCommandChange(NMHDR* header, LRESULT* result);
  afx_msg void OnClear();
  afx_msg void OnDefault();
  // A key the field took from the keyboard outside its capture.
  afx_msg void OnHotKeyTyped();
  void ShowKey(int item, const CKeyCommand& command);
  // The controls' notices, by the template's ids.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  static void HotKeyChanged(CWnd* parent, UINT key, UINT modifiers);
  KeyAssignIds m_ids;
};

// A name without its mnemonic marks: "&" goes, "&&" becomes "&".
CString StripMnemonics(LPCTSTR text);

// The per-user settings folder: the shell folder csidl (made when missing) and each level of
// relative ("\\" between levels) made in turn; out ends with a separator. FALSE for an empty
// relative path or a folder that cannot be made.
BOOL MakeSettingsFolder(CString& out, int csidl, LPCTSTR relative);

// The key table in its settings file (a compound file with the table in its "Accel"
// sub-storage): FALSE when the file, the sub-storage or a group cannot be read (the groups read
// before stay in the table).
BOOL LoadKeyTableFile(CKeyAssign& table, LPCTSTR path);
// Writes the table to a file beside path and moves it over path only when every group was
// written, so a failed save keeps the previous file.
BOOL SaveKeyTableFile(const CKeyAssign& table, LPCTSTR path);
