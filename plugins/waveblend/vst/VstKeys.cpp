#include "plugins/waveblend/vst/VstKeys.h"

#include "platform/afx/ui/Keyboard.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/waveblend/vst/VstClient.h"

namespace zep::mixvst {
namespace {

constexpr UINT kSelect = 0x29, kPrint = 0x2A, kExecute = 0x2B;
constexpr uint8_t kVkeyEquals = 57;

bool Down(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

uint8_t VstVirtualKey(UINT vk, bool shift) {
  if (vk == VK_OEM_MINUS) return shift ? kVkeyEquals : 0;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<uint8_t>(24 + (vk - VK_NUMPAD0));
  if (vk >= VK_F1 && vk <= VK_F12) return static_cast<uint8_t>(40 + (vk - VK_F1));
  switch (vk) {
    case VK_BACK: return 1;
    case VK_TAB: return 2;
    case VK_CLEAR: return 3;
    case VK_RETURN: return 4;
    case VK_PAUSE: return 5;
    case VK_ESCAPE: return 6;
    case VK_SPACE: return 7;
    case VK_END: return 9;
    case VK_HOME: return 10;
    case VK_LEFT: return 11;
    case VK_UP: return 12;
    case VK_RIGHT: return 13;
    case VK_DOWN: return 14;
    case VK_PRIOR: return 15;
    case VK_NEXT: return 16;
    case kSelect: return 17;
    case kPrint: return 18;
    case kExecute: return 19;
    case VK_SNAPSHOT: return 20;
    case VK_INSERT: return 21;
    case VK_DELETE: return 22;
    case VK_HELP: return 23;
    case VK_MULTIPLY: return 34;
    case VK_ADD: return 35;
    case VK_SEPARATOR: return 36;
    case VK_SUBTRACT: return 37;
    case VK_DECIMAL: return 38;
    case VK_DIVIDE: return 39;
    case VK_NUMLOCK: return 52;
    case VK_SCROLL: return 53;
    case VK_SHIFT: return 54;
    case VK_CONTROL: return 55;
    case VK_MENU: return 56;
    default: return 0;
  }
}

zep::vst::VstKeyCode CVstKeyForwarder::KeyCode(UINT vk, int character) {
  const bool shift = Down(VK_SHIFT);
  zep::vst::VstKeyCode key{};
  key.character = character;
  key.virt = VstVirtualKey(vk, shift);
  key.modifier = static_cast<uint8_t>((shift ? 1 : 0) | (Down(VK_MENU) ? 2 : 0) | (Down(VK_CONTROL) ? 8 : 0));
  return key;
}

BOOL CVstKeyForwarder::OnKeyDown(UINT vk, UINT, UINT) {
  if (!m_target) return FALSE;
  m_lastKey = vk;
  // A key that makes a character comes again as that character.
  if (::MapVirtualKey(vk, MAPVK_VK_TO_CHAR) != 0) return FALSE;
  return m_target->KeyDown(KeyCode(vk, 0));
}

BOOL CVstKeyForwarder::OnKeyUp(UINT vk) {
  if (!m_target) return FALSE;
  m_lastKey = vk;
  return m_target->KeyUp(KeyCode(vk, 0));
}

BOOL CVstKeyForwarder::OnSysKeyDown(UINT vk) {
  if (!m_target) return FALSE;
  m_lastKey = vk;
  return m_target->KeyDown(KeyCode(vk, 0));
}

BOOL CVstKeyForwarder::OnChar(UINT ch) {
  if (!m_target) return FALSE;
  return m_target->KeyDown(KeyCode(m_lastKey, static_cast<int>(ch)));
}

}  // namespace zep::mixvst
