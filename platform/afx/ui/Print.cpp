// Printing: the printer settings, the toolkit's print and page set-up dialogs over them, the
// print job of views and print preview.
#include "platform/afx/ui/Print.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>
#include <string>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/internal/Internal.h"
#include "platform/afx/ui/internal/PrintSpool.h"
#include "platform/afx/ui/MessageBoxOwner.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/Static.h"
#include "platform/win32/CodePage.h"

using namespace zep::ui;

namespace {
// The layer's own printing texts speak the interface's language, as the programs' resources do,
// in the interface's code page.
bool JapaneseUi() { return AfxGetUILanguage() == 1041; }
// Japanese literals are UTF-8 and go through code page 932; the English text passes unchanged.
// Some callers use the result as a format string, so both languages must take the same arguments
// in the same order.
CString UiText(const char* english, const char* japanese) {
  return JapaneseUi() ? CString(zep::Utf8ToAnsi(japanese, 932).c_str()) : CString(english);
}

// One-shot answers set by SetAutoAnswer. Zero means the dialog is shown; a nonzero value is
// returned by the next DoModal in its place and cleared there, so one call answers one dialog.
INT_PTR g_printAnswer = 0, g_setupAnswer = 0;

// Paper in the printer's orientation.
CSize OrientedPaper(const AfxPrinterSettings& s) {
  // The settings keep the short side as width whatever the orientation (StorePage sorts them), so
  // landscape swaps here: 2100 x 2970 tenths of a millimetre becomes 2970 x 2100.
  return s.nOrientation == DMORIENT_LANDSCAPE ? CSize(s.nPaperHeight, s.nPaperWidth)
                                              : CSize(s.nPaperWidth, s.nPaperHeight);
}

// The settings' printer and page into a toolkit printer: the queue first, since a queue brings
// its own page sizes, then paper, orientation and margins.
void LoadPrinter(QPrinter& printer, const AfxPrinterSettings& s) {
  // A named printer wins over an output file. With neither, the printer stays on the toolkit's
  // default.
  if (!s.strPrinter.IsEmpty()) {
    printer.setPrinterName(FromAnsi(s.strPrinter));
  } else if (!s.strOutput.IsEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Made absolute against the current directory, because the print dialog would take a relative
    // name as lying under the home directory.
    printer.setOutputFileName(QFileInfo(FromAnsi(s.strOutput)).absoluteFilePath());
  }
  // Tenths of a millimetre become millimetres, so 2100 gives 210.0. The size is handed over
  // upright and the orientation set separately; the fuzzy match lets a size within the toolkit's
  // tolerance of a standard paper count as that paper.
  printer.setPageSize(QPageSize(QSizeF(s.nPaperWidth / 10.0, s.nPaperHeight / 10.0), QPageSize::Millimeter, QString(),
                                QPageSize::FuzzyMatch));
  printer.setPageOrientation(s.nOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setPageMargins(QMarginsF(s.rcMargin.left / 10.0, s.rcMargin.top / 10.0, s.rcMargin.right / 10.0,
                                   s.rcMargin.bottom / 10.0),
                         QPageLayout::Millimeter);
}

// What the user chose of the page back into the settings.
void StorePage(const QPrinter& printer, AfxPrinterSettings& s, bool margins) {
  const QPageLayout layout = printer.pageLayout();
  const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
  // Rounded rather than cut, so that 209.97 mm is stored as 2100 and not 2099.
  const int a = static_cast<int>(std::lround(mm.width() * 10)), b = static_cast<int>(std::lround(mm.height() * 10));
  // The smaller side becomes the width, the form OrientedPaper and LoadPrinter expect. The turn of
  // the page lives in nOrientation alone.
  s.nPaperWidth = std::min(a, b);
  s.nPaperHeight = std::max(a, b);
  s.nOrientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  // Without this flag the caller's margins stay as they were, even if the dialog let the user
  // change them.
  if (margins) {
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    s.rcMargin = {static_cast<LONG>(std::lround(m.left() * 10)), static_cast<LONG>(std::lround(m.top() * 10)),
                  static_cast<LONG>(std::lround(m.right() * 10)), static_cast<LONG>(std::lround(m.bottom() * 10))};
  }
}

// And where the pages go: a file of the user's choosing or a queue.
void StoreDestination(const QPrinter& printer, AfxPrinterSettings& s) {
  if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
    // The printer name has to be emptied, since LoadPrinter and QueueOf look at it first and would
    // ignore the file otherwise.
    s.strPrinter.Empty();
    s.strOutput = ToAnsi(printer.outputFileName()).c_str();
  } else {
    // strOutput keeps the last file name here; it has no effect while a printer is named.
    s.strPrinter = ToAnsi(printer.printerName()).c_str();
  }
}

// A file that exists is replaced only when the user says so: asked once, here, in place of the
// toolkit's own question, before the dialog closes (No leaves it open to choose another name). A
// file that cannot be written is left to the job, which says why. Without the toolkit's file
// field or buttons the toolkit asks.
void AskBeforeReplacing(QPrintDialog& dlg, HWND owner) {
  // Both widgets are looked up inside the toolkit's own dialog, the field by its object name. The
  // window test below skips button boxes that belong to a child dialog with a window of its own.
  auto* file = dlg.findChild<QLineEdit*>("filename");
  QDialogButtonBox* buttons = nullptr;
  for (QDialogButtonBox* b : dlg.findChildren<QDialogButtonBox*>())
    if (b->window() == &dlg) buttons = b;
  if (!file || !buttons) return;
  // The toolkit's handler for the OK button is cut off first; left connected, it would answer the
  // same click beside the handler below.
  QObject::disconnect(buttons, SIGNAL(accepted()), &dlg, nullptr);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&dlg, file, owner] {
    // A disabled file field means the pages go to a queue, so there is nothing to replace.
    if (file->isEnabled()) {
      QString path = file->text();
      if (QDir::isRelativePath(path)) path = QDir::homePath() + "/" + path;  // as the dialog takes it
      const QFileInfo info(path);
      // A directory passes without a question, as it is not a file that could be replaced.
      if (info.exists() && !info.isDir()) {
        CString text;
        text.Format(UiText("%s already exists.\nDo you want to replace it?", "%s は既に存在します。\n置き換えますか?"),
                    ToAnsi(path).c_str());
        // Captioned as the dialog it answers for.
        if (::MessageBox(owner, text, ToAnsi(dlg.windowTitle()).c_str(), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) !=
            IDYES)
          return;
      }
    }
    dlg.accept();
  });
}

