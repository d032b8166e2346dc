// The collector of directly sent events, and the mixer layout command (the song re-reads the
// mixer's channels, all or one, and the main window hears of it).
#include "main/song/BrevanoDoc.h"

namespace {
constexpr size_t kCollectorLimit = 4096;
}  // namespace

void CBrevanoDoc::CollectSentEvent(WORD port, const SongEventData* data) {
  if (!data) return;
  SongEventData copy = *data;
  copy.data = nullptr;  // the caller owns variable data; the collector keeps the message only
  std::lock_guard<std::mutex> g(m_collectorMutex);
  if (m_collected.size() >= kCollectorLimit) m_collected.erase(m_collected.begin());
  m_collected.emplace_back(port, copy);
}

std::vector<std::pair<WORD, SongEventData>> CBrevanoDoc::TakeCollectedEvents() {
  std::lock_guard<std::mutex> g(m_collectorMutex);
  return std::exchange(m_collected, {});
}

// 1: the mixer's channel set changed; 2: the channel `index` (every one for -1) changed.
HRESULT CBrevanoDoc::MixerLayoutCommand(int command, int index) {
  if (command == 1) OnMixerChanged(1, -1);
  else if (command == 2) OnMixerChanged(2, index);
  return S_OK;
}
