// Resources of a module: string tables, menus, accelerators, dialog templates, tool bars,
// bitmaps and version values, written in the module's resource script and embedded at build
// time (zep_resources(target script) in CMake). Each set is tagged with a language (1033 English,
// 1041 Japanese); lookups take the user-interface language's set and fall back to English.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/ui/Wnd.h"

// One embedded file of a module (bitmaps named in the script).
struct AfxResourceFile {
  const char* name;
  const unsigned char* data;
  size_t size;
};

// Registers a module's resources for the module's lifetime (the generated code holds one).
class AfxResourceModule {
 public:
  AfxResourceModule(const unsigned char* script, size_t size, const AfxResourceFile* files);
  ~AfxResourceModule();
  AfxResourceModule(const AfxResourceModule&) = delete;
  AfxResourceModule& operator=(const AfxResourceModule&) = delete;
  HINSTANCE Instance() const { return m_hInstance; }

 private:
  HINSTANCE m_hInstance;
};

// The module whose resources are looked up first (then every other module, in load order).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstance);
// The module that holds the given address (a function or object of that module).
HINSTANCE AfxModuleOfAddress(const void* address);

// The user-interface language: 1033 or 1041. Chosen from ZEP_UI_LANG ("ja", "1041", "en"),
// else from the ANSI code page (932 is Japanese). Setting it also sets the ANSI code page.
LANGID AfxGetUILanguage();
void AfxSetUILanguage(LANGID lang);
// A module whose resources exist in one language only: while it is looked up first, a resource
// it lacks in the interface language comes from its `language` set before any other module's.
void AfxSetResourceFallbackLanguage(HINSTANCE module, LANGID language);
// The thread's locale follows the user-interface language (default sort order).
LCID GetThreadLocale();

int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

// Accelerators.
struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
inline constexpr BYTE FVIRTKEY = 0x1, FNOINVERT = 0x2, FSHIFT = 0x4, FCONTROL = 0x8, FALT = 0x10;
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpTableName);
HACCEL CreateAcceleratorTable(const ACCEL* paccel, int cAccel);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
int CopyAcceleratorTable(HACCEL hAccelSrc, ACCEL* lpAccelDst, int cAccelEntries);
// A key message matching an entry becomes WM_COMMAND to hWnd; TRUE when it did.
int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpMenuName);

// Dialog templates as the layer reads them.
struct AfxDialogItem {
  std::string text;      // ANSI bytes
  UINT id = 0;
  std::string className; // "BUTTON", "EDIT", ...
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};
struct AfxDialogTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::string caption;
  int pointSize = 8;
  std::string faceName;  // ANSI bytes
  LANGID language = 1033;
  std::vector<AfxDialogItem> items;
};
// The template of id nID from the current language set, or null.
const AfxDialogTemplate* AfxFindDialogTemplate(UINT nID);

struct AfxToolBarResource {
  int width = 16, height = 15;
  std::vector<UINT> ids;  // 0 for separators
};
const AfxToolBarResource* AfxFindToolBar(UINT nID);
// An embedded file: a BITMAP resource by id, or a file by name.
BOOL AfxFindBitmap(UINT nID, const unsigned char** ppData, size_t* pSize);
// The embedded .ico or .cur file of an ICON or CURSOR resource.
BOOL AfxFindIcon(UINT nID, const unsigned char** ppData, size_t* pSize);
BOOL AfxFindCursor(UINT nID, const unsigned char** ppData, size_t* pSize);
// The icon files of an already loaded module by its file path, in id order: the number of its
// icons (0 when no loaded module has that path), the file of icon nIndex when it has one.
int AfxFindModuleIcon(LPCSTR lpszPath, int nIndex, const unsigned char** ppData, size_t* pSize);
// A value of the VERSION block ("FileVersion", "ProductName", ...).
BOOL AfxGetVersionValue(LPCTSTR lpszName, CString& rValue);
