// Keys typed into a plug-in's own editor, offered to the plug-in first as the VST 2 interface
// has them (effEditKeyDown and effEditKeyUp with a VstKeyCode). A key that makes a character is
// offered once, from its character message, not from its key-down as well.
#pragma once

#include "platform/vst/Aeffect.h"
#include "platform/win32/Types.h"

namespace zep::mixvst {

class CVstClient;

// The VstVirtualKey code of a window key (0 for none); the minus key with Shift is VKEY_EQUALS.
uint8_t VstVirtualKey(UINT vk, bool shift);

class CVstKeyForwarder {
 public:
  virtual ~CVstKeyForwarder() = default;
  void SetTarget(CVstClient* target) { m_target = target; }
  // Each TRUE when the plug-in took the key; FALSE at once without a target.
  BOOL OnKeyDown(UINT vk, UINT flags, UINT repeat);
  BOOL OnKeyUp(UINT vk);
  BOOL OnSysKeyDown(UINT vk);
  BOOL OnChar(UINT ch);
  // The record for a key with the modifiers held now (Shift bit 0, Alt bit 1, Control bit 3).
  static zep::vst::VstKeyCode KeyCode(UINT vk, int character);

 private:
  CVstClient* m_target = nullptr;
  UINT m_lastKey = 0;
};

}  // namespace zep::mixvst
