/*
 * Binds MIDI control changes to mixer parameters, applies incoming ones and keeps the bindings in
 * a compound file. Default assignments are built from the mixer's strips, a stored set is laid
 * over them, and the switched-on ones are then turned into a map from port, channel and controller
 * to targets. Input handling looks only at that map, so a changed assignment takes effect after
 * the map is built again. Stored sets are first copied into memory trees, and the copy of the last
 * set is reused while the file's stamp stays the same. One recursive mutex lets the public methods
 * call each other while holding it.
 */
#include "plugins/waveblend/model/MidiRemote.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/com/storage/Storage.h"
#include "plugins/waveblend/model/Mixer.h"
#include "plugins/waveblend/model/MixerStrip.h"
#include "plugins/waveblend/model/StripStream.h"

namespace zep::mixer {

namespace {

constexpr DWORD kOpen = STGM_READWRITE | STGM_SHARE_EXCLUSIVE, kCreate = STGM_CREATE | kOpen;
// The codes ProcessInput has a case for. A target with another code is passed over there, so a
// code added to that switch has to be listed here as well.
constexpr uint32_t kApplied[] = {kParamVolume,        kParamPan,          kParamPanL,        kParamPanR, kParamBalance,
                                 kParamEffInputLevel, kParamEffSendLevel, kParamAuxSendLevel, kParamMute, kParamSolo};

// Packs channel into bits 0-3, controller into bits 8-14 and port from bit 16 up: port 2, channel
// 3, controller 7 gives 0x20703. The port passes through uint32_t first so that a negative id does
// not spread its sign over the upper bits. BuildLookup and ProcessInput must both use this
// function or nothing matches.
uint64_t Key(int port, int channel, int controller) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(port)) << 16) | (static_cast<uint64_t>(controller & 0x7F) << 8) |
         static_cast<uint64_t>(channel & 0x0F);
}

std::string Numbered(const std::string& tag, int n) { return tag + std::to_string(n); }

// An element of a storage, opened, or created only when it is missing (one that is there but
// does not open is left alone).
IStorage* OpenOrCreate(IStorage* parent, const std::string& name, bool create) {
  // A storage returned from here belongs to the caller, who has to release it; null covers both a
  // missing element and a failure.
  IStorage* s = nullptr;
  const HRESULT hr = OpenSubStorage(parent, name, &s);
  if (SUCCEEDED(hr) && s) return s;
  if (!create || hr != STG_E_FILENOTFOUND) return nullptr;
  return SUCCEEDED(CreateSubStorage(parent, name, &s)) ? s : nullptr;
}

// The library file: opened, or created when it is missing.
IStorage* OpenLibrary(const std::string& path, bool create) {
  if (path.empty()) return nullptr;
  const std::u16string file = OleName(path);
  IStorage* root = nullptr;
  // The open is exclusive, so while one root is held another open of the same file fails. Each
  // user therefore releases its root before it returns.
  const HRESULT hr = StgOpenStorage(file.c_str(), nullptr, kOpen, nullptr, 0, &root);
  if (SUCCEEDED(hr)) return root;
  // STGM_CREATE replaces a file that is already there, so creation is tried only after the open
  // has reported the file as missing, not after a sharing or format error.
  if (!create || hr != STG_E_FILENOTFOUND || FAILED(StgCreateDocfile(file.c_str(), kCreate, 0, &root))) return nullptr;
  return root;
}

void Release(IStorage* s) {
  if (s) s->Release();
}

// Element names compare as the compound file compares them: without regard to case.
struct NoCase {
  // With this order a lookup of "latest" finds an element stored as "LATEST", and two names that
  // differ only in case share one entry.
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

}  // namespace

// A storage copied into memory, nested to whatever depth the file has. ReadSet works on this form,
// so the same code serves the cached last set and a named set just read.
struct StoredTree {
  std::map<std::string, std::vector<BYTE>, NoCase> streams;
  std::map<std::string, StoredTree, NoCase> storages;

