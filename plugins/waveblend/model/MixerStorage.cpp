// The mixer in a song's compound file: the storage MIXER0 holding the strip counts
// ("MIXERCONFIG"), the number of rack entries ("MIXERCONFIGEX") and the main unit's strips.
#include "plugins/waveblend/model/Mixer.h"
#include "plugins/waveblend/model/StripStream.h"

namespace zep::mixer {

namespace {
constexpr char kMixerStorage[] = "MIXER0";
}

HRESULT CMixer::SaveToStorage(IStorage* root) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  IStorage* mixer = nullptr;
  if (FAILED(CreateSubStorage(root, kMixerStorage, &mixer)) || !mixer) return E_FAIL;
  ByteWriter config;
  for (int kind : {kCh, kEff, kAux, kBus, kMaster}) config.Put32(GetStripCount(kind));
  ByteWriter ex;
  ex.Put32(0);  // no rack entries: the rack holds no instruments yet
  // Every write must reach the song: a part that failed fails the save (the old file stays).
  HRESULT hr = WriteStream(mixer, "MIXERCONFIG", config.Bytes());
  if (SUCCEEDED(hr)) hr = WriteStream(mixer, "MIXERCONFIGEX", ex.Bytes());
  if (SUCCEEDED(hr) && m_main) hr = m_main->SaveStrips(mixer);
  mixer->Release();
  return FAILED(hr) ? E_FAIL : S_OK;
}

HRESULT CMixer::LoadFromStorage(IStorage* root) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  IStorage* mixer = nullptr;
  if (FAILED(OpenSubStorage(root, kMixerStorage, &mixer)) || !mixer) return E_FAIL;
  int channels = m_host ? m_host->ChannelCount() : 16;
  std::vector<BYTE> bytes;
  if (ReadStream(mixer, "MIXERCONFIG", &bytes)) {
    ByteReader r(std::move(bytes));
    const int32_t stored = r.Get32();
    if (r.Ok()) {
      const int limit = m_host ? m_host->ChannelLimit() : 128;
      channels = stored > limit ? limit : stored < 2 ? 2 : stored;
    }
  }
  if (m_host) m_host->SetChannelCount(channels);
  m_main = std::make_unique<CMainUnit>();
  m_main->SetMixer(this, channels);
  // The rack's count is read and bounded by the rack storages present; none are read yet.
  m_main->LoadStrips(mixer);
  mixer->Release();
  m_mainUnitCreated = true;
  RecountSolo();
  return S_OK;
}

}  // namespace zep::mixer
