// A data-entry database for the voice names of the tests: it names a voice
// "<tone generator's first word>/<msb>/<lsb>/<program>", counts the look-ups, fails for
// program 99 and notes when it was asked while a bracket was open on its song.
#pragma once

#include <cstring>
#include <string>

#include "interfaces/Database.h"
#include "main/appstate/SongEdit.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

class CBrevanoDoc;

namespace zep::trackwin::test {

struct FakeDatabase : IDatabaseManager {
  STDMETHOD(QueryInterface)(REFIID, void** ppv) override {
    *ppv = this;
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return 2; }
  STDMETHOD_(ULONG, Release)() override { return 1; }
  STDMETHOD(Connect)(IUnknown*) override { return S_OK; }
  STDMETHOD(Disconnect)() override { return S_OK; }
  STDMETHOD(GetName)(DatabaseRequest* r) override {
    ++lookUps;
    if (CSongRegistry* songs = CSongRegistry::Get(); songs && song && songs->IsSongEditOpen(song, 0)) askedInBracket = true;
    if (r->event.bytes[2] == 99) return E_FAIL;
    const std::string name = std::to_string(r->device.Data1) + "/" + std::to_string(r->event.bytes[0]) + "/" +
                             std::to_string(r->event.bytes[1]) + "/" + std::to_string(r->event.bytes[2]);
    const std::u16string wide = zep::ToUtf16(name);
    r->name = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
    std::memcpy(r->name, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    return S_OK;
  }
  STDMETHOD(GetPageClass)(DatabaseRequest*, GUID*, IUnknown**) override { return E_NOTIMPL; }
  STDMETHOD(NotifyChange)(DatabaseRequest*) override { return S_OK; }
  STDMETHOD(GetCurrentEvent)(DatabaseRequest*) override { return E_NOTIMPL; }
  STDMETHOD(EnumControllers)(DatabaseRequest*, IDatabaseRecordEnum**) override { return E_NOTIMPL; }
  int lookUps = 0;
  CBrevanoDoc* song = nullptr;  // asked while a bracket was open on it
  bool askedInBracket = false;
};

}  // namespace zep::trackwin::test
