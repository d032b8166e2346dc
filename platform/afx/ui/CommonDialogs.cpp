// The file and colour dialogs.
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/MessageBoxOwner.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/afx/ui/internal/ControlKit.h"
#include "platform/afx/ui/internal/DialogTemplate.h"

using namespace zep::ui;


// ---------------------------------------------------------------- common dialogs

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

static CString g_fileAnswer;
static bool g_hasFileAnswer = false;
static DWORD g_answerType = 0;

static CString g_answeredTitle;

void CFileDialog::SetAutoAnswer(LPCTSTR paths, DWORD typeIndex) {
  g_fileAnswer = paths ? paths : "";
  g_hasFileAnswer = paths != nullptr;
  g_answerType = typeIndex;
}

CString CFileDialog::AnsweredTitle() { return g_answeredTitle; }

CString CFileDialog::GetTitle() const {
  if (m_ofn.lpstrTitle) return m_ofn.lpstrTitle;
  return m_bOpen ? "Open" : "Save As";
}

// "a|b|c" -> the list a, b, c.
static void SplitAnswer(const CString& all, CStringList* out) {
  int start = 0;
  for (;;) {
    int bar = all.Find('|', start);
    out->AddTail(all.Mid(start, bar < 0 ? all.GetLength() - start : bar - start));
    if (bar < 0) break;
    start = bar + 1;
  }
}

static QStringList FilterPatterns(const QString& list);

namespace {
// The toolkit's own file dialog. Opening, a typed name without an extension that names no file
// is tried with the dialog's default extension, then with the extensions of the type shown,
// before the dialog refuses it: "mybank" with "Effect Bank (*.fxb)" shown opens mybank.fxb.
class ToolkitFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  // The dialog's default extension, with or without its dot; empty: none.
  void SetDefaultExtension(const QString& extension) {
    m_defaultExtension = extension;
    while (m_defaultExtension.startsWith('.')) m_defaultExtension.remove(0, 1);
  }
  void accept() override {
    const QStringList typed = selectedFiles();
    if (acceptMode() == AcceptOpen && fileMode() == ExistingFile && typed.size() == 1) {
      // The name field takes the file's whole path (selectFile leaves a field that has the focus).
      const QString found = WithExistingExtension(typed[0]);
      auto* field = findChild<QLineEdit*>("fileNameEdit");
      if (found != typed[0] && field) field->setText(found);
    }
    QFileDialog::accept();
  }

 private:
  QString WithExistingExtension(const QString& path) const {
    const QFileInfo typed(path);
    if (typed.exists() || typed.fileName().isEmpty() || typed.fileName().contains('.')) return path;
    QStringList extensions;
    if (!m_defaultExtension.isEmpty()) extensions << m_defaultExtension;
    // The patterns the toolkit filters by, in the type's last parentheses; "*.*" names none.
    const QString type = selectedNameFilter();
    const qsizetype open = type.lastIndexOf('('), close = type.lastIndexOf(')');
    if (open >= 0 && close > open)
      for (const QString& p : FilterPatterns(type.mid(open + 1, close - open - 1))) {
        const QString e = p.mid(2);
        if (p.startsWith("*.") && !e.isEmpty() && !e.contains('*') && !e.contains('?')) extensions << e;
      }
    for (const QString& e : extensions)
      if (QFileInfo(path + "." + e).isFile()) return path + "." + e;
    return path;
  }
  QString m_defaultExtension;
};

// The toolkit's file dialog with a panel of the program's, asking its owner before it closes on
// a chosen name.
class PanelFileDialog : public ToolkitFileDialog {
 public:
  using ToolkitFileDialog::ToolkitFileDialog;
  std::function<bool()> accepting;  // false keeps the dialog open
  void done(int result) override {
    if (result == QDialog::Accepted && accepting && !accepting()) return;
    QFileDialog::done(result);
  }
};
// The panel dialog running now: its OK and Cancel keys act on the file dialog around it.
QPointer<QFileDialog> g_running;
}  // namespace

