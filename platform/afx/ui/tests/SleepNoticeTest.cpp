// The desktop's sleep notice: a private bus daemon stands in for the system bus, and a login
// manager of the test's own on it hands out delay locks and announces the suspend and the resume.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/afx/ui/Messages.h"
#include "testing/ToolCheck.h"

namespace {

CWinApp theApp("ZepSleepTest");

constexpr char kPath[] = "/org/freedesktop/login1";
constexpr char kManager[] = "org.freedesktop.login1.Manager";

// Answers Inhibit with the read end of a pipe; the lock is held while any copy of it is open,
// which the write end shows.
class FakeLoginManager : public QDBusVirtualObject {
 public:
  ~FakeLoginManager() override {
    for (int fd : m_writeEnds) ::close(fd);
  }
  QString introspect(const QString&) const override {
    return QStringLiteral("<interface name=\"org.freedesktop.login1.Manager\"><method name=\"Inhibit\">"
                          "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                          "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                          "<arg type=\"h\" direction=\"out\"/></method>"
                          "<signal name=\"PrepareForSleep\"><arg type=\"b\"/></signal></interface>");
  }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("Inhibit")) return false;
    int ends[2];
    if (::pipe(ends) != 0) return false;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_requests.push_back(message.arguments());
      m_writeEnds.push_back(ends[1]);
    }
    if (const int late = m_replyDelayMs.load()) std::this_thread::sleep_for(std::chrono::milliseconds(late));
    QDBusMessage reply = message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[0])));
    ::close(ends[0]);  // the reply holds its own copy
    connection.send(reply);
    return true;
  }
  // Whether the n-th lock handed out is still held by someone.
  bool Held(size_t n) const {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (n >= m_writeEnds.size()) return false;
    pollfd p{m_writeEnds[n], POLLOUT, 0};
    return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLERR);
  }
  // Answers the next requests only after `ms`, as a busy login manager does.
  void SetReplyDelay(int ms) { m_replyDelayMs = ms; }
  size_t Requests() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_requests.size();
  }
  QList<QVariant> Request(size_t n) const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return n < m_requests.size() ? m_requests[n] : QList<QVariant>{};
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<QList<QVariant>> m_requests;
  std::vector<int> m_writeEnds;
  std::atomic<int> m_replyDelayMs{0};
};

class PowerRecorder : public CWnd {
 public:
  std::vector<WPARAM> seen;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_POWER) seen.push_back(w);
    return CWnd::WindowProc(m, w, l);
  }
};

