// The data-entry database's manager as the tests' stand-ins answer it when only its controller
// list matters: connecting and change notices succeed, names, pages and the current event are not
// there. Base is the object class (Implements<IDatabaseManager> or a module's Object of it); the
// stand-in gives EnumControllers.
#pragma once

#include "interfaces/Database.h"

namespace zep::testing {

template <class Base>
class DatabaseStub : public Base {
 public:
  STDMETHODIMP Connect(IUnknown*) override { return S_OK; }
  STDMETHODIMP Disconnect() override { return S_OK; }
  STDMETHODIMP GetName(DatabaseRequest*) override { return E_NOTIMPL; }
  STDMETHODIMP GetPageClass(DatabaseRequest*, GUID*, IUnknown**) override { return E_NOTIMPL; }
  STDMETHODIMP NotifyChange(DatabaseRequest*) override { return S_OK; }
  STDMETHODIMP GetCurrentEvent(DatabaseRequest*) override { return E_NOTIMPL; }
};

}  // namespace zep::testing
