// What every window plug-in module carries beside its classes: the registry functions with
// which it registers and unregisters itself, the readers the main program shares, and the
// thread hook that passes activation and setting changes from the host's windows to the
// plug-in frames shown inside them.
#pragma once

#include "platform/afx/Array.h"
#include "platform/afx/String.h"
#include "platform/win32/Registry.h"

class CWnd;

// The class identifier in registry form, in braces; E_FAIL when it cannot be written.
HRESULT ClsidToString(REFCLSID clsid, CString& out);
// root\subkey created or opened, the value written as REG_DWORD; E_FAIL when the key cannot be made.
HRESULT RegSetDwordValue(HKEY root, LPCSTR subkey, LPCSTR valueName, DWORD value);
// HKEY_CLASSES_ROOT\CLSID\{clsid} naming this module (its full path) as the in-process server.
HRESULT RegisterComServer(REFCLSID clsid, LPCSTR displayName, LPCSTR threadingModel);
// HKEY_CLASSES_ROOT\CLSID\<clsidText>\DefaultIcon: this module's path and the icon index.
HRESULT RegisterDefaultIcon(LPCSTR clsidText, int iconIndex);
// root\subkey with everything below it; the registry's result code (0 on success).
LONG DeleteRegKeyTree(HKEY root, LPCSTR subkey);

// A REG_DWORD (or REG_DWORD_BIG_ENDIAN, converted) value; *out is 0 unless one was read.
BOOL ReadRegDwordValue(HKEY root, LPCSTR subkey, LPCSTR valueName, DWORD* out);
// A text value (at most 260 bytes); `out` is emptied first.
BOOL ReadRegTextValue(HKEY root, LPCSTR subkey, LPCSTR valueName, CString& out);
// The default value of root\subkey (at most 260 bytes).
BOOL ReadRegDefaultValue(HKEY root, LPCSTR subkey, CString& out);
// Appends every subkey name of root\subkey in enumeration order; FALSE when the key cannot be opened.
BOOL EnumRegSubKeys(LPCSTR subkey, CStringArray& out, HKEY root = HKEY_LOCAL_MACHINE);

// A window plug-in's registration: its document and page classes, its plug-in key with the
// two type words and the document's icon. The first failing step ends it with
// SELFREG_E_CLASS, leaving what was written; a module whose icon is optional registers without
// it when the icon alone cannot be written.
struct WindowPluginRegistration {
  const CLSID* document;
  LPCSTR documentName;
  const CLSID* page;
  LPCSTR pageName;
  DWORD type;
  DWORD nativeType;
  BOOL iconOptional = FALSE;
};
HRESULT RegisterWindowPlugin(const WindowPluginRegistration& r);
// Removes the plug-in key and both class keys; a key already gone ends it with SELFREG_E_CLASS.
HRESULT UnregisterWindowPlugin(const WindowPluginRegistration& r);

// The frame hook of the module's thread: a frame registered with the window that shows its
// page (the parent of the frame's parent) gets WM_ACTIVATE and WM_SETTINGCHANGE sent to that
// window posted to it (a setting change preceded by WM_SYSCOLORCHANGE). Only the first frame
// registered for a window is served.
BOOL InstallFrameMessageHook();
// Whether the module's hook passes activation on as well (the default) or setting changes only.
void SetFrameHookPassesActivation(BOOL pass);
// Whether the hook forwards WM_SYSCOLORCHANGE itself and leaves WM_SETTINGCHANGE alone (the
// mixer's frames), instead of forwarding a setting change after a colour change of its own.
void SetFrameHookForwardsColourChange(BOOL forward);
void RemoveFrameMessageHook();
void RegisterHookedFrame(CWnd* frame);
void UnregisterHookedFrame(CWnd* frame);
