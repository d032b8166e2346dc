// What the plug-in host reads of the application: the installed audio effects (through the
// audio plug-in scanner or the engine core), cached by the application.
#pragma once

#include <string>

#include "interfaces/MPTypes.h"

class IHostApp {
 public:
  // E_FAIL without an engine core or when neither source can count.
  virtual HRESULT GetEffectCount(UINT* count) = 0;
  // E_INVALIDARG for an index not below the count; the name only with flags bit 0.
  virtual HRESULT GetEffectInfo(int index, MPEFFECTINFO* out, DWORD flags) = 0;
  // The application's profile copy of the three thru words.
  virtual BOOL StoreThruProfile(const DWORD thru[3]) = 0;
  virtual std::string GetApplicationName() = 0;

 protected:
  ~IHostApp() = default;
};

void SetHostApp(IHostApp* app);
IHostApp* GetHostApp();
