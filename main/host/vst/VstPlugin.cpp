/*
 * Turns the user interface's calls into opcode dispatches on the attached module and answers the
 * requests the plug-in sends back through HostCallback. Attach has to come first: with no module,
 * dispatches fail and the getters fall back to zero, FALSE or a stock text. The current program
 * index and a list of program names are cached here, and the methods that select or rename
 * programs keep both in step with the plug-in. Plug-in texts are read into a prefilled, fixed-size
 * buffer, so an unanswered request still yields a readable string.
 */
#include "main/host/vst/VstPlugin.h"

#include <cstring>

#include "main/host/vst/VstModule.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/afx/ui/Wnd.h"

using namespace zep::vst;

namespace {

constexpr size_t kTextBuffer = 256;
constexpr char kNoName[] = "no name";

// Program names reach the plug-in cut to 24 characters in a zero-filled 32-byte buffer.
struct CutName {
  // strncpy adds no terminator when the name is as long as the cut or longer; the zeros behind the
  // cut end the string. A null name gives an empty text.
  char text[32] = {};
  explicit CutName(LPCSTR name) {
    if (name) std::strncpy(text, name, kMaxProgNameLen);
  }
};

}  // namespace

// A request under way on a plug-in's window thread may be sending to the user-interface thread
// (SizeWindow): a wait there for it to end runs what is sent meanwhile.
CVstPlugin::~CVstPlugin() {
  // Only the tie is cut: the module is not deleted here.
  if (m_module) m_module->SetOwner(nullptr, AfxDeliverSentMessages);
  m_programNames.RemoveAll();
}

bool CVstPlugin::HasModule() const {
  AEffect* effect = nullptr;
  return m_module && SUCCEEDED(m_module->GetEffect(&effect));
}

// Without a module `out` is left untouched, so callers set their answer variable before the call.
HRESULT CVstPlugin::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt, intptr_t* out) {
  if (!m_module) return E_FAIL;
  return m_module->Dispatch(opcode, index, value, ptr, opt, out);
}

// A failed dispatch and an answer of 0 look the same here. Methods that must tell them apart, such
// as GetProgram and KeysRequired, call Dispatch themselves.
intptr_t CVstPlugin::Ask(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  intptr_t answer = 0;
  if (FAILED(Dispatch(opcode, index, value, ptr, opt, &answer))) return 0;
  return answer;
}

void CVstPlugin::Attach(CVstModule* module) {
  if (!module) return;
  // The previous module must stop calling this object before m_module is replaced.
  if (m_module) m_module->SetOwner(nullptr, AfxDeliverSentMessages);
  // The plug-in's own threads may be asking this object through the new module already (it was
  // the owner while the module loaded): none is inside it while it changes modules.
  module->SetOwner(nullptr, AfxDeliverSentMessages);
  m_module = module;
  // The owner is set again only after m_module is stored, so a request arriving from now on finds
  // the new module in HasModule.
  m_module->SetOwner(this);
  // The program index is read before the names, because collecting names may step through all
  // programs and then selects m_currentProgram again.
  GetProgram();
  RefreshProgramNames(FALSE);
}

HRESULT CVstPlugin::SetMains(BOOL on) {
  const HRESULT hr = Dispatch(effMainsChanged, 0, on ? 1 : 0, nullptr, 0.0f, nullptr);
  // After a failed dispatch the state counts as off, whichever state was asked for.
  m_mainsOn = SUCCEEDED(hr) ? on : FALSE;
  return hr;
}

BOOL CVstPlugin::IsMainsOn() const { return m_mainsOn; }

BOOL CVstPlugin::HasEditor() {
  AEffect* effect = GetEffect();
  return effect && (effect->flags & effFlagsHasEditor) ? TRUE : FALSE;
}

HRESULT CVstPlugin::SetKnobMode(int32_t mode) {
  // Only mode 1 is translated, to 2; every other value is sent as 0.
  return Dispatch(effSetEditKnobMode, 0, mode == 1 ? 2 : 0, nullptr, 0.0f, nullptr);
}

int32_t CVstPlugin::GetInitialDelay() {
  AEffect* effect = GetEffect();
  return effect ? effect->initialDelay : 0;
}

