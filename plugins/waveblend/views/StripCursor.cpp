/*
 * Walks two flat lists of control addresses with the arrow keys. BuildNavLists makes the lists
 * from the strips' rows and SetLists takes copies of them. Move looks up the current address,
 * steps through the list and asks the owner window for the live control behind each address until
 * one can take the focus. Addresses rather than controls are listed, so a control is looked up at
 * the moment it is needed.
 */
#include "plugins/waveblend/views/StripCursor.h"

#include <algorithm>

namespace zep::mixview {

// Without moveToFirst the position stays even if its address has left the lists; Move then finds
// no index and returns false.
void CStripCursor::SetLists(const std::vector<MixItemKey>& vertical, const std::vector<MixItemKey>& horizontal,
                            bool moveToFirst) {
  m_vertical = vertical;
  m_horizontal = horizontal;
  if (!moveToFirst) return;
  const MixItemKey first = m_horizontal.empty() ? MixItemKey{0, 0, 0, 0} : m_horizontal.front();
  m_current = m_saved = CursorPosition{first, nullptr};
}

void CStripCursor::SetPosition(const MixItemKey& key, CMixItem* item) { m_current = m_saved = CursorPosition{key, item}; }

void CStripCursor::SaveRestore(bool restore) {
  if (restore) {
    m_current = m_saved;
  } else {
    m_saved = m_current;
    m_current.item = nullptr;
  }
}

int CStripCursor::FindIndex(const std::vector<MixItemKey>& list) const {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == m_current.key) return static_cast<int>(i);
  return -1;
}

// With 5 entries, Right from 4 gives 0 and Left from 0 gives 4.
int CStripCursor::StepIndex(UINT key, int i) const {
  const bool across = key == VK_LEFT || key == VK_RIGHT;
  const int count = static_cast<int>((across ? m_horizontal : m_vertical).size());
  if (count == 0) return i;
  switch (key) {
    case VK_LEFT:
    case VK_UP: return i <= 0 ? count - 1 : i - 1;
    case VK_RIGHT:
    case VK_DOWN: return i + 1 >= count ? 0 : i + 1;
    default: return i;
  }
}

CMixItem* CStripCursor::Usable(const MixItemKey& key) const {
  if (!m_owner || !m_owner->GetSafeHwnd()) return nullptr;
  const int address[4] = {key.kind, key.unit, key.index, key.param};
  CMixItem* item = nullptr;
  // Sent, not posted: the answer is written through the pointer to the local `item` before the
  // call returns, and stays null if nobody fills it in.
  m_owner->SendMessage(WM_MIX_FINDITEM, reinterpret_cast<WPARAM>(address), reinterpret_cast<LPARAM>(&item));
  return item && item->IsVisible() && item->IsEnabled() ? item : nullptr;
}

bool CStripCursor::Move(UINT key) {
  if (!m_owner || (key != VK_LEFT && key != VK_UP && key != VK_RIGHT && key != VK_DOWN)) return false;
  const std::vector<MixItemKey>& list = key == VK_LEFT || key == VK_RIGHT ? m_horizontal : m_vertical;
  int i = FindIndex(list);
  if (i < 0) return false;
  // One full round at most, ending on the starting control itself.
  for (size_t tries = 0; tries < list.size(); ++tries) {
    i = StepIndex(key, i);
    if (CMixItem* item = Usable(list[static_cast<size_t>(i)])) {
      // The control's focus notice reaches the view, which sets the position again.
      m_current = CursorPosition{list[static_cast<size_t>(i)], item};
      item->TakeFocus();
      m_current = CursorPosition{list[static_cast<size_t>(i)], item};
      return true;
    }
  }
  return false;
}

// Unlike Move, this does not give the control the focus, and the address need not be in either
// list.
bool CStripCursor::MoveTo(const MixItemKey& key) {
  CMixItem* item = Usable(key);
  if (!item) return false;
  m_current = CursorPosition{key, item};
  return true;
}

// Strip A with rows {1, 2} and {3} and strip B with {1} and {-1} give A1 A2 A3 B1 for vertical and
// A1 A2 B1 A3 for horizontal.
void BuildNavLists(const std::vector<MixStrip*>& strips, const std::function<const NavRows&(const MixStrip&)>& rowsOf,
                   std::vector<MixItemKey>* vertical, std::vector<MixItemKey>* horizontal) {
  vertical->clear();
  horizontal->clear();
  auto add = [](std::vector<MixItemKey>* list, const MixStrip& s, const std::vector<int>& row) {
    for (int code : row)
      if (code >= 0) list->push_back(MixItemKey{s.address.kind, s.address.unit, s.address.index, code});
  };
  size_t rows = 0;
  for (const MixStrip* s : strips) {
    const NavRows& its = rowsOf(*s);
    rows = std::max(rows, its.size());
    for (const std::vector<int>& row : its) add(vertical, *s, row);
  }
  for (size_t r = 0; r < rows; ++r)
    for (const MixStrip* s : strips)
      if (const NavRows& its = rowsOf(*s); r < its.size()) add(horizontal, *s, its[r]);
}

}  // namespace zep::mixview
