/*
 * Finds the palette's class in the registry, creates the object through COM or the caller's
 * factory, attaches it to the bar's window and asks it for its view interface. m_palette and
 * m_view each hold one reference; after Connect either both are set or both are null.
 */
#include "framework/ui/NotePaletteComponent.h"

#include <string>

#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Registry.h"

namespace {

HRESULT CreateWithCom(const CLSID& clsid, REFIID iid, void** out) {
  return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, out);
}

// The class of the registered palette: the name of the key's first subkey.
bool RegisteredPalette(CLSID* clsid) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kNotePaletteKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char name[256];
  DWORD length = sizeof name;
  const bool found = RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  // length comes back without the terminating null, so the string takes exactly the key's name,
  // which must be a class id in text form.
  return found && SUCCEEDED(CLSIDFromString(zep::ToUtf16(std::string(name, length)).c_str(), clsid));
}

}  // namespace

BOOL CNotePaletteComponent::Connect(INotePaletteHost* host, HWND window, Factory create) {
  Release();
  CLSID clsid{};
  if (!RegisteredPalette(&clsid)) return FALSE;
  if (FAILED((create ? create : &CreateWithCom)(clsid, IID_INotePalette, reinterpret_cast<void**>(&m_palette))) ||
      !m_palette) {
    m_palette = nullptr;
    return FALSE;
  }
  if (FAILED(m_palette->Attach(host, window))) {
    // Attach failed, so the reference is dropped without Detach; a missing view further down goes
    // through Release, which detaches first.
    m_palette->Release();
    m_palette = nullptr;
    return FALSE;
  }
  if (FAILED(m_palette->QueryInterface(IID_INotePaletteView, reinterpret_cast<void**>(&m_view))) || !m_view) {
    m_view = nullptr;
    Release();
    return FALSE;
  }
  return TRUE;
}

void CNotePaletteComponent::Release() {
  if (m_view) m_view->Release();
  m_view = nullptr;
  if (m_palette) {
    m_palette->Detach();
    m_palette->Release();
  }
  m_palette = nullptr;
}

CSize CNotePaletteComponent::LayoutSize(DWORD mode) const {
  SIZE size{0, 0};
  if (m_view) m_view->GetLayoutSize(mode, &size);
  return CSize(size.cx, size.cy);
}
