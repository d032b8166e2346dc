/*
 * Stores effect settings as named streams in a compound file and reads them back through
 * IPersistStream. The overloads taking an effect ask it for its class id and, to load or save, its
 * persistence interface, then hand over to those taking a class id. These reach the file through a
 * ClassStorage that lives for one call, so nothing stays open in between. Save alone has missing
 * levels created, and it compacts the file once those storages are released.
 */
#include "plugins/waveblend/effects/DmoPresets.h"

#include <cstdio>

#include "platform/com/Persist.h"
#include "platform/com/storage/Storage.h"
#include "plugins/waveblend/model/StripStream.h"

using zep::mixer::OleName;

namespace zep::mixfx {

namespace {

// Compound files require exclusive sharing for the storages and streams inside them, so one set of
// flags serves every level. Even List holds the file exclusively while it runs.
constexpr DWORD kOpen = STGM_READWRITE | STGM_SHARE_EXCLUSIVE, kCreate = STGM_CREATE | kOpen;

// The effect's class's inner storage in the file (created as asked); null when it is not there.
// Only what is missing is created: a file or storage that is there but cannot be opened (damaged,
// in use) is left as it is, never made again empty.
struct ClassStorage {
  // Each level is tried only if the one above it opened, so a non-null inner means all three are
  // held and callers need to test inner alone.
  ClassStorage(const std::string& path, const CLSID& clsid, bool create) {
    const std::string key = CDmoPresetLibrary::ClassKey(clsid, true);
    if (key.size() != 32) return;
    const std::u16string file = OleName(path), outerName = OleName(key.substr(0, 16)), innerName = OleName(key.substr(16));
    const auto missing = [create](HRESULT hr) { return create && hr == STG_E_FILENOTFOUND; };
    HRESULT hr = StgOpenStorage(file.c_str(), nullptr, kOpen, nullptr, 0, &root);
    if (FAILED(hr) && (!missing(hr) || FAILED(StgCreateDocfile(file.c_str(), kCreate, 0, &root)))) root = nullptr;
    if (root && FAILED(hr = root->OpenStorage(outerName.c_str(), nullptr, kOpen, nullptr, 0, &outer)) &&
        (!missing(hr) || FAILED(root->CreateStorage(outerName.c_str(), kCreate, 0, 0, &outer))))
      outer = nullptr;
    if (outer && FAILED(hr = outer->OpenStorage(innerName.c_str(), nullptr, kOpen, nullptr, 0, &inner)) &&
        (!missing(hr) || FAILED(outer->CreateStorage(innerName.c_str(), kCreate, 0, 0, &inner))))
      inner = nullptr;
  }
  ~ClassStorage() {
    for (IStorage* s : {inner, outer, root})
      if (s) s->Release();
  }
  IStorage* root = nullptr;
  IStorage* outer = nullptr;
  IStorage* inner = nullptr;
};

// The caller owns the returned reference and must release it; null when the effect does not offer
// the interface.
IPersistStream* Persistence(IMixInsert* effect) {
  IPersistStream* persist = nullptr;
  if (FAILED(effect->GetEffect(IID_IPersistStream, reinterpret_cast<void**>(&persist)))) return nullptr;
  return persist;
}

}  // namespace

std::string CDmoPresetLibrary::ClassKey(const CLSID& c, bool plain) {
  // The braced form has 38 characters, 32 digits with four hyphens and two braces, so it fits with
  // its terminator.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(c.Data1),
                c.Data2, c.Data3, c.Data4[0], c.Data4[1], c.Data4[2], c.Data4[3], c.Data4[4], c.Data4[5], c.Data4[6],
                c.Data4[7]);
  std::string key = text;
  if (plain) std::erase_if(key, [](char ch) { return ch == '{' || ch == '-' || ch == '}'; });
  return key;
}

bool CDmoPresetLibrary::List(IMixInsert* effect, std::vector<std::string>* names) const {
  CLSID clsid{};
  return effect && SUCCEEDED(effect->GetClassId(&clsid)) && List(clsid, names);
}