// The toolkit's dialog opens on a queue even for a printer that writes a file: where the pages
// went last, a file, is chosen again as the dialog shows, with that file's name.
class FileDestinationOnShow : public QObject {
 public:
  // The filter is a child of the dialog, so it is freed with it and the creator need not keep the
  // pointer.
  FileDestinationOnShow(QPrintDialog& dlg, QString path) : QObject(&dlg), m_path(std::move(path)) {
    dlg.installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    // Removed at the first show, so that a later show cannot overwrite what the user has chosen
    // since.
    watched->removeEventFilter(this);
    auto* dlg = static_cast<QPrintDialog*>(watched);
    auto* printers = dlg->findChild<QComboBox*>("printers");
    auto* file = dlg->findChild<QLineEdit*>("filename");
    // The file destination is the list's last entry, after the queues.
    if (printers && file && printers->count() > 0) {
      // The entry is switched before the name is set, so that whatever the switch does to the file
      // field happens first.
      printers->setCurrentIndex(printers->count() - 1);
      file->setText(m_path);
    }
    // The event is only observed; returning false lets the dialog handle its show as usual.
    return false;
  }

 private:
  QString m_path;
};

// The toolkit's print dialog over the settings and the page range; false when cancelled.
bool RunPrintDialog(CWnd* parent, PRINTDLG& pd, const CString& docName, AfxPrinterSettings& s) {
  // pd and s are written only after the dialog is accepted, so a cancel leaves both as the caller
  // passed them.
  EnsureApp();
  QPrinter printer(QPrinter::HighResolution);
  if (!docName.IsEmpty()) printer.setDocName(FromAnsi(docName));
  LoadPrinter(printer, s);
  // A copy count of 0 is raised to 1.
  printer.setCopyCount(std::max<int>(pd.nCopies, 1));
  QPrintDialog dlg(&printer, DialogParent(parent));
  dlg.setOption(QAbstractPrintDialog::PrintToFile, !(pd.Flags & PD_HIDEPRINTTOFILE));
  dlg.setOption(QAbstractPrintDialog::PrintPageRange, !(pd.Flags & PD_NOPAGENUMS));
  dlg.setOption(QAbstractPrintDialog::PrintSelection, !(pd.Flags & PD_NOSELECTION));
  dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  // The document's pages once the caller knows them; a range it asked for, in the order the
  // dialog can show.
  const int minPage = std::max<int>(pd.nMinPage, 1);
  // 0xFFFF stands for a page count not known yet, and the dialog then offers pages up to 9999. A
  // maximum below the minimum is raised to it, which keeps the bounds of the clamps below in
  // order.
  const int maxPage = pd.nMaxPage == 0xFFFF ? 9999 : std::max<int>(pd.nMaxPage, minPage);
  dlg.setMinMax(minPage, maxPage);
  if (pd.Flags & PD_PAGENUMS) {
    // The two ends may come in either order and may lie outside the document: 8 to 3 in a document
    // of pages 1 to 5 is shown as 3 to 5.
    const int from = std::clamp<int>(std::min(pd.nFromPage, pd.nToPage), minPage, maxPage);
    const int to = std::clamp<int>(std::max(pd.nFromPage, pd.nToPage), minPage, maxPage);
    dlg.setPrintRange(QAbstractPrintDialog::PageRange);
    dlg.setFromTo(from, to);
  } else if (pd.Flags & PD_SELECTION) {
    dlg.setPrintRange(QAbstractPrintDialog::Selection);
  } else {
    dlg.setPrintRange(QAbstractPrintDialog::AllPages);
  }
  // The file name is taken back from the printer, where LoadPrinter has already made it absolute.
  if (s.strPrinter.IsEmpty() && !s.strOutput.IsEmpty()) new FileDestinationOnShow(dlg, printer.outputFileName());
  const HWND root = DialogOwner(parent);
  AskBeforeReplacing(dlg, root);
  AfxDialogOwnerScope owner(root);
  NotifyModal(nullptr, true);
  const bool ok = dlg.exec() == QDialog::Accepted;
  // Done before the result is looked at, so that the notice given ahead of exec() is matched after
  // a cancel too.
  NotifyModal(nullptr, false);
  ReturnToDialogRoot(root);
  if (!ok) return false;
  StoreDestination(printer, s);
  StorePage(printer, s, true);
  // The old choice is cleared first, since only the range and selection bits are set again below.
  // PD_PRINTTOFILE is left to CPrintDialog::DoModal, which derives it from the stored settings.
  pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_PRINTTOFILE);
  if (dlg.printRange() == QAbstractPrintDialog::PageRange) {
    pd.Flags |= PD_PAGENUMS;
    pd.nFromPage = static_cast<WORD>(dlg.fromPage());
    pd.nToPage = static_cast<WORD>(dlg.toPage());
  } else if (dlg.printRange() == QAbstractPrintDialog::Selection) {
    pd.Flags |= PD_SELECTION;
  }
  pd.nCopies = static_cast<WORD>(std::max(printer.copyCount(), 1));
  return true;
}

// The toolkit's page set-up over the settings' printer: paper, orientation and, when asked,
// margins; false when cancelled.
bool RunPageSetup(CWnd* parent, AfxPrinterSettings& s, bool margins) {
  EnsureApp();
  QPrinter printer(QPrinter::HighResolution);
  LoadPrinter(printer, s);
  // The dialog edits the local printer object; the settings change only when StorePage runs after
  // an accepted dialog.
  QPageSetupDialog dlg(&printer, DialogParent(parent));
  const HWND root = DialogOwner(parent);
  AfxDialogOwnerScope owner(root);
  NotifyModal(nullptr, true);
  const bool ok = dlg.exec() == QDialog::Accepted;
  NotifyModal(nullptr, false);
  ReturnToDialogRoot(root);
  if (ok) StorePage(printer, s, margins);
  return ok;
}

// The queue the settings print to: the one chosen, else, without a file either, the print
// server's default; empty for a file.
std::string QueueOf(const AfxPrinterSettings& s) {
  if (!s.strPrinter.IsEmpty()) return std::string(s.strPrinter);
  return s.strOutput.IsEmpty() ? DefaultPrintQueue() : std::string();
}

// Message 61702 with the reason the job could not start (or could not be handed over).
void ReportPrintFailure(const CString& why) {
  CString text;
  // The program's own string resource wins; the built-in text serves when there is none.
  if (!text.LoadString(61702)) text = UiText("Failed to start print job.", "印刷ジョブを開始できませんでした。");
  if (!why.IsEmpty()) text += CString("\n") + why;
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}
}  // namespace

