// A drop-down list that tells its parent when its list closes: message 0x592 (wParam 0x592)
// posted at the close-up, so that the parent acts once the list is out of the way.
#pragma once

#include "platform/afx/ui/ComboBox.h"

namespace arrange {

inline constexpr UINT WM_LIST_CLOSED = 0x592;

class CNotifyCombo : public CComboBox {
 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

}  // namespace arrange
