// What the bar documents, pages and panels of the module share: the class identifiers, the
// private interface through which a page finds its document, and the resource numbers.
#pragma once

#include "interfaces/TransportBar.h"

// The page asks the object it is given for its document through this interface; nothing
// outside the module knows it.
ZEP_IID(ITransportBarView, 0x9F929E02, 0x1DE5, 0x11D5, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5);
struct ITransportBarView : public IUnknown {
  STDMETHOD(GetDocument)(void** out) = 0;
};

namespace zep::playdeck {

inline constexpr CLSID kTransportDoc = {0x21352D22, 0xAB30, 0x11D4, {0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5}};
inline constexpr CLSID kTransportPage = {0x21352D21, 0xAB30, 0x11D4, {0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5}};
inline constexpr CLSID kRecBarDoc = {0x9F929E01, 0x1DE5, 0x11D5, {0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5}};
inline constexpr CLSID kRecBarPage = {0x9F929E08, 0x1DE5, 0x11D5, {0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5}};
inline constexpr CLSID kLocBarDoc = {0x9F929E0B, 0x1DE5, 0x11D5, {0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5}};
inline constexpr CLSID kLocBarPage = {0x9F929E0A, 0x1DE5, 0x11D5, {0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5}};

// Host notification kinds the bars react to.
enum NotifyKind : INT {
  kNotifyTransport = 1,
  kNotifySyncMode = 3,
  kNotifyLoop = 4,
  kNotifyClick = 5,
  kNotifyRecordSettings = 6,
  kNotifyPosition = 10,
  kNotifyTranspose = 11,
  kNotifyTempoMode = 12,
  kNotifyTempo = 13,
};

// The value fields tell their panel about a change with this WM_NOTIFY code.
inline constexpr UINT kFieldChanged = 768;

// Resources.
inline constexpr UINT IDR_DISPLAY_FORMAT = 5104, ID_FORMAT_MEASURE = 5102, ID_FORMAT_TIME = 5103;
inline constexpr UINT IDD_ENTRY = 6101, IDC_ENTRY_EDIT = 6006;
inline constexpr UINT IDS_EDIT_FONT = 32777, IDS_VALUE_FONT = 32781;

}  // namespace zep::playdeck