// One set of settings shared by the dialogs, print jobs and preview. It is handed out by
// reference, so assigning to the result changes it for all of them; the dialogs work on a copy and
// assign it back on OK.
AfxPrinterSettings& AfxGetPrinterSettings() {
  static AfxPrinterSettings s;
  return s;
}

// ---------------------------------------------------------------- print dialog

CPrintDialog::CPrintDialog(BOOL setupOnly, DWORD flags, CWnd* parent)
    : m_bSetupOnly(setupOnly), m_pParentWnd(parent) {
  m_pd.lStructSize = sizeof(PRINTDLG);
  // A set-up dialog is marked in the flags as well as in m_bSetupOnly, but DoModal decides by the
  // member.
  m_pd.Flags = flags | (setupOnly ? PD_PRINTSETUP : 0);
  m_pd.nFromPage = m_pd.nToPage = 1;
  m_pd.nMinPage = 1;
  // 0xFFFF means the last page is unknown until a view sets it.
  m_pd.nMaxPage = 0xFFFF;
  m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog() {
  // The dialog owns its printer DC. Code that attaches a CDC to it must detach again before the
  // CDC is destroyed, or the DC would be deleted twice.
  if (m_pd.hDC) ::DeleteDC(m_pd.hDC);
}

void CPrintDialog::SetAutoAnswer(INT_PTR r) { g_printAnswer = r; }

// The caller owns the returned DC; null means it could not be made. Paper goes in already turned
// to its orientation.
HDC CPrintDialog::CreatePrinterDC() {
  const AfxPrinterSettings& s = AfxGetPrinterSettings();
  CSize paper = OrientedPaper(s);
  CDC dc;
  const std::string queue = QueueOf(s);
  // A queue, chosen or default, gets a queue DC, and only that one is given the copy count.
  // Otherwise the job becomes a PDF in strOutput, or with a null name when there is neither a
  // default queue nor a file.
  const BOOL made = !queue.empty() ? dc.CreateQueueDC(queue.c_str(), paper.cx, paper.cy, s.nDpi, m_pd.nCopies)
                                   : dc.CreatePdfDC(s.strOutput.IsEmpty() ? nullptr : static_cast<LPCTSTR>(s.strOutput),
                                                    paper.cx, paper.cy, s.nDpi);
  return made ? dc.Detach() : nullptr;
}

BOOL CPrintDialog::GetDefaults() {
  // An earlier DC is released first, so repeated calls do not leak. On failure hDC is left null,
  // which callers test.
  if (m_pd.hDC) ::DeleteDC(m_pd.hDC);
  m_pd.hDC = CreatePrinterDC();
  return m_pd.hDC != nullptr;
}

INT_PTR CPrintDialog::DoModal() {
  INT_PTR r = g_printAnswer;
  // Cleared before anything is shown, so that the answer cannot be used up by a second dialog. A
  // preset answer leaves the stored settings alone.
  g_printAnswer = 0;
  if (!r) {
    // The dialog works on a copy; a cancel therefore leaves the shared settings untouched.
    AfxPrinterSettings s = AfxGetPrinterSettings();
    const bool ok = m_bSetupOnly ? RunPageSetup(m_pParentWnd, s, true) : RunPrintDialog(m_pParentWnd, m_pd, m_strDocName, s);
    if (!ok) return IDCANCEL;
    AfxGetPrinterSettings() = s;
    r = IDOK;
  }
  // Set for shown and preset answers alike. Output counts as a file only when no printer is named
  // and a file is.
  if (r == IDOK && !m_bSetupOnly) {
    const AfxPrinterSettings& s = AfxGetPrinterSettings();
    if (s.strPrinter.IsEmpty() && !s.strOutput.IsEmpty()) m_pd.Flags |= PD_PRINTTOFILE;
    else m_pd.Flags &= ~PD_PRINTTOFILE;
  }
  // When the DC cannot be made, OK turns into a cancel, so a caller that asked for a DC does not
  // get IDOK without one. The settings accepted above stay stored.
  if (r == IDOK && (m_pd.Flags & PD_RETURNDC) && !GetDefaults()) return IDCANCEL;
  return r;
}

// -1 tells the caller that no page range was chosen.
int CPrintDialog::GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
int CPrintDialog::GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }
// The settings' queue or the default one; the name PDF stands in when the pages go to no queue.
CString CPrintDialog::GetDeviceName() const {
  const std::string queue = QueueOf(AfxGetPrinterSettings());
  return queue.empty() ? CString("PDF") : CString(queue.c_str());
}
// For a file this is its path, for a queue the queue's name again. OnFilePrint shows it as the
// output in the status window.
CString CPrintDialog::GetPortName() const {
  const std::string queue = QueueOf(AfxGetPrinterSettings());
  return queue.empty() ? AfxGetPrinterSettings().strOutput : CString(queue.c_str());
}

// The result is not needed: DoModal has already stored accepted settings.
void AfxFilePrintSetup(CWnd* parent) {
  CPrintDialog dlg(TRUE, PD_ALLPAGES, parent);
  dlg.DoModal();
}

// ---------------------------------------------------------------- page set-up

CPageSetupDialog::CPageSetupDialog(DWORD flags, CWnd* parent) : m_pParentWnd(parent) {
  m_psd.lStructSize = sizeof(PAGESETUPDLG);
  // The flags go in before Load, which reads the measuring unit from them.
  m_psd.Flags = flags;
  Load();
}

// Fills the structure from the shared settings, and runs again after an accepted dialog so that
// the members show what was stored.
void CPageSetupDialog::Load() {
  DWORD flags = m_psd.Flags;
  const AfxPrinterSettings& s = AfxGetPrinterSettings();
  // Tenths of a millimetre to the dialog's units.
  auto conv = [&](LONG v) -> LONG {
    // Either hundredths of a millimetre or thousandths of an inch. Adding 127, half of 254, rounds
    // to the nearest: 2100 (210 mm) gives 2100127 / 254 = 8268, or 8.268 inches.
    return (flags & PSD_INHUNDREDTHSOFMILLIMETERS) ? v * 10 : static_cast<LONG>((v * 1000 + 127) / 254);
  };
  CSize paper = OrientedPaper(s);
  m_psd.ptPaperSize = {conv(paper.cx), conv(paper.cy)};
  m_psd.rtMargin = {conv(s.rcMargin.left), conv(s.rcMargin.top), conv(s.rcMargin.right), conv(s.rcMargin.bottom)};
  m_nOrientation = s.nOrientation;
}

void CPageSetupDialog::SetAutoAnswer(INT_PTR r) { g_setupAnswer = r; }

