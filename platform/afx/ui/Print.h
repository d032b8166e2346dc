// Printing: the application's printer settings and set-up dialogs, the print dialog, the job
// description a view's printing hooks receive, the print and preview commands of views, and
// the print preview view.
#pragma once

#include "platform/afx/ui/Doc.h"
#include "platform/afx/ui/Frame.h"

// Print dialog flags.
inline constexpr DWORD PD_ALLPAGES = 0x0, PD_SELECTION = 0x1, PD_PAGENUMS = 0x2,
    PD_NOSELECTION = 0x4, PD_NOPAGENUMS = 0x8, PD_PRINTTOFILE = 0x20, PD_PRINTSETUP = 0x40,
    PD_RETURNDC = 0x100, PD_RETURNDEFAULT = 0x400, PD_USEDEVMODECOPIES = 0x40000,
    PD_HIDEPRINTTOFILE = 0x100000;
inline constexpr short DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;
// Page set-up flags.
inline constexpr DWORD PSD_MARGINS = 0x2, PSD_INHUNDREDTHSOFMILLIMETERS = 0x8,
    PSD_DISABLEMARGINS = 0x10, PSD_DISABLEORIENTATION = 0x100, PSD_DISABLEPAPER = 0x200;

// Print preview commands and resources.
inline constexpr UINT AFX_ID_PREVIEW_CLOSE = 0xE300, AFX_ID_PREVIEW_NUMPAGE = 0xE301,
    AFX_ID_PREVIEW_NEXT = 0xE302, AFX_ID_PREVIEW_PREV = 0xE303, AFX_ID_PREVIEW_PRINT = 0xE304,
    AFX_ID_PREVIEW_ZOOMIN = 0xE305, AFX_ID_PREVIEW_ZOOMOUT = 0xE306,
    AFX_IDD_PREVIEW_TOOLBAR = 30723;

// The printer the application prints to: a queue of the print server or a PDF file, and the
// paper. The print dialog, the print set-up and the page set-up change it; every later job uses it.
struct AfxPrinterSettings {
  int nPaperWidth = 2100;   // tenths of a millimetre, portrait
  int nPaperHeight = 2970;
  short nOrientation = DMORIENT_PORTRAIT;
  RECT rcMargin{250, 250, 250, 250};  // tenths of a millimetre
  int nDpi = 300;
  CString strPrinter;       // the queue; empty: the file below
  CString strOutput;        // the file printed to when no queue is chosen
};
AfxPrinterSettings& AfxGetPrinterSettings();

struct PRINTDLG {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  DWORD Flags;
  WORD nFromPage, nToPage, nMinPage, nMaxPage, nCopies;
};

struct PAGESETUPDLG {
  DWORD lStructSize;
  HWND hwndOwner;
  DWORD Flags;
  POINT ptPaperSize;   // in the units of Flags (thousandths of an inch by default)
  RECT rtMargin;
};

// The print dialog, the toolkit's: a queue of the print server or a file of the user's choosing,
// the page range, the paper; or, with bPrintSetupOnly, the print set-up (paper, orientation and
// margins). Both start from the printer settings and store what was chosen back into them.
class CPrintDialog : public CCmdTarget {
 public:
  explicit CPrintDialog(BOOL bPrintSetupOnly,
                        DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                        PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                        CWnd* pParentWnd = nullptr);
  ~CPrintDialog() override;
  virtual INT_PTR DoModal();
  // The default printer without asking; m_pd.hDC gets a printer DC when PD_RETURNDC is set.
  BOOL GetDefaults();
  HDC CreatePrinterDC();  // a new printer DC of the current settings; the caller deletes it
  HDC GetPrinterDC() const { return m_pd.hDC; }
  int GetFromPage() const;
  int GetToPage() const;
  int GetCopies() const { return m_pd.nCopies; }
  BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
  BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
  BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
  BOOL PrintToFile() const { return (m_pd.Flags & PD_PRINTTOFILE) != 0; }
  CString GetDeviceName() const;  // the queue, or "PDF" for a file
  CString GetDriverName() const { return "PDF"; }
  CString GetPortName() const;    // the file written, or the queue
  // Tests: the next DoModal answers nResult (IDOK or IDCANCEL) without showing; 0 shows again.
  static void SetAutoAnswer(INT_PTR nResult);

  PRINTDLG m_pd{};
  CString m_strDocName;  // the document the dialog prints, for the file name it offers

 protected:
  BOOL m_bSetupOnly;
  CWnd* m_pParentWnd;
};