  const StoredTree* Sub(const std::string& name) const {
    auto it = storages.find(name);
    return it == storages.end() ? nullptr : &it->second;
  }
  const std::vector<BYTE>* Stream(const std::string& name) const {
    auto it = streams.find(name);
    return it == streams.end() ? nullptr : &it->second;
  }
  // Everything below `storage`, read once.
  void CopyFrom(IStorage* storage) {
    IEnumSTATSTG* elements = nullptr;
    // A failure here leaves the tree empty. Likewise a stream that cannot be read or a storage
    // that cannot be opened below gets no entry, and ReadSet then treats it as missing.
    if (FAILED(storage->EnumElements(0, nullptr, 0, &elements)) || !elements) return;
    STATSTG st{};
    while (elements->Next(1, &st, nullptr) == S_OK) {
      const std::string name = NarrowName(st.pwcsName);
      // The enumerator allocates the name for its caller, so it is freed once per element, after
      // the narrow copy has been made.
      CoTaskMemFree(st.pwcsName);
      if (st.type == STGTY_STREAM) {
        std::vector<BYTE> bytes;
        if (ReadStream(storage, name, &bytes)) streams[name] = std::move(bytes);
      } else if (st.type == STGTY_STORAGE) {
        IStorage* sub = nullptr;
        if (SUCCEEDED(OpenSubStorage(storage, name, &sub)) && sub) {
          // Indexing creates the entry before the recursion fills it, so an empty storage still
          // shows up as present.
          storages[name].CopyFrom(sub);
          sub->Release();
        }
      }
    }
    elements->Release();
  }
};

// Which version of the library file a copy was read from (a write gives the file a new time).
struct LibraryStamp {
  // All four fields have to agree for a copy to be reused. Device and inode catch a file replaced
  // by another one under the same path, even if size and time match.
  uint64_t device = 0, inode = 0, size = 0, modified = 0;
  bool operator==(const LibraryStamp&) const = default;
};

// The two flags tell a missing piece from an empty one: LoadLatest leaves the set name or the
// assignments as they are when the file does not hold them.
struct CMidiRemote::LibraryCopy {
  std::string path;
  LibraryStamp stamp;
  bool named = false;
  std::string name;
  bool hasLatest = false;
  StoredTree latest;
};

namespace {
bool StampOf(const std::string& path, LibraryStamp* stamp) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // Seconds and nanoseconds become one number, so two writes within the same second can still
  // differ: 2 s and 5 ns give 2000000005.
  auto ns = [](const timespec& t) { return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec); };
  *stamp = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
            ns(st.st_mtim)};
  return true;
}
}  // namespace

// Both pointers are kept without ownership and may be null, which the methods check for. The
// object starts disabled and without kinds; Reload fills it.
CMidiRemote::CMidiRemote(CMixer* mixer, RemoteSite* site) : m_mixer(mixer), m_site(site) {}

// Defined here because LibraryCopy is only declared in the header, and unique_ptr needs the
// complete type to delete it.
CMidiRemote::~CMidiRemote() = default;

// The position in a row is the parameter's index everywhere, including the stream name in the
// library, where neither code nor send is stored. Reordering a row or inserting into it would
// attach stored bindings to different parameters.
const std::vector<CMidiRemote::ParamDefault>& CMidiRemote::Row(int row) {
  static const std::vector<ParamDefault> ch = {
      {kParamEffSendLevel, 0, 91}, {kParamEffSendLevel, 1, 93}, {kParamEffSendLevel, 2, 94}, {kParamEffSendLevel, 3, 0},
      {kParamAuxSendLevel, 0, 0},  {kParamAuxSendLevel, 1, 0},  {kParamAuxSendLevel, 2, 0},  {kParamAuxSendLevel, 3, 0},
      {kParamSolo, 0, 0},          {kParamMute, 0, 12},         {kParamPan, 0, 10},          {kParamVolume, 0, 7}};
  static const std::vector<ParamDefault> eff = [] {
    // Takes over the eight send entries at the head of the channel row, so these must stay first
    // and stay eight. Five more follow, which makes 13 parameters.
    std::vector<ParamDefault> r(ch.begin(), ch.begin() + 8);
    r.insert(r.end(), {{kParamMute, 0, 12}, {kParamPanL, 0, 10}, {kParamPanR, 0, 10}, {kParamVolume, 0, 7},
                       {kParamEffInputLevel, 0, 0}});
    return r;
  }();
  static const std::vector<ParamDefault> bus = {{kParamMute, 0, 12}, {kParamPan, 0, 10}, {kParamVolume, 0, 7}};
  static const std::vector<ParamDefault> aux = {{kParamMute, 0, 12}, {kParamVolume, 0, 7}};
  static const std::vector<ParamDefault> master = {{kParamMute, 0, 12}, {kParamBalance, 0, 10}, {kParamVolume, 0, 7}};
  static const std::vector<ParamDefault> none;
  switch (row) {
    case 0:
    case 5: return ch;
    case 1: return eff;
    case 2: return bus;
    case 3: return aux;
    case 4: return master;
    default: return none;
  }
}

