// The keyboard cursor of a mixer view: the arrow keys walk two lists of control addresses (one
// for Up and Down, one for Left and Right), wrapping at both ends and passing over controls that
// are hidden or disabled; the control reached takes the keyboard focus.
#pragma once

#include <functional>
#include <vector>

#include "plugins/waveblend/views/MixItem.h"

namespace zep::mixview {

struct CursorPosition {
  MixItemKey key{16, 0, 0, 1};
  CMixItem* item = nullptr;
};

class CStripCursor {
 public:
  // The view whose controls the cursor walks (asked with WM_MIX_FINDITEM).
  void SetOwner(CWnd* owner) { m_owner = owner; }
  // Both lists anew; with moveToFirst the cursor goes to the first left/right entry, no control.
  void SetLists(const std::vector<MixItemKey>& vertical, const std::vector<MixItemKey>& horizontal, bool moveToFirst);
  void SetPosition(const MixItemKey& key, CMixItem* item);
  CursorPosition GetPosition() const { return m_current; }
  // restore: the saved position back; else the current one saved and its control dropped.
  void SaveRestore(bool restore);
  // The first entry of a list at the cursor's address, -1 when none.
  int FindIndex(const std::vector<MixItemKey>& list) const;
  // The next index for an arrow key, wrapping within the key's list.
  int StepIndex(UINT key, int i) const;
  // The next shown and enabled control in the key's direction takes the focus.
  bool Move(UINT key);
  // The control at an address, when it is shown and enabled, becomes the cursor's.
  bool MoveTo(const MixItemKey& key);
  const std::vector<MixItemKey>& Vertical() const { return m_vertical; }
  const std::vector<MixItemKey>& Horizontal() const { return m_horizontal; }

 private:
  CMixItem* Usable(const MixItemKey& key) const;
  CWnd* m_owner = nullptr;
  std::vector<MixItemKey> m_vertical, m_horizontal;
  CursorPosition m_current, m_saved;
};

// A strip's controls row by row, by their parameter ids (-1: none in that row).
using NavRows = std::vector<std::vector<int>>;
// The cursor's lists over strips: Up and Down run strip by strip through each strip's rows, Left
// and Right row by row across the strips.
void BuildNavLists(const std::vector<MixStrip*>& strips, const std::function<const NavRows&(const MixStrip&)>& rowsOf,
                   std::vector<MixItemKey>* vertical, std::vector<MixItemKey>* horizontal);

}  // namespace zep::mixview
