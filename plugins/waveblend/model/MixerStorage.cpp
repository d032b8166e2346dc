// The mixer in a song's compound file: the storage MIXER0 holding the strip counts
// ("MIXERCONFIG"), the number of rack entries ("MIXERCONFIGEX"), the main unit's strips and one
// storage per rack entry ("SYNTHSET" and its position).
#include <algorithm>
#include <string>
#include <vector>

#include "plugins/waveblend/model/Mixer.h"
#include "plugins/waveblend/model/StripStream.h"
#include "plugins/waveblend/model/SynthUnit.h"

namespace zep::mixer {

namespace {
constexpr char kMixerStorage[] = "MIXER0";
constexpr char kRackPrefix[] = "SYNTHSET";
std::string RackStorage(int position) { return kRackPrefix + std::to_string(position); }

// The rack positions below n that the storage holds an entry for, in order: the song's count
// is only its word, so what is read is what is there.
std::vector<int> RackEntryPositions(IStorage* mixer, int n) {
  std::vector<int> positions;
  IEnumSTATSTG* elements = nullptr;
  if (FAILED(mixer->EnumElements(0, nullptr, 0, &elements)) || !elements) return positions;
  const std::string prefix = kRackPrefix;
  STATSTG st{};
  while (elements->Next(1, &st, nullptr) == S_OK) {
    std::string name;
    for (const OLECHAR* c = st.pwcsName; c && *c; ++c) name.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
    CoTaskMemFree(st.pwcsName);
    if (st.type != STGTY_STORAGE || name.size() <= prefix.size() || name.size() > prefix.size() + 10 ||
        name.compare(0, prefix.size(), prefix) != 0)
      continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || (digits.size() > 1 && digits[0] == '0')) continue;
    const long long position = std::stoll(digits);
    if (position < n) positions.push_back(static_cast<int>(position));
  }
  elements->Release();
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  return positions;
}
}  // namespace

HRESULT CMixer::SaveToStorage(IStorage* root) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  IStorage* mixer = nullptr;
  if (FAILED(CreateSubStorage(root, kMixerStorage, &mixer)) || !mixer) return E_FAIL;
  ByteWriter config;
  for (int kind : {kCh, kEff, kAux, kBus, kMaster}) config.Put32(GetStripCount(kind));
  const int n = static_cast<int>(m_rack.size() + m_keptRack.size());
  ByteWriter ex;
  ex.Put32(n);
  // Every write must reach the song: a part that failed fails the save (the old file stays).
  HRESULT hr = WriteStream(mixer, "MIXERCONFIG", config.Bytes());
  if (SUCCEEDED(hr)) hr = WriteStream(mixer, "MIXERCONFIGEX", ex.Bytes());
  if (SUCCEEDED(hr) && m_main) hr = m_main->SaveStrips(mixer);
  if (SUCCEEDED(hr)) hr = SaveRack(mixer, n);
  mixer->Release();
  return FAILED(hr) ? E_FAIL : S_OK;
}

HRESULT CMixer::LoadFromStorage(IStorage* root) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  IStorage* mixer = nullptr;
  if (FAILED(OpenSubStorage(root, kMixerStorage, &mixer)) || !mixer) return E_FAIL;
  int channels = m_host ? m_host->ChannelCount() : kDefaultChannelCount;
  std::vector<BYTE> bytes;
  if (ReadStream(mixer, "MIXERCONFIG", &bytes)) {
    ByteReader r(std::move(bytes));
    const int32_t stored = r.Get32();
    if (r.Ok()) {
      const int limit = m_host ? m_host->ChannelLimit() : kChannelLimit;
      channels = stored > limit ? limit : stored < 2 ? 2 : stored;
    }
  }
  if (m_host) m_host->SetChannelCount(channels);
  m_main = std::make_unique<CMainUnit>();
  m_main->SetMixer(this, channels);
  int n = 0;
  if (ReadStream(mixer, "MIXERCONFIGEX", &bytes)) {
    ByteReader r(std::move(bytes));
    const int32_t stored = r.Get32();
    if (r.Ok() && stored > 0) n = stored;
  }
  m_main->LoadStrips(mixer);
  DeleteRack();
  LoadRack(mixer, n);
  mixer->Release();
  m_mainUnitCreated = true;
  RecountSolo();
  return S_OK;
}