void CPageSetupDialog::GetMargins(LPRECT margins, LPRECT minMargins) const {
  if (margins) *margins = m_psd.rtMargin;
  // The minimum margins are reported as zero for whatever printer is chosen.
  if (minMargins) *minMargins = RECT{0, 0, 0, 0};
}

// There are three ways through: the dialog is shown and edits the copy, a preset IDOK takes the
// values from the structure, and another preset answer is returned with nothing stored.
INT_PTR CPageSetupDialog::DoModal() {
  INT_PTR r = g_setupAnswer;
  g_setupAnswer = 0;
  AfxPrinterSettings s = AfxGetPrinterSettings();
  if (!r) {
    if (!RunPageSetup(m_pParentWnd, s, !(m_psd.Flags & PSD_DISABLEMARGINS))) return IDCANCEL;
    r = IDOK;
  } else if (r == IDOK) {
    // Answered without showing: the structure's values are the user's.
    bool hmm = (m_psd.Flags & PSD_INHUNDREDTHSOFMILLIMETERS) != 0;
    // The reverse of the conversion in Load, rounded with 500: a margin of 1000 (one inch) gives
    // 254500 / 1000 = 254 tenths of a millimetre.
    auto back = [&](LONG v) -> LONG { return hmm ? v / 10 : static_cast<LONG>((v * 254 + 500) / 1000); };
    // Only orientation and margins are taken from the members; the paper size stays as the
    // settings have it.
    s.nOrientation = m_nOrientation;
    s.rcMargin = {back(m_psd.rtMargin.left), back(m_psd.rtMargin.top), back(m_psd.rtMargin.right),
                  back(m_psd.rtMargin.bottom)};
  }
  if (r != IDOK) return r;
  AfxGetPrinterSettings() = s;
  // Brings the members in line with the stored settings, so GetMargins returns what the user
  // accepted.
  Load();
  return IDOK;
}

// ---------------------------------------------------------------- job

CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)) {
  // Makes DoModal create the printer DC that DoPreparePrinting checks for and OnFilePrint draws
  // on.
  m_pPD->m_pd.Flags |= PD_RETURNDC;
  // The first line is for one page shown, the second for two; OnDisplayPageNumber splits them at
  // the line breaks.
  m_strPageDesc = UiText("Page %u\nPages %u-%u\n", "ページ %u\nページ %u-%u\n");
}
// This also deletes the printer DC held by the dialog, so the DC is usable only while the
// CPrintInfo lives.
CPrintInfo::~CPrintInfo() { delete m_pPD; }

BOOL CView::DoPreparePrinting(CPrintInfo* info) {
  CPrintDialog* pd = info->m_pPD;
  if (pd->m_strDocName.IsEmpty()) pd->m_strDocName = GetPrintJobName();
  // Preview and direct printing show no dialog but still need a printer DC, made here from the
  // stored settings.
  if (info->m_bPreview || info->m_bDirect) {
    if (!pd->GetDefaults()) return FALSE;
  } else if (pd->DoModal() != IDOK || !pd->m_pd.hDC) {
    return FALSE;
  }
  // The range the dialog gave, inside the document's pages.
  if (pd->PrintRange()) {
    // With document pages 2 to 8, a range of 1 to 20 becomes 2 to 8. An nMaxPage of 0xFFFF leaves
    // the end as given.
    pd->m_pd.nFromPage = std::max(pd->m_pd.nFromPage, pd->m_pd.nMinPage);
    pd->m_pd.nToPage = std::min(pd->m_pd.nToPage, pd->m_pd.nMaxPage);
  }
  return TRUE;
}