// Runs the event loop until `done` or five seconds have passed.
void Pump(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < end) {
    AfxProcessEvents(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// A bus daemon of the test's own, stopped however the test ends.
class PrivateBus {
 public:
  PrivateBus() {
    m_daemon = ::popen("dbus-daemon --session --nofork --print-address=1 --print-pid=1 2>/dev/null", "r");
    char address[512] = {}, pid[32] = {};
    if (!m_daemon || !std::fgets(address, sizeof address, m_daemon) || !std::fgets(pid, sizeof pid, m_daemon)) return;
    m_address = address;
    m_address.erase(m_address.find_last_not_of('\n') + 1);
    m_pid = std::atoi(pid);
  }
  ~PrivateBus() {
    if (m_pid > 0) ::kill(m_pid, SIGTERM);
    if (m_daemon) ::pclose(m_daemon);
  }
  const std::string& Address() const { return m_address; }

 private:
  FILE* m_daemon = nullptr;
  std::string m_address;
  int m_pid = 0;
};

TEST(SleepNotice, ASuspendReachesTheWindowsUnderADelayLockGivenBackAfterThem) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("dbus-daemon"), "dbus-daemon (package dbus-daemon)");
  // A bus of our own, named as the system bus before the window layer first reaches it. The
  // login manager answers on a thread of its own, as the real one answers from its process.
  PrivateBus daemon;
  ASSERT_FALSE(daemon.Address().empty());
  const std::string& bus = daemon.Address();
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.c_str(), 1);

  static char arg0[] = "ui_sleep_tests";
  static char* argv[] = {arg0, nullptr};
  static int argc = 1;
  new QApplication(argc, argv);  // the bus needs it; the window layer takes it over below
  QThread managerThread;
  FakeLoginManager manager;
  manager.moveToThread(&managerThread);
  managerThread.start();
  struct StopThread {
    QThread& t;
    ~StopThread() {
      t.quit();
      t.wait();
    }
  } stop{managerThread};
  QDBusConnection fake = QDBusConnection::connectToBus(QString::fromStdString(bus), "fake-login");
  ASSERT_TRUE(fake.isConnected());
  ASSERT_TRUE(fake.registerVirtualObject(kPath, &manager));
  ASSERT_TRUE(fake.registerService("org.freedesktop.login1"));

  AfxWinInit(1, argv);
  PowerRecorder window, other;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "top", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  ASSERT_TRUE(other.CreateEx(0, nullptr, "second", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  Pump([&] { return manager.Requests() == 1 && manager.Held(0); });

  // The program takes a delay lock for sleeping as it starts.
  ASSERT_EQ(manager.Requests(), 1u);
  const QList<QVariant> lock = manager.Request(0);
  ASSERT_EQ(lock.size(), 4);
  EXPECT_EQ(lock[0].toString(), "sleep");
  EXPECT_EQ(lock[3].toString(), "delay");
  EXPECT_TRUE(manager.Held(0));

  // The suspend: every top-level window is asked first, then the lock is given back.
  fake.send(QDBusMessage::createSignal(kPath, kManager, "PrepareForSleep") << true);
  Pump([&] { return !window.seen.empty() && !manager.Held(0); });
  EXPECT_EQ(window.seen, std::vector<WPARAM>{1});
  EXPECT_EQ(other.seen, std::vector<WPARAM>{1});
  EXPECT_FALSE(manager.Held(0));

  // The resume is told, and a new lock is taken for the next suspend.
  fake.send(QDBusMessage::createSignal(kPath, kManager, "PrepareForSleep") << false);
  Pump([&] { return manager.Requests() == 2 && manager.Held(1); });
  EXPECT_EQ(window.seen, (std::vector<WPARAM>{1, 2}));
  ASSERT_EQ(manager.Requests(), 2u);
  EXPECT_TRUE(manager.Held(1));

  // A suspend right after a resume, before the login manager has answered for the new lock:
  // the late lock is given back at once, and the next resume takes a fresh one.
  fake.send(QDBusMessage::createSignal(kPath, kManager, "PrepareForSleep") << true);
  Pump([&] { return !manager.Held(1); });
  EXPECT_FALSE(manager.Held(1));
  manager.SetReplyDelay(300);
  fake.send(QDBusMessage::createSignal(kPath, kManager, "PrepareForSleep") << false);
  Pump([&] { return manager.Requests() == 3; });
  fake.send(QDBusMessage::createSignal(kPath, kManager, "PrepareForSleep") << true);
  Pump([&] { return window.seen.size() == 5 && !manager.Held(2); });
  EXPECT_EQ(window.seen, (std::vector<WPARAM>{1, 2, 1, 2, 1}));
  EXPECT_FALSE(manager.Held(2)) << "a lock answered during the suspend was kept";
  manager.SetReplyDelay(0);
  fake.send(QDBusMessage::createSignal(kPath, kManager, "PrepareForSleep") << false);
  Pump([&] { return manager.Requests() == 4 && manager.Held(3); });
  ASSERT_EQ(manager.Requests(), 4u);
  EXPECT_TRUE(manager.Held(3));

  window.DestroyWindow();
  other.DestroyWindow();
  fake.unregisterObject(kPath);
  QDBusConnection::disconnectFromBus("fake-login");
}

}  // namespace