// These texts are part of the stored format: with a number appended they name a strip's storage,
// such as "CH0" or "EFF2". With a changed tag, sets already saved would no longer be found.
std::string CMidiRemoteKind::Tag() const {
  switch (address.kind) {
    case kMaster: return "MASTER";
    case kAux: return "AUX";
    case kBus: return "BUS";
    case kEff: return "EFF";
    case kCh: return "CH";
    case kSynth: return "SYNTH";
    default: return {};
  }
}

std::string CMidiRemote::GetStripName(int kind, int strip) const {
  // Here kind is an index into m_kinds, not the kind code of the address; the code is taken from
  // the entry below.
  if (kind < 0 || kind >= GetKindCount() || !m_mixer) return {};
  const MixerUnitAddress& a = m_kinds[static_cast<size_t>(kind)].address;
  const MixerUnitAddress at{a.kind, a.unit, strip};
  const CMixerUnit* unit = m_mixer->FindUnit(at);
  const CMixerStrip* s = unit ? unit->FindStrip(at) : nullptr;
  return s ? s->GetDisplayName() : std::string();
}

UINT CMidiRemote::GetParamNameId(int kind, int strip, int param) const {
  CMidiRemoteAssign a;
  if (!GetAssignment(kind, strip, param, &a)) return 0;
  // On EFF strip 1, sends 0 and 1 have no name of their own, while sends 2 and 3 go on to ids
  // 32810 and 32811.
  if (m_kinds[static_cast<size_t>(kind)].address.kind == kEff && a.code == kParamEffSendLevel && a.send <= strip)
    return kNoParamName;
  switch (a.code) {
    // Ids are consecutive by send. Sends 0 to 3 fill 32808-32811 here and 32812-32815 below,
    // directly up to the id for solo, so a fifth send would run into the next block.
    case kParamEffSendLevel: return 32808 + static_cast<UINT>(a.send);
    case kParamAuxSendLevel: return 32812 + static_cast<UINT>(a.send);
    case kParamSolo: return 32816;
    case kParamMute: return 32817;
    case kParamPan: return 32818;
    case kParamVolume: return 32819;
    case kParamPanL: return 32820;
    case kParamPanR: return 32821;
    case kParamBalance: return 32822;
    case kParamEffInputLevel: return 32934;
    default: return 0;
  }
}

CMidiRemoteUnit CMidiRemote::DefaultUnit(int row, int strip) const {
  CMidiRemoteUnit u;
  for (const ParamDefault& d : Row(row)) {
    CMidiRemoteAssign a;
    // Strips are spread over the 16 channels and wrap round: strip 17 gets channel 1 again. Port
    // and on keep their zero defaults, so a default assignment stays out of the lookup until it is
    // switched on.
    a.channel = static_cast<uint8_t>(strip & 0x0F);
    a.controller = d.controller;
    a.code = d.code;
    a.send = d.send;
    u.params.push_back(a);
  }
  return u;
}