static void SetDrawRect(CDC* dc, CPrintInfo* info) {
  // The whole page in device units, then in logical ones. It has to run after OnPrepareDC, because
  // the conversion uses the mapping that the view sets there.
  info->m_rectDraw.SetRect(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
  dc->DPtoLP(&info->m_rectDraw);
}

// The document's title, else the frame's caption, else an empty string.
CString CView::GetPrintJobName() {
  if (m_pDocument) return m_pDocument->GetTitle();
  CString text;
  if (CFrameWnd* frame = GetParentFrame()) frame->GetWindowText(text);
  return text;
}

namespace {
// The printing-status window (the class library's 30722): the document, printer, output and
// page texts (201-204) and Cancel, whose flag the abort step between pages reads.
class CPrintingDialog : public CWnd {
 public:
  // FALSE means there is no status window. The job goes on without it, which is why OnFilePrint
  // tests GetSafeHwnd before using it.
  BOOL Open(CWnd* parent, LPCTSTR document, LPCTSTR printer, LPCTSTR output) {
    const LPCTSTR app = AfxGetAppName();
    if (!CreateEx(0, nullptr, app ? app : "", WS_POPUP | WS_CAPTION, 0, 0, 320, 150,
                  parent ? parent->GetSafeHwnd() : nullptr, nullptr))
      return FALSE;
    // The fourth text starts empty and is filled by ShowPage. Rows are 20 apart, so the page text
    // with index 3 spans 68 to 86.
    const LPCTSTR texts[4] = {document, printer, output, ""};
    for (int i = 0; i < 4; ++i)
      m_texts[i].Create(texts[i], WS_CHILD | WS_VISIBLE | SS_CENTER, CRect(10, 8 + 20 * i, 310, 26 + 20 * i), this,
                        static_cast<UINT>(201 + i));
    m_cancelButton.Create(UiText("Cancel", "キャンセル"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(120, 96, 200, 120), this,
                          IDCANCEL);
    CenterWindow(parent);
    ShowWindow(SW_SHOW);
    return TRUE;
  }
  void ShowPage(UINT page) {
    CString text;
    text.Format(UiText("Page %u", "ページ %u"), page);
    m_texts[3].SetWindowText(text);
  }
  // Pumps what waits while the job is not cancelled; FALSE once it is.
  BOOL Abort() {
    // A click on Cancel waits in the queue until it is pumped here, so the flag is read again
    // afterwards. Without a status window it stays FALSE and the job runs on.
    if (!m_cancel) AfxPumpPending();
    return !m_cancel;
  }
  // Set by the Cancel command and not reset, so the object serves a single job.
  BOOL m_cancel = FALSE;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == IDCANCEL) {
      m_cancel = TRUE;
      return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
  }

 private:
  CStatic m_texts[4];
  CButton m_cancelButton;
};
}  // namespace

void CView::OnFilePrint() {
  CPrintInfo info;
  if (!OnPreparePrinting(&info)) return;
  // Destruction runs backwards: release detaches the DC, dc goes away empty, and info, declared
  // first, deletes the DC through its print dialog.
  CDC dc;
  dc.Attach(info.m_pPD->m_pd.hDC);
  // The print dialog keeps its DC, also when a printing hook throws.
  struct Release {
    CDC& dc;
    ~Release() { dc.Detach(); }
  } release{dc};
  CString name = GetPrintJobName();
  if (name.GetLength() > 31) name = name.Left(31);
  // The file the print dialog named, or the queue it chose (the DC knows which).
  const CString out = info.m_pPD->GetPortName();
  DOCINFO di{sizeof(DOCINFO), name, nullptr, nullptr, 0};
  // Called before StartDoc, so the failure path below also calls OnEndPrinting to let the view
  // free what it set up here.
  OnBeginPrinting(&dc, &info);
  CPrintingDialog status;
  status.Open(this, name, info.m_pPD->GetDeviceName(), out);
  if (dc.StartDoc(&di) <= 0) {
    OnEndPrinting(&dc, &info);
    // The status window goes before the message box appears. The reason is read while the DC is
    // still attached.
    if (status.GetSafeHwnd()) status.DestroyWindow();
    const CString why = dc.GetPrintError();
    dc.Detach();
    ReportPrintFailure(why);
    return;
  }
  // Read after OnBeginPrinting, where a view can set its page count from the printer DC.
  UINT minP = info.GetMinPage(), maxP = info.GetMaxPage();
  UINT from = info.m_pPD->PrintRange() ? info.GetFromPage() : minP;
  UINT to = info.m_pPD->PrintRange() ? info.GetToPage() : maxP;
  from = std::clamp(from, minP, maxP);
  to = std::clamp(to, minP, maxP);
  // A range that runs backwards prints backwards: from 5 to 3 gives pages 5, 4, 3. The loop ends
  // on equality with the last page, tested after printing, so a range of one page prints once.
  int step = from <= to ? 1 : -1;
  bool failed = false;
  for (UINT page = from; info.m_bContinuePrinting; page += step) {
    info.m_nCurPage = page;
    // The view may clear m_bContinuePrinting here to end a job whose length it did not know.
    // Checking that before StartPage avoids an empty last page.
    OnPrepareDC(&dc, &info);
    if (!info.m_bContinuePrinting) break;
    if (status.GetSafeHwnd()) status.ShowPage(page);
    if (dc.StartPage() <= 0) { failed = true; break; }
    // Whatever OnPrint selects or sets on the DC is undone before the page ends, so the next page
    // does not inherit it.
    int saved = dc.SaveDC();
    SetDrawRect(&dc, &info);
    OnPrint(&dc, &info);
    dc.RestoreDC(saved);
    // Cancel takes effect here, between pages. It ends in AbortDoc instead of EndDoc and counts as
    // handed over below, so the user gets no failure message for their own cancel.
    if (dc.EndPage() <= 0 || !status.Abort()) { failed = true; break; }
    if (page == to) break;
  }
  // A finished document goes to its file or queue now; when that fails the user hears why.
  const bool handedOver = failed ? (dc.AbortDoc(), true) : dc.EndDoc() > 0;
  OnEndPrinting(&dc, &info);
  if (status.GetSafeHwnd()) status.DestroyWindow();
  const CString why = dc.GetPrintError();
  dc.Detach();
  if (!handedOver) ReportPrintFailure(why);
}

// ---------------------------------------------------------------- preview

void CView::OnFilePrintPreview() {
  // The state belongs to this function until DoPrintPreview succeeds; from then on the preview
  // view deletes it.
  auto* state = new CPrintPreviewState;
  if (!DoPrintPreview(AFX_IDD_PREVIEW_TOOLBAR, this, RUNTIME_CLASS(CPreviewView), state)) {
    AfxMessageBox("Unable to start print preview.");
    delete state;
  }
}

BOOL CView::DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* cls, CPrintPreviewState* state) {
  CFrameWnd* frame = GetParentFrame();
  if (!frame || !cls || !pPrintView || !state) return FALSE;
  CObject* obj = cls->CreateObject();
  // The class is chosen by the caller, so the object is checked before the cast, and an object of
  // another kind is deleted.
  auto* view = obj && obj->IsKindOf(RUNTIME_CLASS(CPreviewView)) ? static_cast<CPreviewView*>(obj) : nullptr;
  if (!view) {
    delete obj;
    return FALSE;
  }
  // Remembered so that OnEndPrintPreview can make this view active again.
  state->pViewActiveOld = frame->GetActiveView();
  view->m_pOrigView = this;
  view->m_nToolBarID = nIDResource;
  view->m_pDocument = m_pDocument;
  CRect rc;
  // The preview is created over the rectangle of this view, in the frame's client coordinates.
  GetWindowRect(&rc);
  frame->ScreenToClient(&rc);
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, frame, AFX_IDW_PANE_LAST)) {
    // A window that failed in WM_CREATE has deleted its view already; the caller keeps the state.
    return FALSE;
  }
  // Handed over only once the window exists: a view that died during creation would have deleted
  // the state, which the caller deletes as well on failure.
  view->m_pPreviewState = state;
  if (!view->SetPrintView(pPrintView)) {
    // Taken back before the window goes, since the view's destructor would otherwise delete the
    // state that the caller still owns.
    view->m_pPreviewState = nullptr;
    view->DestroyWindow();
    return FALSE;
  }
  // The preview takes the main pane's place until it closes.
  ShowWindow(SW_HIDE);
  // The two views trade control IDs. RecalcLayout lays panes out by ID, so the preview gets the
  // main pane's area and the hidden view gives it up.
  SetDlgCtrlID(AFX_IDW_PANE_LAST);
  view->SetDlgCtrlID(static_cast<int>(state->nIDMainPane));
  frame->SetActiveView(view);
  frame->RecalcLayout();
  view->SetCurrentPage(view->m_pPreviewInfo->m_nCurPage, TRUE);
  return TRUE;
}

