// Growable arrays indexed from 0: the CArray template, the named arrays of the class library
// and CTypedPtrArray. New elements are value-initialised (zero for numbers and pointers).
#pragma once

#include <vector>

#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_afx)

template <class TYPE, class ARG_TYPE>
class CArray : public CObject {
 public:
  CArray() = default;
  ~CArray() override = default;

  int GetSize() const { return static_cast<int>(m_data.size()); }
  int GetCount() const { return GetSize(); }
  BOOL IsEmpty() const { return m_data.empty(); }
  int GetUpperBound() const { return GetSize() - 1; }

  // nGrowBy -1 keeps the current step, 0 lets the array choose; the step is the least the
  // storage grows by when it must grow (it also grows by half, so that adding stays linear).
  void SetSize(int nNewSize, int nGrowBy = -1) {
    if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
    if (nNewSize < 0) nNewSize = 0;
    size_t n = static_cast<size_t>(nNewSize);
    if (n > m_data.capacity()) {
      size_t want = m_data.size() + static_cast<size_t>(m_nGrowBy);
      size_t half = m_data.capacity() + m_data.capacity() / 2;
      if (want < half) want = half;
      m_data.reserve(n > want ? n : want);
    }
    m_data.resize(n);
  }
  void FreeExtra() { m_data.shrink_to_fit(); }
  void RemoveAll() { m_data.clear(); }

  const TYPE& GetAt(int nIndex) const { return m_data[static_cast<size_t>(nIndex)]; }
  void SetAt(int nIndex, ARG_TYPE newElement) { m_data[static_cast<size_t>(nIndex)] = newElement; }
  TYPE& ElementAt(int nIndex) { return m_data[static_cast<size_t>(nIndex)]; }
  const TYPE& operator[](int nIndex) const { return GetAt(nIndex); }
  TYPE& operator[](int nIndex) { return ElementAt(nIndex); }
  const TYPE* GetData() const { return m_data.data(); }
  TYPE* GetData() { return m_data.data(); }

  void SetAtGrow(int nIndex, ARG_TYPE newElement) {
    if (nIndex >= GetSize()) SetSize(nIndex + 1);
    m_data[static_cast<size_t>(nIndex)] = newElement;
  }
  int Add(ARG_TYPE newElement) {
    int index = GetSize();
    SetAtGrow(index, newElement);
    return index;
  }
  // Appends src and returns the index of its first element.
  int Append(const CArray& src) {
    int old = GetSize();
    if (&src == this) {
      std::vector<TYPE> copy(src.m_data);
      m_data.insert(m_data.end(), copy.begin(), copy.end());
    } else {
      m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
    }
    return old;
  }
  void Copy(const CArray& src) {
    if (&src != this) m_data = src.m_data;
  }

  // Past the end the array grows to take the new elements at nIndex.
  void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1) {
    if (nIndex < 0 || nCount <= 0) return;
    TYPE value = newElement;  // newElement may refer into the array
    if (nIndex >= GetSize()) SetSize(nIndex + nCount);
    else m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), value);
    for (int i = 0; i < nCount; ++i) m_data[static_cast<size_t>(nIndex + i)] = value;
  }
  void InsertAt(int nStartIndex, const CArray* pNewArray) {
    if (!pNewArray || nStartIndex < 0) return;
    std::vector<TYPE> copy(pNewArray->m_data);
    if (nStartIndex > GetSize()) SetSize(nStartIndex);
    m_data.insert(m_data.begin() + nStartIndex, copy.begin(), copy.end());
  }
  // Removes up to nCount elements from nIndex (clipped at the end).
  void RemoveAt(int nIndex, int nCount = 1) {
    if (nIndex < 0 || nCount <= 0 || nIndex >= GetSize()) return;
    int n = nCount < GetSize() - nIndex ? nCount : GetSize() - nIndex;
    m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + n);
  }

 protected:
  std::vector<TYPE> m_data;
  int m_nGrowBy = 0;
};

// Arrays of the class library. Those with stored forms write a count and then the elements.
class CObArray : public CArray<CObject*, CObject*> {
  DECLARE_SERIAL(CObArray)
 public:
  void Serialize(CArchive& ar) override;
};
class CPtrArray : public CArray<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)
};
class CByteArray : public CArray<BYTE, BYTE> {
  DECLARE_SERIAL(CByteArray)
 public:
  void Serialize(CArchive& ar) override;
};
class CWordArray : public CArray<WORD, WORD> {
  DECLARE_SERIAL(CWordArray)
 public:
  void Serialize(CArchive& ar) override;
};
class CDWordArray : public CArray<DWORD, DWORD> {
  DECLARE_SERIAL(CDWordArray)
 public:
  void Serialize(CArchive& ar) override;
};
class CUIntArray : public CArray<UINT, UINT> {
  DECLARE_DYNAMIC(CUIntArray)
};
class CStringArray : public CArray<CString, LPCTSTR> {
  DECLARE_SERIAL(CStringArray)
 public:
  void Serialize(CArchive& ar) override;
};

// An array of TYPE pointers over CObArray or CPtrArray; elements come back by value, converted
// with static_cast so that classes with several bases keep their addresses right.
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
 public:
  TYPE GetAt(int nIndex) const { return static_cast<TYPE>(BASE_CLASS::GetAt(nIndex)); }
  TYPE operator[](int nIndex) const { return GetAt(nIndex); }
  void SetAt(int nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
  void SetAtGrow(int nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
  int Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
  int Append(const CTypedPtrArray& src) { return BASE_CLASS::Append(src); }
  void Copy(const CTypedPtrArray& src) { BASE_CLASS::Copy(src); }
  void InsertAt(int nIndex, TYPE newElement, int nCount = 1) {
    BASE_CLASS::InsertAt(nIndex, newElement, nCount);
  }
  void InsertAt(int nStartIndex, CTypedPtrArray* pNewArray) {
    BASE_CLASS::InsertAt(nStartIndex, pNewArray);
  }
};

extern template class CArray<CObject*, CObject*>;
extern template class CArray<void*, void*>;
extern template class CArray<BYTE, BYTE>;
extern template class CArray<WORD, WORD>;
extern template class CArray<DWORD, DWORD>;
extern template class CArray<CString, LPCTSTR>;

ZEP_PUBLIC_END(zep_afx)