CFileDialog::CFileDialog(BOOL open, LPCTSTR ext, LPCTSTR name, DWORD flags, LPCTSTR filter, CWnd* parent)
    : CDialog(static_cast<UINT>(0), parent), m_bOpen(open), m_strDefExt(ext), m_strFileName(name), m_strFilter(filter) {
  m_ofn.Flags = flags;
}

// The patterns of a filter, each once, compared without letter case: "*.a;*.b" or "*.a *.b".
static QStringList FilterPatterns(const QString& list) {
  QStringList out;
  for (const QString& p : list.split(QRegularExpression("[;\\s]+"), Qt::SkipEmptyParts))
    if (!out.contains(p, Qt::CaseInsensitive)) out << p;
  return out;
}

// "Name (*.a)|*.a|All|*.*||" -> "Name (*.a);;All (*.*)": each pattern shows once. A name that
// ends with its own patterns in parentheses is shown as it is; one ending with other patterns
// has them replaced, any other name gets them added: the toolkit filters by the last
// parentheses, which thus hold the filter's real patterns.
static QString QtFilter(const CString& f) {
  QStringList parts = FromAnsi(f).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    const QStringList patterns = FilterPatterns(parts[i + 1]);
    QString name = parts[i].trimmed();
    const qsizetype open = name.lastIndexOf('(');
    if (open >= 0 && name.endsWith(')')) {
      const QString inside = name.mid(open + 1, name.size() - open - 2);
      const QStringList named = FilterPatterns(inside);
      bool same = named.size() == patterns.size();
      for (const QString& p : patterns) same = same && named.contains(p, Qt::CaseInsensitive);
      if (same) {
        out << name;
        continue;
      }
      if (inside.contains('*')) name = name.left(open).trimmed();
    }
    out << name + " (" + patterns.join(' ') + ")";
  }
  return out.join(";;");
}

// A saved name without an extension gets the default one.
static CString WithDefaultExtension(CString p, BOOL open, const CString& defExt) {
  if (!open && !defExt.IsEmpty() && p.ReverseFind('.') <= std::max(p.ReverseFind('/'), 0)) p += "." + defExt;
  return p;
}

// The extension a saved name without one gets: the first pattern of the chosen type when it
// names one ("*.mid"), else the default extension; none when the dialog has no default.
static CString AddedExtension(const CString& filter, DWORD index, CString defExt) {
  defExt.TrimLeft('.');
  if (defExt.IsEmpty() || index < 1) return defExt;
  const QStringList parts = FromAnsi(filter).split('|');
  const qsizetype at = 2 * static_cast<qsizetype>(index) - 1;
  if (at >= parts.size() || parts[at - 1].isEmpty()) return defExt;
  const QStringList patterns = FilterPatterns(parts[at]);
  if (patterns.isEmpty() || !patterns[0].startsWith("*.")) return defExt;
  const QString e = patterns[0].mid(2);
  if (e.isEmpty() || e.contains('*') || e.contains('?') || e.contains('.')) return defExt;
  return zep::ui::ToAnsi(e).c_str();
}

// Paths as the toolkit gives them, the default extension added to a name without one.
static void ChosenPaths(const QStringList& chosen, BOOL open, const CString& defExt, CStringList* out) {
  out->RemoveAll();
  for (const QString& c : chosen)
    if (!c.isEmpty()) out->AddTail(WithDefaultExtension(zep::ui::ToAnsi(c).c_str(), open, defExt));
}

// The test answer's paths, as the dialog would give them.
static void AnswerPaths(BOOL open, const CString& defExt, CStringList* out) {
  CStringList answered;
  SplitAnswer(g_fileAnswer, &answered);
  out->RemoveAll();
  for (POSITION at = answered.GetHeadPosition(); at;) out->AddTail(WithDefaultExtension(answered.GetNext(at), open, defExt));
}

INT_PTR CFileDialog::Finish() {
  m_ofn.Flags &= ~OFN_EXTENSIONDIFFERENT;
  if (m_paths.IsEmpty()) return IDCANCEL;
  CString expected = m_strDefExt;
  expected.TrimLeft('.');
  if (!expected.IsEmpty() && GetFileExt().CompareNoCase(expected) != 0) m_ofn.Flags |= OFN_EXTENSIONDIFFERENT;
  return IDOK;
}

