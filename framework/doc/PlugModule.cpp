/*
 * Wraps the registry calls with which a plug-in registers and reads settings, and relays some
 * window messages from host windows to plug-in frames. Registration turns each class identifier
 * into text and the text into key paths; the first write or delete that counts as failed ends the
 * run, and nothing is rolled back. The relay works on one hook handle, two switches and one list
 * of frames, all globals of the module. InstallFrameMessageHook empties that list, so frames have
 * to be registered after it, and RemoveFrameMessageHook frees it.
 */
#include "framework/doc/PlugModule.h"

#include <string>
#include <vector>

#include "platform/afx/ui/Wnd.h"
#include "platform/com/Com.h"
#include "platform/com/Module.h"
#include "platform/com/Register.h"

namespace {

constexpr char kPluginsKeyText[] = "Software\\Veltra\\Merlune\\Plugins";

// The container is looked up once, at registration. A frame that is moved to another parent later
// is still matched by its old container.
struct HookedFrame {
  HWND frame;
  HWND container;
};
HHOOK g_frameHook = nullptr;
bool g_passActivation = true;
bool g_forwardColourChange = false;
// Made on first use and freed when the hook is removed, not by a static's destructor: the
// module's application starts the hook before this file's statics are made and, in a module
// that stays loaded until the process ends, ends it after they are gone. A plain pointer needs
// no initialisation, so it is there whichever comes first.
std::vector<HookedFrame>* g_hookedFrames = nullptr;
std::vector<HookedFrame>& HookedFrames() {
  if (!g_hookedFrames) g_hookedFrames = new std::vector<HookedFrame>;
  return *g_hookedFrames;
}

// A WH_CALLWNDPROC hook sees messages sent to windows of the thread before their procedures do;
// posted messages do not pass through it. The frame's copy is posted, so it is handled when the
// thread next fetches messages, not inside the host's send.
LRESULT FrameHookProc(int code, WPARAM wp, LPARAM lp) {
  const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lp);
  const UINT colours = g_forwardColourChange ? WM_SYSCOLORCHANGE : WM_SETTINGCHANGE;
  if (code >= 0 && cwp && ((cwp->message == WM_ACTIVATE && g_passActivation) || cwp->message == colours)) {
    for (const HookedFrame& h : HookedFrames()) {
      if (h.container != cwp->hwnd) continue;
      if (::IsWindow(h.frame)) {
        if (cwp->message == WM_SETTINGCHANGE) ::PostMessage(h.frame, WM_SYSCOLORCHANGE, 0, 0);
        ::PostMessage(h.frame, cwp->message, cwp->wParam, cwp->lParam);
      }
      // The first entry for a container ends the search even if its frame window is gone, so a
      // frame must be unregistered before another one of the same container can be served.
      break;
    }
  }
  return ::CallNextHookEx(g_frameHook, code, wp, lp);
}

