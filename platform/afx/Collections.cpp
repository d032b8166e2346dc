#include "platform/afx/Archive.h"
#include "platform/afx/Array.h"
#include "platform/afx/List.h"
#include "platform/afx/Map.h"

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

template <class Array, class ReadOne>
void LoadArray(CArchive& ar, Array& array, ReadOne readOne) {
  DWORD_PTR n = ar.ReadCount();
  array.RemoveAll();
  array.SetSize(0, static_cast<int>(std::min<DWORD_PTR>(n, kReserveLimit)));
  for (DWORD_PTR i = 0; i < n; ++i) array.Add(readOne());
}
}  // namespace

// ---- Lists ----

void CObList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(m_nCount));
    for (CNode* n = m_pNodeHead; n; n = n->pNext) ar << n->data;
  } else {
    for (DWORD_PTR count = ar.ReadCount(); count; --count) {
      CObject* pOb;
      ar >> pOb;
      AddTail(pOb);
    }
  }
}

void CStringList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(m_nCount));
    for (CNode* n = m_pNodeHead; n; n = n->pNext) ar << n->data;
  } else {
    for (DWORD_PTR count = ar.ReadCount(); count; --count) {
      CString s;
      ar >> s;
      AddTail(s);
    }
  }
}

// ---- Arrays ----

void CObArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(GetSize()));
    for (CObject* p : m_data) ar << p;
  } else {
    LoadArray(ar, *this, [&] {
      CObject* p;
      ar >> p;
      return p;
    });
  }
}

void CByteArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(GetSize()));
    ar.Write(m_data.data(), static_cast<UINT>(m_data.size()));
  } else {
    LoadArray(ar, *this, [&] {
      BYTE b;
      ar >> b;
      return b;
    });
  }
}

void CWordArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(GetSize()));
    for (WORD w : m_data) ar << w;
  } else {
    LoadArray(ar, *this, [&] {
      WORD w;
      ar >> w;
      return w;
    });
  }
}

void CDWordArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(GetSize()));
    for (DWORD dw : m_data) ar << dw;
  } else {
    LoadArray(ar, *this, [&] {
      DWORD dw;
      ar >> dw;
      return dw;
    });
  }
}

void CStringArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(GetSize()));
    for (const CString& s : m_data) ar << s;
  } else {
    DWORD_PTR n = ar.ReadCount();
    RemoveAll();
    m_data.reserve(static_cast<size_t>(std::min<DWORD_PTR>(n, kReserveLimit)));
    for (DWORD_PTR i = 0; i < n; ++i) {
      CString s;
      ar >> s;
      m_data.push_back(std::move(s));
    }
  }
}

// ---- Maps ----

void CMapWordToOb::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(m_nCount));
    for (POSITION pos = GetStartPosition(); pos;) {
      WORD key;
      CObject* value;
      GetNextAssoc(pos, key, value);
      ar << key << value;
    }
  } else {
    for (DWORD_PTR count = ar.ReadCount(); count; --count) {
      WORD key;
      CObject* value;
      ar >> key >> value;
      SetAt(key, value);
    }
  }
}

void CMapStringToOb::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(m_nCount));
    for (POSITION pos = GetStartPosition(); pos;) {
      CString key;
      CObject* value;
      GetNextAssoc(pos, key, value);
      ar << key << value;
    }
  } else {
    for (DWORD_PTR count = ar.ReadCount(); count; --count) {
      CString key;
      CObject* value;
      ar >> key >> value;
      SetAt(key, value);
    }
  }
}

void CMapStringToString::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD_PTR>(m_nCount));
    for (POSITION pos = GetStartPosition(); pos;) {
      CString key, value;
      GetNextAssoc(pos, key, value);
      ar << key << value;
    }
  } else {
    for (DWORD_PTR count = ar.ReadCount(); count; --count) {
      CString key, value;
      ar >> key >> value;
      SetAt(key, value);
    }
  }
}
