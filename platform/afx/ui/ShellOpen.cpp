#include "platform/afx/ui/ShellOpen.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace {
BOOL (*g_openerHook)(LPCTSTR) = nullptr;
}

void AfxSetDesktopOpenerHook(BOOL (*hook)(LPCTSTR target)) { g_openerHook = hook; }

BOOL AfxOpenWithDesktop(LPCTSTR target) {
  if (!target || !*target) return FALSE;
  if (g_openerHook) return g_openerHook(target);
  // Detached: the opener (and the browser it may become) outlives no wait of ours.
  return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{QString::fromLocal8Bit(target)}) ? TRUE : FALSE;
}

BOOL AfxStartProgram(LPCTSTR program, LPCTSTR arguments) {
  if (!program || !*program) return FALSE;
  const QStringList args = QProcess::splitCommand(QString::fromLocal8Bit(arguments ? arguments : ""));
  return QProcess::startDetached(QString::fromLocal8Bit(program), args) ? TRUE : FALSE;
}
