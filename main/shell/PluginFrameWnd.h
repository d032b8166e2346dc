// The main frame's windows for plug-in instances: each a frame window of the window layer that
// hosts the plug-in's first property page, opened through this IPluginFrame. A frame tells its
// manager when it goes, whoever closes it. The header keeps the window layer's declarations out.
#pragma once

#include "main/host/PluginFrame.h"

class CPluginFrames : public IPluginFrame {
 public:
  HWND OpenPluginWindow(CPluginManager* manager, CPluginTable* instance) override;
  void ActivatePluginWindow(HWND window) override;
  BOOL DestroyPluginWindow(HWND window) override;
  void SetPluginWindowPlacement(HWND window, const BYTE placement[kPlacementSize]) override;
  BOOL GetPluginWindowPlacement(HWND window, BYTE placement[kPlacementSize]) override;
  BOOL GetPluginWindowRect(HWND window, RECT* rect) override;
  BOOL MovePluginWindow(HWND window, const RECT& rect) override;
  // No shortcut table is loaded by the stand-in frame: nothing is translated.
  BOOL TranslateKeyMessage(const MPKEYMESSAGEREC* msg) override;
};