// An entry that cannot be written fails the save: the song would lose it. The kept entries go
// back between the live ones where they were read.
HRESULT CMixer::SaveRack(IStorage* mixer, int n) {
  HRESULT result = S_OK;
  size_t live = 0, kept = 0;
  for (int i = 0; i < n && (live < m_rack.size() || kept < m_keptRack.size()); ++i) {
    IStorage* entry = nullptr;
    HRESULT hr = CreateSubStorage(mixer, RackStorage(i), &entry);
    const bool keptNext = kept < m_keptRack.size() && (live == m_rack.size() || m_keptRack[kept].beforeId <= m_rack[live]->GetId());
    if (SUCCEEDED(hr) && entry)
      hr = keptNext ? m_keptRack[kept].storage->CopyTo(0, nullptr, nullptr, entry) : m_rack[live]->SaveStrips(entry);
    ++(keptNext ? kept : live);
    if (entry) entry->Release();
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  return result;
}

// A missing or unreadable entry is left out; the ones after it take the next free ids. An
// entry whose instrument is not on this computer is kept as it stands. The count is the song's
// word (up to 2^31): only the positions the storage holds an entry at are read.
void CMixer::LoadRack(IStorage* mixer, int n) {
  for (const int i : RackEntryPositions(mixer, n)) {
    const int id = NextRackId();
    if (id == -1) break;
    IStorage* entry = nullptr;
    if (FAILED(OpenSubStorage(mixer, RackStorage(i), &entry)) || !entry) continue;
    auto unit = std::make_unique<CSynthUnit>();
    unit->m_index = static_cast<int>(m_rack.size());
    unit->Attach(this, id);
    const HRESULT hr = unit->LoadStrips(entry);
    if (SUCCEEDED(hr)) {
      m_rack.push_back(std::move(unit));
      m_rackIds[id] = m_rack.back().get();
      m_lastRackId = id;
    } else if (hr == CSynthUnit::kInstrumentMissing) {
      IStorage* copy = nullptr;
      if (SUCCEEDED(CopyStorageToMemory(entry, &copy))) m_keptRack.push_back({id, copy});
    }
    entry->Release();
  }
  RenumberRack();
}

HRESULT SaveDocParams(IStorage* storage, const DocParams& params) {
  if (!storage) return E_POINTER;
  ByteWriter id, shown;
  id.Put32(params.id);
  shown.Put32(params.sendShown);
  // Each stream on its own: one that fails does not keep the other from being written.
  const HRESULT first = WriteStream(storage, "DOCPARAMS", id.Bytes());
  const HRESULT second = WriteStream(storage, "SENDDISP", shown.Bytes());
  return FAILED(first) ? first : second;
}

HRESULT SaveMixerState(IStorage* root, const DocParams& params, CMixer* mixer) {
  const HRESULT values = SaveDocParams(root, params);
  if (FAILED(values)) return values;
  return mixer ? mixer->SaveToStorage(root) : S_OK;
}

void LoadDocParams(IStorage* storage, DocParams* params) {
  if (!storage || !params) return;
  std::vector<BYTE> bytes;
  if (ReadStream(storage, "DOCPARAMS", &bytes)) {
    ByteReader r(bytes);
    const int32_t id = r.Get32();
    if (r.Ok()) params->id = id;
  }
  params->sendShown = 1;
  if (ReadStream(storage, "SENDDISP", &bytes)) {
    ByteReader r(bytes);
    const int32_t shown = r.Get32();
    if (r.Ok()) params->sendShown = shown ? 1 : 0;
  }
}

}  // namespace zep::mixer
