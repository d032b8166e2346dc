// Feeds arbitrary bytes to archive loading: the first byte picks a serialisable class that
// loads from the rest (or, for 0, the archive reads an object of whatever class it names).
// Loaded objects, and everything they own, are freed, so the leak checker sees what loading
// leaves behind.
#include <cstring>
#include <functional>
#include <vector>

#include "main/song/Block.h"
#include "main/song/PortMap.h"
#include "main/song/SongArchive.h"
#include "main/song/SongEvent.h"
#include "main/song/Track.h"
#include "platform/afx/Array.h"
#include "platform/afx/List.h"
#include "platform/afx/Map.h"
#include "platform/afx/ui/Frame.h"

namespace {

// Collections of objects hold their elements without owning them.
void Free(CObject* object) {
  if (!object) return;
  if (auto* list = dynamic_cast<CObList*>(object)) {
    for (POSITION p = list->GetHeadPosition(); p;) Free(list->GetNext(p));
  } else if (auto* array = dynamic_cast<CObArray*>(object)) {
    for (int i = 0; i < array->GetSize(); ++i) Free(array->GetAt(i));
  } else if (auto* words = dynamic_cast<CMapWordToOb*>(object)) {
    for (POSITION p = words->GetStartPosition(); p;) {
      WORD key;
      CObject* value;
      words->GetNextAssoc(p, key, value);
      Free(value);
    }
  } else if (auto* strings = dynamic_cast<CMapStringToOb*>(object)) {
    for (POSITION p = strings->GetStartPosition(); p;) {
      CString key;
      CObject* value;
      strings->GetNextAssoc(p, key, value);
      Free(value);
    }
  }
  delete object;
}

template <class T>
void LoadOne(const std::vector<BYTE>& bytes) {
  T* object = new T;
  LoadFromBytes(bytes, [&](CArchive& ar) { object->Serialize(ar); });
  Free(object);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<BYTE> bytes(data + 1, data + size);
  using Loader = void (*)(const std::vector<BYTE>&);
  static const Loader loaders[] = {
      [](const std::vector<BYTE>& b) {
        CObject* object = nullptr;
        LoadFromBytes(b, [&](CArchive& ar) { object = ar.ReadObject(nullptr); });
        Free(object);
      },
      LoadOne<CObList>, LoadOne<CStringList>, LoadOne<CObArray>, LoadOne<CByteArray>, LoadOne<CWordArray>,
      LoadOne<CDWordArray>, LoadOne<CStringArray>, LoadOne<CMapWordToOb>, LoadOne<CMapStringToOb>,
      LoadOne<CMapStringToString>, LoadOne<CSongEvent>, LoadOne<CMidiPort>, LoadOne<CAudioPort>, LoadOne<CTrack>,
      LoadOne<CBlock>, LoadOne<CDockState>,
  };
  loaders[data[0] % (sizeof loaders / sizeof loaders[0])](bytes);
  return 0;
}
