// The preset tree of the plug-in's window: instruments, each with genres, each with types; a
// type names a parameter file or a rule file in the plug-in's folder. The tree is read from the
// tree file (.rtb) when the window is set up.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/List.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"

// An owned list of nodes stored as a 32-bit count and the nodes; absent until read or given one.
template <class Child>
class CKadelPresetList {
 public:
  // Loading replaces the list (a count of 0 or less reads no node); storing writes 0 when absent.
  void Serialize(CArchive& ar);
  void GetNameList(CStringList& names) const;
  void Clear() { m_children.reset(); }
  bool IsAbsent() const { return !m_children; }
  int GetCount() const { return m_children ? static_cast<int>(m_children->size()) : 0; }
  // Node i, or null.
  Child* GetAt(int i) const { return i >= 0 && i < GetCount() ? (*m_children)[static_cast<size_t>(i)].get() : nullptr; }
  Child& Add();

 private:
  std::unique_ptr<std::vector<std::unique_ptr<Child>>> m_children;
};

class CKadelPresetType : public CObject {
 public:
  void Serialize(CArchive& ar) override;
  // Kind 0 or the digit "0": a parameter file loaded into the document; else a rule file.
  static bool IsParameterKind(char kind) { return kind == 0 || kind == '0'; }
  bool IsParameterFile() const { return IsParameterKind(fileKind); }

  CString name;
  CString fileName;
  char fileKind = 0;
};

class CKadelPresetGenre : public CObject {
 public:
  void Serialize(CArchive& ar) override;
  void GetNameList(CStringList& names) const { types.GetNameList(names); }
  void Clear() { types.Clear(); }

  CString name;
  CKadelPresetList<CKadelPresetType> types;
};

class CKadelPresetInst : public CObject {
 public:
  void Serialize(CArchive& ar) override;
  void GetNameList(CStringList& names) const { genres.GetNameList(names); }
  void Clear() { genres.Clear(); }

  CString name;
  CKadelPresetList<CKadelPresetGenre> genres;
};

// The document's tree.
class CKadelPresetTree {
 public:
  virtual ~CKadelPresetTree() = default;
  // Reads or writes the tree file; 1 when done. A short or damaged file leaves no tree and
  // gives 0: nothing is thrown.
  virtual int SerializePresets(CArchive& ar);
  virtual void DeletePresets() { m_presets.Clear(); }
  virtual void GetInstNames(CStringList& names) const { m_presets.GetNameList(names); }
  // Null without a tree or for an index out of range.
  virtual CKadelPresetInst* GetPresetInst(int i) const { return m_presets.GetAt(i); }
  virtual CKadelPresetGenre* GetPresetGenre(int i, int j) const;
  virtual CKadelPresetType* GetPresetType(int i, int j, int k) const;

 private:
  CKadelPresetList<CKadelPresetInst> m_presets;
};
