// The handle map: window records by handle, top-level windows in creation order, and the
// records behind toolkit widgets.
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/internal/Internal.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Kernel.h"

namespace zep::ui {

// ---------------------------------------------------------------- handle map

namespace {
std::mutex g_mapLock;
std::unordered_map<uintptr_t, WndRecord*> g_handles;
std::vector<HWND> g_topLevels;  // creation order
// Each record's handle under its parent's (null for top-level windows), in rising order, so
// that a window's children are found without a walk of every window.
std::unordered_map<HWND, std::vector<uintptr_t>> g_children;
uintptr_t g_nextHandle = 0x10;

void AddChild(HWND parent, uintptr_t h) {
  std::vector<uintptr_t>& v = g_children[parent];
  v.insert(std::lower_bound(v.begin(), v.end(), h), h);
}

void DropChild(HWND parent, uintptr_t h) {
  auto it = g_children.find(parent);
  if (it == g_children.end()) return;
  std::vector<uintptr_t>& v = it->second;
  auto at = std::lower_bound(v.begin(), v.end(), h);
  if (at != v.end() && *at == h) v.erase(at);
  if (v.empty()) g_children.erase(it);
}
QHash<const QWidget*, WndRecord*> g_widgets;  // user-interface thread only
}  // namespace

HWND NewHandle(WndRecord* rec) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  // Handles are never reused, so a message posted to a window that has gone cannot reach
  // a newer window.
  uintptr_t h = g_nextHandle;
  g_nextHandle += 4;
  g_handles[h] = rec;
  rec->hwnd = reinterpret_cast<HWND>(h);
  AddChild(rec->parent, h);  // the newest handle: it goes at the end
  if (!(rec->style & WS_CHILD)) g_topLevels.push_back(rec->hwnd);
  return rec->hwnd;
}

void RemoveHandle(WndRecord* rec) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  g_handles.erase(reinterpret_cast<uintptr_t>(rec->hwnd));
  DropChild(rec->parent, reinterpret_cast<uintptr_t>(rec->hwnd));
  for (auto it = g_topLevels.begin(); it != g_topLevels.end(); ++it)
    if (*it == rec->hwnd) { g_topLevels.erase(it); break; }
}

WndRecord* Find(HWND hwnd) {
  // Below the first handle, and the special insert-after values, name no window.
  uintptr_t h = reinterpret_cast<uintptr_t>(hwnd);
  if (h < 0x10 || h > UINTPTR_MAX - 0x10) return nullptr;
  std::lock_guard<std::mutex> lock(g_mapLock);
  auto it = g_handles.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == g_handles.end() ? nullptr : it->second;
}

void ForEachTopLevel(const std::function<bool(HWND)>& fn) {
  std::vector<HWND> copy;
  {
    std::lock_guard<std::mutex> lock(g_mapLock);
    copy = g_topLevels;
  }
  for (HWND h : copy)
    if (Find(h) && !fn(h)) break;
}

void SetRecordParent(WndRecord* rec, HWND parent) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  const uintptr_t h = reinterpret_cast<uintptr_t>(rec->hwnd);
  const bool listed = g_handles.count(h) != 0;
  if (listed) DropChild(rec->parent, h);
  rec->parent = parent;
  if (listed) AddChild(parent, h);
}

std::vector<HWND> Children(HWND parent) {
  // Creation order, as the z-order of siblings that never moved.
  std::vector<HWND> out;
  std::lock_guard<std::mutex> lock(g_mapLock);
  auto it = g_children.find(parent);
  if (it == g_children.end()) return out;
  out.reserve(it->second.size());
  for (uintptr_t h : it->second) {
    const WndRecord* rec = g_handles.at(h);
    if (rec->style & WS_CHILD) out.push_back(rec->hwnd);
  }
  return out;
}

HWND ChildWithId(HWND parent, int id) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  auto it = g_children.find(parent);
  if (it == g_children.end()) return nullptr;
  for (uintptr_t h : it->second) {
    const WndRecord* rec = g_handles.at(h);
    if ((rec->style & WS_CHILD) && rec->id == id) return rec->hwnd;
  }
  return nullptr;
}

WndRecord* FromWidget(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    auto it = g_widgets.find(w);
    if (it != g_widgets.end()) return it.value();
  }
  return nullptr;
}

WndRecord* BoundRecord(const QWidget* w) { return g_widgets.value(w, nullptr); }

void BindWidget(WndRecord* rec, QWidget* w) {
  rec->widget = w;
  g_widgets.insert(w, rec);
  QObject::connect(w, &QObject::destroyed, [w]() { g_widgets.remove(w); });
}

void MapShell(WndRecord* rec, QWidget* shell) {
  g_widgets.insert(shell, rec);
  QObject::connect(shell, &QObject::destroyed, [shell]() { g_widgets.remove(shell); });
}

void UnbindWidget(const QWidget* w) { g_widgets.remove(w); }

QWidget* ParentWidget(HWND parent) {
  WndRecord* p = Find(parent);
  return p ? p->widget.data() : nullptr;
}


}  // namespace zep::ui
