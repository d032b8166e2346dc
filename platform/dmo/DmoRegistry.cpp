/*
 * Keeps a catalogue of media objects in the registry and answers queries against it. DMORegister
 * writes an object's key first and then an empty key named after it under a category. DMOEnum
 * walks the categories, reads the details back from the object keys and hands the matches to a
 * DmoEnumerator as a fixed list of class identifiers. Names are not part of that list: Next looks
 * them up through DMOGetName when it is called. The registry is the only state these functions
 * share, and nothing here locks it across several calls.
 */
#include "platform/dmo/DmoRegistry.h"

#include <new>
#include <string>
#include <vector>

#include "platform/com/Com.h"
#include "platform/com/Module.h"
#include "platform/win32/Error.h"
#include "platform/win32/Registry.h"

namespace {

constexpr char kObjectsKey[] = "DirectShow\\MediaObjects";
// Lies inside kObjectsKey, so the categories sit beside the object keys. Enumeration starts here
// and never lists kObjectsKey itself.
constexpr char kCategoriesKey[] = "DirectShow\\MediaObjects\\Categories";

std::string ObjectKey(REFCLSID clsid) { return std::string(kObjectsKey) + "\\" + zep::GuidToString(clsid); }
std::string CategoryKey(REFGUID category) { return std::string(kCategoriesKey) + "\\" + zep::GuidToString(category); }

std::string Narrow(LPCWSTR text) {
  std::string s;
  // Each unit outside ASCII becomes one question mark, so a stored name can differ from the one
  // registered. Null text gives an empty string.
  for (; text && *text; ++text) s += *text < 0x80 ? static_cast<char>(*text) : '?';
  return s;
}

HRESULT FromStatus(LONG status) {
  // Turns a registry status into a COM result: 5 (access denied) becomes 0x80070005, which FAILED
  // recognises, whereas the bare 5 would pass as success.
  return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<uint32_t>(status));
}