bool CDmoPresetLibrary::List(const CLSID& clsid, std::vector<std::string>* names) const {
  ClassStorage s(m_path, clsid, false);
  IEnumSTATSTG* elements = nullptr;
  if (!s.inner || !names || FAILED(s.inner->EnumElements(0, nullptr, 0, &elements)) || !elements) return false;
  // Cleared only once the enumeration has begun, which is what keeps the list untouched on false.
  // A class storage holding nothing gives true and an empty list.
  names->clear();
  STATSTG st{};
  while (elements->Next(1, &st, nullptr) == S_OK) {
    names->push_back(zep::mixer::NarrowName(st.pwcsName));
    CoTaskMemFree(st.pwcsName);
  }
  elements->Release();
  return true;
}

bool CDmoPresetLibrary::Load(IMixInsert* effect, const std::string& name) const {
  CLSID clsid{};
  IPersistStream* persist = effect && SUCCEEDED(effect->GetClassId(&clsid)) ? Persistence(effect) : nullptr;
  if (!persist) return false;
  const bool loaded = Load(clsid, persist, name);
  persist->Release();
  return loaded;
}

bool CDmoPresetLibrary::Load(const CLSID& clsid, IPersistStream* persist, const std::string& name) const {
  ClassStorage s(m_path, clsid, false);
  IStream* stream = nullptr;
  const std::u16string ole = OleName(name);
  if (!persist || !s.inner || FAILED(s.inner->OpenStream(ole.c_str(), nullptr, kOpen, 0, &stream)) || !stream)
    return false;
  // A preset the effect cannot read leaves the effect with the settings it had.
  IStream* before = nullptr;
  // The snapshot is optional: if it cannot be taken, the preset is still loaded, but there is
  // nothing to go back to. FALSE leaves the effect's dirty flag alone.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &before)) || FAILED(persist->Save(before, FALSE))) {
    if (before) before->Release();
    before = nullptr;
  }
  const bool loaded = SUCCEEDED(persist->Load(stream));
  if (!loaded && before) {
    const LARGE_INTEGER zero{};
    // Saving left the position at the end of the snapshot, so it is rewound before being read
    // back.
    before->Seek(zero, STREAM_SEEK_SET, nullptr);
    persist->Load(before);
  }
  if (before) before->Release();
  stream->Release();
  return loaded;
}

std::string CDmoPresetLibrary::Save(IMixInsert* effect, const std::vector<Edit>& edits) const {
  CLSID clsid{};
  IPersistStream* persist = effect && SUCCEEDED(effect->GetClassId(&clsid)) ? Persistence(effect) : nullptr;
  if (!persist) return {};
  std::string written = Save(clsid, persist, edits);
  persist->Release();
  return written;
}

std::string CDmoPresetLibrary::Save(const CLSID& clsid, IPersistStream* persist, const std::vector<Edit>& edits) const {
  std::string written;
  {
    // This block ends the exclusive hold on the file before Compact works on the same path.
    ClassStorage s(m_path, clsid, true);
    if (!s.inner || !persist) return {};
    // A write that fails is skipped and the rest go on. Removing A, then writing B and C, returns
    // C; edits that only remove return an empty string and skip the compaction.
    for (const Edit& e : edits) {
      const std::u16string ole = OleName(e.name);
      if (e.remove) {
        s.inner->DestroyElement(ole.c_str());
        continue;
      }
      IStream* stream = nullptr;
      if (FAILED(s.inner->CreateStream(ole.c_str(), kCreate, 0, 0, &stream)) || !stream) continue;
      ULARGE_INTEGER size{};
      if (SUCCEEDED(persist->GetSizeMax(&size))) stream->SetSize(size);
      if (SUCCEEDED(persist->Save(stream, TRUE))) written = e.name;
      stream->Release();
    }
    s.root->Commit(0);
  }
  if (!written.empty()) Compact();
  return written;
}

bool CDmoPresetLibrary::Compact() const { return zep::mixer::CompactCompoundFile(m_path); }

}  // namespace zep::mixfx
