// Dialogs from resource templates (modal and modeless), dialog data exchange and validation,
// property pages and sheets, and the common file, colour and folder dialogs.
#pragma once

#include "platform/afx/Exception.h"
#include "platform/afx/Array.h"
#include "platform/afx/List.h"
#include "platform/afx/ui/Controls.h"

struct AfxDialogTemplate;

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  // The control that the next validation failure gives the focus to.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Tells the user (message box), focuses the last prepared control and throws CUserException.
  [[noreturn]] void Fail();
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;
};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, LONG value, LONG minVal, LONG maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal);
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);

// Creates the controls of dialog template nIDTemplate inside pParent (dialogs and form views);
// *pSize gets the template's size in pixels.
BOOL CreateDialogControls(CWnd* pParent, UINT nIDTemplate, CSize* pSize);
// Pixels of the dialog base units of a template's font: x * cx / 4, y * cy / 8.
CSize AfxDialogBaseUnits(const AfxDialogTemplate& t);
LONG GetDialogBaseUnits();
// The window a modal dialog belongs to: its parent when it has one, else the top-level window of
// the frame whose command opened it (an editor's frame for its own commands), else the main
// window.
CWnd* AfxGetSafeOwner(CWnd* pParent);
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);

class CDialog : public CWnd {
 public:
  using CWnd::Create;
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Modeless.
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  // Modal: the layer's modal loop with its begin and end signals; returns the EndDialog code
  // (-1 when the template cannot be found).
  virtual INT_PTR DoModal();
  void EndDialog(int nResult);
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  void MapDialogRect(LPRECT lpRect) const;
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void SetDefID(UINT nID);
  DWORD GetDefID() const;
  void CheckDlgButton(int nIDButton, UINT nCheck) { CWnd::CheckDlgButton(nIDButton, nCheck); }

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* pDX) {}
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void PostNcDestroy() override {}

  afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
  afx_msg void OnClose();
  afx_msg void OnPaint();

  UINT m_nIDHelp = 0;
  LPCTSTR m_lpszTemplateName = nullptr;
  CWnd* m_pParentWnd = nullptr;
  BOOL m_bModal = FALSE;

 protected:
  BOOL CreateFromTemplate(CWnd* pParent, BOOL bModal);
  BOOL CreateFromTemplate(CWnd* pParent, BOOL bModal, const AfxDialogTemplate& t);
  UINT m_nIDTemplate = 0;
  // A template made in code, used instead of m_nIDTemplate's resource.
  const AfxDialogTemplate* m_pTemplate = nullptr;
  UINT m_nDefID = IDOK;
  DECLARE_MESSAGE_MAP()
};

// ---- Property sheets ----

inline constexpr DWORD PSP_DEFAULT = 0, PSP_USETITLE = 0x8, PSP_HASHELP = 0x20;
inline constexpr DWORD PSH_DEFAULT = 0, PSH_NOAPPLYNOW = 0x80, PSH_HASHELP = 0x200, PSH_WIZARD = 0x20;
inline constexpr int ID_APPLY_NOW = 0x3021, ID_WIZBACK = 0x3023, ID_WIZNEXT = 0x3024, ID_WIZFINISH = 0x3025;

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  CPropertyPage();
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0, UINT nIDHeaderTitle = 0, UINT nIDHeaderSubTitle = 0);
  ~CPropertyPage() override;
  void SetModified(BOOL bChanged = TRUE);
  BOOL IsModified() const { return m_bModified; }
  void CancelToClose();
  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  virtual BOOL OnApply();
  virtual void OnReset();
  void OnOK() override;
  void OnCancel() override;
  virtual BOOL OnQueryCancel() { return TRUE; }
  virtual LRESULT OnWizardNext() { return 0; }
  virtual LRESULT OnWizardBack() { return 0; }
  virtual BOOL OnWizardFinish() { return TRUE; }
  CString GetCaption() const { return m_strCaption; }
  CPropertySheet* GetSheet() const { return m_pSheet; }
  BOOL CreatePage(CWnd* pParent);
  BOOL PreTranslateMessage(MSG* pMsg) override;

  struct { DWORD dwSize; DWORD dwFlags; LPCTSTR pszTitle; } m_psp{0, 0, nullptr};
  CString m_strCaption;

 protected:
  BOOL m_bModified = FALSE;
  BOOL m_bFirstSetActive = TRUE;
  CPropertySheet* m_pSheet = nullptr;
  friend class CPropertySheet;
};