BOOL CVstPlugin::NeedsIdle() { return Ask(effIdle) != 0; }

void CVstPlugin::EditIdle() {
  // A plug-in may ask for idle from inside its own idle.
  if (m_inEditIdle) return;
  // HostCallback turns audioMasterIdle into OnIdle and so into this method. The flag has to be set
  // before the dispatch for such a nested call to return at once.
  m_inEditIdle = true;
  Dispatch(effEditIdle, 0, 0, nullptr, 0.0f, nullptr);
  m_inEditIdle = false;
}

HRESULT CVstPlugin::EditOpen(void* parentWindow) {
  return Dispatch(effEditOpen, 0, 0, parentWindow, 0.0f, nullptr);
}

HRESULT CVstPlugin::EditClose() { return Dispatch(effEditClose, 0, 0, nullptr, 0.0f, nullptr); }

// Success needs both a dispatch that went through and a nonzero answer. The plug-in itself stores
// the rectangle's address in `rectOut`; nothing is copied.
HRESULT CVstPlugin::EditGetRect(ERect** rectOut) {
  intptr_t answer = 0;
  if (FAILED(Dispatch(effEditGetRect, 0, 0, rectOut, 0.0f, &answer))) return E_FAIL;
  return answer != 0 ? S_OK : E_FAIL;
}

BOOL CVstPlugin::KeysRequired() {
  intptr_t answer = 0;
  // The answer is inverted: 0 means that keys are required. Ask would turn a failed dispatch into
  // that same 0, so failure is tested separately and gives FALSE.
  return SUCCEEDED(Dispatch(effKeysRequired, 0, 0, nullptr, 0.0f, &answer)) && answer == 0;
}

BOOL CVstPlugin::EditKeyDown(const VstKeyCode* key) {
  if (!key) return FALSE;
  intptr_t answer = 0;
  // The key travels in the general-purpose arguments: the character as index, the virtual key as
  // value and the modifier in the float slot. Only an answer of exactly 1 counts as handled.
  return SUCCEEDED(Dispatch(effEditKeyDown, key->character, key->virt, nullptr, key->modifier, &answer)) &&
         answer == 1;
}

BOOL CVstPlugin::EditKeyUp(const VstKeyCode* key) {
  if (!key) return FALSE;
  intptr_t answer = 0;
  return SUCCEEDED(Dispatch(effEditKeyUp, key->character, key->virt, nullptr, key->modifier, &answer)) &&
         answer == 1;
}

int32_t CVstPlugin::GetNumPrograms() {
  AEffect* effect = GetEffect();
  return effect ? effect->numPrograms : 0;
}

int32_t CVstPlugin::GetProgramNames(CStringList& list) {
  list.RemoveAll();
  // The quick refresh never switches programs. For a plug-in without indexed names the list copied
  // below is the one cached earlier.
  RefreshProgramNames(TRUE);
  for (POSITION pos = m_programNames.GetHeadPosition(); pos;) list.AddTail(m_programNames.GetNext(pos));
  return GetProgram();
}

void CVstPlugin::SetProgramNameAt(int32_t index, LPCSTR name) {
  if (index < 0 || !HasModule() || index >= GetNumPrograms()) return;
  CutName cut(name);
  if (index == m_currentProgram) {
    Dispatch(effSetProgramName, 0, 0, cut.text, 0.0f, nullptr);
  } else {
    // effSetProgramName acts on the selected program, so another one is selected for the moment:
    // with program 2 current and index 5, the sequence is select 5, rename, select 2. SetProgram
    // is not used because it would overwrite m_currentProgram, which the last step needs.
    Dispatch(effSetProgram, 0, index, nullptr, 0.0f, nullptr);
    Dispatch(effSetProgramName, 0, 0, cut.text, 0.0f, nullptr);
    Dispatch(effSetProgram, 0, m_currentProgram, nullptr, 0.0f, nullptr);
  }
  SetCachedProgramName(index, cut.text);
}