void CView::OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT, CPreviewView* view) {
  // The view ends printing first, while the preview's DC and print info still exist.
  OnEndPrinting(dc, info);
  CFrameWnd* frame = GetParentFrame();
  CPrintPreviewState* state = view->m_pPreviewState;
  view->ShowWindow(SW_HIDE);
  view->SetDlgCtrlID(AFX_IDW_PANE_LAST);
  SetDlgCtrlID(static_cast<int>(state ? state->nIDMainPane : AFX_IDW_PANE_FIRST));
  ShowWindow(SW_SHOW);
  if (frame) {
    // The formerly active view is preferred, else this one. If it now sits under another frame,
    // that frame is activated instead of making it active here.
    CView* old = state && state->pViewActiveOld ? state->pViewActiveOld : this;
    if (old->GetParentFrame() == frame) frame->SetActiveView(old);
    else if (CFrameWnd* other = old->GetParentFrame()) other->ActivateFrame();
  }
  // The preview's destructor deletes the DC, the print info and the state. After this call dc,
  // info, state and view must not be used; frame was fetched earlier for that reason.
  view->DestroyWindow();
  if (frame) {
    frame->RecalcLayout();
    // Replaces the page numbers that OnDisplayPageNumber left in the frame's message line.
    frame->SendMessage(WM_SETMESSAGESTRING, 0xE001);
  }
}

// Lets DoPrintPreview create the view from its runtime class and check its kind.
IMPLEMENT_DYNCREATE(CPreviewView, CScrollView)

BEGIN_MESSAGE_MAP(CPreviewView, CScrollView)
  ON_COMMAND(AFX_ID_PREVIEW_CLOSE, &CPreviewView::OnPreviewClose)
  ON_COMMAND(AFX_ID_PREVIEW_NUMPAGE, &CPreviewView::OnNumPageChange)
  ON_COMMAND(AFX_ID_PREVIEW_NEXT, &CPreviewView::OnNextPage)
  ON_COMMAND(AFX_ID_PREVIEW_PREV, &CPreviewView::OnPrevPage)
  ON_COMMAND(AFX_ID_PREVIEW_PRINT, &CPreviewView::OnPreviewPrint)
  ON_COMMAND(AFX_ID_PREVIEW_ZOOMIN, &CPreviewView::OnZoomIn)
  ON_COMMAND(AFX_ID_PREVIEW_ZOOMOUT, &CPreviewView::OnZoomOut)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NUMPAGE, &CPreviewView::OnUpdateNumPageChange)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NEXT, &CPreviewView::OnUpdateNextPage)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_PREV, &CPreviewView::OnUpdatePrevPage)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMIN, &CPreviewView::OnUpdateZoomIn)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMOUT, &CPreviewView::OnUpdateZoomOut)
  ON_WM_LBUTTONDOWN()
  ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
// The tool bar passes its buttons' commands to the preview.
// Bar and buttons belong to their windows: they go when the preview's window does.
class CPreviewBar : public CWnd {
 public:
  CWnd* m_pTarget = nullptr;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override {
    // A command the preview does not handle falls through to the window's default handling, as it
    // does with no target set.
    return m_pTarget ? m_pTarget->OnCmdMsg(LOWORD(wp), CN_COMMAND, nullptr, nullptr) || CWnd::OnCommand(wp, lp)
                     : CWnd::OnCommand(wp, lp);
  }

 protected:
  // The bar deletes itself with its window, so it must be made with new and its pointer dropped
  // once the window is destroyed.
  void PostNcDestroy() override { delete this; }
};
class CPreviewButton : public CButton {
 protected:
  void PostNcDestroy() override { delete this; }
};
}  // namespace

CPreviewView::CPreviewView() = default;
CPreviewView::~CPreviewView() {
  // The DC goes first: it draws into the m_page bitmap, a member that is destroyed only after this
  // body.
  delete m_pPreviewDC;
  delete m_pPreviewInfo;
  delete m_pPreviewState;
}

// Prepares the print view for preview and builds the tool bar. On FALSE, what was already made
// stays in the members and is freed by the destructor.
BOOL CPreviewView::SetPrintView(CView* pPrintView) {
  m_pPrintView = pPrintView;
  delete m_pPreviewInfo;
  m_pPreviewInfo = new CPrintInfo;
  m_pPreviewInfo->m_bPreview = TRUE;
  if (!pPrintView->OnPreparePrinting(m_pPreviewInfo)) return FALSE;
  const AfxPrinterSettings& s = AfxGetPrinterSettings();
  CSize paper = OrientedPaper(s);
  m_pPreviewDC = new CDC;
  if (!m_pPreviewDC->CreatePreviewDC(&m_page, paper.cx, paper.cy, 100)) return FALSE;
  pPrintView->OnBeginPrinting(m_pPreviewDC, m_pPreviewInfo);
  if (m_pPreviewDC->StartDoc("Preview") <= 0) return FALSE;
  // A document known to have one page is not offered the two-page layout.
  m_nMaxPages = m_pPreviewInfo->GetMaxPage() == 1 ? 1 : 2;
  // A request for 0 pages becomes 1, and one for 2 drops to 1 when the document has a single page.
  m_nPages = std::min(std::max(m_pPreviewInfo->m_nNumPreviewPages, 1u), m_nMaxPages);
  m_nZoomOutPages = m_nPages;
  // The tool bar: the template's buttons, or the standard ones.
  auto* bar = new CPreviewBar;
  bar->m_pTarget = this;
  CRect rc;
  GetClientRect(&rc);
  // Created one unit high; LayoutToolBar gives it its real height once the controls are known.
  bar->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, rc.Width(), 1), this, 1);
  CSize size;
  if (!CreateDialogControls(bar, m_nToolBarID, &size)) {
    static const struct { UINT id; const char* text; const char* japanese; } kButtons[] = {
        {AFX_ID_PREVIEW_PRINT, "&Print...", "印刷(&P)..."}, {AFX_ID_PREVIEW_NEXT, "&Next Page", "次ページ(&N)"},
        {AFX_ID_PREVIEW_PREV, "Pre&v. Page", "前ページ(&V)"}, {AFX_ID_PREVIEW_NUMPAGE, "&Two Page", "2ページ(&T)"},
        {AFX_ID_PREVIEW_ZOOMIN, "Zoom &In", "拡大(&I)"}, {AFX_ID_PREVIEW_ZOOMOUT, "Zoom &Out", "縮小(&O)"},
        {AFX_ID_PREVIEW_CLOSE, "&Close", "閉じる(&C)"}};
    // Buttons are 76 wide at a pitch of 80, starting at 4. The seven of them leave x at 564, so
    // the bar measures 564 x 28.
    int x = 4;
    for (const auto& b : kButtons) {
      auto* btn = new CPreviewButton;
      btn->Create(UiText(b.text, b.japanese), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(x, 3, x + 76, 25), bar, b.id);
      x += 80;
    }
    size = CSize(x, 28);
  }
  m_nBarHeight = size.cy;
  m_pToolBar = bar;
  LayoutToolBar();
  return TRUE;
}