void CMidiRemote::BuildDefaultsLocked() {
  // The caller holds m_lock. The lookup is emptied together with the kinds, since its targets were
  // made from them, and it stays empty until BuildLookup runs.
  m_kinds.clear();
  m_lookup.clear();
  if (!m_mixer) return;
  auto add = [&](int row, const MixerUnitAddress& a, int strips) {
    CMidiRemoteKind k;
    k.address = a;
    k.row = row;
    for (int n = 0; n < strips; ++n) k.units.push_back(DefaultUnit(row, n));
    m_kinds.push_back(std::move(k));
  };
  add(0, {kCh, 0, 0}, m_mixer->GetStripCount(kCh));
  add(1, {kEff, 0, 0}, m_mixer->GetStripCount(kEff));
  add(2, {kBus, 0, 0}, m_mixer->GetStripCount(kBus));
  add(3, {kAux, 0, 0}, m_mixer->GetStripCount(kAux));
  add(4, {kMaster, 0, 0}, m_mixer->GetStripCount(kMaster));
  for (int r = 0; r < m_mixer->GetSynthCount(); ++r) {
    const MixerUnitAddress a{kSynth, r, 0};
    const CMixerUnit* unit = m_mixer->FindUnit(a);
    // A synth without a mixer unit still gets an entry, with no strips, so that synth kinds are
    // numbered from 0 without gaps. ReadSet depends on this when it looks for stored synths beyond
    // them.
    add(5, a, unit ? unit->GetStripCount(kSynth) : 0);
  }
}

void CMidiRemote::BuildDefaults() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  BuildDefaultsLocked();
}

void CMidiRemote::Reload(bool all) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  int mode = 0;
  // A host that does not tell its mode counts as enabled; one that does must report 1. Without a
  // site the remote stays off.
  m_enabled = m_site && (!m_site->RemoteMode(&mode) || mode == 1);
  // The defaults have to come first, because loading only overwrites the assignments it finds
  // stored. The lookup comes last, as it is made from the merged result.
  BuildDefaultsLocked();
  LoadLatest(all);
  BuildLookup();
}

void CMidiRemote::CopyFrom(const CMidiRemote* source) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_kinds.clear();
  m_lookup.clear();
  if (!source) {
    BuildDefaultsLocked();
    return;
  }
  for (const CMidiRemoteKind& k : source->m_kinds) {
    CMidiRemoteKind copy = k;
    // Surplus strips stay with the source. The lookup is not copied either, so BuildLookup must
    // run before this object reacts to input.
    copy.surplus.clear();
    m_kinds.push_back(std::move(copy));
  }
  m_setName = source->m_setName;
}

void CMidiRemote::Clear() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_kinds.clear();
  m_lookup.clear();
}

// Returns the number of kinds walked, not the number of bindings entered.
int CMidiRemote::BuildLookup() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_lookup.clear();
  int walked = 0;
  for (const CMidiRemoteKind& k : m_kinds) {
    ++walked;
    // Several assignments may share a key, and one controller then moves all of their targets.
    // Surplus units are not entered, because the mixer has no strip for them.
    for (size_t u = 0; u < k.units.size(); ++u)
      for (const CMidiRemoteAssign& a : k.units[u].params)
        if (a.on && a.code)
          m_lookup[Key(a.port, a.channel, a.controller)].push_back(
              Target{{k.address.kind, k.address.unit, static_cast<int32_t>(u)}, a.code, a.send});
  }
  return walked;
}