void CVstPlugin::GetProgramNameAt(int32_t index, CString& nameOut) {
  if (index == m_currentProgram) {
    GetCurrentProgramName(nameOut);
    return;
  }
  // Names of other programs come from the cache, without asking the plug-in. A negative index or
  // one past the list gives the stock name.
  POSITION pos = index >= 0 ? m_programNames.FindIndex(index) : nullptr;
  nameOut = pos ? static_cast<LPCSTR>(m_programNames.GetAt(pos)) : kNoName;
}

void CVstPlugin::SetCurrentProgramName(LPCSTR name) {
  CutName cut(name);
  Dispatch(effSetProgramName, 0, 0, cut.text, 0.0f, nullptr);
  SetCachedProgramName(m_currentProgram, cut.text);
}

void CVstPlugin::GetCurrentProgramName(CString& nameOut) {
  char buffer[kTextBuffer] = {};
  std::strcpy(buffer, kNoName);
  Dispatch(effGetProgramName, 0, 0, buffer, 0.0f, nullptr);
  buffer[kTextBuffer - 1] = 0;
  nameOut = buffer;
  // The text just read also goes into the cache, so calling this method is a way to bring the
  // current entry up to date.
  SetCachedProgramName(m_currentProgram, buffer);
}

void CVstPlugin::SetProgram(int32_t index) {
  // Without an effect the program count is 0, so this rejects every index.
  if (index < 0 || index >= GetNumPrograms()) return;
  Dispatch(effSetProgram, 0, index, nullptr, 0.0f, nullptr);
  m_currentProgram = index;
}

int32_t CVstPlugin::GetProgram() {
  intptr_t answer = 0;
  // If the plug-in cannot be asked, the last known index stays valid and is returned.
  if (SUCCEEDED(Dispatch(effGetProgram, 0, 0, nullptr, 0.0f, &answer))) m_currentProgram = static_cast<int32_t>(answer);
  return m_currentProgram;
}

int32_t CVstPlugin::GetNumParams() {
  AEffect* effect = GetEffect();
  return effect ? effect->numParams : 0;
}

HRESULT CVstPlugin::SetParameter(int32_t index, float value) {
  if (!m_module) return E_FAIL;
  return m_module->SetParameter(index, value);
}

float CVstPlugin::GetParameter(int32_t index) {
  float value = 0.0f;
  if (!m_module || FAILED(m_module->GetParameter(index, &value))) return 0.0f;
  return value;
}

namespace {

// The fallback is returned when the dispatch fails, and also when the plug-in accepts the request
// but leaves the buffer alone. It must fit the buffer with its terminator.
CString AskText(CVstModule* module, int32_t opcode, int32_t index, const char* fallback) {
  char buffer[kTextBuffer] = {};
  std::strcpy(buffer, fallback);
  if (!module || FAILED(module->Dispatch(opcode, index, 0, buffer, 0.0f, nullptr))) return CString(fallback);
  // Ends the text inside the buffer even if the plug-in filled it to the last byte.
  buffer[kTextBuffer - 1] = 0;
  return CString(buffer);
}

}  // namespace

CString CVstPlugin::GetParamName(int32_t index) { return AskText(m_module, effGetParamName, index, kNoName); }
CString CVstPlugin::GetParamDisplay(int32_t index) { return AskText(m_module, effGetParamDisplay, index, "-"); }
CString CVstPlugin::GetParamLabel(int32_t index) { return AskText(m_module, effGetParamLabel, index, ""); }

HRESULT CVstPlugin::HostCallback(int32_t opcode, int32_t index, intptr_t value, void* ptr, float,
                                 intptr_t* out) {
  intptr_t answer = 0;
  // The id is answered before the module test, so a plug-in can ask for it while no effect is
  // available yet.
  if (opcode == audioMasterCurrentId) {
    answer = m_id;
  } else if (HasModule()) {
    switch (opcode) {
      case audioMasterIdle: OnIdle(); answer = 1; break;
      case audioMasterGetTime: answer = OnGetTime(); break;
      case audioMasterProcessEvents: answer = OnProcessEvents(ptr); break;
      case audioMasterNeedIdle: OnNeedIdle(); answer = 1; break;
      // The width arrives in the index argument and the height in the value argument.
      case audioMasterSizeWindow: answer = SizeWindow(index, static_cast<int32_t>(value)); break;
      case audioMasterGetInputLatency: answer = OnInputLatency(); break;
      case audioMasterGetOutputLatency: answer = OnOutputLatency(); break;
      case audioMasterCanDo: answer = CanDo(static_cast<const char*>(ptr)); break;
      case audioMasterUpdateDisplay: OnUpdateDisplay(); answer = 1; break;
      default: break;
    }
  }
  // Opcodes not handled above answer 0 and still return S_OK.
  if (out) *out = answer;
  return S_OK;
}

