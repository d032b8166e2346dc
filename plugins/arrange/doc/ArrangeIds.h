// The arranger's class identifiers, its private interface and its resource ids.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/win32/Types.h"

namespace arrange {

inline constexpr CLSID kArrangeDocument = {0xB93E71A1, 0x1154, 0x11D5, {0x87, 0x6F, 0x00, 0xB0, 0xD0, 0x6F, 0xF8, 0xA4}};
inline constexpr CLSID kArrangePage = {0x4DBA1561, 0x1159, 0x11D5, {0x87, 0x6F, 0x00, 0xB0, 0xD0, 0x6F, 0xF8, 0xA4}};
inline constexpr IID kIIDArrangeDoc = {0xB93E71A3, 0x1154, 0x11D5, {0x87, 0x6F, 0x00, 0xB0, 0xD0, 0x6F, 0xF8, 0xA4}};

inline constexpr DWORD kPluginType = 0x42, kPluginNativeType = 0x10;

// Strings.
inline constexpr UINT IDS_DOCUMENT_NAME = 22051, IDS_CREATE_STYLETRACK = 2953, IDS_PORT_NONE = 59415;
// Part names: slot 8 ... 15 are 32800 ... 32807, the setup slot 0 is 32808.
inline constexpr UINT IDS_PART_RHYTHM1 = 32800, IDS_PART_SETUP = 32808;
// Undo names of a style block transfer (the text after the first newline).
// Told when a style block cannot be placed because every block id is in use.
inline constexpr UINT IDS_NO_BLOCK_ID = 22113;
inline constexpr UINT IDS_CREATE_STYLE_BLOCK = 815, IDS_MOVE_STYLEBLOCK = 817, IDS_COPY_STYLEBLOCK = 849, IDS_PASTE = 57637;
// The hidden window the editor's notification queue posts to.
inline constexpr UINT IDD_NOTIFY_WINDOW = 2032;

// What the module tells its tests of a document it made (ZepArrangeFacts): the playback calls
// by flag, the arrangement port, the visible style blocks, the queued notifications, the setup
// switch and the part tracks.
struct ArrangeFacts {
  int start, stop, window, jump;
  int port;
  int styleBlocks;
  int queued;
  DWORD setupChannel;
  void* partTracks[16];
};
inline constexpr char kArrangeFactsSymbol[] = "ZepArrangeFacts";
using ArrangeFactsFn = BOOL (*)(IUnknown* document, ArrangeFacts* out);

}  // namespace arrange