void CPreviewView::LayoutToolBar() {
  // The view can be sized before SetPrintView has built the bar, and after OnPreviewClose has
  // dropped it.
  if (!m_pToolBar) return;
  CRect rc;
  GetClientRect(&rc);
  m_pToolBar->MoveWindow(0, 0, rc.Width(), m_nBarHeight);
}

void CPreviewView::OnSize(UINT, int, int) {
  LayoutToolBar();
  // The page rectangles depend on the client area, so the pages are drawn anew at each size.
  Invalidate();
}

void CPreviewView::UpdateToolBar() {
  if (!m_pToolBar) return;
  struct Item { UINT id; BOOL on; };
  const CString two = UiText("&Two Page", "2ページ(&T)"), one = UiText("&One Page", "1ページ(&O)");
  // While zoomed in m_nPages is 1, so the label follows the page count that zooming out will bring
  // back.
  UINT shown = m_nZoomState == ZOOM_OUT ? m_nPages : m_nZoomOutPages;
  // The button names what a press leads to: with one page shown it reads Two Page.
  if (CWnd* b = m_pToolBar->GetDlgItem(AFX_ID_PREVIEW_NUMPAGE)) b->SetWindowText(shown == 1 ? two : one);
  const Item items[] = {{AFX_ID_PREVIEW_NEXT, CanNext()},
                        {AFX_ID_PREVIEW_PREV, CanPrev()},
                        {AFX_ID_PREVIEW_ZOOMIN, m_nZoomState != ZOOM_IN},
                        {AFX_ID_PREVIEW_ZOOMOUT, m_nZoomState != ZOOM_OUT},
                        {AFX_ID_PREVIEW_NUMPAGE, CanChangeNumPages()}};
  for (const Item& it : items)
    if (CWnd* b = m_pToolBar->GetDlgItem(static_cast<int>(it.id))) b->EnableWindow(it.on);
}

void CPreviewView::SetCurrentPage(UINT nPage, BOOL) {
  // The upper bound is raised to at least the lower one, as clamp requires. Page moves and zoom
  // changes pass through here, so their callers may ask for a page outside the document.
  UINT minP = m_pPreviewInfo->GetMinPage(), maxP = std::max(m_pPreviewInfo->GetMaxPage(), minP);
  m_nCurrentPage = std::clamp(nPage, minP, maxP);
  m_pPreviewInfo->m_nCurPage = m_nCurrentPage;
  UpdateToolBar();
  OnDisplayPageNumber(m_nCurrentPage, m_nZoomState == ZOOM_OUT ? m_nPages : 1);
  Invalidate();
}

void CPreviewView::SetZoomState(UINT nNewState, UINT nPage, CPoint point) {
  // The zoom states are consecutive numbers ending at ZOOM_IN, which lets the callers step by one;
  // a larger value is ignored.
  if (nNewState > ZOOM_IN) return;
  if (m_nZoomState == ZOOM_OUT && nNewState != ZOOM_OUT) {
    // Zooming in on the clicked page of two.
    m_nZoomOutPages = m_nPages;
    // Tested while both pages still count, because PageRect depends on m_nPages. With pages 3 and
    // 4 shown, a click on the right one zooms in on 4.
    if (m_nPages == 2 && PageRect(1).PtInRect(point)) ++nPage;
    m_nPages = 1;
  } else if (nNewState == ZOOM_OUT) {
    // Zooming out brings back the one- or two-page layout that was in use before zooming in.
    m_nPages = m_nZoomOutPages;
  }
  m_nZoomState = nNewState;
  SetCurrentPage(nPage, TRUE);
}

CRect CPreviewView::PageRect(UINT i) const {
  CRect rc;
  GetClientRect(&rc);
  rc.top += m_nBarHeight;
  rc.DeflateRect(8, 8);
  // The fallback sizes serve until SetPrintView has made the preview DC.
  CSize page(m_pPreviewDC ? m_pPreviewDC->GetDeviceCaps(HORZRES) : 827,
             m_pPreviewDC ? m_pPreviewDC->GetDeviceCaps(VERTRES) : 1169);
  int n = static_cast<int>(m_nPages);
  int w, h;
  if (m_nZoomState == ZOOM_OUT) {
    // Whole pages fit the area side by side.
    int availW = std::max((rc.Width() - 8 * (n - 1)) / n, 1);
    // Height decides first. For two pages of 827 x 1169 in an area 800 wide and 500 high, each may
    // be 396 wide and gets 353 x 500. At a height of 700 the width would be 495, so it is held to
    // 396 and the height becomes 559.
    h = std::max(rc.Height(), 1);
    w = static_cast<int>(static_cast<int64_t>(page.cx) * h / std::max<LONG>(page.cy, 1));
    if (w > availW) {
      w = availW;
      h = static_cast<int>(static_cast<int64_t>(page.cy) * w / std::max<LONG>(page.cx, 1));
    }
  } else {
    int scale = m_nZoomState == ZOOM_MIDDLE ? 2 : 3;  // halves: 1x and 1.5x the page image
    w = page.cx * scale / 2;
    h = page.cy * scale / 2;
  }
  int total = w * n + 8 * (n - 1);
  // The row of pages is centred, but starts at the left edge when it is wider than the pane. Page
  // i is moved right by its width plus the gap of 8.
  int x = rc.left + std::max((rc.Width() - total) / 2, 0) + static_cast<int>(i) * (w + 8);
  return CRect(x, rc.top, x + w, rc.top + h);
}

