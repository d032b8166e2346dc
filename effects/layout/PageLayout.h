// What a property page shows of one effect: the dialog, its labels, and the value controls
// that bind the effect's parameters to sliders and edits. Plain data: the effects' tables
// hold their layouts without the window layer.
#pragma once

#include "platform/win32/Types.h"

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

struct EffectInfo;

// The slider range of a control on the page of `info`: the range of the effect's own parameter
// table for that parameter, narrowed where the layout asks for less. A page never offers a value
// the effect refuses.
void PageControlRange(const EffectInfo& info, const TableControlDesc& d, int* lo, int* hi);
void PageControlRange(const EffectInfo& info, const FloatControlDesc& d, int* lo, int* hi);

}  // namespace zep::fx
