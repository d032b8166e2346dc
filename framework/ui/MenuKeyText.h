// The keys of a popup's commands shown after a tab in their items: each item's text is kept up
// to its first tab and the key table's text for its command follows (nothing when it has none).
#pragma once

#include "framework/ui/KeyAssign.h"
#include "platform/afx/ui/Menu.h"

void ShowMenuKeyTexts(CMenu* popup, const CKeyAssign& keys);
