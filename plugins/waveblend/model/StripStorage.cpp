// A strip in a storage: its stream (the strip's kind and parameter block, its effects by class,
// its device ports by name) and the "FX" storage of its insert slots.
#include <cstring>

#include "platform/com/Persist.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/Global.h"
#include "plugins/waveblend/model/Mixer.h"
#include "plugins/waveblend/model/StripStream.h"

namespace zep::mixer {
namespace {

std::string InfoName(int slot) { return "FXINFO" + std::to_string(slot); }
// Slot 2 gives FX2 beside FXINFO2. A negative slot gives plain FX, the name CopyInsert and
// PasteInsert use for one effect alone in a memory storage, so the copy is not tied to a slot
// number.
std::string StateName(int slot) { return slot < 0 ? std::string("FX") : "FX" + std::to_string(slot); }

// A compound file on a new global memory block that stays the caller's.
IStorage* CreateMemoryStorage(HGLOBAL* memory) {
  *memory = GlobalAlloc(GMEM_MOVEABLE, 0);
  ILockBytes* bytes = nullptr;
  IStorage* storage = nullptr;
  // FALSE keeps the block alive when the lock bytes are released, so the handle can outlive the
  // storage and be handed to the caller.
  if (*memory && SUCCEEDED(CreateILockBytesOnHGlobal(*memory, FALSE, &bytes)))
    StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage);
  if (bytes) bytes->Release();
  if (!storage && *memory) {
    GlobalFree(*memory);
    *memory = nullptr;
  }
  return storage;
}

IStorage* OpenMemoryStorage(HGLOBAL memory) {
  ILockBytes* bytes = nullptr;
  IStorage* storage = nullptr;
  if (memory && SUCCEEDED(CreateILockBytesOnHGlobal(memory, FALSE, &bytes)))
    StgOpenStorageOnILockBytes(bytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &storage);
  if (bytes) bytes->Release();
  return storage;
}

// The storage's work written out, or the block freed: null then.
HGLOBAL Finish(IStorage* storage, HGLOBAL memory, HRESULT hr) {
  // The storage is released on either path, and before GlobalFree, because it still works on that
  // memory. A failed save skips the commit.
  if (SUCCEEDED(hr)) hr = storage->Commit(0);
  storage->Release();
  if (SUCCEEDED(hr)) return memory;
  GlobalFree(memory);
  return nullptr;
}

// Up to four records of three words; a longer list is read whole, its extra records skipped.
void ReadTriples(ByteReader& r, SendRecord* records) {
  const int32_t count = r.Get32();
  for (int32_t i = 0; r.Ok() && i < count; ++i) {
    // Braces evaluate their items from left to right, so the words are read as on, pre, level. The
    // arguments of a plain call would leave that order open.
    SendRecord x{r.Get32(), r.Get32(), r.Get32()};
    if (i < 4) records[i] = x;
  }
}

}  // namespace

// The field order is the stored format and must match ReadInfo word for word, since nothing in the
// record names its fields.
void WriteInfo(ByteWriter& w, const InsertEffectInfo& info) {
  w.Put32(info.kind);
  w.Put32(info.index);
  w.Put32(static_cast<int32_t>(info.uniqueId));
  w.PutGuid(info.clsid);
  w.PutString(info.name);
  w.PutString(info.programName);
  w.Put32(info.programIndex);
  w.Put32(info.enabled);
  w.PutBytes(info.pluginData, 16);
  w.PutBytes(info.reserved, 16);
  w.Put32(0);
  w.Put32(0);
}

bool ReadInfo(ByteReader& r, InsertEffectInfo* info) {
  info->kind = r.Get32();
  info->index = r.Get32();
  info->uniqueId = static_cast<uint32_t>(r.Get32());
  info->clsid = r.GetGuid();
  info->name = r.GetString();
  info->programName = r.GetString();
  info->programIndex = r.Get32();
  info->enabled = r.Get32();
  r.GetBytes(info->pluginData, 16);
  r.GetBytes(info->reserved, 16);
  r.Get32();
  r.Get32();
  return r.Ok();
}


// ---- The effect of a slot ----

void CInsertEffect::GetInfo(InsertEffectInfo* info) const {
  if (!info) return;
  *info = {};
  if (!m_effect) return;
  info->kind = m_spec.kind;
  info->index = m_spec.index;
  m_effect->GetClassId(&info->clsid);
  info->enabled = IsOn();
  info->programName = m_programName;
  info->programIndex = m_program;
  // Only an effect with a client gets a unique id, a plug-in name and MIDI data here; the client's
  // own program answer replaces the one set above.
  if (m_client) {
    info->uniqueId = m_client->UniqueId();
    info->name = m_client->PluginName();
    m_client->GetProgram(&info->programName, &info->programIndex);
    m_client->GetMidiData(info->pluginData);
  }
}

