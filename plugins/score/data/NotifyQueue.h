// The host's change notifications, queued as they arrive and worked off later in one pass from
// a message posted to the score object's hidden window, so that no score work runs inside the
// host's own calls. Pending items are merged: an object inserted and deleted again leaves no
// trace, and a pending move follows the object to where it is now.
#pragma once

#include <functional>
#include <memory>

#include "interfaces/MPTypes.h"
#include "plugins/score/data/OwnedList.h"

class CScoreDoc;

namespace zep::score {

// Change-code bits of a notification.
inline constexpr DWORD kNotifyChanged = 0x10000;
inline constexpr DWORD kNotifyInserted = 0x20000;
inline constexpr DWORD kNotifyDeleted = 0x40000;
inline constexpr DWORD kNotifyMoved = 0x80000;
inline constexpr DWORD kNotifyTrackIgnored = 0x100000;
inline constexpr DWORD kNotifyContents = 0x200000;
inline constexpr DWORD kNotifyMovedOrNew = 0x80100;
inline constexpr DWORD kNotifyChangedOr1 = 0x10001;
inline constexpr DWORD kNotifyChangedOr8000 = 0x18000;
inline constexpr DWORD kNotifyEventMoved = 0x280002;

// The private message that makes the hidden window work off the queue.
inline constexpr UINT kNotifyMessage = 0x0400 + 80;

// One pending notification: a copy of the record and the kind it is handled as.
struct CNotifyObjScr {
  DWORD reserved = 0;
  tagMPNOTIFY record;
  GUID kind;
};

class CNotifyQueue : public COwnedList<CNotifyObjScr> {
 public:
  // Appends a copy; 0 on a memory failure.
  int Queue(const tagMPNOTIFY& record, const GUID& kind);
  // The item at `pos` taken out and deleted; `pos` moves on.
  void RemoveAndStep(POSITION& pos);
  // True when at least one pending item was cancelled or turned into a delete.
  bool Cancel(DWORD level, const MPOBJECTID& address);
  // True when at least one pending item was pointed at the object's new address.
  bool Merge(DWORD level, const tagMPNOTIFY& record);
};

// The hidden window as the score data sees it.
class CNotifyWindow {
 public:
  virtual ~CNotifyWindow() = default;
  // FALSE once the window itself has gone.
  virtual BOOL HasWindow() const = 0;
  // Posts the processing message; FALSE when it could not be posted.
  virtual BOOL Post() = 0;
};

// Makes the hidden window of a connected score object; the module installs the window
// layer's one. Without a factory no window is made and nothing is posted.
using NotifyWindowFactory = std::function<std::unique_ptr<CNotifyWindow>(CScoreDoc*)>;
void SetNotifyWindowFactory(NotifyWindowFactory factory);
const NotifyWindowFactory& GetNotifyWindowFactory();

}  // namespace zep::score
