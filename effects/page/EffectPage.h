// The property page every effect deliverable carries: one dialog with a label, an edit field
// and a slider per parameter and a "Restore Factory Preset" button, reading and writing the
// effect's parameter block through IFxParams and following the effect's notifications.
#pragma once

#include <cstdint>

#include "effects/framework/EffectInfo.h"
#include "platform/com/Unknown.h"

namespace zep::fx {

// A parameter shown through a text table. param is the block index - 1 (0..15).
struct TableControlDesc {
  int param;
  UINT slider;
  int lo, hi;
  UINT edit;
  const char* const* texts;
  int textCount;
  bool indexOffset;  // entries from the minimum instead of from 0
  bool showText;
  bool readOnly = false;  // the edit takes no typing
};

// A parameter shown as value x scale + offset through a printf format.
struct FloatControlDesc {
  int param;
  UINT slider;
  int lo, hi;
  UINT edit;
  const char* format;
  double scale, offset;
  bool showText;
  bool readOnly = false;
};

struct EffectPageLayout {
  UINT dialog;  // dialog resource of the deliverable
  const char* const* labels;  // the texts of labels 1017 upward
  int labelCount;
  const TableControlDesc* tables;
  int tableCount;
  const FloatControlDesc* floats;
  int floatCount;
  // Effects on the typed effect object: the type names in preset order, shown in combo box
  // 1000 when the dialog has one.
  const char* const* typeNames = nullptr;
  int typeCount = 0;
};

inline constexpr UINT kFirstLabelId = 1017;
inline constexpr UINT kRestorePresetId = 1060;
inline constexpr UINT kTypeComboId = 1000;
inline constexpr UINT kPageTitleString = 102;

// Creates the page of an effect (the page class of its deliverable's class table).
HRESULT CreateEffectPage(const EffectInfo& info, const EffectPageLayout& layout, IUnknown* outer, REFIID riid,
                         void** ppv);

}  // namespace zep::fx
