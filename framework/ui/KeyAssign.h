// The keyboard shortcuts of an editor frame: its commands in named groups, each with at most
// one key, built from the frame's menus and command strings, seeded from an accelerator
// resource, kept in the settings file's "Accel" sub-storage (one stream per group), turned
// into the frame's accelerator table and shown as key texts ("Ctrl+Num /").
#pragma once

#include <unordered_set>

#include "platform/afx/Array.h"
#include "platform/afx/List.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/afx/ui/Resource.h"
#include "platform/com/StorageInterfaces.h"

class CArchive;
class CMenu;

// The table's own mark for a key of the navigation block (beside the ACCEL flags).
inline constexpr BYTE KEYFLAG_EXTENDED = 0x40;

class CKeyCommand {
 public:
  CKeyCommand() = default;
  // flags in the low byte of `flagsAndKey`, the key in its high 16 bits.
  CKeyCommand(DWORD flagsAndKey, WORD command, LPCTSTR name);
  CKeyCommand(const CKeyCommand&) = default;
  CKeyCommand& operator=(const CKeyCommand&) = default;
  void Serialize(CArchive& ar);
  DWORD FlagsAndKey() const { return static_cast<DWORD>(flags) | (static_cast<DWORD>(key) << 16); }

  BYTE flags = 0;
  WORD key = 0;
  WORD command = 0;
  CString name;
};

// Owns its commands.
class CKeyCommandArray : public CPtrArray {
 public:
  ~CKeyCommandArray() override { RemoveAll(); }
  CKeyCommand* GetAt(INT_PTR i) const { return static_cast<CKeyCommand*>(CPtrArray::GetAt(i)); }
  void RemoveAt(INT_PTR i);
  void RemoveAll();
};

class CKeyCommandGroup : public CObject {
 public:
  CKeyCommandGroup() = default;
  explicit CKeyCommandGroup(LPCTSTR name) : m_name(name) {}
  CKeyCommandGroup(const CKeyCommandGroup& other);
  CKeyCommandGroup& operator=(const CKeyCommandGroup&) = delete;
  // Name, count, then the commands; loading appends what it reads.
  void Serialize(CArchive& ar) override;
  // Writes the group as the stream named by `index` in decimal; FALSE on any failure.
  BOOL SaveToStorage(IStorage* storage, int index);

  CKeyCommandArray m_commands;
  CString m_name;
};

// Owns its groups.
class CKeyCommandGroupList : public CPtrList {
 public:
  CKeyCommandGroupList() : CPtrList(10) {}
  ~CKeyCommandGroupList() override { RemoveAll(); }
  CKeyCommandGroupList(const CKeyCommandGroupList&) = delete;
  CKeyCommandGroupList& operator=(const CKeyCommandGroupList&) = delete;
  CKeyCommandGroup* GetNext(POSITION& pos) const { return static_cast<CKeyCommandGroup*>(CPtrList::GetNext(pos)); }
  void RemoveAt(POSITION pos);
  void RemoveAll();
  // The group of that name (letter case ignored), or null.
  CKeyCommandGroup* Find(LPCTSTR name) const;
};

class CKeyAssign {
 public:
  CKeyAssign() = default;
  ~CKeyAssign();
  CKeyAssign(const CKeyAssign&) = delete;
  CKeyAssign& operator=(const CKeyAssign&) = delete;

  // The command of string resource `nID` ("prompt\nname\ngroup"); nothing without a string.
  void AddCommand(UINT nID, CKeyCommandGroupList* list = nullptr);
  // Every top-level menu becomes a group of its commands ("pop-up-item" names inside nested
  // pop-ups); commands keep their keys across rebuilding, those gone from the menu leave.
  void AddMenuCommands(CMenu* menu, CKeyCommandGroupList* list = nullptr);
  // The default keys of the accelerator resource; builds the table when the list is ours.
  void ApplyAcceleratorResource(UINT nID, CKeyCommandGroupList* list = nullptr);
  // FALSE (and no table) when no command has a key.
  BOOL BuildAcceleratorTable();
  // TRUE for a key message whose key, with the Alt, Ctrl and Shift keys held now, has a command
  // in the table last built; FALSE for any other message.
  BOOL IsKeyAssigned(const MSG* msg) const;
  void CopyGroupsTo(CKeyCommandGroupList* list) const;
  // The first command with that identifier (groups and their commands in order) takes the
  // entry's flags and key; FALSE when none has it.
  BOOL SetCommandKey(UINT nCommand, const CKeyCommand& key, CKeyCommandGroupList* list = nullptr);
  // Takes over every group of the list (left empty) in place of ours, then builds the table.
  BOOL SetGroups(CKeyCommandGroupList* list);
  // The key text of the first command with that identifier; empty when none has one.
  CString GetKeyText(UINT nCommand) const;
  // Reads one group per stream "0", "1", ... of the "Accel" sub-storage. TRUE when every
  // stream was read and there was one; the groups read before a damaged stream stay.
  BOOL LoadFromStorage(IStorage* storage);
  // Writes the groups into the sub-storage; stops at the first that cannot be written.
  BOOL SaveToStorage(IStorage* storage) const;

  CString m_section = "Accel";
  CKeyCommandGroupList m_groups;
  HACCEL m_hAccel = nullptr;

 private:
  // Flags (with FVIRTKEY and FNOINVERT) in bits 16-23 above the key code of each entry in the table.
  std::unordered_set<DWORD> m_keyMap;
};

// Appends "Ctrl+", "Shift+", "Alt+" and the key's name for a flags-and-key word.
void AppendAccelKeyText(DWORD flagsAndKey, CString& text);
BOOL IsExtendedVirtualKey(UINT vk);
