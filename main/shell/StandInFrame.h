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

class StandInFrame : public ISongWindow {
 public:
  ~StandInFrame();
  BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  std::vector<FrameMessage> TakeMessages();
  // Only the notification records, in order.
  std::vector<tagMPNOTIFY> TakeNotifications();
  void Clear() { TakeMessages(); }

 private:
  void Receive(UINT message, WPARAM wParam, LPARAM lParam);
  std::mutex m_mutex;
  std::deque<FrameMessage> m_messages;
};