// Page set-up: paper, orientation and margins.
class CPageSetupDialog : public CCmdTarget {
 public:
  explicit CPageSetupDialog(DWORD dwFlags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS,
                            CWnd* pParentWnd = nullptr);
  virtual INT_PTR DoModal();  // IDOK stores the values into the printer settings
  CSize GetPaperSize() const { return CSize(m_psd.ptPaperSize.x, m_psd.ptPaperSize.y); }
  void GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const;
  static void SetAutoAnswer(INT_PTR nResult);

  PAGESETUPDLG m_psd{};
  short m_nOrientation = DMORIENT_PORTRAIT;

 protected:
  void Load();  // the structure from the printer settings
  CWnd* m_pParentWnd;
};

// One print or preview job as the view's printing hooks see it.
struct CPrintInfo {
  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;
  void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = static_cast<WORD>(nMinPage); }
  void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = static_cast<WORD>(nMaxPage); }
  UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
  UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
  UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
  UINT GetToPage() const { return m_pPD->m_pd.nToPage; }
  UINT GetOffsetPage() const { return 0; }

  CPrintDialog* m_pPD;
  BOOL m_bDocObject = FALSE;
  BOOL m_bDirect = FALSE;       // print without the dialog
  BOOL m_bPreview = FALSE;
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  UINT m_nNumPreviewPages = 1;  // 1 or 2
  CString m_strPageDesc;        // "Page %u\nPages %u-%u\n"
  LPVOID m_lpUserData = nullptr;
  CRect m_rectDraw;             // the page's drawing area, in logical units of OnPrint's DC
  UINT m_nJobNumber = 0;
};

// What a preview keeps to restore its frame when it closes.
struct CPrintPreviewState {
  virtual ~CPrintPreviewState() = default;
  UINT nIDMainPane = AFX_IDW_PANE_FIRST;
  CView* pViewActiveOld = nullptr;
};

// The print preview: pages drawn through a printer DC into page images shown scaled, with a
// tool bar (a dialog template; 30723 or the one given to DoPrintPreview) above them.
class CPreviewView : public CScrollView {
  DECLARE_DYNCREATE(CPreviewView)
 public:
  enum { ZOOM_OUT = 0, ZOOM_MIDDLE = 1, ZOOM_IN = 2 };
  CPreviewView();
  ~CPreviewView() override;

  virtual BOOL SetPrintView(CView* pPrintView);
  void SetCurrentPage(UINT nPage, BOOL bClearRatios);
  void SetZoomState(UINT nNewState, UINT nPage, CPoint point);
  UINT GetCurrentPage() const { return m_nCurrentPage; }
  virtual void OnDisplayPageNumber(UINT nPage, UINT nPagesDisplayed);
  void OnDraw(CDC* pDC) override;
  void OnPrepareDC(CDC*, CPrintInfo* = nullptr) override {}
  // Where page i of those shown (0 or 1) lies in the client area.
  CRect PageRect(UINT nIndex) const;

  afx_msg void OnPreviewClose();
  afx_msg void OnNumPageChange();
  afx_msg void OnNextPage();
  afx_msg void OnPrevPage();
  afx_msg void OnPreviewPrint();
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  afx_msg void OnUpdateNumPageChange(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNextPage(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePrevPage(CCmdUI* pCmdUI);
  afx_msg void OnUpdateZoomIn(CCmdUI* pCmdUI);
  afx_msg void OnUpdateZoomOut(CCmdUI* pCmdUI);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnSize(UINT nType, int cx, int cy);

  CView* m_pOrigView = nullptr;
  CView* m_pPrintView = nullptr;
  CPrintPreviewState* m_pPreviewState = nullptr;
  CPrintInfo* m_pPreviewInfo = nullptr;
  CDC* m_pPreviewDC = nullptr;   // the printer DC the pages are drawn through
  CWnd* m_pToolBar = nullptr;
  UINT m_nToolBarID = AFX_IDD_PREVIEW_TOOLBAR;
  UINT m_nCurrentPage = 1;
  UINT m_nPages = 1;             // pages shown
  UINT m_nZoomOutPages = 1;
  UINT m_nZoomState = ZOOM_OUT;
  UINT m_nMaxPages = 2;

 protected:
  void LayoutToolBar();
  void UpdateToolBar();
  BOOL CanNext() const;
  BOOL CanPrev() const;
  BOOL CanChangeNumPages() const;
  CBitmap m_page;
  int m_nBarHeight = 0;
  DECLARE_MESSAGE_MAP()
  friend class CView;
};

// The application's print set-up command (ID_FILE_PRINT_SETUP).
void AfxFilePrintSetup(CWnd* pParent = nullptr);
