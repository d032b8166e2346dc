// What a user does in the toolkit's file dialog the program shows, done on its own widgets:
// picks a type, goes to a folder, types a name in its name field and takes it. Installed as a
// modal listener (AfxAddModalListener(&PickFileAndAccept, &pick)) before the dialog runs.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"

namespace zep::testing {

struct FilePick {
  int type;  // 1-based, as nFilterIndex counts
  QString folder, name;
  // What the dialog said when it refused the name (it is then cancelled); empty when it took it.
  QString refusal = {};
};

inline void PickFileAndAccept(void* pick, HWND modal, BOOL begin) {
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
        chosen->refusal = box->text();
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
    d->setDirectory(chosen->folder);
    typed->setText(chosen->name);
    taken = true;
    // Queued: a refusal's message runs a loop of its own, in which this timer must go on.
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  poll->start(10);
}

}  // namespace zep::testing
