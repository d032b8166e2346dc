// The song's transport calls while no engine is attached (the song is always stopped), and the
// audio stream client links, which answer "none".
#include "main/song/BrevanoDoc.h"

namespace {
constexpr UINT kAudioCommandMessage = 0x0400 + 106;
constexpr UINT kMixerLayoutMessage = 0x0400 + 107;
constexpr size_t kCollectorLimit = 4096;
}  // namespace

void CBrevanoDoc::Locate(int tick) { m_songPosition = tick < 0 ? 0 : tick; }

void CBrevanoDoc::SetTransportMode(DWORD flags) {
  // Without an engine nothing plays or records; the request leaves the song stopped.
  (void)flags;
}

void CBrevanoDoc::SendMidiEvent(WORD port, const SongEventData* data, DWORD flags) {
  if (!data || flags) return;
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

HRESULT CBrevanoDoc::RequestAudioRestart(BOOL post) {
  if (!GetAudioStreamClient()) return E_FAIL;
  if (post) PostToMainWindow(kAudioCommandMessage, 5, 0);
  return S_OK;
}

HRESULT CBrevanoDoc::SendAudioClientValue(int) { return GetAudioStreamClient() ? S_OK : E_FAIL; }

HRESULT CBrevanoDoc::MixerLayoutCommand(int command, int) {
  if (command == 1) PostToMainWindow(kMixerLayoutMessage, static_cast<WPARAM>(-1), 0);
  return S_OK;
}
