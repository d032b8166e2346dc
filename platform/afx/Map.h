// Hash maps walked by POSITION: the CMap template, the named maps of the class library and
// CTypedPtrMap. Buckets and hashing follow the class library, so that maps written to an
// archive list their entries in the same order as the class library's own maps do on Windows.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/afx/List.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_afx)

namespace zep::afx {
// Numbers and pointers hash by their value shifted right four bits; texts by the class
// library's string hash (bytes taken as signed characters).
template <class ARG_KEY> inline UINT HashKey(ARG_KEY key) {
  if constexpr (std::is_pointer_v<ARG_KEY>)
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
  else
    return static_cast<UINT>(static_cast<uintptr_t>(key)) >> 4;
}
inline UINT HashKey(LPCTSTR key) {
  UINT nHash = 0;
  for (; key && *key; ++key)
    nHash = (nHash << 5) + nHash + static_cast<UINT>(static_cast<signed char>(*key));
  return nHash;
}
inline UINT HashKey(const CString& key) { return HashKey(static_cast<LPCTSTR>(key)); }
}  // namespace zep::afx

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 protected:
  struct CAssoc {
    CAssoc* pNext;
    UINT nHashValue;
    KEY key;
    VALUE value;
  };

 public:
  using BaseKey = KEY;
  using BaseValue = VALUE;

  explicit CMap(int nBlockSize = 10) { (void)nBlockSize; }
  ~CMap() override { RemoveAll(); }

  int GetCount() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }
  UINT GetHashTableSize() const { return m_nHashTableSize; }

  BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
    UINT nHash;
    CAssoc* a = GetAssocAt(key, nHash);
    if (!a) return FALSE;
    rValue = a->value;
    return TRUE;
  }
  // The value under key, entered with a value-initialised VALUE when absent.
  VALUE& operator[](ARG_KEY key) {
    UINT nHash;
    CAssoc* a = GetAssocAt(key, nHash);
    if (!a) {
      if (!m_pHashTable) InitHashTable(m_nHashTableSize);
      a = new CAssoc{m_pHashTable[nHash], nHash, KEY(key), VALUE()};
      m_pHashTable[nHash] = a;
      ++m_nCount;
    }
    return a->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(ARG_KEY key) {
    if (!m_pHashTable) return FALSE;
    UINT nHash = zep::afx::HashKey(key) % m_nHashTableSize;
    for (CAssoc** pp = &m_pHashTable[nHash]; *pp; pp = &(*pp)->pNext) {
      if ((*pp)->key == key) {
        CAssoc* a = *pp;
        *pp = a->pNext;
        delete a;
        --m_nCount;
        return TRUE;
      }
    }
    return FALSE;
  }
  void RemoveAll() {
    if (m_pHashTable) {
      for (UINT i = 0; i < m_nHashTableSize; ++i) {
        for (CAssoc* a = m_pHashTable[i]; a;) {
          CAssoc* next = a->pNext;
          delete a;
          a = next;
        }
      }
      delete[] m_pHashTable;
    }
    m_pHashTable = nullptr;
    m_nCount = 0;
  }

  POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
    CAssoc* a = reinterpret_cast<CAssoc*>(rNextPosition);
    if (rNextPosition == BEFORE_START_POSITION) {
      a = nullptr;
      for (UINT i = 0; i < m_nHashTableSize && !a; ++i) a = m_pHashTable[i];
    }
    CAssoc* next = a->pNext;
    for (UINT i = a->nHashValue + 1; !next && i < m_nHashTableSize; ++i) next = m_pHashTable[i];
    rNextPosition = reinterpret_cast<POSITION>(next);
    rKey = a->key;
    rValue = a->value;
  }

  // Sets the bucket count (best a prime somewhat above the expected count); entries already
  // in the map are kept.
  void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE) {
    if (nHashSize == 0) nHashSize = 17;
    CAssoc** old = m_pHashTable;
    UINT oldSize = m_nHashTableSize;
    m_nHashTableSize = nHashSize;
    m_pHashTable = nullptr;
    if (bAllocNow || old) m_pHashTable = new CAssoc*[nHashSize]();
    if (!old) return;
    for (UINT i = 0; i < oldSize; ++i) {
      for (CAssoc* a = old[i]; a;) {
        CAssoc* next = a->pNext;
        a->nHashValue = zep::afx::HashKey(a->key) % m_nHashTableSize;
        a->pNext = m_pHashTable[a->nHashValue];
        m_pHashTable[a->nHashValue] = a;
        a = next;
      }
    }
    delete[] old;
  }

 protected:
  CAssoc* GetAssocAt(ARG_KEY key, UINT& nHash) const {
    nHash = zep::afx::HashKey(key) % m_nHashTableSize;
    if (!m_pHashTable) return nullptr;
    for (CAssoc* a = m_pHashTable[nHash]; a; a = a->pNext)
      if (a->key == key) return a;
    return nullptr;
  }

  CAssoc** m_pHashTable = nullptr;
  UINT m_nHashTableSize = 17;
  int m_nCount = 0;
};

// Maps of the class library. Those with stored forms write a count and then key and value
// of every entry in walking order.
class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
  DECLARE_SERIAL(CMapWordToOb)
 public:
  explicit CMapWordToOb(int nBlockSize = 10) : CMap(nBlockSize) {}
  void Serialize(CArchive& ar) override;
};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
  DECLARE_DYNAMIC(CMapWordToPtr)
 public:
  explicit CMapWordToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
  DECLARE_DYNAMIC(CMapPtrToPtr)
 public:
  explicit CMapPtrToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
  DECLARE_DYNAMIC(CMapPtrToWord)
 public:
  explicit CMapPtrToWord(int nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
  DECLARE_DYNAMIC(CMapStringToPtr)
 public:
  explicit CMapStringToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*> {
  DECLARE_SERIAL(CMapStringToOb)
 public:
  explicit CMapStringToOb(int nBlockSize = 10) : CMap(nBlockSize) {}
  void Serialize(CArchive& ar) override;
};
class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
  DECLARE_SERIAL(CMapStringToString)
 public:
  explicit CMapStringToString(int nBlockSize = 10) : CMap(nBlockSize) {}
  void Serialize(CArchive& ar) override;
};

// A map with typed pointer values (and keys) over one of the maps above; values come back
// converted with static_cast.
template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
 public:
  explicit CTypedPtrMap(int nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

  BOOL Lookup(KEY key, VALUE& rValue) const {
    typename BASE_CLASS::BaseValue v{};
    if (!BASE_CLASS::Lookup(key, v)) return FALSE;
    rValue = static_cast<VALUE>(v);
    return TRUE;
  }
  void SetAt(KEY key, VALUE newValue) { BASE_CLASS::SetAt(key, newValue); }
  BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(key); }
  void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const {
    typename BASE_CLASS::BaseKey k{};
    typename BASE_CLASS::BaseValue v{};
    BASE_CLASS::GetNextAssoc(rPosition, k, v);
    rKey = static_cast<KEY>(k);
    rValue = static_cast<VALUE>(v);
  }

};

extern template class CMap<WORD, WORD, CObject*, CObject*>;
extern template class CMap<WORD, WORD, void*, void*>;
extern template class CMap<void*, void*, void*, void*>;
extern template class CMap<void*, void*, WORD, WORD>;
extern template class CMap<CString, LPCTSTR, void*, void*>;
extern template class CMap<CString, LPCTSTR, CObject*, CObject*>;
extern template class CMap<CString, LPCTSTR, CString, LPCTSTR>;

ZEP_PUBLIC_END(zep_afx)
