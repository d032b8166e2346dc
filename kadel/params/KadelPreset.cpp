/*
 * Reads and writes a three-level preset tree through an archive. Each node handles its own fields
 * and then its child list, and each list a count and then its nodes, so the recursion follows the
 * nesting of the classes and both directions must keep the same field order. A read error anywhere
 * below surfaces in SerializePresets, which drops the whole tree.
 */
#include "kadel/params/KadelPreset.h"

#include "platform/afx/Exception.h"

template <class Child>
void CKadelPresetList<Child>::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<LONG>(GetCount());
    for (int i = 0; i < GetCount(); ++i) GetAt(i)->Serialize(ar);
    return;
  }
  LONG count = 0;
  ar >> count;
  // Made even for a count of 0, so a list that was read is empty but not absent.
  m_children = std::make_unique<std::vector<std::unique_ptr<Child>>>();
  // Nodes are read one by one: a count beyond what the file holds ends at the file's end.
  for (LONG i = 0; i < count; ++i) Add().Serialize(ar);
}

template <class Child>
void CKadelPresetList<Child>::GetNameList(CStringList& names) const {
  names.RemoveAll();
  for (int i = 0; i < GetCount(); ++i) names.AddTail(GetAt(i)->name);
}

template <class Child>
Child& CKadelPresetList<Child>::Add() {
  if (!m_children) m_children = std::make_unique<std::vector<std::unique_ptr<Child>>>();
  m_children->push_back(std::make_unique<Child>());
  return *m_children->back();
}

// The members are defined here and not in the header, so each child type needs its instantiation.
template class CKadelPresetList<CKadelPresetType>;
template class CKadelPresetList<CKadelPresetGenre>;
template class CKadelPresetList<CKadelPresetInst>;

void CKadelPresetType::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << name << fileName << fileKind;
  else
    ar >> name >> fileName >> fileKind;
}

void CKadelPresetGenre::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << name;
  else
    ar >> name;
  types.Serialize(ar);
}

void CKadelPresetInst::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << name;
  else
    ar >> name;
  genres.Serialize(ar);
}

int CKadelPresetTree::SerializePresets(CArchive& ar) {
  if (ar.IsStoring()) {
    m_presets.Serialize(ar);
    return 1;
  }
  m_presets.Clear();
  try {
    m_presets.Serialize(ar);
  } catch (CException* e) {
    // Exceptions of this kind are thrown as pointers and are released through Delete.
    e->Delete();
    m_presets.Clear();
    return 0;
  }
  return 1;
}

CKadelPresetGenre* CKadelPresetTree::GetPresetGenre(int i, int j) const {
  const CKadelPresetInst* inst = GetPresetInst(i);
  return inst ? inst->genres.GetAt(j) : nullptr;
}

CKadelPresetType* CKadelPresetTree::GetPresetType(int i, int j, int k) const {
  const CKadelPresetGenre* genre = GetPresetGenre(i, j);
  return genre ? genre->types.GetAt(k) : nullptr;
}
