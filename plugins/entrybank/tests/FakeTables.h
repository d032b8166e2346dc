// A device's voice table and a range database as test stand-ins, over tables the test builds.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "interfaces/Database.h"
#include "platform/com/Object.h"

namespace entrybank::test {

class FakeVoiceTable : public zep::com::Implements<IDeviceVoiceTable> {
 public:
  const tagVOICENODE* root = nullptr;
  std::vector<BYTE> fallbackKinds;  // by root entry index
  const tagDRUMKIT* kits = nullptr;
  int kitCount = 0;
  const tagPARAMGROUP* groups = nullptr;
  int groupCount = 0;
  const tagBULKBLOCK* bulk = nullptr;
  int bulkCount = 0;
  std::vector<std::u16string> groupNames;
  struct TypeList {
    INT_PTR key;
    const tagTYPEPARAMS* types;
    int count;
  };
  std::vector<TypeList> typeLists;  // the effect types of each value-list key

  STDMETHODIMP DevicePrivate1(WPARAM, LPARAM) override { return E_NOTIMPL; }
  STDMETHODIMP DevicePrivate2(WPARAM, LPARAM) override { return E_NOTIMPL; }
  STDMETHODIMP GetParamGroups(const tagPARAMGROUP** out, int* count) override {
    *out = groups;
    *count = groupCount;
    return groups ? S_OK : E_FAIL;
  }
  STDMETHODIMP GetParamGroupName(int group, WCHAR** name) override {
    if (group < 0 || static_cast<size_t>(group) >= groupNames.size()) return E_FAIL;
    const std::u16string& n = groupNames[group];
    *name = static_cast<WCHAR*>(CoTaskMemAlloc((n.size() + 1) * sizeof(WCHAR)));
    std::copy(n.c_str(), n.c_str() + n.size() + 1, *name);
    return S_OK;
  }
  STDMETHODIMP GetBulkBlocks(const tagBULKBLOCK** out, int* count) override {
    *out = bulk;
    *count = bulkCount;
    return bulk ? S_OK : E_FAIL;
  }
  STDMETHODIMP GetTypeParams(INT_PTR key, const tagTYPEPARAMS** out, int* count) override {
    for (const TypeList& t : typeLists)
      if (t.key == key) {
        *out = t.types;
        *count = t.count;
        return S_OK;
      }
    return E_FAIL;
  }
  STDMETHODIMP GetVoiceTree(const tagVOICENODE** out, DWORD* extra) override {
    *out = root;
    *extra = 0;
    return root ? S_OK : E_FAIL;
  }
  STDMETHODIMP GetFallbackKind(int entry, BYTE* kind) override {
    if (entry >= 0 && static_cast<size_t>(entry) < fallbackKinds.size()) *kind = fallbackKinds[entry];
    return S_OK;
  }
  STDMETHODIMP GetDrumKits(const tagDRUMKIT** out, int* count) override {
    *out = kits;
    *count = kitCount;
    return kits ? S_OK : E_FAIL;
  }
};

class FakeRangeDatabase : public zep::com::Implements<IZVPluginDatabase> {
 public:
  const tagVOICERANGE* ranges = nullptr;
  int count = 0;
  STDMETHODIMP DevicePrivate1(WPARAM, LPARAM) override { return E_NOTIMPL; }
  STDMETHODIMP DevicePrivate2(WPARAM, LPARAM) override { return E_NOTIMPL; }
  STDMETHODIMP GetInfo(PluginDatabaseInfo* out) override {
    *out = PluginDatabaseInfo{};
    return S_OK;
  }
  STDMETHODIMP GetVoiceRanges(const tagVOICERANGE** out, int* n) override {
    *out = ranges;
    *n = count;
    return ranges ? S_OK : E_FAIL;
  }
};

}  // namespace entrybank::test