HRESULT CMidiRemote::ProcessInput(IMPEventListLocal* events) {
  if (!events) return E_POINTER;
  if (!m_enabled || !m_mixer) return S_OK;
  struct Applied {
    Target target;
    int value;
  };
  // Targets are gathered under the lock and applied after it is released, so the mixer calls and
  // the update notifications run without this method holding m_lock.
  std::vector<Applied> collected;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    POSITION current = nullptr, next = nullptr;
    tagMPEVENT e{};
    HRESULT hr = events->GetFirst(&current, &e, &next, MPEVENT_CONTROL);
    // Events to remove are only noted during the walk, as deleting one at once could invalidate
    // the position the walk continues from.
    std::vector<POSITION> taken;
    while (SUCCEEDED(hr) && current) {
      auto it = m_lookup.find(Key(static_cast<int>(e.port), static_cast<int>(e.channel), e.bytes[0]));
      if (it != m_lookup.end()) {
        bool found = false;
        for (const Target& t : it->second) {
          if (std::find(std::begin(kApplied), std::end(kApplied), t.code) == std::end(kApplied)) continue;
          found = true;
          auto same = std::find_if(collected.begin(), collected.end(), [&](const Applied& c) {
            return c.target.address.kind == t.address.kind && c.target.address.unit == t.address.unit &&
                   c.target.address.index == t.address.index && c.target.code == t.code && c.target.send == t.send;
          });
          // A target hit more than once in a batch is set once, to its last value: 10, 50 and 90
          // for one volume result in a single call with 90.
          if (same != collected.end()) same->value = e.bytes[1];
          else collected.push_back(Applied{t, e.bytes[1]});
        }
        // Only events that reach an applicable target are taken out of the list; the others stay
        // in it.
        if (found) taken.push_back(current);
      }
      if (!next) break;
      e = {};
      hr = events->GetNext(&current, &e, &next, MPEVENT_CONTROL);
    }
    // This leaves before anything is deleted or applied, so a failed walk changes neither the list
    // nor the mixer.
    if (FAILED(hr)) return E_FAIL;
    for (POSITION p : taken) events->Delete(p);
  }
  // Counts distinct targets, not events: 16 are applied directly, 17 are bracketed by one suspend
  // and resume.
  const bool suspend = collected.size() > 16 && m_site;
  if (suspend) m_site->SuspendUpdates();
  for (const Applied& c : collected) {
    const MixerUnitAddress& a = c.target.address;
    const int v = c.value;
    switch (c.target.code) {
      case kParamVolume: m_mixer->SetVolume(a, v, 1, TRUE); break;
      case kParamPan: m_mixer->SetPan(a, v, 1); break;
      case kParamPanL: m_mixer->SetPanL(a, v, 1); break;
      case kParamPanR: m_mixer->SetPanR(a, v, 1); break;
      case kParamBalance: m_mixer->SetBalance(a, v, 1); break;
      case kParamEffInputLevel: m_mixer->SetEffInputLevel(a, v, 1, TRUE); break;
      case kParamEffSendLevel: m_mixer->SetEffSendLevel(a, c.target.send, v, 1, TRUE); break;
      case kParamAuxSendLevel: m_mixer->SetAuxSendLevel(a, c.target.send, v, TRUE, 1, TRUE); break;
      // Switches split the controller range in the middle: 63 is off, 64 is on. The same holds for
      // solo.
      case kParamMute: m_mixer->SetMute(a, v > 63, 1, TRUE); break;
      case kParamSolo: m_mixer->SetSolo(a, v > 63, 1, TRUE); break;
      default: break;
    }
  }
  if (suspend) m_site->ResumeUpdates();
  return S_OK;
}

bool CMidiRemote::GetAssignment(int kind, int strip, int param, CMidiRemoteAssign* copy) const {
  if (kind < 0 || kind >= static_cast<int>(m_kinds.size())) return false;
  const auto& units = m_kinds[static_cast<size_t>(kind)].units;
  if (strip < 0 || strip >= static_cast<int>(units.size())) return false;
  const auto& params = units[static_cast<size_t>(strip)].params;
  if (param < 0 || param >= static_cast<int>(params.size())) return false;
  // With a null copy the method is a pure range check, which is how SetAssignment uses it.
  if (copy) *copy = params[static_cast<size_t>(param)];
  return true;
}

bool CMidiRemote::SetAssignment(int kind, int strip, int param, const CMidiRemoteAssign& value) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (!GetAssignment(kind, strip, param, nullptr)) return false;
  // Only the assignment changes. The lookup keeps the earlier binding until BuildLookup is called.
  m_kinds[static_cast<size_t>(kind)].units[static_cast<size_t>(strip)].params[static_cast<size_t>(param)] = value;
  return true;
}

