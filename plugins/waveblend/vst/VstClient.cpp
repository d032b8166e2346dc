/*
 * Drives one loaded plug-in through its dispatcher: nearly each call goes through `Ask`, which
 * answers 0 while no plug-in is attached. `AttachPlugin` takes the reference and reads the current
 * program; from then on `m_program` and `m_programNames` mirror the plug-in's state, and code that
 * switches programs to read or write them switches back to `m_program`. Requests from the plug-in
 * arrive at `HostPart`, which passes them to `HandleRequest` under its lock. Song events take a
 * path of their own: `EnableMidi` gets a port, then `ProcessHostEvents` filters the list for that
 * port and sends one of two buffers. Saved settings are built in memory before they go to a stream
 * or file, and loaded bytes pass the checks in `LoadFx` before the plug-in is touched.
 */
#include "plugins/waveblend/vst/VstClient.h"

#include <algorithm>
#include <cstring>

#include "interfaces/MPEventLending.h"
#include "main/host/vst/VstPlugin.h"
#include "platform/com/storage/Storage.h"
#include "plugins/waveblend/model/StripStream.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/waveblend/effects/VstBasicEditor.h"

using namespace zep::vst;
using zep::mixer::InsertEffectSpec;
using zep::mixer::MixerUnitAddress;
using zep::vsthost::PresetReader;
using zep::vsthost::PresetWriter;

namespace zep::mixvst {
namespace {

// Bytes of the name in a program record, closing zero included, so `WriteName` keeps at most 27
// characters.
constexpr size_t kNameField = 28;
// Zero bytes in a bank record between the program count and the data; `SaveBank` writes them and
// `LoadFx` skips them, so both must use the same size.
constexpr size_t kReserved = 128;
// A stream larger than a preset file may be is not read.
constexpr ULONGLONG kMaxStream = 256ull << 20;


// A text field of a record the plug-in fills, to its first zero or the field's end.
std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

// The object the engine holds for the plug-in's requests; it outlives the client when the engine
// still holds it and then answers nothing.
class CVstClient::HostPart final : public zep::com::Implements<IMixVstHost> {
 public:
  explicit HostPart(CVstClient* client) : m_client(client) {}
  void Detach() {
    // Taking the lock makes this wait for a request that another thread is inside of; after it
    // returns, no request reaches the client any more.
    std::lock_guard<std::mutex> g(m_lock);
    m_client = nullptr;
  }
  STDMETHODIMP_(intptr_t) HostRequest(int opcode, int index, intptr_t value, void* ptr, float opt) override {
    std::lock_guard<std::mutex> g(m_lock);
    // The lock is held for the whole request, so the client can't go away while it answers. The
    // mutex is not recursive: code run from `HandleRequest` must not call `HostRequest` or
    // `Detach` on the same object.
    return m_client ? m_client->HandleRequest(opcode, index, value, ptr, opt) : 0;
  }

