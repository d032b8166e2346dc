#include "platform/afx/ui/ShellOpen.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/internal/WndRecord.h"

#include <pthread.h>
#include <signal.h>

namespace {
BOOL (*g_openerHook)(LPCTSTR) = nullptr;

void SayManualNotOpened(const QString& file) {
  const QString text = (::GetThreadLocale() == 1041 ? QStringLiteral("マニュアルを開けませんでした:\n")
                                                      : QStringLiteral("The manual could not be opened:\n")) +
                       file;
  AfxMessageBox(zep::ui::ToAnsi(text).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// A program started for the user begins with no signal blocked, whatever this process blocks
// (it reads its own end signals from a descriptor): it ends on SIGTERM and SIGINT as usual.
void StartsUnblocked(QProcess& process) {
  process.setChildProcessModifier([] {
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
  });
}

BOOL StartDetached(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  StartsUnblocked(process);
  return process.startDetached() ? TRUE : FALSE;
}
}  // namespace

void AfxSetDesktopOpenerHook(BOOL (*hook)(LPCTSTR target)) { g_openerHook = hook; }

BOOL AfxOpenWithDesktop(LPCTSTR target) {
  if (!target || !*target) return FALSE;
  if (g_openerHook) return g_openerHook(target);
  // Detached: the opener (and the browser it may become) outlives no wait of ours.
  return StartDetached(QStringLiteral("xdg-open"), QStringList{QString::fromLocal8Bit(target)});
}

BOOL AfxStartProgram(LPCTSTR program, LPCTSTR arguments) {
  if (!program || !*program) return FALSE;
  const QStringList args = QProcess::splitCommand(QString::fromLocal8Bit(arguments ? arguments : ""));
  return StartDetached(QString::fromLocal8Bit(program), args);
}

BOOL AfxOpenHelpPage(LPCTSTR file, LPCTSTR anchor) {
  const QString path = QFileInfo(zep::ui::FromAnsi(file ? file : "")).absoluteFilePath();
  if (!file || !*file || !QFileInfo(path).isFile()) {
    SayManualNotOpened(path);
    return FALSE;
  }
  // An address, not a path: a file name never carries the section.
  QUrl url = QUrl::fromLocalFile(path);
  if (anchor && *anchor) url.setFragment(zep::ui::FromAnsi(anchor));
  const QByteArray target = url.toString(QUrl::FullyEncoded).toLatin1();
  if (g_openerHook) {
    if (g_openerHook(target.constData())) return TRUE;
    SayManualNotOpened(path);
    return FALSE;
  }
  // The opener ends with an error when no program takes the page; it is told after the event
  // that reports it, outside the process's signals, and the process goes the same way (a queued
  // call, which every event loop runs, where a deferred deletion waits for the outermost one).
  zep::ui::EnsureApp();
  QObject* app = QCoreApplication::instance();
  auto* opener = new QProcess(app);
  auto done = [opener, app, path](bool failed) {
    QMetaObject::invokeMethod(app, [opener, path, failed] {
      delete opener;
      if (failed) SayManualNotOpened(path);
    }, Qt::QueuedConnection);
  };
  QObject::connect(opener, &QProcess::finished, opener, [done](int code, QProcess::ExitStatus status) {
    done(status != QProcess::NormalExit || code != 0);
  });
  QObject::connect(opener, &QProcess::errorOccurred, opener, [done](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) done(true);
  });
  opener->setStandardOutputFile(QProcess::nullDevice());
  opener->setStandardErrorFile(QProcess::nullDevice());
  StartsUnblocked(*opener);
  opener->start(QStringLiteral("xdg-open"), QStringList{QString::fromLatin1(target)});
  return TRUE;
}