// Index and identity must both agree, the identity being the class for kind 1 and the unique id
// for kind 2. Other kinds never match, so two empty records are not the same effect.
bool CInsertEffect::SameEffect(const InsertEffectInfo& a, const InsertEffectInfo& b) {
  if (a.kind != b.kind || a.index != b.index) return false;
  if (a.kind == 1) return a.clsid == b.clsid;
  if (a.kind == 2) return a.uniqueId == b.uniqueId;
  return false;
}

void CMixerStrip::GetInsertInfo(int slot, InsertEffectInfo* info) const {
  if (!info) return;
  *info = {};
  if (CInsertEffect* fx = InsertHolder()->GetInsert(slot)) fx->GetInfo(info);
}

void CMixerStrip::SetInsertInfo(int slot, const InsertEffectInfo* info) {
  if (!info || slot < 0 || slot >= 4 || m_address.kind == kAux) return;
  // The slots of a strip whose effects lie with another strip are set there, so its own array
  // stays untouched.
  if (CMixerStrip* holder = InsertHolder(); holder != this) return holder->SetInsertInfo(slot, info);
  // A slot that is set anew gives up the record kept for an effect that could not be created, or
  // the next save would write that one instead of the new.
  m_kept[slot] = {};
  InsertEffectInfo current;
  if (m_inserts[slot]) m_inserts[slot]->GetInfo(&current);
  // The same effect stays in place and is only switched on or off; recreating it would lose its
  // current settings.
  if (m_inserts[slot] && CInsertEffect::SameEffect(current, *info)) {
    m_inserts[slot]->SetOn(info->enabled, 0);
    NotifyChange(0, 0, 0, 0);
    return;
  }
  m_inserts[slot].reset();
  if (info->kind != 0) {
    auto fx = std::make_unique<CInsertEffect>();
    if (fx->CreateFromInfo(this, slot, info, 0)) {
      m_inserts[slot] = std::move(fx);
      NotifyChange(0, 0, 0, 0);
      ReportInsertDelay();
    }
    return;
  }
  NotifyChange(0, 0, 0, 0);
}

BOOL CInsertEffect::CreateFromInfo(CMixerStrip* strip, int slot, const InsertEffectInfo* info, int flag) {
  Clear();
  if (!strip || !info || (info->kind != 1 && info->kind != 2)) return FALSE;
  InsertEffectSpec spec{};
  // The stored index names a place in a list that may have changed since the save, so the host
  // searches for the plug-in and the effect is created from the place it finds.
  if (!strip->Mixer()->Host()->FindStoredPlug(*info, &spec)) return FALSE;
  if (!Create(strip, slot, &spec, info->enabled, info->kind == 2 ? info->uniqueId : 0)) return FALSE;
  if (m_client) m_client->RestoreMidi(info->pluginData);
  return TRUE;
}

