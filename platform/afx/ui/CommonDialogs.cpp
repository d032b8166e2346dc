// The file and colour dialogs.
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QWidget>

#include <cmath>
#include <cstdio>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/internal/ControlKit.h"
#include "platform/afx/ui/internal/DialogTemplate.h"

using namespace zep::ui;


// ---------------------------------------------------------------- common dialogs

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

static CString g_fileAnswer;
static bool g_hasFileAnswer = false;

void CFileDialog::SetAutoAnswer(LPCTSTR paths) {
  g_fileAnswer = paths ? paths : "";
  g_hasFileAnswer = paths != nullptr;
}

CFileDialog::CFileDialog(BOOL open, LPCTSTR ext, LPCTSTR name, DWORD flags, LPCTSTR filter, CWnd* parent)
    : CDialog(static_cast<UINT>(0), parent), m_bOpen(open), m_strDefExt(ext), m_strFileName(name), m_strFilter(filter) {
  m_ofn.Flags = flags;
}

// "Name (*.a)|*.a|All|*.*||" -> "Name (*.a) (*.a);;All (*.*)"
static QString QtFilter(const CString& f) {
  QStringList parts = FromAnsi(f).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QString pats = parts[i + 1];
    pats.replace(';', ' ');
    out << parts[i] + " (" + pats + ")";
  }
  return out.join(";;");
}

INT_PTR CFileDialog::DoModal() {
  m_paths.RemoveAll();
  if (g_hasFileAnswer) {
    g_hasFileAnswer = false;
    if (g_fileAnswer.IsEmpty()) return IDCANCEL;
    CString all = g_fileAnswer;
    int start = 0;
    for (;;) {
      int bar = all.Find('|', start);
      m_paths.AddTail(all.Mid(start, bar < 0 ? all.GetLength() - start : bar - start));
      if (bar < 0) break;
      start = bar + 1;
    }
    return IDOK;
  }
  EnsureApp();
  CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  QWidget* pw = parent ? ParentWidget(::GetAncestor(parent->GetSafeHwnd(), GA_ROOT)) : nullptr;
  QString dir = m_ofn.lpstrInitialDir ? FromAnsi(m_ofn.lpstrInitialDir) : QString();
  QString start = m_strFileName.IsEmpty() ? dir : (dir.isEmpty() ? FromAnsi(m_strFileName) : dir + "/" + FromAnsi(m_strFileName));
  QString title = m_ofn.lpstrTitle ? FromAnsi(m_ofn.lpstrTitle) : QString(m_bOpen ? "Open" : "Save As");
  NotifyModal(nullptr, true);
  QStringList chosen;
  if (m_bOpen && (m_ofn.Flags & OFN_ALLOWMULTISELECT)) chosen = QFileDialog::getOpenFileNames(pw ? pw->window() : nullptr, title, start, QtFilter(m_strFilter));
  else if (m_bOpen) chosen << QFileDialog::getOpenFileName(pw ? pw->window() : nullptr, title, start, QtFilter(m_strFilter));
  else chosen << QFileDialog::getSaveFileName(pw ? pw->window() : nullptr, title, start, QtFilter(m_strFilter));
  NotifyModal(nullptr, false);
  for (const QString& c : chosen) {
    if (c.isEmpty()) continue;
    CString p = zep::ui::ToAnsi(c).c_str();
    if (!m_bOpen && !m_strDefExt.IsEmpty() && p.ReverseFind('.') <= std::max(p.ReverseFind('/'), 0)) p += "." + m_strDefExt;
    m_paths.AddTail(p);
  }
  return m_paths.IsEmpty() ? IDCANCEL : IDOK;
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

INT_PTR CColorDialog::DoModal() {
  EnsureApp();
  CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  QWidget* pw = parent ? ParentWidget(::GetAncestor(parent->GetSafeHwnd(), GA_ROOT)) : nullptr;
  NotifyModal(nullptr, true);
  QColor c = QColorDialog::getColor(ToQColor(m_color), pw ? pw->window() : nullptr);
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