// Returns the names as a copy, so callers can delete keys while looping without shifting the
// enumeration index. A key that is missing or cannot be opened looks the same as one with no
// subkeys.
std::vector<std::string> Subkeys(const std::string& path) {
  std::vector<std::string> names;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
  char name[256];
  for (DWORD i = 0;; ++i) {
    // The call overwrites chars with the length of the name found, so the full capacity must be
    // set again on each pass.
    DWORD chars = sizeof(name);
    if (RegEnumKeyExA(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, chars);
  }
  RegCloseKey(key);
  return names;
}

std::vector<DMO_PARTIAL_MEDIATYPE> ReadTypes(const std::string& path, const char* value) {
  std::vector<DMO_PARTIAL_MEDIATYPE> types;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return types;
  DWORD type = 0, size = 0;
  // The first query, without a buffer, only asks for type and size. Anything but binary data is
  // treated as no types at all.
  if (RegQueryValueExA(key, value, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY) {
    // A pair is two GUIDs, 32 bytes, so a value of 64 bytes gives two entries.
    types.resize(size / sizeof(DMO_PARTIAL_MEDIATYPE));
    size = static_cast<DWORD>(types.size() * sizeof(DMO_PARTIAL_MEDIATYPE));
    if (RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(types.data()), &size) != ERROR_SUCCESS)
      types.clear();
  }
  RegCloseKey(key);
  return types;
}

bool Matches(const std::vector<DMO_PARTIAL_MEDIATYPE>& registered, DWORD count, const DMO_PARTIAL_MEDIATYPE* wanted) {
  // No wanted types means no condition, so even an object without registered types passes. With a
  // condition, such an object fails because the loop has nothing to compare.
  if (!count || !wanted) return true;
  for (const auto& r : registered)
    for (DWORD i = 0; i < count; ++i) {
      // Both halves must agree within the same two pairs. Wanted {audio, GUID_NULL} matches
      // registered {audio, PCM}, but a major type from one pair and a subtype from another do not
      // add up to a match.
      const bool major = wanted[i].type == GUID_NULL || r.type == GUID_NULL || wanted[i].type == r.type;
      const bool minor = wanted[i].subtype == GUID_NULL || r.subtype == GUID_NULL || wanted[i].subtype == r.subtype;
      if (major && minor) return true;
    }
  return false;
}

HRESULT CopyName(REFCLSID clsid, WCHAR** out) {
  WCHAR name[80];
  // A missing name is not an error: the caller gets an allocated empty string, which it still has
  // to free. This happens when the object was unregistered after the enumeration was made.
  if (FAILED(DMOGetName(clsid, name))) name[0] = 0;
  size_t n = 0;
  while (name[n]) ++n;
  *out = static_cast<WCHAR*>(CoTaskMemAlloc((n + 1) * sizeof(WCHAR)));
  if (!*out) return E_OUTOFMEMORY;
  std::copy(name, name + n + 1, *out);
  return S_OK;
}

class DmoEnumerator final : public zep::com::Object<IEnumDMO> {
 public:
  // Takes the creator's reference here, which is why DMOEnum and Clone return the new object
  // without an AddRef of their own.
  explicit DmoEnumerator(std::vector<CLSID> list) : list_(std::move(list)) { AddRef(); }
  STDMETHODIMP Next(DWORD count, CLSID* clsids, WCHAR** names, DWORD* fetched) override {
    // Without fetched the caller could not tell how many entries were filled, so leaving it out is
    // accepted only for a count of at most one.
    if (!clsids || (count > 1 && !fetched)) return E_POINTER;
    DWORD done = 0;
    for (; done < count && pos_ < list_.size(); ++done, ++pos_) {
      clsids[done] = list_[pos_];
      if (names && FAILED(CopyName(list_[pos_], &names[done]))) {
        // Entry done has no string, so only the ones before it are freed; the caller owns nothing
        // after this failure.
        for (DWORD k = 0; k < done; ++k) CoTaskMemFree(names[k]);
        return E_OUTOFMEMORY;
      }
    }
    if (fetched) *fetched = done;
    // With three entries, Next(2) returns two and S_OK; a second Next(2) returns one and S_FALSE.
    return done == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(DWORD count) override {
    const size_t left = list_.size() - pos_;
    // Stops at the end of the list, so pos_ never passes list_.size() and the subtraction above
    // cannot wrap. With two left, Skip(5) moves by two and returns S_FALSE.
    pos_ += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    pos_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumDMO** clone) override {
    if (!clone) return E_POINTER;
    auto* copy = new (std::nothrow) DmoEnumerator(list_);
    if (!copy) return E_OUTOFMEMORY;
    // The clone continues from the current position, and from then on the two move independently.
    copy->pos_ = pos_;
    *clone = copy;
    return S_OK;
  }

 private:
  std::vector<CLSID> list_;
  size_t pos_ = 0;
};

}  // namespace

STDAPI DMORegister(LPCWSTR name, REFCLSID clsid, REFGUID category, DWORD flags, DWORD inputTypes,
                   const DMO_PARTIAL_MEDIATYPE* inTypes, DWORD outputTypes, const DMO_PARTIAL_MEDIATYPE* outTypes) {
  if (!name || (inputTypes && !inTypes) || (outputTypes && !outTypes)) return E_POINTER;
  const std::string object = ObjectKey(clsid);
  HKEY key;
  HRESULT hr = FromStatus(RegCreateKeyExA(HKEY_CLASSES_ROOT, object.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                          &key, nullptr));
  if (FAILED(hr)) return hr;
  const std::string text = Narrow(name);
  // The unnamed default value holds the name, where DMOGetName looks for it. The extra byte stores
  // the terminating zero.
  hr = FromStatus(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>(text.size() + 1)));
  if (SUCCEEDED(hr))
    hr = FromStatus(RegSetValueExA(key, "InputTypes", 0, REG_BINARY, reinterpret_cast<const BYTE*>(inTypes),
                                   inputTypes * static_cast<DWORD>(sizeof(DMO_PARTIAL_MEDIATYPE))));
  if (SUCCEEDED(hr))
    hr = FromStatus(RegSetValueExA(key, "OutputTypes", 0, REG_BINARY, reinterpret_cast<const BYTE*>(outTypes),
                                   outputTypes * static_cast<DWORD>(sizeof(DMO_PARTIAL_MEDIATYPE))));
  if (SUCCEEDED(hr) && (flags & DMO_REGISTERF_IS_KEYED)) {
    const DWORD one = 1;
    hr = FromStatus(RegSetValueExA(key, "Keyed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4));
  }
  RegCloseKey(key);
  // The category entry is created last, so an object new to the registry cannot be enumerated
  // before its name and types are written.
  if (FAILED(hr)) return hr;
  const std::string entry = CategoryKey(category) + "\\" + zep::GuidToString(clsid);
  hr = FromStatus(RegCreateKeyExA(HKEY_CLASSES_ROOT, entry.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr));
  if (SUCCEEDED(hr)) RegCloseKey(key);
  return hr;
}

STDAPI DMOUnregister(REFCLSID clsid, REFGUID category) {
  const std::string id = zep::GuidToString(clsid);
  bool removed = false;
  // GUID_NULL as the category removes the object from every category. Otherwise key names that do
  // not parse as a GUID are skipped.
  for (const std::string& cat : Subkeys(kCategoriesKey)) {
    GUID g;
    if (category != GUID_NULL && (!zep::GuidFromString(cat, &g) || g != category)) continue;
    const std::string entry = std::string(kCategoriesKey) + "\\" + cat + "\\" + id;
    // The deletion stands left of the || so that it runs for each category, even after an earlier
    // one has succeeded.
    removed = RegDeleteTreeA(HKEY_CLASSES_ROOT, entry.c_str()) == ERROR_SUCCESS || removed;
  }
  bool listed = false;
  // Reads the categories again after the deletions. An object still listed in another category
  // keeps its key, since DMOEnum needs the types stored there.
  for (const std::string& cat : Subkeys(kCategoriesKey))
    for (const std::string& name : Subkeys(std::string(kCategoriesKey) + "\\" + cat))
      listed = listed || name == id;
  if (!listed) RegDeleteTreeA(HKEY_CLASSES_ROOT, ObjectKey(clsid).c_str());
  return removed ? S_OK : S_FALSE;
}

STDAPI DMOEnum(REFGUID category, DWORD flags, DWORD inputTypes, const DMO_PARTIAL_MEDIATYPE* inTypes,
               DWORD outputTypes, const DMO_PARTIAL_MEDIATYPE* outTypes, IEnumDMO** enumerator) {
  if (!enumerator) return E_POINTER;
  *enumerator = nullptr;
  std::vector<CLSID> found;
  for (const std::string& cat : Subkeys(kCategoriesKey)) {
    GUID g;
    if (!zep::GuidFromString(cat, &g) || (category != GUID_NULL && g != category)) continue;
    for (const std::string& name : Subkeys(std::string(kCategoriesKey) + "\\" + cat)) {
      CLSID clsid;
      if (!zep::GuidFromString(name, &clsid)) continue;
      bool seen = false;
      // An object can be listed in several categories, and a search over all of them must return
      // it once.
      for (const CLSID& c : found) seen = seen || c == clsid;
      if (seen) continue;
      const std::string object = ObjectKey(clsid);
      if (!(flags & DMO_ENUMF_INCLUDE_KEYED)) {
        HKEY key;
        DWORD keyed = 0, size = 4;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, object.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
          // The result is not checked because keyed starts at zero: an object without the value
          // counts as not keyed.
          RegQueryValueExA(key, "Keyed", nullptr, nullptr, reinterpret_cast<BYTE*>(&keyed), &size);
          RegCloseKey(key);
        }
        if (keyed) continue;
      }
      if (!Matches(ReadTypes(object, "InputTypes"), inputTypes, inTypes)) continue;
      if (!Matches(ReadTypes(object, "OutputTypes"), outputTypes, outTypes)) continue;
      found.push_back(clsid);
    }
  }
  *enumerator = new (std::nothrow) DmoEnumerator(std::move(found));
  return *enumerator ? S_OK : E_OUTOFMEMORY;
}

STDAPI DMOGetName(REFCLSID clsid, WCHAR name[80]) {
  if (!name) return E_POINTER;
  name[0] = 0;
  char text[80] = {};
  LONG size = sizeof(text);
  // Reads the default value of the object's key. An unregistered class ends here with E_FAIL and
  // name already set to an empty string.
  if (RegQueryValueA(HKEY_CLASSES_ROOT, ObjectKey(clsid).c_str(), text, &size) != ERROR_SUCCESS) return E_FAIL;
  int i = 0;
  // The cast keeps bytes from 0x80 up from being sign-extended where char is signed: 0xE9 becomes
  // 0x00E9, not 0xFFE9. Stopping at 79 leaves room for the zero.
  for (; i < 79 && text[i]; ++i) name[i] = static_cast<unsigned char>(text[i]);
  name[i] = 0;
  return S_OK;
}
