// Stand-in for the main frame until the window layer exists: takes the song's posted and sent
// messages, keeps them in arrival order, and owns the task-memory notification records
// (WM_DOC_NOTIFY with wParam 11), which it copies out and frees as the real frame does.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "interfaces/MPTypes.h"
#include "main/song/SongWindow.h"

struct FrameMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool hasRecord;     // WM_DOC_NOTIFY with a record; lParam is no longer valid
  tagMPNOTIFY record;
};

class CBrevanoDoc;

class StandInFrame : public ISongWindow {
 public:
  ~StandInFrame();
  // The song whose plug-in managers get every notification record: sent ones at once,
  // posted ones when DispatchPosted runs (as the frame's message loop would), which also runs
  // the transport's deferred calls and status words.
  void SetDocument(CBrevanoDoc* doc) { m_doc = doc; }
  void DispatchPosted();
  BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  std::vector<FrameMessage> TakeMessages();
  // Only the notification records, in order.
  std::vector<tagMPNOTIFY> TakeNotifications();
  void Clear() { TakeMessages(); }

 private:
  void Receive(UINT message, WPARAM wParam, LPARAM lParam, bool sent);
  CBrevanoDoc* m_doc = nullptr;
  std::vector<tagMPNOTIFY> m_pending;
  std::vector<FrameMessage> m_deferred;  // the transport's deferred calls and status words
  std::mutex m_mutex;
  std::deque<FrameMessage> m_messages;
};
