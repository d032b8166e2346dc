// How the plug-in's window reaches the document behind an object the host gives it: the
// document answers IProcDocAccess with itself, and offers the window its host interfaces, the
// song's title, the two change flags, the current page, the settings, the rule text and the
// preset tree. The document is a COM object without views or a document template: the
// framework's document steps (new, open, view list) have no caller here.
#pragma once

#include "interfaces/MPHost.h"
#include "kadel/params/KadelPreset.h"
#include "kadel/shell/KadelProc5Rules.h"
#include "kadel/shell/KadelProc5Settings.h"
#include "platform/afx/CriticalSection.h"
#include "platform/com/Unknown.h"

class CKadelProc5Document : public CKadelProc5Settings, public CKadelProc5Rules, public CKadelPresetTree {
 public:
  // The song's title in task memory (the caller frees it); FALSE when the host refuses.
  virtual BOOL GetSongTitle(WCHAR** title) = 0;
  // Valid while the document is connected; null otherwise.
  virtual IMPEventList* GetEventList() const = 0;
  virtual IMPTimeInfo* GetTimeInfo() const = 0;
  virtual IMPClientInfo* GetClientInfo() const = 0;
  virtual IMPClientServices* GetClientServices() const = 0;
  // Set to 1 by the song's selection and edit notifications, cleared by the window.
  virtual int GetSelChangeFlag() const = 0;
  virtual void SetSelChangeFlag(int on) = 0;
  virtual int GetDataChangeFlag() const = 0;
  virtual void SetDataChangeFlag(int on) = 0;
  // The window's current tab page.
  virtual int GetPageIndex() const = 0;
  virtual void SetPageIndex(int index) = 0;
  // The document's critical section: the window holds it while it makes and while it ends its
  // frame and panel, so that code taking it never meets a half-made or half-gone window.
  CCriticalSection& GetLock() { return m_lock; }

 private:
  CCriticalSection m_lock;
};

// The document's class, as the host creates it.
inline constexpr GUID CLSID_KadelProc5Doc = {0x362CFD80, 0x117D, 0x11D5, {0xA8, 0xE9, 0x00, 0x40, 0xCA, 0x1D, 0xE3, 0xC8}};

ZEP_IID(IProcDocAccess, 0xDCF03D23, 0xF3F3, 0x11D2, 0x93, 0x14, 0x00, 0xC0, 0xF0, 0x28, 0xE9, 0xCB);
struct IProcDocAccess : public IUnknown {
  STDMETHOD(GetDocument)(CKadelProc5Document** out) = 0;
};