 private:
  std::mutex m_lock;
  CVstClient* m_client;
};

CVstClient::CVstClient(VstClientSite* site, uint32_t currentId) : m_site(site), m_currentId(currentId) {
  // The client holds a reference of its own, dropped in the destructor; the object frees itself
  // when the last holder lets go.
  m_host = new HostPart(this);
  m_host->AddRef();
  if (m_site) m_site->VstTime().Add(this);
}

// The order matters. The client leaves the time map and the host's MIDI table first, so neither
// calls into a half-destroyed object. The editor is closed with `SendMessage`, which returns after
// the window has handled the message, while the plug-in is still there to be asked to close its
// view. `HostPart` is detached last, since it may live on in the engine.
CVstClient::~CVstClient() {
  if (m_site) m_site->VstTime().Remove(this);
  DisableMidi();
  if (m_editor && ::IsWindow(m_editor)) ::SendMessage(m_editor, WM_CLOSE, 0, 0);
  ReleasePlugin();
  m_host->Detach();
  m_host->Release();
}

IMixVstHost* CVstClient::HostObject() { return m_host; }

BOOL CVstClient::AttachPlugin(IMixVstPlugin* plugin, const InsertEffectSpec& spec, const MixerUnitAddress& address) {
  // The old plug-in goes even when the new one is null, so a failed attach leaves the client empty
  // and not on its former plug-in.
  ReleasePlugin();
  if (!plugin) return FALSE;
  m_plugin = plugin;
  m_plugin->AddRef();
  // `m_plugin` is set before the host is, because `HandleRequest` turns away nearly all requests
  // while it is null, and the plug-in may ask as soon as it has a host.
  m_plugin->SetHost(m_host);
  m_spec = spec;
  m_address = address;
  // Must come before the names are read: `RefreshProgramNames` may step through all programs and
  // then returns to `m_program`, which would otherwise still hold the former plug-in's number.
  GetProgram();
  RefreshProgramNames(FALSE);
  return TRUE;
}

void CVstClient::ReleasePlugin() {
  if (!m_plugin) return;
  // Cuts the way back first, so that the plug-in no longer holds the host object if the engine
  // keeps it alive past this release.
  m_plugin->SetHost(nullptr);
  m_plugin->Release();
  m_plugin = nullptr;
}

intptr_t CVstClient::Ask(int opcode, int index, intptr_t value, void* ptr, float opt) const {
  return m_plugin ? m_plugin->Dispatch(opcode, index, value, ptr, opt) : 0;
}

// Null without a plug-in or when the engine can't give the record, so callers must test it; the
// count and latency getters turn null into 0.
const AEffect* CVstClient::Effect() const {
  AEffect* effect = nullptr;
  return m_plugin && SUCCEEDED(m_plugin->GetEffect(&effect)) ? effect : nullptr;
}

std::string CVstClient::ReadText(int opcode, int index, const char* preset) const {
  return zep::mixfx::ReadPluginText(m_plugin, opcode, index, preset);
}

// ---- Facts ----

int CVstClient::GetProgramCount() const {
  const AEffect* e = Effect();
  return e ? std::max(0, e->numPrograms) : 0;
}
int CVstClient::GetParameterCount() const { return m_plugin ? std::max(0, m_plugin->GetParameterCount()) : 0; }
uint32_t CVstClient::GetUniqueId() const {
  const AEffect* e = Effect();
  return e ? static_cast<uint32_t>(e->uniqueID) : 0;
}
BOOL CVstClient::HasChunks() const { return m_plugin && (m_plugin->GetFlags() & effFlagsProgramChunks) ? TRUE : FALSE; }
BOOL CVstClient::HasOwnEditor() const { return m_plugin && (m_plugin->GetFlags() & effFlagsHasEditor) ? TRUE : FALSE; }
int CVstClient::GetLatency() const {
  const AEffect* e = Effect();
  return e ? std::max(0, e->initialDelay) : 0;
}
std::string CVstClient::GetPluginName() const { return m_site ? m_site->PlugName(m_spec) : std::string(); }
// The plug-in's values are 0 for circular and 2 for linear knobs, so mode 1 becomes 2 and other
// modes become circular.
void CVstClient::SetKnobMode(int mode) { Ask(effSetEditKnobMode, 0, mode == 1 ? 2 : 0); }

// ---- Programs ----

int CVstClient::GetPrograms(std::vector<std::string>* names) {
  if (names) names->clear();
  // Asks for the cheap way, so listing the names does not switch the plug-in through its programs.
  // A plug-in without indexed names leaves the cache as it was, and the cached names are returned.
  RefreshProgramNames(TRUE);
  if (names) *names = m_programNames;
  return GetProgram();
}

void CVstClient::SetProgram(int n) {
  if (n < 0 || !m_plugin) return;
  if (n < GetProgramCount()) {
    Ask(effSetProgram, 0, n);
    m_program = n;
  }
  Post(WM_VSTC_PROGRAMCHANGED);
}

// Reads the number from the plug-in, which may have changed it by itself, and renews `m_program`;
// without a plug-in the last known number is returned.
int CVstClient::GetProgram() {
  if (m_plugin) m_program = static_cast<int>(Ask(effGetProgram));
  return m_program;
}

// Asks the plug-in for the name of its current program and stores it under `m_program`, so that
// number must be up to date for the right cache entry to change.
std::string CVstClient::GetName() {
  if (!m_plugin) return {};
  const std::string name = ReadText(effGetProgramName, 0, "no name");
  SetCachedProgramName(m_program, name);
  return name;
}

void CVstClient::SendName(const std::string& name) {
  // At most 24 characters in a zeroed 32-byte buffer.
  char buffer[32] = {};
  std::memcpy(buffer, name.data(), std::min<size_t>(name.size(), kMaxProgNameLen));
  Ask(effSetProgramName, 0, 0, buffer);
}

void CVstClient::SetName(const std::string& name) {
  if (!m_plugin) return;
  SendName(name);
  SetCachedProgramName(m_program, name.substr(0, kMaxProgNameLen));
  Post(WM_VSTC_NAMECHANGED);
}

// The plug-in can rename its current program alone, so another one is made current for the moment.
// With `m_program` 2 and `index` 5, program 5 is set, named, and program 2 set again; `m_program`
// itself stays 2.
void CVstClient::SetProgramName(int index, const std::string& name) {
  if (index < 0 || !m_plugin) return;
  if (index < GetProgramCount()) {
    if (index == m_program) {
      SendName(name);
    } else {
      Ask(effSetProgram, 0, index);
      SendName(name);
      Ask(effSetProgram, 0, m_program);
    }
    SetCachedProgramName(index, name.substr(0, kMaxProgNameLen));
  }
  Post(WM_VSTC_NAMECHANGED);
}

// The current program's name is read live, since the plug-in may have changed it; the others come
// from the cache, and a number outside it gives "no name".
std::string CVstClient::GetProgramName(int index) {
  if (index == m_program) return GetName();
  return index >= 0 && static_cast<size_t>(index) < m_programNames.size() ? m_programNames[static_cast<size_t>(index)]
                                                                          : std::string("no name");
}

void CVstClient::SetCachedProgramName(int index, const std::string& name) {
  if (index >= 0 && static_cast<size_t>(index) < m_programNames.size()) m_programNames[static_cast<size_t>(index)] = name;
}

BOOL CVstClient::RefreshProgramNames(BOOL onlyIfCheap) {
  if (!m_plugin) {
    m_programNames.clear();
    return FALSE;
  }
  const int count = GetProgramCount();
  char probe[256] = "no name";
  // A trial with program 0: the answer tells whether names can be read by index, and the text is
  // dropped. A non-zero answer means the loop below can read each name without disturbing the
  // sound.
  if (Ask(effGetProgramNameIndexed, 0, -1, probe) != 0) {
    m_programNames.assign(static_cast<size_t>(count), {});
    for (int i = 0; i < count; ++i) m_programNames[static_cast<size_t>(i)] = ReadText(effGetProgramNameIndexed, i, "no name");
    return TRUE;
  }
  // The cache is left untouched here, so the caller keeps the names from the last full read.
  if (onlyIfCheap) return FALSE;
  m_programNames.assign(static_cast<size_t>(count), {});
  // Each step is a real program change in the plug-in. With 3 programs and `m_program` 1 it sees
  // 0, 1, 2 and then 1 again. `m_program` must not be changed in the loop, or the way back is
  // lost.
  for (int i = 0; i < count; ++i) {
    Ask(effSetProgram, 0, i);
    m_programNames[static_cast<size_t>(i)] = ReadText(effGetProgramName, 0, "no name");
  }
  Ask(effSetProgram, 0, m_program);
  return TRUE;
}

// ---- Idle and the editor ----

BOOL CVstClient::Idle() { return Ask(effIdle) != 0 ? TRUE : FALSE; }

void CVstClient::EditorIdle() {
  // A plug-in may answer `effEditIdle` with `audioMasterIdle`, which leads back here; the guard
  // ends that circle after one round.
  if (m_idleGuard) return;
  m_idleGuard = true;
  Ask(effEditIdle);
  m_idleGuard = false;
}

void CVstClient::SetEditor(HWND editor) { m_editor = editor; }

// The time map hears of the editor after the plug-in has opened it, and in `ClosePluginEditor`
// before the plug-in closes it, so an editor is not marked open while the plug-in has none.
BOOL CVstClient::OpenPluginEditor(uintptr_t nativeWindow) {
  if (!m_plugin || nativeWindow == 0) return FALSE;
  Ask(effEditOpen, 0, 0, reinterpret_cast<void*>(nativeWindow));
  if (m_site) m_site->VstTime().SetEditorOpen(this, true);
  return TRUE;
}

void CVstClient::ClosePluginEditor() {
  if (m_site) m_site->VstTime().SetEditorOpen(this, false);
  Ask(effEditClose);
}

HRESULT CVstClient::GetEditorRect(ERect* rect) {
  if (!m_plugin || !rect) return E_FAIL;
  // The plug-in hands out a pointer to a rectangle it owns, so the values are copied out; some
  // answer non-zero and still leave the pointer null, hence both tests.
  ERect* r = nullptr;
  if (Ask(effEditGetRect, 0, 0, &r) == 0 || !r) return E_FAIL;
  *rect = *r;
  return S_OK;
}

// This opcode answers in reverse: 0 means that keys are wanted. A plug-in that does not know it
// also answers 0 and so gets the keys.
BOOL CVstClient::WantsKeys() { return m_plugin && Ask(effKeysRequired) == 0 ? TRUE : FALSE; }

BOOL CVstClient::KeyDown(const VstKeyCode& key) {
  // The character travels as the index, the virtual key as the value and the modifiers as the
  // float. An answer other than 1 counts as not used, so the key can go on to the host.
  return Ask(effEditKeyDown, key.character, key.virt, nullptr, static_cast<float>(key.modifier)) == 1 ? TRUE : FALSE;
}

BOOL CVstClient::KeyUp(const VstKeyCode& key) {
  return Ask(effEditKeyUp, key.character, key.virt, nullptr, static_cast<float>(key.modifier)) == 1 ? TRUE : FALSE;
}

BOOL CVstClient::ForwardKey(const MSG* msg) { return msg && m_site && m_site->ForwardKey(*msg) ? TRUE : FALSE; }

std::string CVstClient::GetEditorTitle() const {
  const std::string title = GetHostName();
  const int delay = GetLatency();
  // A plug-in with a latency of 64 samples gets " (delay 64)" after its name; a latency of 0 adds
  // nothing.
  return delay ? title + " (delay " + std::to_string(delay) + ")" : title;
}

// Posts and does not wait, so a request from the plug-in is not held up by the editor's drawing.
// Without an open editor the message is dropped.
void CVstClient::Post(UINT message, WPARAM w, LPARAM l) const {
  if (m_editor && ::IsWindow(m_editor)) ::PostMessage(m_editor, message, w, l);
}

void CVstClient::ShowError(UINT id, const std::string& name) const {
  if (m_site) m_site->ShowError(id, name);
}

// ---- Host requests ----

intptr_t CVstClient::HandleRequest(int opcode, int index, intptr_t value, void* ptr, float) {
  // The plug-in asks for its id while the engine loads it, before the client has it.
  if (opcode == audioMasterCurrentId) return static_cast<intptr_t>(m_currentId);
  if (!m_plugin || !m_site) return 0;
  switch (opcode) {
    case audioMasterIdle: EditorIdle(); return 1;
    case audioMasterWantMidi: {
      const BYTE none[16] = {};
      EnableMidi(none);
      return 1;
    }
    // The plug-in gets the bare pointer and reads it after this returns, so the site must keep the
    // record alive beyond the call.
    case audioMasterGetTime: return reinterpret_cast<intptr_t>(m_site->GetVstTime(this, static_cast<int32_t>(value)));
    case audioMasterProcessEvents: ReceiveEvents(static_cast<const VstEvents*>(ptr)); return 1;
    case audioMasterTempoAt: return m_site->VstTime().GetTempoAt(static_cast<int64_t>(value));
    case audioMasterNeedIdle: m_site->VstTime().SetNeedIdle(this); return 1;
    case audioMasterSizeWindow:
      if (!m_editor) return 0;
      // The answer is 1 as soon as the message is queued; the window changes its size later, when
      // its thread gets to the message.
      Post(WM_VSTC_SIZEWINDOW, static_cast<WPARAM>(index), static_cast<LPARAM>(value));
      return 1;
    case audioMasterGetInputLatency: return m_site->GetInputLatency();
    case audioMasterGetOutputLatency: return m_site->GetOutputLatency();
    case audioMasterCanDo: return zep::mixfx::VstHostCanDo(static_cast<const char*>(ptr)) ? 1 : 0;
    case audioMasterUpdateDisplay:
      // The plug-in also sends this after it has switched programs by itself, so the number is
      // read again before the editor is told to redraw.
      GetProgram();
      Post(WM_VSTC_PRESETLOADED);
      return 1;
    default: return 0;
  }
}

// ---- Program and bank data ----

namespace {

// Six 32-bit words, 24 bytes: the magic, a byte size left 0, the record kind, the version, the
// plug-in's id and its version. `LoadFx` skips these 24 bytes before each program of a bank, so a
// change here needs one there.
void WriteHeader(PresetWriter& w, int32_t kind, uint32_t id) {
  for (int32_t v : {zep::vsthost::kCcnK, 0, kind, 1, static_cast<int32_t>(id), 1}) w.Int(v);
}

void WriteName(PresetWriter& w, const std::string& name) {
  char field[kNameField] = {};
  std::memcpy(field, name.data(), std::min(name.size(), kNameField - 1));
  w.Bytes(field, kNameField);
}

}  // namespace

HRESULT CVstClient::SaveProgramData(PresetWriter& w, int n, bool chunk) {
  if (!m_plugin) return E_FAIL;
  // Leaves the plug-in on program `n`. `SaveFile` passes the current program, and `SaveBank`
  // switches back after its loop; another caller has to do the same.
  Ask(effSetProgram, 0, n);
  const std::string name = ReadText(effGetProgramName, 0, "");
  if (chunk) {
    void* data = nullptr;
    // Index 1 asks for the current program's chunk, index 0, as in `SaveBank`, for the whole
    // bank's. The memory belongs to the plug-in, so it is copied to the writer before another
    // chunk is asked for.
    intptr_t size = Ask(effGetChunk, 1, 0, &data);
    // The size field has 32 bits. An answer that is missing, negative or too large becomes an
    // empty chunk, and the record stays well formed.
    if (!data || size < 0 || size > INT32_MAX) size = 0;
    WriteHeader(w, zep::vsthost::kFPCh, GetUniqueId());
    w.Int(GetParameterCount());
    WriteName(w, name);
    w.Int(static_cast<int32_t>(size));
    w.Bytes(data, static_cast<size_t>(size));
    return S_OK;
  }
  const int params = GetParameterCount();
  WriteHeader(w, zep::vsthost::kFxCk, GetUniqueId());
  w.Int(params);
  WriteName(w, name);
  for (int i = 0; i < params; ++i) w.Float(m_plugin->GetParameter(i));
  return S_OK;
}

HRESULT CVstClient::SaveProgram(PresetWriter& w, int n) { return SaveProgramData(w, n, HasChunks()); }

// With chunks the plug-in packs all its programs into one block and none is switched. Otherwise
// each program is written as a full parameter record with a header of its own, which makes the
// plug-in step through them all.
HRESULT CVstClient::SaveBank(PresetWriter& w) {
  if (!m_plugin) return E_FAIL;
  const int programs = GetProgramCount();
  if (HasChunks()) {
    void* data = nullptr;
    intptr_t size = Ask(effGetChunk, 0, 0, &data);
    if (!data || size < 0 || size > INT32_MAX) size = 0;
    WriteHeader(w, zep::vsthost::kFBCh, GetUniqueId());
    w.Int(programs);
    w.Zeros(kReserved);
    w.Int(static_cast<int32_t>(size));
    w.Bytes(data, static_cast<size_t>(size));
    return S_OK;
  }
  WriteHeader(w, zep::vsthost::kFxBk, GetUniqueId());
  w.Int(programs);
  w.Zeros(kReserved);
  HRESULT hr = S_OK;
  for (int i = 0; i < programs && SUCCEEDED(hr); ++i) hr = SaveProgramData(w, i, false);
  Ask(effSetProgram, 0, m_program);
  return hr;
}

// A program record after its header: counts and sizes were checked against the bytes already;
// programs and parameters past the plug-in's own counts are read over, never sent.
HRESULT CVstClient::LoadProgram(PresetReader& r, int n, int32_t kind) {
  int32_t params = 0;
  char name[kNameField + 4] = {};
  // The buffer is 4 bytes longer than the field and zeroed, so a name that fills all 28 bytes
  // still ends in a zero.
  if (!r.Int(params) || !r.Bytes(name, kNameField)) return E_FAIL;
  const bool known = n >= 0 && n < GetProgramCount();
  if (kind == zep::vsthost::kFPCh) {
    int32_t size = 0;
    if (!r.Int(size) || size < 0 || static_cast<size_t>(size) > r.Left()) return E_FAIL;
    // One zero byte past the chunk: plug-ins that keep their settings as text read it as a string.
    std::vector<uint8_t> data(r.Here(), r.Here() + size);
    data.push_back(0);
    r.Skip(static_cast<size_t>(size));
    // The reader is already past the chunk here, so in a bank the next record starts at the right
    // place even when this program is left out.
    if (!known) return S_OK;
    Ask(effSetProgram, 0, n);
    Ask(effSetProgramName, 0, 0, name);
    Ask(effSetChunk, 1, size, data.data());
    return S_OK;
  }
  // Divides the bytes left and does not multiply the count, which could overflow: with 40 bytes
  // left, up to 10 parameters are accepted.
  if (params < 0 || static_cast<size_t>(params) > r.Left() / 4) return E_FAIL;
  if (known) {
    Ask(effSetProgram, 0, n);
    Ask(effSetProgramName, 0, 0, name);
    // Opens a bracket that `effEndSetProgram` closes after the loop, so the plug-in can take the
    // parameters as one change.
    Ask(effBeginSetProgram);
  }
  const int own = GetParameterCount();
  for (int32_t i = 0; i < params; ++i) {
    float value = 0.0f;
    r.Float(value);
    // With 10 values in the record and 8 parameters in the plug-in, the first 8 are set and 2 are
    // read over.
    if (known && i < own) m_plugin->SetParameter(i, value);
  }
  if (known) Ask(effEndSetProgram);
  return S_OK;
}

HRESULT CVstClient::LoadFx(const std::vector<uint8_t>& bytes) {
  if (!m_plugin) return E_FAIL;
  PresetReader r(bytes.data(), bytes.size());
  using namespace zep::vsthost;
  // Data that ends before its records is a failed read (the caller says so); another plug-in's
  // or a damaged record is refused here. Either way nothing reaches the plug-in.
  int32_t h[6] = {};
  for (int32_t& v : h)
    if (!r.Int(v)) return kPresetEndsEarly;
  // The third word gives the kind and the fifth the plug-in's id. Settings of another plug-in are
  // refused here, as their chunk or parameter order would mean nothing to this one.
  if (h[0] != kCcnK || static_cast<uint32_t>(h[4]) != GetUniqueId()) {
    ReportError(kStrFormatNotSupported);
    return E_FAIL;
  }
  const int32_t kind = h[2];
  if (kind != kFBCh && kind != kFPCh && kind != kFxBk && kind != kFxCk) return E_FAIL;
  // Walks the whole file before the first call to the plug-in. Without it, a bank damaged at
  // program 5 would already have replaced programs 0 to 4.
  if (const HRESULT check = CheckPresetFile(bytes.data(), bytes.size(), static_cast<int32_t>(GetUniqueId()));
      FAILED(check)) {
    if (check == kPresetEndsEarly) return check;
    ReportError(kStrFormatNotSupported);
    return E_FAIL;
  }
  HRESULT hr = S_OK;
  if (kind == kFBCh) {
    int32_t programs = 0, size = 0;
    if (!r.Int(programs) || !r.Skip(kReserved) || !r.Int(size) || size < 0 || static_cast<size_t>(size) > r.Left())
      return E_FAIL;
    std::vector<uint8_t> data(r.Here(), r.Here() + size);
    data.push_back(0);
    Ask(effSetChunk, 0, size, data.data());
    RefreshProgramNames(FALSE);
  } else if (kind == kFxBk) {
    int32_t programs = 0;
    if (!r.Int(programs) || !r.Skip(kReserved)) return E_FAIL;
    for (int32_t n = 0; n < programs && SUCCEEDED(hr); ++n)
      hr = r.Skip(24) ? LoadProgram(r, n, kFxCk) : E_FAIL;
    // Loading a bank makes each known program current in turn, so the one the user had is set
    // again before the names are read.
    Ask(effSetProgram, 0, m_program);
    RefreshProgramNames(FALSE);
  } else {
    // A single program replaces the current one, whatever number it was saved from; reading the
    // name afterwards renews its cache entry.
    hr = LoadProgram(r, m_program, kind);
    GetName();
  }
  return hr;
}

HRESULT CVstClient::SaveStream(IStorage* storage, const std::string& name) {
  if (!storage || !m_plugin) return E_FAIL;
  PresetWriter w;
  // The bank is made in memory first: `STGM_CREATE` replaces a stream of the same name, so a bank
  // that can't be saved leaves the old one in place.
  HRESULT hr = SaveBank(w);
  if (FAILED(hr)) return hr;
  IStream* stream = nullptr;
  const std::u16string ole = zep::mixer::OleName(name);
  if (FAILED(storage->CreateStream(ole.c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream)) ||
      !stream)
    return E_FAIL;
  const auto& bytes = w.Data();
  ULONG written = 0;
  hr = bytes.empty() ? S_OK : stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  // A stream may take fewer bytes than offered and still report success, so the count is compared
  // as well.
  if (SUCCEEDED(hr) && written != bytes.size()) hr = E_FAIL;
  stream->Release();
  return SUCCEEDED(hr) ? S_OK : E_FAIL;
}

HRESULT CVstClient::LoadStream(IStorage* storage, const std::string& name) {
  if (!storage || !m_plugin) return E_FAIL;
  IStream* stream = nullptr;
  const std::u16string ole = zep::mixer::OleName(name);
  if (FAILED(storage->OpenStream(ole.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stream)) || !stream)
    return E_FAIL;
  STATSTG stat{};
  std::vector<uint8_t> bytes;
  HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME);
  // Tested before the buffer is sized, so a wrong length in the storage can't ask for a huge
  // allocation. Exactly 256 MiB, 268435456 bytes, still passes.
  if (SUCCEEDED(hr) && stat.cbSize.QuadPart > kMaxStream) hr = E_FAIL;
  if (SUCCEEDED(hr)) {
    bytes.resize(static_cast<size_t>(stat.cbSize.QuadPart));
    ULONG read = 0;
    if (!bytes.empty()) hr = stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    if (SUCCEEDED(hr) && read != bytes.size()) hr = E_FAIL;
  }
  stream->Release();
  // The stream is closed before the plug-in gets the data. All failures become `E_FAIL` here, data
  // that ends early among them, which gets no message box on this path.
  return SUCCEEDED(hr) && SUCCEEDED(LoadFx(bytes)) ? S_OK : E_FAIL;
}

HRESULT CVstClient::SaveFile(const std::string& path, BOOL bank) {
  if (!m_plugin) return E_FAIL;
  PresetWriter w;
  const HRESULT hr = bank ? SaveBank(w) : SaveProgram(w, m_program);
  if (FAILED(hr)) {
    ReportError(kStrUnknownError);
    return hr;
  }
  switch (zep::vsthost::WriteFileReplacing(path.c_str(), w.Data())) {
    case zep::vsthost::ReplaceResult::kDone: return S_OK;
    case zep::vsthost::ReplaceResult::kCannotCreate: ReportError(kStrFailedToCreateFile); return E_FAIL;
    case zep::vsthost::ReplaceResult::kWriteFailed: ReportError(kStrFailedToWriteFile); return E_FAIL;
  }
  return E_FAIL;
}

HRESULT CVstClient::LoadFile(const std::string& path) {
  if (!m_plugin) return E_FAIL;
  std::vector<uint8_t> bytes;
  if (!zep::vsthost::ReadPresetBytes(path.c_str(), &bytes)) {
    ReportError(kStrFailedToOpenFile);
    return E_FAIL;
  }
  const HRESULT hr = LoadFx(bytes);
  // `LoadFx` reports foreign and damaged data by itself but leaves data that ends early to its
  // caller, so that message is shown here.
  if (hr == zep::vsthost::kPresetEndsEarly) ReportError(kStrFailedToOpenFile);
  Post(WM_VSTC_PRESETLOADED);
  return SUCCEEDED(hr) ? hr : E_FAIL;
}

// ---- MIDI ----

void CVstClient::EnableMidi(const BYTE data[16]) {
  // A client that holds a port keeps it, and new `data` is then ignored; to move to another port,
  // `DisableMidi` has to come first.
  if (m_hostId == 0) {
    // Made before the host's table lists the object: the audio stream's block fills them.
    for (auto& buffer : m_events)
      if (!buffer) buffer = std::make_unique<zep::mixfx::CVstEventBuffer>();
    RegisterWithHost(data);
  }
  m_midiEnabled = TRUE;
}

void CVstClient::DisableMidi() {
  // The flag goes down and the port is given back before the buffers are freed, because
  // `ProcessHostEvents` tests both before it uses a buffer.
  m_midiEnabled = FALSE;
  UnregisterFromHost();
  for (auto& buffer : m_events) buffer.reset();
}

void CVstClient::RegisterWithHost(const BYTE data[16]) {
  UnregisterFromHost();
  if (!m_site) return;
  GUID owner{};
  std::memcpy(&owner, data, sizeof owner);
  int port = 0;
  std::string name;
  // Port 0 stands for no port throughout the class, so a registration that yields 0 is treated as
  // a failed one and the members stay cleared.
  if (!m_site->RegisterMidi(this, GetHostName(), &owner, &port, &name) || port == 0) return;
  m_hostId = port;
  m_hostName = name;
  // `RegisterMidi` may write to the id, so the copy is taken after the call. These are the bytes
  // `GetMidiData` hands out for saving.
  std::memcpy(m_hostData, &owner, sizeof owner);
  SetHostValue(m_hostId, GetLatency());
}

void CVstClient::SetHostValue(int id, int value) const {
  if (m_site && id != 0) m_site->SetHostPortDelay(id, std::max(0, value));
}

void CVstClient::UnregisterFromHost() {
  if (m_hostId == 0) return;
  // The delay is cleared while the port is still registered, since the number means nothing to the
  // host afterwards. The saved id bytes are zeroed too, so `GetMidiData` must be called before
  // this if they are to be kept.
  SetHostValue(m_hostId, 0);
  if (m_site) m_site->UnregisterMidi(this, m_hostId);
  m_hostId = 0;
  std::memset(m_hostData, 0, sizeof m_hostData);
  m_hostName.clear();
}

// Fills the current buffer with this port's events and sends it if it holds any. The filter is put
// on the caller's list for the walk and taken off at the end, so the next reader does not inherit
// it.
HRESULT CVstClient::ProcessHostEvents(IMPEventListLocal* events, bool timeIsOffset) {
  if (!m_midiEnabled || !events || m_hostId == 0 || !m_events[m_current]) return S_OK;
  const int port = m_hostId;
  const INTLIST ports{1, &port};
  HRESULT hr = events->SetFilter(&ports, nullptr);
  if (FAILED(hr)) return hr;
  zep::mixfx::CVstEventBuffer& buffer = *m_events[m_current];
  buffer.Clear();
  constexpr DWORD kMask = 0x3F0FFF;
  // A list that lends its data blocks spares the audio thread a copy and its free: the buffer
  // copies a dump into its own room before the walk goes on.
  IMPEventLending* lending = nullptr;
  if (FAILED(events->QueryInterface(zep::uuidof<IMPEventLending>(), reinterpret_cast<void**>(&lending)))) lending = nullptr;
  if (lending && FAILED(lending->SetLending(TRUE))) {
    lending->Release();
    lending = nullptr;
  }
  POSITION current = nullptr, next = nullptr;
  MPEVENT e{};
  hr = events->GetFirst(&current, &e, &next, kMask);
  while (SUCCEEDED(hr) && current) {
    // The port is compared again even though the filter names it, so a list that filters loosely
    // can't bring in another port's events.
    if (static_cast<int>(e.port) == port) buffer.AddHostEvent(e, timeIsOffset);
    // Events of these kinds can carry an allocated block that belongs to the reader, also when the
    // port is not ours. A lent block stays the list's property and must not be freed.
    if (!lending && e.kind >= 0x10000 && e.kind <= 0x200000 && e.data) CoTaskMemFree(e.data);
    if (!next) break;
    // Cleared before each step, so a data pointer from the event before can't be taken for the new
    // one's and freed twice.
    e = {};
    hr = events->GetNext(&current, &e, &next, kMask);
  }
  if (lending) {
    lending->SetLending(FALSE);
    lending->Release();
  }
  events->SetFilter(nullptr, nullptr);
  if (buffer.Count() > 0) {
    SendEvents(buffer.GetEvents());
    // The plug-in may read the list after the call, so the next one is built in the other buffer.
    // Three filled slices use buffers 0, 1 and 0; an empty slice does not switch.
    m_current ^= 1;
  }
  return SUCCEEDED(hr) ? S_OK : hr;
}

void CVstClient::SendEvents(VstEvents* events) { Ask(effProcessEvents, 0, 0, events); }

void CVstClient::ReceiveEvents(const VstEvents* events) {
  if (!events || !m_site) return;
  VstEvent* const* list = events->events;  // runs past the record's declared two entries
  for (int32_t i = 0; i < events->numEvents; ++i) {
    const VstEvent* e = list[i];
    // Other event types, system exclusive among them, have a different layout, so the type is
    // tested before the cast to a MIDI event.
    if (!e || e->type != kVstMidiType) continue;
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(e);
    const auto status = static_cast<BYTE>(midi->midiData[0]);
    if (zep::mixfx::StatusToEventKind(status) == 0) continue;
    m_site->SendPluginMidi(status, static_cast<BYTE>(midi->midiData[1]), static_cast<BYTE>(midi->midiData[2]));
  }
}

// ---- The insert effect's client ----

BOOL CVstEffectClient::Attach(zep::mixer::CMixerStrip* strip, int slot, const InsertEffectSpec* spec, IMixInsert* fx) {
  if (!fx || !strip || !spec) return FALSE;
  IMixVstPlugin* plugin = nullptr;
  if (FAILED(fx->GetEffect(IID_IMixVstPlugin, reinterpret_cast<void**>(&plugin))) || !plugin) return FALSE;
  m_strip = strip;
  m_slot = slot;
  const BOOL ok = AttachPlugin(plugin, *spec, strip->Address());
  // `AttachPlugin` has taken a reference of its own, so the one from `GetEffect` is dropped
  // whether or not the attach worked.
  plugin->Release();
  return ok;
}

HRESULT CVstEffectClient::SaveState(IStorage* fx, int slot) {
  // Slot 2 is stored as "FX2" and a negative slot as plain "FX"; `LoadState` must build the same
  // name to find the stream.
  return SaveStream(fx, slot < 0 ? std::string("FX") : "FX" + std::to_string(slot));
}

HRESULT CVstEffectClient::LoadState(IStorage* fx, int slot) {
  return LoadStream(fx, slot < 0 ? std::string("FX") : "FX" + std::to_string(slot));
}

bool CVstEffectClient::SaveBytes(std::vector<BYTE>* bytes) {
  PresetWriter w;
  if (!bytes || FAILED(SaveBank(w))) return false;
  *bytes = w.Data();
  return true;
}

bool CVstEffectClient::LoadBytes(const std::vector<BYTE>& bytes) { return SUCCEEDED(LoadFx(bytes)); }

void CVstEffectClient::GetProgram(std::string* name, int* index) {
  // The number is read first because `GetName` files the name under `m_program`, which this call
  // renews.
  if (index) *index = CVstClient::GetProgram();
  if (name) *name = GetName();
}

void CVstEffectClient::GetMidiData(BYTE data[16]) { std::memcpy(data, HostData(), 16); }

void CVstEffectClient::RestoreMidi(const BYTE data[16]) {
  // Bytes that are all zero are what a client without a port saves, so MIDI stays off for them.
  if (std::any_of(data, data + 16, [](BYTE b) { return b != 0; })) EnableMidi(data);
}

std::string CVstEffectClient::GetHostName() const {
  // As the editor's title: the plug-in, the strip and the slot.
  const std::string strip = m_strip ? m_strip->GetDisplayName() : std::string();
  // Slots count from 0 and are shown from 1, so slot 0 of strip "Bass" ends in " [Bass: 1]".
  return GetPluginName() + " [" + strip + ": " + std::to_string(m_slot + 1) + "]";
}

BOOL CVstEffectClient::IsEnabled() const {
  const zep::mixer::CInsertEffect* fx = m_strip ? m_strip->GetInsert(m_slot) : nullptr;
  return fx && fx->IsOn();
}

void CVstEffectClient::SetEnabledByUser(BOOL on) {
  // Through the strip, so that the views and the song hear of it; the press ends at once.
  if (!m_strip) return;
  m_strip->SetInsertOn(m_slot, on, 1);
  m_strip->ResendParam(zep::mixer::kParamInsertOn, m_slot, 2, FALSE);
  Post(WM_VSTC_STATECHANGED);
}

// ---- The instrument of a soft-synth unit ----

BOOL CVstSynthClient::Attach(IMixInsert* synth, zep::mixer::CSynthUnit* unit, const InsertEffectSpec& spec,
                             const BYTE midi[16]) {
  if (!synth || !unit) return FALSE;
  IMixVstPlugin* plugin = nullptr;
  if (FAILED(synth->GetEffect(IID_IMixVstPlugin, reinterpret_cast<void**>(&plugin))) || !plugin) return FALSE;
  m_unit = unit;
  const BOOL ok = AttachPlugin(plugin, spec, {zep::mixer::kSynth, unit->GetIndex(), 0});
  plugin->Release();
  if (!ok) return FALSE;
  // Comes after the attach because registering sends the host the plug-in's name and its latency,
  // both of which need the plug-in.
  EnableMidi(midi);
  return TRUE;
}

// Keeps the destructor's order: no more idle calls or song events, then the editor, then the
// plug-in. `m_unit` is cleared last, and `IsEnabled` answers FALSE from then on.
void CVstSynthClient::Detach() {
  if (Site()) Site()->VstTime().Remove(this);
  DisableMidi();
  if (Editor() && ::IsWindow(Editor())) ::SendMessage(Editor(), WM_CLOSE, 0, 0);
  ReleasePlugin();
  m_unit = nullptr;
}

std::vector<zep::mixer::SynthOutput> CVstSynthClient::GetOutputs() {
  const AEffect* effect = Effect();
  const int count = effect ? effect->numOutputs : 0;
  std::vector<zep::mixer::SynthOutput> outputs(static_cast<size_t>(count > 0 ? count : 0));
  // Pins marked stereo, stereo, mono, stereo get 1, 0, none and 1: the mono pin resets the count,
  // so the last one starts a new pair. A pin without a description resets it in the same way.
  uint32_t next = 1;  // the flag the next stereo pin gets
  for (size_t n = 0; n < outputs.size(); ++n) {
    VstPinProperties pin{};
    if (!Ask(effGetOutputProperties, static_cast<int>(n), 0, &pin)) {
      next = 1;
      continue;
    }
    outputs[n].name = Text(pin.label, sizeof pin.label);
    if (pin.flags & kVstPinIsStereo) {
      outputs[n].pairFlag = next;
      next ^= 1;
    } else {
      next = 1;
    }
  }
  return outputs;
}

void CVstSynthClient::GetProgram(std::string* name, int* index) {
  if (index) *index = CVstClient::GetProgram();
  if (name) *name = GetName();
}

void CVstSynthClient::GetMidiData(BYTE data[16]) { std::memcpy(data, HostData(), 16); }

BOOL CVstSynthClient::IsEnabled() const { return m_unit && m_unit->IsOn(); }

void CVstSynthClient::SetEnabledByUser(BOOL on) {
  if (m_unit) m_unit->SetOn(on);
  Post(WM_VSTC_STATECHANGED);
}

}  // namespace zep::mixvst