class CPropertySheet : public CWnd {
 public:
  using CWnd::Create;
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  CPropertySheet();
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CPropertySheet() override;
  void AddPage(CPropertyPage* pPage);
  void RemovePage(CPropertyPage* pPage);
  void RemovePage(int nPage);
  int GetPageCount() const;
  CPropertyPage* GetPage(int nPage) const;
  int GetPageIndex(CPropertyPage* pPage);
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage);
  void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);
  CTabCtrl* GetTabControl() const;
  // Modal: OK (IDOK) applies every page that was shown; Cancel resets them.
  virtual INT_PTR DoModal();
  BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1), DWORD dwExStyle = 0);
  void EndDialog(int nEndID);
  // Presses the sheet's OK, Cancel or Apply button (IDOK, IDCANCEL, ID_APPLY_NOW).
  BOOL PressButton(int nButton);
  // Before the sheet is created: tabs that do not fit its width wrap into further rows rather
  // than scroll.
  void EnableStackedTabs(BOOL bStacked) { m_bStacked = bStacked; }
  void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
  void SetWizardButtons(DWORD) {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  virtual BOOL OnInitDialog();

  struct { DWORD dwSize; DWORD dwFlags; } m_psh{0, 0};
  CString m_strCaption;
  CWnd* m_pParentWnd = nullptr;

 protected:
  BOOL Build(CWnd* pParent, BOOL bModal);
  void Layout();
  BOOL ApplyAll();
  CPtrArray m_pages;
  int m_nCurPage = 0;
  CTabCtrl m_tab;
  CButton m_ok, m_cancel, m_apply;
  BOOL m_bModal = FALSE;
  BOOL m_bStacked = FALSE;
  DECLARE_MESSAGE_MAP()
 private:
  // The height the tab rows take in the sheet.
  int TabRowsHeight(int sheetWidth) const;
};

// ---- Common dialogs ----

inline constexpr DWORD OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4,
    OFN_NOCHANGEDIR = 0x8, OFN_ALLOWMULTISELECT = 0x200, OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000, OFN_CREATEPROMPT = 0x2000, OFN_EXPLORER = 0x80000,
    OFN_NOREADONLYRETURN = 0x8000, OFN_ENABLESIZING = 0x800000, OFN_ENABLETEMPLATE = 0x40,
    // Set in m_ofn.Flags on return when the chosen name's extension is not the default one
    // (never without a default extension).
    OFN_EXTENSIONDIFFERENT = 0x400;

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  // lpszFilter is the class library's form: "Songs (*.amq)|*.amq|All Files (*.*)|*.*||".
  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr);
  INT_PTR DoModal() override;
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;
  // With OFN_ENABLETEMPLATE and lpTemplateName, the template (a child dialog) is a panel below
  // the file list: this object is the panel's window, and gets the notifications below.
  // nFilterIndex is 1-based and follows the type the user picks.
  struct {
    DWORD Flags;
    LPCTSTR lpstrInitialDir;
    LPCTSTR lpstrTitle;
    DWORD nFilterIndex;
    LPCTSTR lpTemplateName;
  } m_ofn{0, nullptr, nullptr, 1, nullptr};
  // Test hook: the next file dialog answers with these paths without showing ("" cancels),
  // typeIndex (when not 0) as the chosen type, and a saved name without an extension gets the
  // chosen type's extension (else the default one), as a name typed into the dialog does. A dialog with a panel makes its panel
  // hidden, tells the modal listeners about the panel and asks OnFileNameOK: a refusal cancels.
  static void SetAutoAnswer(LPCTSTR lpszPaths, DWORD typeIndex = 0);
  // The caption of the last dialog an auto answer closed.
  static CString AnsweredTitle();
  // The caption the dialog shows: m_ofn.lpstrTitle, else "Open" or "Save As".
  CString GetTitle() const;
  // The panel's OK and Cancel (its Enter and Escape keys) act on the whole file dialog.
  void OnOK() override;
  void OnCancel() override;

 protected:
  virtual void OnFileNameChange() {}
  virtual void OnTypeChange() {}
  // TRUE refuses the chosen name and keeps the dialog open.
  virtual BOOL OnFileNameOK() { return FALSE; }
  BOOL m_bOpen;
  CString m_strDefExt, m_strFileName, m_strFilter;
  CStringList m_paths;
  // After the dialog: IDOK with paths chosen (OFN_EXTENSIONDIFFERENT as the first one's
  // extension says), else IDCANCEL.
  INT_PTR Finish();

 private:
  INT_PTR RunWithPanel();
  BOOL CreatePanel();
};

class CColorDialog : public CDialog {
  DECLARE_DYNAMIC(CColorDialog)
 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  INT_PTR DoModal() override;
  COLORREF GetColor() const { return m_color; }
  void SetCurrentColor(COLORREF clr) { m_color = clr; }
  struct { DWORD Flags; COLORREF rgbResult; COLORREF* lpCustColors; } m_cc{0, 0, nullptr};

 protected:
  COLORREF m_color;
};
inline constexpr DWORD CC_RGBINIT = 0x1, CC_FULLOPEN = 0x2, CC_ANYCOLOR = 0x100;

// Folder choice: the chosen folder in pszPath (MAX_PATH bytes); FALSE when cancelled. The file
// dialog's test answer (CFileDialog::SetAutoAnswer) answers it as well.
BOOL AfxBrowseForFolder(HWND hOwner, LPCTSTR lpszTitle, LPTSTR pszPath);