// ---- The library ----

namespace {

// A strip's parameters as their 10-byte streams "0", "1", ...
void WriteUnit(IStorage* parent, const std::string& name, const CMidiRemoteUnit& u) {
  IStorage* s = nullptr;
  if (FAILED(CreateSubStorage(parent, name, &s)) || !s) return;
  for (size_t i = 0; i < u.params.size(); ++i) {
    // Four bytes of port, four of the on flag, one of channel and one of controller make up the 10
    // that ReadUnit requires. Code and send are left out, since the stream's number already
    // identifies the parameter.
    ByteWriter w;
    w.Put32(u.params[i].port);
    w.Put32(u.params[i].on);
    const BYTE tail[2] = {u.params[i].channel, u.params[i].controller};
    w.PutBytes(tail, 2);
    WriteStream(s, std::to_string(i), w.Bytes());
  }
  s->Release();
}

// Reads what is there; a missing or short stream leaves its assignment as it was.
bool ReadUnit(const StoredTree& parent, const std::string& name, const std::map<int, int>& devices, CMidiRemoteUnit* u) {
  const StoredTree* s = parent.Sub(name);
  if (!s) return false;
  for (size_t i = 0; i < u->params.size(); ++i) {
    const std::vector<BYTE>* bytes = s->Stream(std::to_string(i));
    if (!bytes || bytes->size() < 10) continue;
    ByteReader r(*bytes);
    CMidiRemoteAssign& a = u->params[i];
    const int32_t port = r.Get32();
    a.on = r.Get32();
    BYTE tail[2] = {};
    r.GetBytes(tail, 2);
    a.channel = tail[0] & 0x0F;
    a.controller = tail[1] & 0x7F;
    // Port ids are valid only for the session that stored them, so they are translated through the
    // device names. If id 3 was "Keys" and "Keys" is now id 5, the assignment gets port 5; a port
    // no longer present becomes 0.
    auto it = devices.find(port);
    a.port = it == devices.end() ? 0 : it->second;
  }
  return true;
}

}  // namespace

HRESULT CMidiRemote::WriteSet(IStorage* parent, const std::string& name, bool all) {
  IStorage* set = nullptr;
  if (FAILED(CreateSubStorage(parent, name, &set)) || !set) return E_FAIL;
  IStorage* device = nullptr;
  // Stores the id and name of each current input port beside the assignments. Without this table
  // ReadSet could not translate any stored port id.
  if (SUCCEEDED(CreateSubStorage(set, "DEVICE", &device)) && device) {
    const auto ports = m_site ? m_site->BuildMidiPortList() : std::vector<std::pair<int, std::string>>{};
    for (size_t i = 0; i < ports.size(); ++i) {
      ByteWriter w;
      w.Put32(ports[i].first);
      w.PutString(ports[i].second);
      WriteStream(device, std::to_string(i), w.Bytes());
    }
    device->Release();
  }
  const int rack = m_mixer ? m_mixer->GetSynthCount() : 0;
  for (const CMidiRemoteKind& k : m_kinds) {
    IStorage* holder = set;
    bool own = false;
    // Synth strips sit one level deeper, as in "SYNTHSET1" / "SYNTH0", because each synth numbers
    // its strips from 0 and they would collide in a common storage.
    if (k.address.kind == kSynth) {
      if (!all && k.address.unit >= rack) continue;
      if (FAILED(CreateSubStorage(set, Numbered("SYNTHSET", k.address.unit), &holder)) || !holder) continue;
      own = true;
    }
    int n = 0;
    for (const CMidiRemoteUnit& u : k.units) WriteUnit(holder, Numbered(k.Tag(), n++), u);
    // Surplus strips continue the numbering: four live channel strips and two surplus ones are
    // written as CH0 to CH5. Settings for strips the mixer lacks at present thus survive a save.
    if (all)
      for (const CMidiRemoteUnit& u : k.surplus) WriteUnit(holder, Numbered(k.Tag(), n++), u);
    if (own) holder->Release();
  }
  const HRESULT hr = set->Commit(0);
  set->Release();
  return hr;
}

