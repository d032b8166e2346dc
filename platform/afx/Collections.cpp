#include "platform/afx/Archive.h"
#include "platform/afx/Array.h"
#include "platform/afx/List.h"
#include "platform/afx/Map.h"

#include <algorithm>
#include <type_traits>
#include <vector>

template class CList<CObject*, CObject*>;
template class CList<void*, void*>;
template class CList<CString, LPCTSTR>;
template class CArray<CObject*, CObject*>;
template class CArray<void*, void*>;
template class CArray<BYTE, BYTE>;
template class CArray<WORD, WORD>;
template class CArray<DWORD, DWORD>;
template class CArray<CString, LPCTSTR>;
template class CMap<WORD, WORD, CObject*, CObject*>;
template class CMap<WORD, WORD, void*, void*>;
template class CMap<void*, void*, void*, void*>;
template class CMap<void*, void*, WORD, WORD>;
template class CMap<CString, LPCTSTR, void*, void*>;
template class CMap<CString, LPCTSTR, CObject*, CObject*>;
template class CMap<CString, LPCTSTR, CString, LPCTSTR>;

IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CStringList, CObject, 0)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)

namespace {
// Counts read from an archive only reserve a bounded amount ahead of the elements, so a
// damaged count ends in endOfFile rather than a huge allocation.
constexpr DWORD_PTR kReserveLimit = 65536;

// Elements are stored one after another in their archive form.
template <class T> T ReadElement(CArchive& ar) {
  T v{};
  ar >> v;
  return v;
}

// Count, then the elements.
template <class T> void SerializeElements(CArchive& ar, std::vector<T>& data) {
  if (ar.IsStoring()) {
    ar.WriteCount(data.size());
    for (const T& e : data) ar << e;
    return;
  }
  DWORD_PTR n = ar.ReadCount();
  data.clear();
  data.reserve(static_cast<size_t>(std::min(n, kReserveLimit)));
  for (DWORD_PTR i = 0; i < n; ++i) data.push_back(ReadElement<T>(ar));
}

template <class List> void SerializeList(CArchive& ar, List& list) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(list.GetCount()));
    for (POSITION pos = list.GetHeadPosition(); pos;) ar << list.GetNext(pos);
    return;
  }
  using T = std::decay_t<decltype(list.GetHead())>;
  for (DWORD_PTR count = ar.ReadCount(); count; --count) list.AddTail(ReadElement<T>(ar));
}

// Count, then key and value of every entry in walking order.
template <class Map> void SerializeMap(CArchive& ar, Map& map) {
  using Key = typename Map::BaseKey;
  using Value = typename Map::BaseValue;
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(map.GetCount()));
    for (POSITION pos = map.GetStartPosition(); pos;) {
      Key key{};
      Value value{};
      map.GetNextAssoc(pos, key, value);
      ar << key << value;
    }
    return;
  }
  for (DWORD_PTR count = ar.ReadCount(); count; --count) {
    Key key = ReadElement<Key>(ar);
    map.SetAt(key, ReadElement<Value>(ar));
  }
}
}  // namespace

void CObList::Serialize(CArchive& ar) { SerializeList(ar, *this); }
void CStringList::Serialize(CArchive& ar) { SerializeList(ar, *this); }
void CObArray::Serialize(CArchive& ar) { SerializeElements(ar, m_data); }
void CByteArray::Serialize(CArchive& ar) { SerializeElements(ar, m_data); }
void CWordArray::Serialize(CArchive& ar) { SerializeElements(ar, m_data); }
void CDWordArray::Serialize(CArchive& ar) { SerializeElements(ar, m_data); }
void CStringArray::Serialize(CArchive& ar) { SerializeElements(ar, m_data); }
void CMapWordToOb::Serialize(CArchive& ar) { SerializeMap(ar, *this); }
void CMapStringToOb::Serialize(CArchive& ar) { SerializeMap(ar, *this); }
void CMapStringToString::Serialize(CArchive& ar) { SerializeMap(ar, *this); }