HRESULT CInsertEffect::Save(IStorage* fx, int slot) const {
  if (!m_effect) return E_FAIL;
  if (m_client) return m_client->SaveState(fx, slot);
  IPersistStream* persist = nullptr;
  // An effect that cannot persist itself has no settings to store, which counts as success so that
  // the strip's save does not fail over it.
  if (FAILED(m_effect->GetEffect(IID_IPersistStream, reinterpret_cast<void**>(&persist))) || !persist) return S_OK;
  IStream* stream = nullptr;
  const std::u16string name = OleName(StateName(slot));
  HRESULT hr = fx->CreateStream(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
  if (SUCCEEDED(hr)) {
    ULARGE_INTEGER size{};
    // The size is reserved first and cut back after the write: with 4096 asked for and 300
    // written, the position is 300 and the stream ends there.
    if (SUCCEEDED(persist->GetSizeMax(&size))) stream->SetSize(size);
    hr = persist->Save(stream, TRUE);
    // The stream holds what the effect wrote, not the size it asked for.
    ULARGE_INTEGER end{};
    LARGE_INTEGER zero{};
    if (SUCCEEDED(hr) && SUCCEEDED(stream->Seek(zero, STREAM_SEEK_CUR, &end))) stream->SetSize(end);
    stream->Release();
  }
  persist->Release();
  return hr;
}

HRESULT CInsertEffect::Load(IStorage* fx, int slot) {
  if (!m_effect) return E_FAIL;
  if (m_client) return m_client->LoadState(fx, slot);
  IPersistStream* persist = nullptr;
  // Unlike in Save, a missing IPersistStream is a failure here; LoadInsert and PasteInsert keep
  // the effect all the same.
  if (FAILED(m_effect->GetEffect(IID_IPersistStream, reinterpret_cast<void**>(&persist))) || !persist) return E_FAIL;
  IStream* stream = nullptr;
  const std::u16string name = OleName(StateName(slot));
  HRESULT hr = fx->OpenStream(name.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stream);
  if (SUCCEEDED(hr)) {
    hr = persist->Load(stream);
    stream->Release();
  }
  persist->Release();
  return hr;
}

// ---- The strip stream ----

void CMixerStrip::WriteBody(ByteWriter& w, const MixerUnitParams& p) const {
  // ReadBody reads this same sequence, which is not the struct's: inputMode goes before inputPort
  // and solo before mute. Each list is led by its count, so a reader can skip items beyond the
  // ones it holds.
  MixerHost* host = m_mixer->Host();
  w.Put32(p.paired);
  w.Put32(p.inputOn);
  w.Put32(p.inputMode);
  w.Put32(p.inputPort);
  w.Put32(p.inputLevelSwitch);
  w.Put32(p.effInputLevel);
  w.Put32(4);
  for (int s = 0; s < 4; ++s) {
    GUID clsid{};
    // A kept effect is written from its own record, so the stream still names one that could not
    // be created. Otherwise only kind 1 is named by class; a VST or empty slot becomes 0, -1 and a
    // zero class, and is described by its FXINFO stream instead.
    if (m_kept[s].present) {
      w.Put32(m_kept[s].enabled);
      w.Put32(m_kept[s].index);
      w.PutGuidText(m_kept[s].clsid);
    } else if (p.inserts[s].kind == 1 && host->GetPlugClsid({1, p.inserts[s].index}, &clsid)) {
      w.Put32(p.inserts[s].enabled);
      w.Put32(p.inserts[s].index);
      w.PutGuidText(clsid);
    } else {
      w.Put32(0);
      w.Put32(-1);
      w.PutGuidText(GUID{});
    }
  }
  for (const SendRecord* list : {p.effSends, p.auxSends}) {
    w.Put32(4);
    for (int s = 0; s < 4; ++s) {
      w.Put32(list[s].on);
      w.Put32(list[s].pre);
      w.Put32(list[s].level);
    }
  }
  w.Put32(p.solo);
  w.Put32(p.mute);
  w.Put32(p.pan);
  w.Put32(p.panL);
  w.Put32(p.panR);
  w.Put32(p.volume);
  w.Put32(4);
  for (int b = 0; b < 4; ++b) w.Put32(p.busAssign[b]);
  w.Put32(p.directOut);
  w.Put32(p.stereoAssign);
  w.Put32(32);
  w.PutBytes(p.name, 32);
  // Ports are stored by device name and number, because an index holds only for the current device
  // list. Input ports apply to CH strips alone, and EFF strips have no output port; those places
  // get an empty name and -1.
  std::string device;
  int number = -1;
  if (m_address.kind == kCh && host->GetPortName(true, p.inputPort, &device, &number)) {
    w.PutString(device);
    w.Put32(number);
  } else {
    w.PutString({});
    w.Put32(-1);
  }
  device.clear();
  number = -1;
  if (m_address.kind != kEff && host->GetPortName(false, p.outputPort, &device, &number)) {
    w.PutString(device);
    w.Put32(number);
  } else {
    w.PutString({});
    w.Put32(-1);
  }
  w.PutGuidText(m_portOwner);  // the owner of the strip's MIDI port in the song
}

bool CMixerStrip::ReadBody(ByteReader& r, MixerUnitParams* p, std::array<GUID, 4>* classes, GUID* owner) {
  p->paired = r.Get32();
  p->inputOn = r.Get32();
  p->inputMode = r.Get32();
  p->inputPort = r.Get32();
  p->inputLevelSwitch = r.Get32();
  p->effInputLevel = r.Get32();
  const int32_t inserts = r.Get32();
  for (int32_t i = 0; r.Ok() && i < inserts; ++i) {
    const int32_t enabled = r.Get32(), index = r.Get32();
    const GUID clsid = r.GetGuidText();
    if (i >= 4) continue;
    (*classes)[i] = clsid;
    InsertEffectSpec spec{};
    // The stored index is ignored and the class decides: the host gives the effect's present kind
    // and index. A class it does not find leaves the slot's entry as it was.
    if (clsid != GUID{} && m_mixer->Host()->FindPlug(1, clsid, &spec)) p->inserts[i] = {enabled, spec.kind, spec.index};
    (void)index;
  }
  ReadTriples(r, p->effSends);
  ReadTriples(r, p->auxSends);
  p->solo = r.Get32();
  p->mute = r.Get32();
  p->pan = r.Get32();
  p->panL = r.Get32();
  p->panR = r.Get32();
  p->volume = r.Get32();
  const int32_t buses = r.Get32();
  for (int32_t b = 0; r.Ok() && b < buses; ++b) {
    const int32_t on = r.Get32();
    if (b < 4) p->busAssign[b] = on;
  }
  p->directOut = r.Get32();
  p->stereoAssign = r.Get32();
  const int32_t nameLength = r.Get32();
  // The name's length is stored too: characters beyond 32 are skipped, and the last place is
  // always made 0, so at most 31 characters stay.
  if (nameLength < 0) return false;
  for (int32_t i = 0; r.Ok() && i < nameLength; ++i) {
    char c = 0;
    r.GetBytes(&c, 1);
    if (i < 32) p->name[i] = c;
  }
  p->name[31] = 0;
  const std::string inDevice = r.GetString();
  const int32_t inNumber = r.Get32();
  const std::string outDevice = r.GetString();
  const int32_t outNumber = r.Get32();
  *owner = r.GetGuidText();
  if (!r.Ok()) return false;
  MixerHost* host = m_mixer->Host();
  // Device names become indexes only after the whole body was read. An input device that is not
  // found falls back to port 0, while a strip of another kind gets -1.
  if (m_address.kind == kCh) {
    const int port = host->FindPortIndex(true, inDevice, inNumber);
    p->inputPort = port < 0 ? 0 : port;
  } else {
    p->inputPort = -1;
  }
  p->outputPort = m_address.kind == kEff ? -1 : host->FindPortIndex(false, outDevice, outNumber);
  return true;
}

HRESULT CMixerStrip::Save(IStorage* storage, BOOL useTag) {
  if (!storage || !m_mixer) return E_FAIL;
  // Without the tag the name is UNIT, so the stream UNIT and the storage UNITFX carry no strip's
  // identity and can be pasted onto another strip of the kind.
  const std::string name = useTag ? GetTag() : "UNIT";
  MixerUnitParams p{};
  GetParams(&p, TRUE);
  ByteWriter w;
  w.Put32(m_address.kind);
  WriteBody(w, p);
  // Every write must succeed: a song saved without a strip's part would lose it.
  HRESULT result = WriteStream(storage, name, w.Bytes());
  IStorage* fx = nullptr;
  const HRESULT sub = CreateSubStorage(storage, name + "FX", &fx);
  if (FAILED(sub)) result = sub;
  for (int s = 0; fx && s < 4; ++s) {
    const HRESULT hr = SaveInsert(fx, s);
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  if (fx) fx->Release();
  return FAILED(result) ? E_FAIL : S_OK;
}

HRESULT CMixerStrip::SaveInsert(IStorage* fx, int slot) {
  const KeptInsert& kept = m_kept[slot];
  if (kept.present) {
    // The bytes go back exactly as LoadInsert kept them, so the song does not lose an effect that
    // could not be created.
    HRESULT hr = WriteStream(fx, InfoName(slot), kept.info);
    if (SUCCEEDED(hr) && kept.hasState) hr = WriteStream(fx, StateName(slot), kept.state);
    return hr;
  }
  // An empty slot still writes a record with kind 0, which tells LoadInsert that the slot is empty
  // and that the block is not to be consulted.
  InsertEffectInfo info;
  if (CInsertEffect* i = GetInsert(slot)) {
    i->GetInfo(&info);
    info.name = m_mixer->Host()->GetPlugName({info.kind, info.index});
  }
  ByteWriter w;
  WriteInfo(w, info);
  HRESULT hr = WriteStream(fx, InfoName(slot), w.Bytes());
  if (SUCCEEDED(hr) && GetInsert(slot)) hr = GetInsert(slot)->Save(fx, slot);
  return hr;
}

HRESULT CMixerStrip::Load(IStorage* storage, BOOL useTag) {
  if (!storage || !m_mixer) return E_FAIL;
  const std::string name = useTag ? GetTag() : "UNIT";
  std::vector<BYTE> bytes;
  MixerUnitParams p{};
  if (ReadStream(storage, name, &bytes)) {
    ByteReader r(std::move(bytes));
    const int32_t kind = r.Get32();
    if (!r.Ok()) return E_FAIL;
    // Another kind's stream changes nothing.
    if (kind != m_address.kind) return S_OK;
    std::array<GUID, 4> classes{};
    // A cut stream applies nothing: the block is applied only once it was read whole.
    GUID owner{};
    if (!ReadBody(r, &p, &classes, &owner)) return E_FAIL;
    ApplyParams(&p, FALSE);
    // The song's port of the strip is found again by its owner (a paste keeps the strip's own).
    if (useTag) RegisterPort(owner);
    IStorage* fx = nullptr;
    if (SUCCEEDED(OpenSubStorage(storage, name + "FX", &fx)) && fx) {
      for (int s = 0; s < 4; ++s) LoadInsert(fx, s, &p);
      fx->Release();
    }
  }
  return S_OK;
}

HGLOBAL CMixerStrip::CopyInsert(int slot) const {
  const CInsertEffect* fx = GetInsert(slot);
  if (!fx) return nullptr;
  HGLOBAL memory = nullptr;
  IStorage* storage = CreateMemoryStorage(&memory);
  if (!storage) return nullptr;
  return Finish(storage, memory, fx->Save(storage, -1));
}

void CMixerStrip::PasteInsert(HGLOBAL memory, int slot) {
  // Only settings are pasted, so the slot must already hold an effect; an empty slot ignores the
  // call. The memory stays the caller's.
  CInsertEffect* fx = GetInsert(slot);
  IStorage* storage = fx ? OpenMemoryStorage(memory) : nullptr;
  if (!storage) return;
  fx->Load(storage, -1);
  storage->Release();
  NotifyChange(0, 0, 0, 0);
}

HGLOBAL CMixerUnit::CopyStrip(const MixerUnitAddress& a) const {
  CMixerStrip* s = FindStrip(a);
  if (!s) return nullptr;
  HGLOBAL memory = nullptr;
  IStorage* storage = CreateMemoryStorage(&memory);
  if (!storage) return nullptr;
  return Finish(storage, memory, s->Save(storage, FALSE));
}

void CMixerUnit::PasteStrip(HGLOBAL memory, const MixerUnitAddress& a) {
  CMixerStrip* s = FindStrip(a);
  IStorage* storage = s ? OpenMemoryStorage(memory) : nullptr;
  if (!storage) return;
  s->Load(storage, FALSE);
  storage->Release();
}

HGLOBAL CMixerUnit::CopyInsert(const MixerUnitAddress& a, int slot) const {
  CMixerStrip* s = FindStrip(a);
  return s ? s->CopyInsert(slot) : nullptr;
}

void CMixerUnit::PasteInsert(HGLOBAL memory, const MixerUnitAddress& a, int slot) {
  if (CMixerStrip* s = FindStrip(a)) s->PasteInsert(memory, slot);
}

HRESULT CMixerStrip::LoadInsert(IStorage* fx, int slot, const MixerUnitParams* block) {
  if (slot < 0 || slot >= 4) return S_OK;
  // The slot is emptied before anything is read, so a failed load leaves it empty rather than
  // holding the previous effect.
  m_inserts[slot].reset();
  m_kept[slot] = {};
  std::vector<BYTE> infoBytes;
  InsertEffectInfo info;
  if (ReadStream(fx, InfoName(slot), &infoBytes)) {
    // The bytes are not moved into the reader, because the kept record below still needs them in
    // raw form.
    ByteReader r(infoBytes);
    if (ReadInfo(r, &info)) {
      if (info.kind == 0) return S_OK;
      auto holder = std::make_unique<CInsertEffect>();
      if (holder->CreateFromInfo(this, slot, &info, 1)) {
        holder->Load(fx, slot);
        m_inserts[slot] = std::move(holder);
      } else {
        // Not on this computer: kept for the next save, with its settings as stored.
        KeptInsert& k = m_kept[slot];
        k.present = true;
        k.info = std::move(infoBytes);
        k.hasState = ReadStream(fx, StateName(slot), &k.state);
        k.enabled = info.enabled;
        k.index = info.index;
        k.clsid = info.clsid;
      }
      return S_OK;
    }
  }
  // Reached only when the info record is missing or cut. The block's entry is used then, which
  // ReadBody fills through a search for kind 1 alone; kind 0 leaves the slot empty.
  const InsertEffectSpec spec{block->inserts[slot].kind, block->inserts[slot].index};
  if (spec.kind == 0) return S_OK;
  auto holder = std::make_unique<CInsertEffect>();
  if (holder->CreateFromSpec(this, slot, &spec, block->inserts[slot].enabled, 1)) {
    holder->Load(fx, slot);
    m_inserts[slot] = std::move(holder);
  }
  return S_OK;
}

}  // namespace zep::mixer