void CPreviewView::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, ::GetSysColor(COLOR_APPWORKSPACE));
  // Before SetPrintView has finished there may be only the background to paint.
  if (!m_pPreviewDC || !m_pPrintView) return;
  UINT maxP = m_pPreviewInfo->GetMaxPage();
  for (UINT i = 0; i < m_nPages; ++i) {
    UINT page = m_nCurrentPage + i;
    // With two pages shown at the end of the document, the second place stays empty.
    if (page > maxP) break;
    m_pPreviewInfo->m_nCurPage = page;
    // Set again for each page, since OnPrepareDC may have cleared it during an earlier one.
    m_pPreviewInfo->m_bContinuePrinting = TRUE;
    if (m_pPreviewDC->StartPage() <= 0) break;
    // Saved before OnPrepareDC, so that the mapping the view sets is undone too; the same DC draws
    // the next page.
    int saved = m_pPreviewDC->SaveDC();
    m_pPrintView->OnPrepareDC(m_pPreviewDC, m_pPreviewInfo);
    if (!m_pPreviewInfo->m_bContinuePrinting) {
      // A started page is ended even when the view declines it, so that StartPage and EndPage stay
      // paired.
      m_pPreviewDC->RestoreDC(saved);
      m_pPreviewDC->EndPage();
      break;
    }
    SetDrawRect(m_pPreviewDC, m_pPreviewInfo);
    m_pPrintView->OnPrint(m_pPreviewDC, m_pPreviewInfo);
    m_pPreviewDC->RestoreDC(saved);
    m_pPreviewDC->EndPage();
    CRect r = PageRect(i);
    // The page is copied at the bitmap's real size and scaled to the rectangle from PageRect.
    BITMAP bm{};
    m_page.GetBitmap(&bm);
    {
      // Released before the next page is drawn into the bitmap.
      CDC mem;
      mem.CreateCompatibleDC(pDC);
      mem.SelectObject(&m_page);
      // The page is shrunk to the pane: averaged, so that its thin lines stay visible.
      const int stretch = pDC->SetStretchBltMode(HALFTONE);
      pDC->StretchBlt(r.left, r.top, r.Width(), r.Height(), &mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
      pDC->SetStretchBltMode(stretch);
      mem.DeleteDC();
    }
    // The black frame lies one pixel outside the page image and covers none of it.
    pDC->Draw3dRect(r.left - 1, r.top - 1, r.Width() + 2, r.Height() + 2, RGB(0, 0, 0), RGB(0, 0, 0));
  }
  // The loop has moved the page number along; it is put back to the first page shown.
  m_pPreviewInfo->m_nCurPage = m_nCurrentPage;
}

void CPreviewView::OnDisplayPageNumber(UINT nPage, UINT nPagesDisplayed) {
  CString desc = m_pPreviewInfo->m_strPageDesc;
  // The text "Page %u\nPages %u-%u\n" splits into "Page %u" and "Pages %u-%u". A description
  // without a line break serves for both cases.
  int nl = desc.Find('\n');
  CString one = nl < 0 ? desc : desc.Left(nl);
  CString two = nl < 0 ? desc : desc.Mid(nl + 1);
  if (int e = two.Find('\n'); e >= 0) two = two.Left(e);
  CString text;
  // The single form is also used when the second place is empty past the last page. Otherwise page
  // 4 gives "Pages 4-5".
  if (nPagesDisplayed == 1 || nPage + 1 > m_pPreviewInfo->GetMaxPage()) text.Format(one, nPage);
  else text.Format(two, nPage, nPage + 1);
  // The message carries a pointer to the local text, which works because SendMessage returns only
  // after it has been handled.
  if (CFrameWnd* f = GetParentFrame()) f->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(text)));
}

void CPreviewView::OnPreviewClose() {
  // The bar deletes itself with its window, so the pointer is cleared at once and the layout and
  // update methods then skip it.
  if (m_pToolBar) {
    m_pToolBar->DestroyWindow();
    m_pToolBar = nullptr;
  }
  m_pPreviewInfo->m_nCurPage = m_nCurrentPage;
  // This destroys the preview window and the view with it, so nothing may touch a member
  // afterwards.
  m_pOrigView->OnEndPrintPreview(m_pPreviewDC, m_pPreviewInfo, CPoint(0, 0), this);
}
void CPreviewView::OnPreviewPrint() {
  // Copied to a local because OnPreviewClose ends this object. The print command then goes to the
  // frame, with the original view back in place.
  CView* orig = m_pOrigView;
  OnPreviewClose();
  if (CFrameWnd* f = orig ? orig->GetParentFrame() : nullptr) f->SendMessage(WM_COMMAND, ID_FILE_PRINT);
}
// Moves by one page even with two shown, so 1-2 becomes 2-3. SetCurrentPage stops it at the last
// page.
void CPreviewView::OnNextPage() { SetCurrentPage(m_nCurrentPage + 1, TRUE); }
// The page number is unsigned, so the step back is held at 1 rather than passing through 0.
void CPreviewView::OnPrevPage() { SetCurrentPage(m_nCurrentPage > 1 ? m_nCurrentPage - 1 : 1, TRUE); }
void CPreviewView::OnNumPageChange() {
  // Switches between 1 and 2. The choice is kept for the next zoom out and in the print info.
  m_nPages = 3 - m_nPages;
  m_nZoomOutPages = m_nPages;
  m_pPreviewInfo->m_nNumPreviewPages = m_nPages;
  SetCurrentPage(m_nCurrentPage, TRUE);
}
void CPreviewView::OnZoomIn() {
  // The point (0, 0) lies outside the page rectangles, so zooming by command keeps to the current
  // page and does not pick the right-hand one.
  if (m_nZoomState < ZOOM_IN) SetZoomState(m_nZoomState + 1, m_nCurrentPage, CPoint(0, 0));
}
void CPreviewView::OnZoomOut() {
  if (m_nZoomState > ZOOM_OUT) SetZoomState(m_nZoomState - 1, m_nCurrentPage, CPoint(0, 0));
}
void CPreviewView::OnLButtonDown(UINT, CPoint point) {
  // Clicks go round the zoom states: out, middle, in and out again. The point picks the page when
  // two are shown.
  SetZoomState(m_nZoomState == ZOOM_IN ? static_cast<UINT>(ZOOM_OUT) : m_nZoomState + 1, m_nCurrentPage, point);
}
// Compares the last page shown with the last of the document: pages 3-4 of 4 give 4 < 4, so there
// is no next page.
BOOL CPreviewView::CanNext() const { return m_nCurrentPage + m_nPages - 1 < m_pPreviewInfo->GetMaxPage(); }
BOOL CPreviewView::CanPrev() const { return m_nCurrentPage > m_pPreviewInfo->GetMinPage(); }
BOOL CPreviewView::CanChangeNumPages() const {
  // The switch works only with whole pages shown. A layout of two can still go back to one when
  // the document has shrunk to a single page.
  return m_nZoomState == ZOOM_OUT && m_nMaxPages != 1 && (m_pPreviewInfo->GetMaxPage() > 1 || m_nPages > 1);
}
// The update handlers use the same conditions as UpdateToolBar, so menu items and the bar's
// buttons agree.
void CPreviewView::OnUpdateNumPageChange(CCmdUI* ui) { ui->Enable(CanChangeNumPages()); }
void CPreviewView::OnUpdateNextPage(CCmdUI* ui) { ui->Enable(CanNext()); }
void CPreviewView::OnUpdatePrevPage(CCmdUI* ui) { ui->Enable(CanPrev()); }
void CPreviewView::OnUpdateZoomIn(CCmdUI* ui) { ui->Enable(m_nZoomState != ZOOM_IN); }
void CPreviewView::OnUpdateZoomOut(CCmdUI* ui) { ui->Enable(m_nZoomState != ZOOM_OUT); }