// The top-level window a dialog without a parent of its own belongs to: the window the user
// works in (the active one, which the command that opens the dialog came from), else the main
// window; as the class library's safe owner is the frame that routes the command.
static HWND SafeDialogRoot(CWnd* parent) {
  HWND root = parent ? ::GetAncestor(parent->GetSafeHwnd(), GA_ROOT) : ::GetActiveWindow();
  if (!root)
    if (CWnd* main = AfxGetMainWnd()) root = ::GetAncestor(main->GetSafeHwnd(), GA_ROOT);
  return root;
}

// After the dialog: the window it belonged to is the active window again, on top, so that the
// window manager does not hand the focus to another of the program's windows.
void ReturnToDialogRoot(HWND root) {
  if (root && ::IsWindow(root) && ::IsWindowVisible(root) && ::IsWindowEnabled(root)) ::SetForegroundWindow(root);
}

QWidget* DialogParent(CWnd* parent) {
  QWidget* pw = ParentWidget(SafeDialogRoot(parent));
  return pw ? pw->window() : nullptr;
}

// The top-level window a toolkit dialog given `parent` sits over (not whichever is active once
// the dialog runs: a watcher that disabled that one would disable the dialog with it), or null.
HWND DialogOwner(CWnd* parent) {
  const HWND root = SafeDialogRoot(parent);
  return root && ParentWidget(root) ? root : nullptr;
}

