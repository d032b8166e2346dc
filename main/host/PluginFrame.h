// What a plug-in manager needs of the main frame: a frame window for an instance (hosting the
// plug-in's page), its activation, destruction and placement, and shortcut translation. The
// frame calls CPluginManager::OnPluginWindowDestroyed when an instance's window goes.
#pragma once

#include "main/host/PluginTable.h"

class CPluginManager;

class IPluginFrame {
 public:
  // The new frame window of the instance, or null.
  virtual HWND OpenPluginWindow(CPluginManager* manager, CPluginTable* instance) = 0;
  virtual void ActivatePluginWindow(HWND window) = 0;
  virtual BOOL DestroyPluginWindow(HWND window) = 0;
  virtual void SetPluginWindowPlacement(HWND window, const BYTE placement[kPlacementSize]) = 0;
  virtual BOOL GetPluginWindowPlacement(HWND window, BYTE placement[kPlacementSize]) = 0;
  virtual BOOL GetPluginWindowRect(HWND window, RECT* rect) = 0;
  // Moves the window to the rectangle (screen coordinates) and repaints it.
  virtual BOOL MovePluginWindow(HWND window, const RECT& rect) = 0;
  // A keyboard message given to the main frame's shortcut translation; FALSE when a window has
  // captured the mouse or nothing handled it.
  virtual BOOL TranslateKeyMessage(const MPKEYMESSAGEREC* msg) = 0;

 protected:
  ~IPluginFrame() = default;
};

void SetPluginFrame(IPluginFrame* frame);
IPluginFrame* GetPluginFrame();
