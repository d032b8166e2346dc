/*
 * Lists the tone-generator models found in the registry and reads or writes the set-up kept for
 * each. A model is found by walking two key levels, database and model, and parsing its DeviceID.
 * The record functions choose by key GUID, check the record size and use the identity at the start
 * of the caller's record to build the user's registry path. Installed values come from the model's
 * machine key, while writes go to the user's key.
 */
#include "plugins/entrybank/manager/ToneGenerators.h"

#include <cstring>

#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/win32/CodePage.h"
#include "plugins/entrybank/manager/NameResolver.h"
#include "plugins/entrybank/manager/Registration.h"

namespace entrybank {
namespace {

constexpr const char* kDetailKey = "Software\\Veltra\\EntryBank\\Detail";

// A key that cannot be opened gives an empty list, so callers can loop over the result without a
// separate check.
std::vector<std::string> SubKeys(HKEY root, const std::string& path) {
  std::vector<std::string> names;
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
  for (DWORD i = 0;; ++i) {
    char name[1025];
    // RegEnumKeyExA replaces the size with the length of the name it returned, so the full buffer
    // size has to be set again before each call.
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name);
  }
  RegCloseKey(key);
  return names;
}

bool ParseGuid(const std::string& text, GUID* out) {
  const std::u16string wide = zep::ToUtf16(text);
  return SUCCEEDED(CLSIDFromString(wide.c_str(), out));
}

// The identity's own key below the detail records.
std::string DetailKey(const void* record) {
  // The set-up file and maximum records both begin with the 16-byte identity, which is why an
  // untyped pointer is enough here.
  GUID id;
  std::memcpy(&id, record, sizeof id);
  OLECHAR text[40];
  if (!StringFromGUID2(id, text, 40)) return {};
  return std::string(kDetailKey) + "\\" + zep::FromUtf16(text);
}

// The model key of the identity in the record (the first listed), empty when no database
// describes it.
std::string ModelKey(const void* record) {
  GUID id;
  std::memcpy(&id, record, sizeof id);
  // The registry is read afresh on each call, so a newly installed model is found without a
  // restart.
  for (const ToneGeneratorModel& m : ReadToneGeneratorModels())
    if (std::memcmp(&m.id, &id, sizeof id) == 0) return m.key;
  return {};
}

}  // namespace

std::vector<ToneGeneratorModel> ReadToneGeneratorModels() {
  std::vector<ToneGeneratorModel> models;
  for (const std::string& database : SubKeys(HKEY_LOCAL_MACHINE, kCustomDbKey))
    for (const std::string& name : SubKeys(HKEY_LOCAL_MACHINE, std::string(kCustomDbKey) + "\\" + database)) {
      ToneGeneratorModel m;
      m.name = name;
      std::string id;
      const std::string key = std::string(kCustomDbKey) + "\\" + database + "\\" + name;
      m.key = key;
      if (zep::com::ReadString(HKEY_LOCAL_MACHINE, key.c_str(), "DeviceID", &id) && ParseGuid(id, &m.id))
        models.push_back(std::move(m));
    }
  return models;
}

HRESULT GetDetailRecord(const GUID& key, DWORD size, void* record) {
  if (!record) return E_POINTER;
  // This request has to be answered before DetailKey runs: its record is filled here and brings no
  // identity to build a path from.
  if (key == DBDATA_DETAILLIST) {
    if (size != sizeof(DatabaseDetailList)) return E_INVALIDARG;
    auto* list = static_cast<DatabaseDetailList*>(record);
    const std::vector<ToneGeneratorModel> models = ReadToneGeneratorModels();
    list->count = 0;
    // The extra element keeps the allocation above zero bytes when no model exists, so a null
    // pointer means just lack of memory. Two models take 3 * 16 = 48 bytes, of which 32 are
    // filled. The caller takes over the block.
    list->toneGenerators = static_cast<DWORD(*)[4]>(CoTaskMemAlloc(sizeof(DWORD[4]) * (models.size() + 1)));
    if (!list->toneGenerators) return E_OUTOFMEMORY;
    for (const ToneGeneratorModel& m : models) std::memcpy(list->toneGenerators[list->count++], &m.id, sizeof m.id);
    return S_OK;
  }
  const std::string path = DetailKey(record);
  if (path.empty()) return E_FAIL;
  if (key == DBDATA_SETUPFILE) {
    if (size != sizeof(DatabaseSetupFile)) return E_INVALIDARG;
    auto* r = static_cast<DatabaseSetupFile*>(record);
    // The user's file, else the one the model's installation names; the extension of its set-up
    // files is the model's (none: no file is listed).
    std::string file, extension;
    const std::string model = ModelKey(record);
    // The installed file is looked up only when the user's value cannot be read and the model is
    // known.
    if (!zep::com::ReadString(HKEY_CURRENT_USER, path.c_str(), "SetupFile", &file) && !model.empty())
      zep::com::ReadString(HKEY_LOCAL_MACHINE, model.c_str(), "SetupFile", &file);
    if (!model.empty()) zep::com::ReadString(HKEY_LOCAL_MACHINE, model.c_str(), "Extension", &extension);
    r->path = TaskText(file);
    r->extension = TaskText(extension);
    if (r->path && r->extension) return S_OK;
    // One of the two texts may have been allocated. Both are freed and set to null, so the caller
    // is not left with a pointer to freed memory.
    CoTaskMemFree(r->path);
    CoTaskMemFree(r->extension);
    r->path = r->extension = nullptr;
    return E_OUTOFMEMORY;
  }
  if (key == DBDATA_MAXIMUM) {
    if (size != sizeof(DatabaseMaximum)) return E_INVALIDARG;
    DWORD value = 1, type = 0, bytes = sizeof value;
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS) {
      // A missing value, another type or a number outside 1..255 counts as 1. The cast to BYTE
      // below depends on this range: 256 would otherwise turn into 0.
      if (RegQueryValueExA(k, "Maximum", nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) != ERROR_SUCCESS ||
          type != REG_DWORD || value < 1 || value > 255)
        value = 1;
      RegCloseKey(k);
    }
    static_cast<DatabaseMaximum*>(record)->maximum = static_cast<BYTE>(value);
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT SetDetailRecord(const GUID& key, DWORD size, const void* record) {
  if (!record) return E_POINTER;
  const std::string path = DetailKey(record);
  if (path.empty()) return E_FAIL;
  if (key == DBDATA_SETUPFILE) {
    if (size != sizeof(DatabaseSetupFile)) return E_INVALIDARG;
    // A null path is stored as an empty text.
    const WCHAR* file = static_cast<const DatabaseSetupFile*>(record)->path;
    const std::string text = file ? zep::FromUtf16(file) : std::string();
    return zep::com::SetStringValue(HKEY_CURRENT_USER, path.c_str(), "SetupFile", text.c_str()) == ERROR_SUCCESS
               ? S_OK
               : E_FAIL;
  }
  if (key == DBDATA_MAXIMUM) {
    if (size != sizeof(DatabaseMaximum)) return E_INVALIDARG;
    const BYTE maximum = static_cast<const DatabaseMaximum*>(record)->maximum;
    // Zero is refused here because GetDetailRecord would read it back as 1.
    if (maximum == 0) return E_INVALIDARG;
    return zep::com::SetDwordValue(HKEY_CURRENT_USER, path.c_str(), "Maximum", maximum) == ERROR_SUCCESS ? S_OK
                                                                                                         : E_FAIL;
  }
  return E_INVALIDARG;
}

}  // namespace entrybank