BOOL CVstPlugin::RefreshProgramNames(BOOL quick) {
  if (!HasModule()) {
    m_programNames.RemoveAll();
    return FALSE;
  }
  char buffer[kTextBuffer] = {};
  intptr_t probe = 0;
  const int32_t count = GetNumPrograms();
  // Program 0 serves as a probe: a nonzero answer shows that the plug-in can name programs by
  // index, without selecting them. The text it wrote is discarded, since the loop asks for program
  // 0 again.
  if (SUCCEEDED(Dispatch(effGetProgramNameIndexed, 0, -1, buffer, 0.0f, &probe)) && probe != 0) {
    m_programNames.RemoveAll();
    for (int32_t i = 0; i < count; ++i) {
      std::memset(buffer, 0, sizeof buffer);
      std::strcpy(buffer, kNoName);
      Dispatch(effGetProgramNameIndexed, i, -1, buffer, 0.0f, nullptr);
      buffer[kTextBuffer - 1] = 0;
      m_programNames.AddTail(buffer);
    }
    return TRUE;
  }
  // The remaining way selects every program in turn, which a quick refresh must not do. The cached
  // names stay as they were.
  if (quick) return FALSE;
  m_programNames.RemoveAll();
  for (int32_t i = 0; i < count; ++i) {
    std::memset(buffer, 0, sizeof buffer);
    std::strcpy(buffer, kNoName);
    // effGetProgramName knows only the selected program, so each one is selected before its name
    // is read.
    Dispatch(effSetProgram, 0, i, nullptr, 0.0f, nullptr);
    Dispatch(effGetProgramName, 0, 0, buffer, 0.0f, nullptr);
    buffer[kTextBuffer - 1] = 0;
    m_programNames.AddTail(buffer);
  }
  // Puts the plug-in back on the program it had before the loop.
  Dispatch(effSetProgram, 0, m_currentProgram, nullptr, 0.0f, nullptr);
  return TRUE;
}

void CVstPlugin::SetCachedProgramName(int32_t index, LPCSTR name) {
  // An index outside the list is ignored; entries are replaced here, never added.
  POSITION pos = index >= 0 ? m_programNames.FindIndex(index) : nullptr;
  if (pos) m_programNames.SetAt(pos, name);
}

void CVstPlugin::PostParamsChanged() {
  // Posted, so the caller does not wait for the window to handle it.
  if (m_ownerWindow) PostMessage(m_ownerWindow, WM_VST_PARAMSCHANGED, 0, 0);
}

AEffect* CVstPlugin::GetEffect() {
  AEffect* effect = nullptr;
  if (!m_module || FAILED(m_module->GetEffect(&effect))) return nullptr;
  return effect;
}

int32_t CVstPlugin::GetUniqueId() {
  AEffect* effect = GetEffect();
  return effect ? effect->uniqueID : 0;
}

BOOL CVstPlugin::HasProgramChunks() {
  AEffect* effect = GetEffect();
  return effect && (effect->flags & effFlagsProgramChunks) ? TRUE : FALSE;
}

intptr_t CVstPlugin::SizeWindow(int32_t width, int32_t height) {
  if (!m_ownerWindow) return 0;
  // Sent, not posted: the plug-in gets its answer only after the owner window has handled the new
  // size. The window's own result is not passed on.
  SendMessage(m_ownerWindow, WM_VST_SIZEWINDOW, static_cast<WPARAM>(width), static_cast<LPARAM>(height));
  return 1;
}

intptr_t CVstPlugin::CanDo(const char* text) {
  // The comparison is exact and respects case; a null text answers 0.
  return text && std::strcmp(text, "sizeWindow") == 0 ? 1 : 0;
}