INT_PTR CFileDialog::DoModal() {
  m_paths.RemoveAll();
  if ((m_ofn.Flags & OFN_ENABLETEMPLATE) && m_ofn.lpTemplateName) return RunWithPanel();
  if (g_hasFileAnswer) {
    g_hasFileAnswer = false;
    g_answeredTitle = GetTitle();
    if (g_fileAnswer.IsEmpty()) return Finish();
    if (g_answerType) m_ofn.nFilterIndex = g_answerType;
    AnswerPaths(m_bOpen, AddedExtension(m_strFilter, m_ofn.nFilterIndex, m_strDefExt), &m_paths);
    return Finish();
  }
  EnsureApp();
  QWidget* pw = DialogParent(m_pParentWnd);
  QString dir = m_ofn.lpstrInitialDir ? FromAnsi(m_ofn.lpstrInitialDir) : QString();
  QString start = m_strFileName.IsEmpty() ? dir : (dir.isEmpty() ? FromAnsi(m_strFileName) : dir + "/" + FromAnsi(m_strFileName));
  const QString title = FromAnsi(GetTitle());
  const HWND root = DialogOwner(m_pParentWnd);
  AfxDialogOwnerScope owner(root);
  NotifyModal(nullptr, true);
  QStringList chosen;
  // The type shown first is the one nFilterIndex names; the one chosen comes back in it.
  const QString filter = QtFilter(m_strFilter);
  const QStringList types = filter.split(";;");
  QString type = m_ofn.nFilterIndex >= 1 && m_ofn.nFilterIndex <= static_cast<DWORD>(types.size())
                     ? types[static_cast<int>(m_ofn.nFilterIndex) - 1]
                     : QString();
  if (m_bOpen) {
    ToolkitFileDialog dialog(pw, title, start, filter);
    dialog.setFileMode(m_ofn.Flags & OFN_ALLOWMULTISELECT ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.SetDefaultExtension(FromAnsi(m_strDefExt));
    if (!type.isEmpty()) dialog.selectNameFilter(type);
    if (dialog.exec() == QDialog::Accepted) {
      chosen = dialog.selectedFiles();
      type = dialog.selectedNameFilter();
    }
  } else {
    chosen << QFileDialog::getSaveFileName(pw, title, start, filter, &type);
  }
  NotifyModal(nullptr, false);
  ReturnToDialogRoot(root);
  if (types.contains(type)) m_ofn.nFilterIndex = static_cast<DWORD>(types.indexOf(type) + 1);
  ChosenPaths(chosen, m_bOpen, AddedExtension(m_strFilter, m_ofn.nFilterIndex, m_strDefExt), &m_paths);
  return Finish();
}

BOOL CFileDialog::CreatePanel() {
  const UINT id = IS_INTRESOURCE(m_ofn.lpTemplateName) ? static_cast<UINT>(reinterpret_cast<uintptr_t>(m_ofn.lpTemplateName)) : 0;
  const AfxDialogTemplate* t = AfxFindDialogTemplate(id);
  if (!t) return FALSE;
  // A frameless window of its own until the file dialog takes it in.
  AfxDialogTemplate panel = *t;
  panel.style = (panel.style & ~(WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME | DS_CENTER)) | WS_POPUP;
  m_nIDTemplate = id;
  return CreateFromTemplate(nullptr, FALSE, panel);
}

INT_PTR CFileDialog::RunWithPanel() {
  if (g_hasFileAnswer) {
    g_hasFileAnswer = false;
    g_answeredTitle = GetTitle();
    if (g_fileAnswer.IsEmpty() || !CreatePanel()) return IDCANCEL;
    if (g_answerType && g_answerType != m_ofn.nFilterIndex) {
      m_ofn.nFilterIndex = g_answerType;
      OnTypeChange();
    }
    AnswerPaths(m_bOpen, AddedExtension(m_strFilter, m_ofn.nFilterIndex, m_strDefExt), &m_paths);
    OnFileNameChange();
    NotifyModal(m_hWnd, true);
    NotifyModal(m_hWnd, false);
    const BOOL refused = m_hWnd ? OnFileNameOK() : TRUE;
    if (m_hWnd) DestroyWindow();
    if (refused) m_paths.RemoveAll();
    return Finish();
  }
  EnsureApp();
  QString dir = m_ofn.lpstrInitialDir ? FromAnsi(m_ofn.lpstrInitialDir) : QString();
  QString start = m_strFileName.IsEmpty() ? dir : (dir.isEmpty() ? FromAnsi(m_strFileName) : dir + "/" + FromAnsi(m_strFileName));
  const QString title = FromAnsi(GetTitle());
  PanelFileDialog dialog(DialogParent(m_pParentWnd), title, start, QtFilter(m_strFilter));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.SetDefaultExtension(FromAnsi(m_strDefExt));
  dialog.setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(m_bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!(m_ofn.Flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList filters = dialog.nameFilters();
  if (m_ofn.nFilterIndex >= 1 && m_ofn.nFilterIndex <= static_cast<DWORD>(filters.size()))
    dialog.selectNameFilter(filters[static_cast<int>(m_ofn.nFilterIndex) - 1]);
  if (!CreatePanel()) return IDCANCEL;
  if (WndRecord* rec = Find(m_hWnd)) {
    QWidget* panel = Outer(rec);
    const QSize size = panel->size();
    panel->setParent(&dialog, Qt::Widget);
    panel->setFixedSize(size);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
    panel->show();
  }
  QObject::connect(&dialog, &QFileDialog::currentChanged, [this](const QString& path) {
    if (!m_hWnd) return;
    ChosenPaths({path}, TRUE, CString(), &m_paths);
    OnFileNameChange();
  });
  QObject::connect(&dialog, &QFileDialog::filterSelected, [this, &dialog](const QString& filter) {
    if (!m_hWnd) return;
    m_ofn.nFilterIndex = static_cast<DWORD>(dialog.nameFilters().indexOf(filter) + 1);
    OnTypeChange();
  });
  dialog.accepting = [this, &dialog]() {
    ChosenPaths(dialog.selectedFiles(), m_bOpen, AddedExtension(m_strFilter, m_ofn.nFilterIndex, m_strDefExt), &m_paths);
    return m_hWnd && !m_paths.IsEmpty() && !OnFileNameOK();
  };
  QPointer<QFileDialog> outer = g_running;
  g_running = &dialog;
  const HWND root = DialogOwner(m_pParentWnd);
  AfxDialogOwnerScope owner(root);
  NotifyModal(nullptr, true);
  const int result = dialog.exec();
  NotifyModal(nullptr, false);
  ReturnToDialogRoot(root);
  g_running = outer;
  if (m_hWnd) DestroyWindow();
  if (result != QDialog::Accepted) m_paths.RemoveAll();
  return Finish();
}

void CFileDialog::OnOK() {
  // Accepting as the dialog's own button does (it confirms an overwrite and asks the owner).
  if (g_running) QMetaObject::invokeMethod(g_running.data(), "accept");
}
void CFileDialog::OnCancel() {
  if (g_running) g_running->reject();
}

CString CFileDialog::GetPathName() const { return m_paths.IsEmpty() ? CString() : m_paths.GetHead(); }
CString CFileDialog::GetFileName() const {
  CString p = GetPathName();
  int s = std::max(p.ReverseFind('/'), p.ReverseFind('\\'));
  return p.Mid(s + 1);
}
CString CFileDialog::GetFileExt() const {
  CString n = GetFileName();
  int d = n.ReverseFind('.');
  return d < 0 ? CString() : n.Mid(d + 1);
}
CString CFileDialog::GetFileTitle() const {
  CString n = GetFileName();
  int d = n.ReverseFind('.');
  return d < 0 ? n : n.Left(d);
}
CString CFileDialog::GetFolderPath() const {
  CString p = GetPathName();
  int s = std::max(p.ReverseFind('/'), p.ReverseFind('\\'));
  return s < 0 ? CString() : p.Left(s);
}
POSITION CFileDialog::GetStartPosition() const { return m_paths.GetHeadPosition(); }
CString CFileDialog::GetNextPathName(POSITION& pos) const { return m_paths.GetNext(pos); }

CColorDialog::CColorDialog(COLORREF init, DWORD flags, CWnd* parent) : CDialog(static_cast<UINT>(0), parent), m_color(init) {
  m_cc.Flags = flags;
  m_cc.rgbResult = init;
}

static bool g_hasColourAnswer = false;
static std::optional<COLORREF> g_colourAnswer;

void AfxAnswerNextColorDialog(const COLORREF* colour) {
  g_hasColourAnswer = true;
  g_colourAnswer = colour ? std::optional<COLORREF>(*colour) : std::nullopt;
}

INT_PTR CColorDialog::DoModal() {
  EnsureApp();
  CWnd* parent = AfxGetSafeOwner(m_pParentWnd);
  QWidget* pw = parent ? ParentWidget(::GetAncestor(parent->GetSafeHwnd(), GA_ROOT)) : nullptr;
  AfxDialogOwnerScope owner(pw ? ::GetAncestor(parent->GetSafeHwnd(), GA_ROOT) : nullptr);
  NotifyModal(nullptr, true);
  QColor c;
  if (g_hasColourAnswer) {
    g_hasColourAnswer = false;
    if (g_colourAnswer) c = ToQColor(*g_colourAnswer);
  } else {
    c = QColorDialog::getColor(ToQColor(m_color), pw ? pw->window() : nullptr);
  }
  NotifyModal(nullptr, false);
  if (!c.isValid()) return IDCANCEL;
  m_color = RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
  m_cc.rgbResult = m_color;
  return IDOK;
}

BOOL AfxBrowseForFolder(HWND owner, LPCTSTR title, LPTSTR path) {
  if (g_hasFileAnswer) {
    // The file dialogs' test answer serves the folder choice too.
    g_hasFileAnswer = false;
    if (g_fileAnswer.IsEmpty() || !path) return FALSE;
    const std::string a = g_fileAnswer.str();
    const size_t n = std::min<size_t>(a.size(), 259);
    memcpy(path, a.data(), n);
    path[n] = 0;
    return TRUE;
  }
  EnsureApp();
  QWidget* pw = ParentWidget(::GetAncestor(owner, GA_ROOT));
  AfxDialogOwnerScope over(pw ? ::GetAncestor(owner, GA_ROOT) : nullptr);
  NotifyModal(nullptr, true);
  QString d = QFileDialog::getExistingDirectory(pw ? pw->window() : nullptr, FromAnsi(title ? title : ""));
  NotifyModal(nullptr, false);
  if (d.isEmpty() || !path) return FALSE;
  std::string a = zep::ui::ToAnsi(d);
  size_t n = std::min<size_t>(a.size(), 259);
  memcpy(path, a.data(), n);
  path[n] = 0;
  return TRUE;
}

