/*
 * Runs one table of the three bars through registration and removal, so both directions cover the
 * same classes and keys. Each loop handles a bar completely before the next and gives up at its
 * first failure.
 */
#include "plugins/playdeck/Registration.h"

#include "framework/doc/PlugModule.h"
#include "platform/win32/Registry.h"
#include "plugins/playdeck/PlayDeck.h"

namespace zep::playdeck {
namespace {

struct BarClasses {
  const CLSID* document;
  LPCSTR documentName;
  const CLSID* page;
  LPCSTR pageName;
  DWORD type;
};

const BarClasses kBars[] = {
    {&kTransportDoc, "Transport", &kTransportPage, "Transport Property Page", TRANSPORT_BAR},
    {&kRecBarDoc, "Recording Bar", &kRecBarPage, "Recording Bar Property Page", RECORDING_BAR},
    {&kLocBarDoc, "Location Bar Doc", &kLocBarPage, "Location Bar Property Page", LOCATION_BAR},
};

// Registration and removal both build the key's path here, so what one writes the other finds.
CString BarKey(const CString& documentText) {
  CString key;
  key.Format("%s%s%s", kTransportBarKey, "\\", static_cast<LPCSTR>(documentText));
  return key;
}

}  // namespace

HRESULT RegisterBars() {
  for (const BarClasses& bar : kBars) {
    CString document;
    // The || chain runs left to right: the "Bar Type" value is written only after both classes are
    // registered and the document's CLSID is text.
    if (FAILED(RegisterComServer(*bar.document, bar.documentName, "Both")) ||
        FAILED(RegisterComServer(*bar.page, bar.pageName, "Apartment")) ||
        FAILED(ClsidToString(*bar.document, document)) ||
        FAILED(RegSetDwordValue(HKEY_LOCAL_MACHINE, BarKey(document), "Bar Type", bar.type)))
      return SELFREG_E_CLASS;
  }
  return S_OK;
}

HRESULT UnregisterBars() {
  for (const BarClasses& bar : kBars) {
    CString document, page;
    // Both CLSIDs become text before anything is deleted, so a failed conversion leaves this bar's
    // entries whole.
    if (FAILED(ClsidToString(*bar.document, document)) || FAILED(ClsidToString(*bar.page, page)) ||
        DeleteRegKeyTree(HKEY_CLASSES_ROOT, "CLSID\\" + document) != 0 ||
        DeleteRegKeyTree(HKEY_CLASSES_ROOT, "CLSID\\" + page) != 0 ||
        DeleteRegKeyTree(HKEY_LOCAL_MACHINE, BarKey(document)) != 0)
      return SELFREG_E_CLASS;
  }
  return S_OK;
}

}  // namespace zep::playdeck
