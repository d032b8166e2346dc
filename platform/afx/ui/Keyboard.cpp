// The US keyboard layout's scan codes and English key names.
#include <cstring>

#include "platform/afx/ui/Keyboard.h"

namespace {

struct KeyRow {
  UINT vk;
  BYTE scan;
  bool extended;
};

// Virtual key to scan code, one row per key; the navigation block's keys, the keypad's Enter
// and divide, Num Lock and the right-hand modifiers are extended.
constexpr KeyRow kKeys[] = {
    {0x1B, 0x01, false}, {'1', 0x02, false}, {'2', 0x03, false}, {'3', 0x04, false},
    {'4', 0x05, false}, {'5', 0x06, false}, {'6', 0x07, false}, {'7', 0x08, false},
    {'8', 0x09, false}, {'9', 0x0A, false}, {'0', 0x0B, false}, {0xBD, 0x0C, false},
    {0xBB, 0x0D, false}, {0x08, 0x0E, false}, {0x09, 0x0F, false}, {'Q', 0x10, false},
    {'W', 0x11, false}, {'E', 0x12, false}, {'R', 0x13, false}, {'T', 0x14, false},
    {'Y', 0x15, false}, {'U', 0x16, false}, {'I', 0x17, false}, {'O', 0x18, false},
    {'P', 0x19, false}, {0xDB, 0x1A, false}, {0xDD, 0x1B, false}, {0x0D, 0x1C, false},
    {0x11, 0x1D, false}, {0xA2, 0x1D, false}, {0xA3, 0x1D, true}, {'A', 0x1E, false},
    {'S', 0x1F, false}, {'D', 0x20, false}, {'F', 0x21, false}, {'G', 0x22, false},
    {'H', 0x23, false}, {'J', 0x24, false}, {'K', 0x25, false}, {'L', 0x26, false},
    {0xBA, 0x27, false}, {0xDE, 0x28, false}, {0xC0, 0x29, false}, {0x10, 0x2A, false},
    {0xA0, 0x2A, false}, {0xDC, 0x2B, false}, {'Z', 0x2C, false}, {'X', 0x2D, false},
    {'C', 0x2E, false}, {'V', 0x2F, false}, {'B', 0x30, false}, {'N', 0x31, false},
    {'M', 0x32, false}, {0xBC, 0x33, false}, {0xBE, 0x34, false}, {0xBF, 0x35, false},
    {0x6F, 0x35, true}, {0xA1, 0x36, false}, {0x6A, 0x37, false}, {0x2C, 0x37, true},
    {0x12, 0x38, false}, {0xA4, 0x38, false}, {0xA5, 0x38, true}, {0x20, 0x39, false},
    {0x14, 0x3A, false}, {0x70, 0x3B, false}, {0x71, 0x3C, false}, {0x72, 0x3D, false},
    {0x73, 0x3E, false}, {0x74, 0x3F, false}, {0x75, 0x40, false}, {0x76, 0x41, false},
    {0x77, 0x42, false}, {0x78, 0x43, false}, {0x79, 0x44, false}, {0x90, 0x45, true},
    {0x13, 0x45, false}, {0x91, 0x46, false}, {0x67, 0x47, false}, {0x24, 0x47, true},
    {0x68, 0x48, false}, {0x26, 0x48, true}, {0x69, 0x49, false}, {0x21, 0x49, true},
    {0x6D, 0x4A, false}, {0x64, 0x4B, false}, {0x25, 0x4B, true}, {0x65, 0x4C, false},
    {0x0C, 0x4C, false}, {0x66, 0x4D, false}, {0x27, 0x4D, true}, {0x6B, 0x4E, false},
    {0x61, 0x4F, false}, {0x23, 0x4F, true}, {0x62, 0x50, false}, {0x28, 0x50, true},
    {0x63, 0x51, false}, {0x22, 0x51, true}, {0x60, 0x52, false}, {0x2D, 0x52, true},
    {0x6E, 0x53, false}, {0x2E, 0x53, true}, {0x7A, 0x57, false}, {0x7B, 0x58, false},
    {0x5B, 0x5B, true}, {0x5C, 0x5C, true}, {0x5D, 0x5D, true},
};

struct NameRow {
  BYTE scan;
  const char* name;
};

// Names of keys whose key cap is not a single character.
constexpr NameRow kNames[] = {
    {0x01, "Esc"}, {0x0E, "Backspace"}, {0x0F, "Tab"}, {0x1C, "Enter"}, {0x1D, "Ctrl"},
    {0x2A, "Shift"}, {0x36, "Right Shift"}, {0x37, "Num *"}, {0x38, "Alt"}, {0x39, "Space"},
    {0x3A, "Caps Lock"}, {0x3B, "F1"}, {0x3C, "F2"}, {0x3D, "F3"}, {0x3E, "F4"}, {0x3F, "F5"},
    {0x40, "F6"}, {0x41, "F7"}, {0x42, "F8"}, {0x43, "F9"}, {0x44, "F10"}, {0x45, "Pause"},
    {0x46, "Scroll Lock"}, {0x47, "Num 7"}, {0x48, "Num 8"}, {0x49, "Num 9"}, {0x4A, "Num -"},
    {0x4B, "Num 4"}, {0x4C, "Num 5"}, {0x4D, "Num 6"}, {0x4E, "Num +"}, {0x4F, "Num 1"},
    {0x50, "Num 2"}, {0x51, "Num 3"}, {0x52, "Num 0"}, {0x53, "Num Del"}, {0x54, "Sys Req"},
    {0x57, "F11"}, {0x58, "F12"},
};
constexpr NameRow kExtendedNames[] = {
    {0x1C, "Num Enter"}, {0x1D, "Right Ctrl"}, {0x35, "Num /"}, {0x37, "Prnt Scrn"},
    {0x38, "Right Alt"}, {0x45, "Num Lock"}, {0x46, "Break"}, {0x47, "Home"}, {0x48, "Up"},
    {0x49, "Page Up"}, {0x4B, "Left"}, {0x4D, "Right"}, {0x4F, "End"}, {0x50, "Down"},
    {0x51, "Page Down"}, {0x52, "Insert"}, {0x53, "Delete"}, {0x5B, "Left Windows"},
    {0x5C, "Right Windows"}, {0x5D, "Application"},
};

// The character a key cap shows for the printable keys of the main block.
char CapCharacter(UINT vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<char>(vk);
  switch (vk) {
    case 0xBA: return ';';
    case 0xBB: return '=';
    case 0xBC: return ',';
    case 0xBD: return '-';
    case 0xBE: return '.';
    case 0xBF: return '/';
    case 0xC0: return '`';
    case 0xDB: return '[';
    case 0xDC: return '\\';
    case 0xDD: return ']';
    case 0xDE: return '\'';
    default: return 0;
  }
}

const char* FindName(const NameRow* rows, size_t n, BYTE scan) {
  for (size_t i = 0; i < n; ++i)
    if (rows[i].scan == scan) return rows[i].name;
  return nullptr;
}

}  // namespace