void CMidiRemote::ReadSet(const StoredTree& set, bool all) {
  // Maps the port ids used in the set to the current ids, matched by port name. The kinds must
  // exist before this method runs, as it fills them in place.
  std::map<int, int> devices;
  if (const StoredTree* device = set.Sub("DEVICE")) {
    const auto ports = m_site ? m_site->BuildMidiPortList() : std::vector<std::pair<int, std::string>>{};
    for (int i = 0;; ++i) {
      const std::vector<BYTE>* bytes = device->Stream(std::to_string(i));
      if (!bytes) break;
      ByteReader r(*bytes);
      const int32_t id = r.Get32();
      const std::string portName = r.GetString();
      // A damaged entry ends the table, but the ports read before it remain usable.
      if (!r.Ok()) break;
      for (const auto& [current, currentName] : ports)
        if (currentName == portName) {
          devices.emplace(id, current);
          break;
        }
    }
  }
  auto readKind = [&](const StoredTree& holder, CMidiRemoteKind& k) {
    int n = 0;
    for (CMidiRemoteUnit& u : k.units) ReadUnit(holder, Numbered(k.Tag(), n++), devices, &u);
    k.surplus.clear();
    if (!all) return;
    // Goes on counting where the live strips ended and stops at the first number missing from the
    // set. Each unit starts from the defaults, which supply the codes and the parameter count that
    // ReadUnit relies on.
    for (;; ++n) {
      CMidiRemoteUnit u = DefaultUnit(k.row, n);
      if (!ReadUnit(holder, Numbered(k.Tag(), n), devices, &u)) break;
      k.surplus.push_back(std::move(u));
    }
  };
  int rackKinds = 0;
  for (CMidiRemoteKind& k : m_kinds) {
    if (k.address.kind != kSynth) {
      readKind(set, k);
      continue;
    }
    ++rackKinds;
    if (const StoredTree* holder = set.Sub(Numbered("SYNTHSET", k.address.unit))) readKind(*holder, k);
  }
  if (all) {
    // Synths stored beyond those in m_kinds get kinds without live units, so all of their strips
    // land in surplus. Kinds added by an earlier read are included in the count and are not added
    // twice.
    for (int r = rackKinds;; ++r) {
      const StoredTree* holder = set.Sub(Numbered("SYNTHSET", r));
      if (!holder) break;
      CMidiRemoteKind k;
      k.address = {kSynth, r, 0};
      k.row = 5;
      readKind(*holder, k);
      m_kinds.push_back(std::move(k));
    }
  }
}

const CMidiRemote::LibraryCopy* CMidiRemote::ReadLibrary(const std::string& path) {
  LibraryStamp now;
  const bool exists = StampOf(path, &now);
  // The stamp was taken before the file is opened. If the file changes in between, the next call
  // sees a different stamp and reads again instead of keeping a stale copy. The pointer returned
  // is valid until the copy is replaced or forgotten, so callers hold m_lock while using it.
  if (m_library && exists && m_library->path == path && m_library->stamp == now) return m_library.get();
  m_library.reset();
  IStorage* root = exists ? OpenLibrary(path, false) : nullptr;
  if (!root) return nullptr;
  auto copy = std::make_unique<LibraryCopy>();
  copy->path = path;
  copy->stamp = now;
  std::vector<BYTE> bytes;
  if (ReadStream(root, "NAME", &bytes)) {
    ByteReader r(bytes);
    copy->name = r.GetString();
    copy->named = r.Ok();
  }
  IStorage* latest = nullptr;
  if (SUCCEEDED(OpenSubStorage(root, "LATEST", &latest)) && latest) {
    copy->hasLatest = true;
    copy->latest.CopyFrom(latest);
    latest->Release();
  }
  root->Release();
  m_library = std::move(copy);
  return m_library.get();
}

void CMidiRemote::ForgetLibrary() { m_library.reset(); }