HKEY OpenForReading(HKEY root, LPCSTR subkey) {
  HKEY key = nullptr;
  return RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

HRESULT ClsidToString(REFCLSID clsid, CString& out) {
  LPOLESTR text = nullptr;
  if (FAILED(StringFromCLSID(clsid, &text)) || !text) return E_FAIL;
  std::string narrow;
  // The text form of a class identifier holds only hex digits, hyphens and braces, so cutting each
  // wide character to one byte loses nothing.
  for (LPOLESTR p = text; *p; ++p) narrow += static_cast<char>(*p);
  CoTaskMemFree(text);
  out = narrow.c_str();
  return S_OK;
}

HRESULT RegSetDwordValue(HKEY root, LPCSTR subkey, LPCSTR name, DWORD value) {
  return zep::com::SetDwordValue(root, subkey, name, value) == ERROR_SUCCESS ? S_OK : E_FAIL;
}

HRESULT RegisterComServer(REFCLSID clsid, LPCSTR name, LPCSTR model) {
  CString text;
  if (FAILED(ClsidToString(clsid, text))) return E_FAIL;
  return zep::com::Module::RegisterServer(clsid, name, model);
}

HRESULT RegisterDefaultIcon(LPCSTR clsidText, int index) { return zep::com::Module::RegisterDefaultIcon(clsidText, index); }

LONG DeleteRegKeyTree(HKEY root, LPCSTR subkey) { return zep::com::DeleteKeyTree(root, subkey); }

BOOL ReadRegDwordValue(HKEY root, LPCSTR subkey, LPCSTR name, DWORD* out) {
  *out = 0;
  HKEY key = OpenForReading(root, subkey);
  if (!key) return FALSE;
  BYTE buf[260] = {};
  DWORD size = sizeof buf, type = 0;
  BOOL ok = RegQueryValueExA(key, name, nullptr, &type, buf, &size) == ERROR_SUCCESS && size >= 4;
  RegCloseKey(key);
  // The value is put together byte by byte: the bytes 01 02 00 00 give 0x00000201 (513) as
  // REG_DWORD and 0x01020000 as REG_DWORD_BIG_ENDIAN.
  if (ok && type == REG_DWORD) *out = DWORD(buf[0]) | DWORD(buf[1]) << 8 | DWORD(buf[2]) << 16 | DWORD(buf[3]) << 24;
  else if (ok && type == REG_DWORD_BIG_ENDIAN) *out = DWORD(buf[3]) | DWORD(buf[2]) << 8 | DWORD(buf[1]) << 16 | DWORD(buf[0]) << 24;
  else ok = FALSE;
  return ok;
}

BOOL ReadRegTextValue(HKEY root, LPCSTR subkey, LPCSTR name, CString& out) {
  out.Empty();
  HKEY key = OpenForReading(root, subkey);
  if (!key) return FALSE;
  // Zeroed and one byte longer than the size offered to the query, so a value of 260 bytes stored
  // without its terminating null still ends in one.
  char buf[261] = {};
  DWORD size = 260, type = 0;
  const BOOL ok = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (ok) out = buf;
  return ok;
}

BOOL ReadRegDefaultValue(HKEY root, LPCSTR subkey, CString& out) { return ReadRegTextValue(root, subkey, nullptr, out); }

BOOL EnumRegSubKeys(LPCSTR subkey, CStringArray& out, HKEY root) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subkey, 0, KEY_ENUMERATE_SUB_KEYS, &key) != ERROR_SUCCESS) return FALSE;
  for (DWORD i = 0;; ++i) {
    char name[1025] = {};
    // RegEnumKeyExA replaces len with the length of the name it found, so the full capacity is set
    // again for each key.
    DWORD len = 1024;
    if (RegEnumKeyExA(key, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    out.Add(name);
  }
  RegCloseKey(key);
  return TRUE;
}

HRESULT RegisterWindowPlugin(const WindowPluginRegistration& r) {
  CString doc;
  if (FAILED(ClsidToString(*r.document, doc))) return SELFREG_E_CLASS;
  const std::string pluginKey = std::string(kPluginsKeyText) + "\\" + static_cast<LPCSTR>(doc);
  if (FAILED(RegisterComServer(*r.document, r.documentName, "Both")) ||
      FAILED(RegisterComServer(*r.page, r.pageName, "Apartment")) ||
      FAILED(RegSetDwordValue(HKEY_LOCAL_MACHINE, pluginKey.c_str(), "Type", r.type)) ||
      FAILED(RegSetDwordValue(HKEY_LOCAL_MACHINE, pluginKey.c_str(), "NativeType", r.nativeType)))
    return SELFREG_E_CLASS;
  return FAILED(RegisterDefaultIcon(doc, 0)) && !r.iconOptional ? SELFREG_E_CLASS : S_OK;
}

HRESULT UnregisterWindowPlugin(const WindowPluginRegistration& r) {
  CString doc, page;
  if (FAILED(ClsidToString(*r.document, doc)) || FAILED(ClsidToString(*r.page, page))) return SELFREG_E_CLASS;
  const std::string pluginKey = std::string(kPluginsKeyText) + "\\" + static_cast<LPCSTR>(doc);
  // The short circuit fixes the order: plug-in key, document class, page class. When one delete
  // fails, the keys after it stay in place.
  if (DeleteRegKeyTree(HKEY_LOCAL_MACHINE, pluginKey.c_str()) != ERROR_SUCCESS ||
      DeleteRegKeyTree(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + static_cast<LPCSTR>(doc)).c_str()) != ERROR_SUCCESS ||
      DeleteRegKeyTree(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + static_cast<LPCSTR>(page)).c_str()) != ERROR_SUCCESS)
    return SELFREG_E_CLASS;
  return S_OK;
}

void SetFrameHookPassesActivation(BOOL pass) { g_passActivation = pass != FALSE; }
void SetFrameHookForwardsColourChange(BOOL forward) { g_forwardColourChange = forward != FALSE; }

BOOL InstallFrameMessageHook() {
  // Runs even when the hook is already in place, so a repeated call drops the frames registered so
  // far.
  HookedFrames().clear();
  // The module handle may be null because the hook covers one thread of this process only. The
  // call has to come from the thread that owns the windows to be watched.
  if (!g_frameHook) g_frameHook = ::SetWindowsHookEx(WH_CALLWNDPROC, FrameHookProc, nullptr, ::GetCurrentThreadId());
  return g_frameHook != nullptr;
}

void RemoveFrameMessageHook() {
  if (g_frameHook) ::UnhookWindowsHookEx(g_frameHook);
  g_frameHook = nullptr;
  delete g_hookedFrames;
  g_hookedFrames = nullptr;
}

void RegisterHookedFrame(CWnd* frame) {
  if (!frame || !frame->m_hWnd) return;
  // The frame must already sit in its final parent window here, since the container is taken from
  // the parent chain as it is now.
  HookedFrames().push_back({frame->m_hWnd, ::GetParent(::GetParent(frame->m_hWnd))});
}

void UnregisterHookedFrame(CWnd* frame) {
  // Testing the pointer first keeps HookedFrames() from making a new list after the hook was
  // removed.
  if (!frame || !g_hookedFrames) return;
  for (auto it = HookedFrames().begin(); it != HookedFrames().end(); ++it) {
    // Entries are matched by window handle, so this has to be called while the CWnd still has its
    // m_hWnd.
    if (it->frame != frame->m_hWnd) continue;
    HookedFrames().erase(it);
    break;
  }
  if (HookedFrames().empty()) HookedFrames().shrink_to_fit();
}
