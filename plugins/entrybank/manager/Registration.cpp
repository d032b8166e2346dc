/*
 * Writes and removes the registry entries through which the manager and its property pages are
 * found. Registration writes the manager class, its CustomDB entry, the page classes and the
 * ZVDatabase entry in that order, and steps done before a failure stay written. Removal starts
 * with the CustomDB branch and goes on to the class keys.
 */
#include "plugins/entrybank/manager/Registration.h"

#include <string>

#include "interfaces/Database.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"

namespace entrybank {
namespace {

// Registration and removal both walk this table, so a page added here is covered by both, and
// PageClasses counts it by itself.
const PageClass kPages[] = {
    {&CLSID_VoicePage, "Voice PropertyPage"},
    {&CLSID_SysexTemplatePage, "SysEx PropertyPage"},
    {&CLSID_ControllerPage, "Controller PropertyPage"},
    {&CLSID_SysexDataPage, "SysexDataSelectionList Property Page"},
    {&CLSID_ADPresetPage, "A/D Preset Property Page"},
    {&CLSID_LetterPage, "SysexDisplayLetter Property Page"},
    {&CLSID_BitmapPage, "SysexDisplayBitmap Property Page"},
    {&CLSID_UnivNonRealPage, "UnivNonRealST Property Page"},
    {&CLSID_UnivRealCDSPage, "UnivRealCDS Property Page"},
    {&CLSID_UnivRealGPCPage, "UnivRealGPC Property Page"},
    {&CLSID_UnivRealKBICPage, "UnivRealKBIC Property Page"},
};

// The braced form of a GUID takes 38 characters and a terminator, so 40 is enough, and it is plain
// ASCII, so narrowing loses nothing. An empty result means the conversion failed.
std::string ClsidText(REFCLSID clsid) {
  OLECHAR text[40];
  if (!StringFromGUID2(clsid, text, 40)) return {};
  std::string out;
  for (const OLECHAR* p = text; *p; ++p) out += static_cast<char>(*p);
  return out;
}

}  // namespace

const PageClass* PageClasses(int* count) {
  *count = static_cast<int>(sizeof kPages / sizeof kPages[0]);
  return kPages;
}

HRESULT RegisterEntryBank(const char* path) {
  const std::string manager = ClsidText(CLSID_DatabaseManager);
  if (!path || !*path || manager.empty()) return SELFREG_E_CLASS;
  if (FAILED(zep::com::RegisterServer(CLSID_DatabaseManager, kManagerName, "Both", path))) return SELFREG_E_CLASS;
  // ReadToneGeneratorModels looks for this shape: a class key, a model name below it and a
  // DeviceID in that. The manager therefore lists itself as a model.
  const std::string custom = std::string(kCustomDbKey) + "\\" + manager + "\\" + kManagerName;
  // This copy of the path is held to 260 characters; the ZVDatabase entry further down gets the
  // path uncut.
  const std::string shortPath = std::string(path).substr(0, 260);
  if (zep::com::SetStringValue(HKEY_LOCAL_MACHINE, custom.c_str(), "DeviceID", kDeviceIdText) != ERROR_SUCCESS ||
      zep::com::SetDwordValue(HKEY_LOCAL_MACHINE, custom.c_str(), "Flags", 0x30000) != ERROR_SUCCESS ||
      zep::com::SetStringValue(HKEY_LOCAL_MACHINE, custom.c_str(), "Path", shortPath.c_str()) != ERROR_SUCCESS)
    return SELFREG_E_CLASS;
  for (const PageClass& p : kPages)
    if (FAILED(zep::com::RegisterServer(*p.clsid, p.name, "Apartment", path))) return SELFREG_E_CLASS;
  const std::string zv = std::string(kZvDatabaseKey) + "\\" + manager;
  if (zep::com::SetStringValue(HKEY_LOCAL_MACHINE, zv.c_str(), "Path", path) != ERROR_SUCCESS) return SELFREG_E_CLASS;
  return S_OK;
}

HRESULT UnregisterEntryBank() {
  const std::string custom = std::string(kCustomDbKey) + "\\" + ClsidText(CLSID_DatabaseManager);
  if (zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, custom.c_str()) != ERROR_SUCCESS) return SELFREG_E_CLASS;
  if (FAILED(zep::com::UnregisterServer(CLSID_DatabaseManager))) return SELFREG_E_CLASS;
  for (const PageClass& p : kPages)
    if (FAILED(zep::com::UnregisterServer(*p.clsid))) return SELFREG_E_CLASS;
  return S_OK;
}

}  // namespace entrybank