bool CMidiRemote::LoadLatest(bool all) {
  const std::string path = m_site ? m_site->RemoteLibraryPath() : std::string();
  // False means only that there is no library path; a library that does not open still yields true
  // and leaves the assignments as they were.
  if (path.empty()) return false;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  const LibraryCopy* library = ReadLibrary(path);
  if (!library) return true;
  if (library->named) m_setName = library->name;
  if (library->hasLatest) ReadSet(library->latest, all);
  return true;
}

bool CMidiRemote::SaveLatest(bool all) {
  const std::string path = m_site ? m_site->RemoteLibraryPath() : std::string();
  if (path.empty()) return false;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // Dropped before writing, so that the next load reads the file again whatever the outcome of the
  // save.
  ForgetLibrary();
  IStorage* root = OpenLibrary(path, true);
  if (!root) return true;
  ByteWriter w;
  w.PutString(m_setName);
  WriteStream(root, "NAME", w.Bytes());
  WriteSet(root, "LATEST", all);
  root->Commit(0);
  root->Release();
  return true;
}

std::vector<std::string> CMidiRemote::ListSets() const {
  std::vector<std::string> names;
  const std::string path = m_site ? m_site->RemoteLibraryPath() : std::string();
  // Neither open may create anything, so listing the sets of a missing library gives an empty list
  // and leaves no file behind.
  IStorage* root = OpenLibrary(path, false);
  IStorage* list = root ? OpenOrCreate(root, "LIST", false) : nullptr;
  IEnumSTATSTG* elements = nullptr;
  if (list && SUCCEEDED(list->EnumElements(0, nullptr, 0, &elements)) && elements) {
    STATSTG st{};
    while (elements->Next(1, &st, nullptr) == S_OK) {
      const std::string name = NarrowName(st.pwcsName);
      CoTaskMemFree(st.pwcsName);
      names.push_back(name);
    }
    elements->Release();
  }
  Release(list);
  Release(root);
  return names;
}

void CMidiRemote::LoadSet(const std::string& name) {
  const std::string path = m_site ? m_site->RemoteLibraryPath() : std::string();
  if (path.empty()) return;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  IStorage* root = OpenLibrary(path, false);
  IStorage* list = root ? OpenOrCreate(root, "LIST", false) : nullptr;
  IStorage* set = nullptr;
  if (list && SUCCEEDED(OpenSubStorage(list, name, &set)) && set) {
    StoredTree stored;
    stored.CopyFrom(set);
    set->Release();
    // Reads surplus strips and synths too. The lookup is untouched, so the loaded set acts on
    // input only after BuildLookup.
    ReadSet(stored, true);
  }
  Release(list);
  Release(root);
  m_setName = name;
}

std::string CMidiRemote::ApplyListEdits(const std::vector<ListEdit>& edits) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  ForgetLibrary();
  std::string stored;
  IStorage* root = OpenLibrary(m_site ? m_site->RemoteLibraryPath() : std::string(), true);
  IStorage* list = root ? OpenOrCreate(root, "LIST", true) : nullptr;
  if (list) {
    // Edits run in the given order, and the result is the name of the last set stored
    // successfully, or empty when none was. Named sets are written without surplus strips and
    // without synths beyond the rack.
    for (const ListEdit& e : edits) {
      if (e.remove) {
        const std::u16string ole = OleName(e.name);
        list->DestroyElement(ole.c_str());
      } else if (SUCCEEDED(WriteSet(list, e.name, false))) {
        stored = e.name;
      }
    }
    // The inner storage is committed before its parent, so that the parent's commit comes after
    // the child's changes.
    list->Commit(0);
    root->Commit(0);
  }
  Release(list);
  Release(root);
  return stored;
}

bool CMidiRemote::Compact() {
  // Saving with all set keeps the surplus strips in the file. SaveLatest has released its
  // exclusive root by the time it returns, which leaves the file free for compaction.
  SaveLatest(true);
  std::lock_guard<std::recursive_mutex> g(m_lock);
  ForgetLibrary();
  return CompactCompoundFile(m_site ? m_site->RemoteLibraryPath() : std::string());
}

}  // namespace zep::mixer
