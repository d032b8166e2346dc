#include "platform/afx/ui/tests/FileDialogPick.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace zep::testing {

void PickFileAndAccept(void* pick, HWND modal, BOOL begin) {
  if (!begin || modal) return;
  auto* chosen = static_cast<FilePick*>(pick);
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll,
                   [poll, chosen, shown = QPointer<QFileDialog>(), taken = false, ticks = 0]() mutable {
    if (taken) {
      // Taken: the dialog closes. A name it refused leaves it open, with its message over it:
      // the message is noted and closed, and the dialog cancelled.
      if (!shown || !shown->isVisible()) {
        poll->deleteLater();
      } else if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        chosen->refusal = box->text().toStdString();
        box->done(QMessageBox::Ok);
      } else if (++ticks > 100) {
        shown->reject();
      }
      return;
    }
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* typed = d ? d->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (!typed) return;
    shown = d;
    d->selectNameFilter(d->nameFilters().value(chosen->type - 1));
    d->setDirectory(QString::fromStdString(chosen->folder));
    typed->setText(QString::fromStdString(chosen->name));
    taken = true;
    // Queued: a refusal's message runs a loop of its own, in which this timer must go on.
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  poll->start(10);
}

}  // namespace zep::testing
