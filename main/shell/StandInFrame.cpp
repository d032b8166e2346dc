/*
 * Logs incoming messages in one list and sorts out those that need work. Posted and sent messages
 * both enter through Receive; a sent record reaches FireSongNotify before the call returns, while
 * posted work waits for DispatchPosted. The mutex guards the three message containers, but not
 * m_doc.
 */
#include "main/shell/StandInFrame.h"

#include <cstring>

#include "main/host/PluginManager.h"
#include "main/song/TaskMemory.h"
#include "main/transport/FrameLink.h"

StandInFrame::~StandInFrame() { Clear(); }

void StandInFrame::Receive(UINT message, WPARAM wParam, LPARAM lParam, bool sent) {
  FrameMessage m{message, wParam, lParam, false, {}};
  if (message == WM_DOC_NOTIFY && wParam == DOC_NOTIFY_RECORD && lParam) {
    auto* rec = reinterpret_cast<tagMPNOTIFY*>(lParam);
    // The record is copied before the free, and lParam is zeroed so that no stored message keeps a
    // dangling pointer.
    std::memcpy(&m.record, rec, sizeof m.record);
    m.hasRecord = true;
    m.lParam = 0;
    SongTaskFree(rec);
  }
  {
    std::lock_guard<std::mutex> g(m_mutex);
    m_messages.push_back(m);
    if (m.hasRecord && m_doc && !sent) m_pending.push_back(m.record);
    if (!sent && (message == WM_DOC_DEFERRED || message == zep::transport::WM_AUDIO_STATUS)) m_deferred.push_back(m);
  }
  // Called after the lock is released: std::mutex is not recursive, and a handler may post again.
  if (m.hasRecord && m_doc && sent) FireSongNotify(m_doc, &m.record);
}

void StandInFrame::DispatchPosted() {
  std::vector<tagMPNOTIFY> records;
  std::vector<FrameMessage> deferred;
  {
    std::lock_guard<std::mutex> g(m_mutex);
    // Swapping empties the queues, so work posted by a handler waits for the next DispatchPosted.
    records.swap(m_pending);
    deferred.swap(m_deferred);
  }
  for (const tagMPNOTIFY& r : records) FireSongNotify(m_doc, &r);
  UINT warning = 0;
  for (const FrameMessage& d : deferred) zep::transport::HandleFrameMessage(m_doc, d.message, d.wParam, d.lParam, &warning);
}

BOOL StandInFrame::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  Receive(message, wParam, lParam, false);
  return TRUE;
}

LRESULT StandInFrame::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  Receive(message, wParam, lParam, true);
  return 0;
}

std::vector<FrameMessage> StandInFrame::TakeMessages() {
  std::lock_guard<std::mutex> g(m_mutex);
  std::vector<FrameMessage> out(m_messages.begin(), m_messages.end());
  m_messages.clear();
  return out;
}

// This empties the whole message list; messages without a record are dropped.
std::vector<tagMPNOTIFY> StandInFrame::TakeNotifications() {
  std::vector<tagMPNOTIFY> out;
  for (const FrameMessage& m : TakeMessages())
    if (m.hasRecord) out.push_back(m.record);
  return out;
}
