// The desktop's sleep notice as WM_POWER to the program's top-level windows. The login manager
// announces a suspend on the system bus; a delay lock taken beforehand gives the windows the time
// to stop playing and let go of their devices before the machine sleeps, and is given back once
// they have all answered. Without a system bus or a login manager nothing is announced.
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QObject>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Messages.h"

namespace {
constexpr char kService[] = "org.freedesktop.login1";
constexpr char kPath[] = "/org/freedesktop/login1";
constexpr char kManager[] = "org.freedesktop.login1.Manager";
constexpr WPARAM kSuspendRequest = 1, kSuspendResume = 2;
constexpr int kLockCallTimeoutMs = 2000;
}  // namespace

namespace zep::afxui {

class SleepWatcher : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~SleepWatcher() override { ReleaseLock(); }

  bool Connect() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    if (!bus.connect(kService, kPath, kManager, "PrepareForSleep", this, SLOT(OnPrepareForSleep(bool)))) return false;
    TakeLock();
    return true;
  }

 public slots:
  void OnPrepareForSleep(bool sleeping) {
    m_sleeping = sleeping;
    if (!sleeping) {
      AfxBroadcastToTopLevels(WM_POWER, kSuspendResume);
      TakeLock();
      return;
    }
    AfxBroadcastToTopLevels(WM_POWER, kSuspendRequest);
    ReleaseLock();
  }

 private:
  // Asked without waiting: the program starts at once, and a suspend before the answer comes
  // is only not delayed. A lock that arrives while the machine is going to sleep is given back
  // at once, else it would hold up that suspend and no fresh lock would be taken on the resume.
  void TakeLock() {
    if (m_lock >= 0 || m_asking) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, "Inhibit");
    const char* name = AfxGetAppName();
    call << QStringLiteral("sleep") << QString::fromUtf8(*name ? name : "program")
         << QStringLiteral("Stops playing and recording first") << QStringLiteral("delay");
    m_asking = true;
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call, kLockCallTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
      m_asking = false;
      const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *answer;
      if (reply.isValid() && reply.value().isValid() && m_lock < 0 && !m_sleeping) m_lock = ::dup(reply.value().fileDescriptor());
      answer->deleteLater();
    });
  }
  void ReleaseLock() {
    if (m_lock >= 0) ::close(m_lock);
    m_lock = -1;
  }

  int m_lock = -1;
  bool m_asking = false;
  bool m_sleeping = false;
};

void ConnectSleepNotices(QObject* owner) {
  auto* watcher = new SleepWatcher(owner);
  if (!watcher->Connect()) delete watcher;
}

}  // namespace zep::afxui

#include "SleepNotices.moc"