UINT MapVirtualKey(UINT code, UINT type) {
  switch (type) {
    case MAPVK_VK_TO_VSC:
      for (const KeyRow& r : kKeys)
        if (r.vk == code) return r.scan;
      return 0;
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX:
      for (const KeyRow& r : kKeys) {
        if (r.scan != code || r.extended) continue;
        UINT vk = r.vk;
        if (type == MAPVK_VSC_TO_VK && (vk == 0xA0 || vk == 0xA1)) vk = 0x10;
        if (type == MAPVK_VSC_TO_VK && vk == 0xA2) vk = 0x11;
        if (type == MAPVK_VSC_TO_VK && vk == 0xA4) vk = 0x12;
        if (type == MAPVK_VSC_TO_VK_EX && (vk == 0x10 || vk == 0x11 || vk == 0x12)) continue;
        return vk;
      }
      return 0;
    case MAPVK_VK_TO_CHAR:
      if (code >= 0x60 && code <= 0x69) return '0' + (code - 0x60);
      if (code == 0x6A) return '*';
      if (code == 0x6B) return '+';
      if (code == 0x6D) return '-';
      if (code == 0x6E) return '.';
      if (code == 0x6F) return '/';
      if (code == 0x20) return ' ';
      return static_cast<UINT>(static_cast<unsigned char>(CapCharacter(code)));
    default:
      return 0;
  }
}

int GetKeyNameText(LONG lParam, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  BYTE scan = static_cast<BYTE>((lParam >> 16) & 0xFF);
  bool extended = (lParam >> 24) & 1;
  if ((lParam >> 25) & 1) {
    // Left and right alike: the right-hand keys take the left-hand names.
    if (scan == 0x36) scan = 0x2A;
    if (scan == 0x1D || scan == 0x38) extended = false;
  }
  char single[2] = {0, 0};
  const char* name = extended ? FindName(kExtendedNames, std::size(kExtendedNames), scan)
                              : FindName(kNames, std::size(kNames), scan);
  if (!name && !extended) {
    for (const KeyRow& r : kKeys) {
      if (r.scan != scan || r.extended) continue;
      single[0] = CapCharacter(r.vk);
      if (single[0]) name = single;
      break;
    }
  }
  if (!name) return 0;
  size_t n = std::strlen(name);
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(out, name, n);
  out[n] = 0;
  return static_cast<int>(n);
}

LPARAM KeyMessageScanBits(UINT vk) {
  for (const KeyRow& r : kKeys)
    if (r.vk == vk) return (static_cast<LPARAM>(r.scan) << 16) | (r.extended ? LPARAM{1} << 24 : 0);
  return 0;
}
