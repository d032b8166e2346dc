#include "framework/ui/KeyAssign.h"

#include <set>
#include <vector>

#include "framework/ui/IndexedStreams.h"
#include "framework/ui/MenuKeyText.h"
#include "platform/afx/StreamFile.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/ui/Keyboard.h"
#include "platform/afx/ui/Menu.h"
#include "platform/com/Com.h"

namespace {

// Splits a command string at every line break.
std::vector<CString> SplitLines(const CString& s) {
  std::vector<CString> parts;
  int start = 0;
  for (;;) {
    int at = s.Find('\n', start);
    if (at < 0) {
      parts.push_back(s.Mid(start));
      return parts;
    }
    parts.push_back(s.Mid(start, at - start));
    start = at + 1;
  }
}

CKeyCommandGroup* FindOrAddGroup(CKeyCommandGroupList& list, LPCTSTR name) {
  if (CKeyCommandGroup* g = list.Find(name)) return g;
  auto* g = new CKeyCommandGroup(name);
  list.AddTail(g);
  return g;
}

// Gathers a pop-up's commands into a group's array: nested items are named after their pop-up.
void CollectPopup(CMenu* menu, CKeyCommandArray& commands, const CString& prefix, std::set<CKeyCommand*>& seen) {
  const int n = menu->GetMenuItemCount();
  for (int i = 0; i < n; ++i) {
    CString text;
    menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    if (CMenu* sub = menu->GetSubMenu(i)) {
      CollectPopup(sub, commands, prefix + text + "-", seen);
      continue;
    }
    if (text.IsEmpty()) continue;
    int tab = text.Find('\t');
    if (tab >= 0) text = text.Left(tab);
    CString name = prefix + text;
    const auto id = static_cast<WORD>(menu->GetMenuItemID(i));
    CKeyCommand* found = nullptr;
    for (INT_PTR k = 0; k < commands.GetSize() && !found; ++k)
      if (commands.GetAt(k)->name.CompareNoCase(name) == 0) found = commands.GetAt(k);
    if (found) {
      found->command = id;
    } else {
      found = new CKeyCommand(0, id, name);
      commands.Add(found);
    }
    seen.insert(found);
  }
}

}  // namespace

// ---------------------------------------------------------------- commands and groups

CKeyCommand::CKeyCommand(DWORD flagsAndKey, WORD cmd, LPCTSTR n)
    : flags(static_cast<BYTE>(flagsAndKey & 0xFF)), key(static_cast<WORD>(flagsAndKey >> 16)), command(cmd), name(n) {}

void CKeyCommand::Serialize(CArchive& ar) {
  if (ar.IsStoring()) ar << flags << key << command << name;
  else ar >> flags >> key >> command >> name;
}

void CKeyCommandArray::RemoveAt(INT_PTR i) {
  delete GetAt(i);
  CPtrArray::RemoveAt(i);
}

void CKeyCommandArray::RemoveAll() {
  for (INT_PTR i = 0; i < GetSize(); ++i) delete GetAt(i);
  CPtrArray::RemoveAll();
}

CKeyCommandGroup::CKeyCommandGroup(const CKeyCommandGroup& other) : CObject(), m_name(other.m_name) {
  for (INT_PTR i = 0; i < other.m_commands.GetSize(); ++i) m_commands.Add(new CKeyCommand(*other.m_commands.GetAt(i)));
}

void CKeyCommandGroup::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_name << static_cast<DWORD>(m_commands.GetSize());
    for (INT_PTR i = 0; i < m_commands.GetSize(); ++i) m_commands.GetAt(i)->Serialize(ar);
    return;
  }
  DWORD count = 0;
  ar >> m_name >> count;
  for (DWORD i = 0; i < count; ++i) {
    auto* c = new CKeyCommand;
    try {
      c->Serialize(ar);
    } catch (...) {
      delete c;
      throw;
    }
    m_commands.Add(c);
  }
}

BOOL CKeyCommandGroup::SaveToStorage(IStorage* storage, int index) {
  return SaveToIndexedStream(storage, index, *this);
}

void CKeyCommandGroupList::RemoveAt(POSITION pos) {
  delete static_cast<CKeyCommandGroup*>(GetAt(pos));
  CPtrList::RemoveAt(pos);
}

void CKeyCommandGroupList::RemoveAll() {
  for (POSITION p = GetHeadPosition(); p;) delete GetNext(p);
  CPtrList::RemoveAll();
}

CKeyCommandGroup* CKeyCommandGroupList::Find(LPCTSTR name) const {
  for (POSITION p = GetHeadPosition(); p;) {
    CKeyCommandGroup* g = GetNext(p);
    if (g->m_name.CompareNoCase(name) == 0) return g;
  }
  return nullptr;
}

// ---------------------------------------------------------------- the table

CKeyAssign::~CKeyAssign() {
  if (m_hAccel) DestroyAcceleratorTable(m_hAccel);
}

void CKeyAssign::AddCommand(UINT nID, CKeyCommandGroupList* list) {
  CKeyCommandGroupList& groups = list ? *list : m_groups;
  CString text;
  if (!text.LoadString(nID)) return;
  std::vector<CString> parts = SplitLines(text);
  CString name = parts.size() > 1 ? parts[1] : CString();
  CString group = parts.size() > 2 ? parts[2] : CString();
  if (name.IsEmpty()) name.Format("%d", nID);
  if (group.IsEmpty()) group = "Others";
  CKeyCommandGroup* g = FindOrAddGroup(groups, group);
  for (INT_PTR i = 0; i < g->m_commands.GetSize(); ++i) {
    if (g->m_commands.GetAt(i)->command == nID) {
      g->m_commands.GetAt(i)->name = name;
      return;
    }
  }
  g->m_commands.Add(new CKeyCommand(0, static_cast<WORD>(nID), name));
}

void CKeyAssign::AddMenuCommands(CMenu* menu, CKeyCommandGroupList* list) {
  if (!menu) return;
  CKeyCommandGroupList& groups = list ? *list : m_groups;
  const int n = menu->GetMenuItemCount();
  for (int i = 0; i < n; ++i) {
    CString text;
    menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    CKeyCommandGroup* g = FindOrAddGroup(groups, text);
    CMenu* popup = menu->GetSubMenu(i);
    if (!popup) continue;
    std::set<CKeyCommand*> seen;
    CollectPopup(popup, g->m_commands, CString(), seen);
    for (INT_PTR k = g->m_commands.GetSize() - 1; k >= 0; --k)
      if (!seen.count(g->m_commands.GetAt(k))) g->m_commands.RemoveAt(k);
  }
}

void CKeyAssign::ApplyAcceleratorResource(UINT nID, CKeyCommandGroupList* list) {
  CKeyCommandGroupList& groups = list ? *list : m_groups;
  HACCEL table = LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(nID));
  if (table) {
    const int n = CopyAcceleratorTable(table, nullptr, 0);
    std::vector<ACCEL> entries(static_cast<size_t>(n > 0 ? n : 0));
    if (n > 0) CopyAcceleratorTable(table, entries.data(), n);
    DestroyAcceleratorTable(table);
    for (const ACCEL& a : entries) {
      for (POSITION p = groups.GetHeadPosition(); p;) {
        CKeyCommandGroup* g = groups.GetNext(p);
        for (INT_PTR i = 0; i < g->m_commands.GetSize(); ++i) {
          CKeyCommand* c = g->m_commands.GetAt(i);
          if (c->command != a.cmd) continue;
          c->flags = static_cast<BYTE>(a.fVirt | (IsExtendedVirtualKey(a.key) ? KEYFLAG_EXTENDED : 0));
          c->key = a.key;
          break;
        }
      }
    }
  }
  if (&groups == &m_groups) BuildAcceleratorTable();
}

BOOL CKeyAssign::BuildAcceleratorTable() {
  if (m_hAccel) DestroyAcceleratorTable(m_hAccel);
  m_hAccel = nullptr;
  m_keyMap.clear();
  std::vector<ACCEL> entries;
  for (POSITION p = m_groups.GetHeadPosition(); p;) {
    CKeyCommandGroup* g = m_groups.GetNext(p);
    for (INT_PTR i = 0; i < g->m_commands.GetSize(); ++i) {
      const CKeyCommand* c = g->m_commands.GetAt(i);
      if (c->key) entries.push_back({static_cast<BYTE>(c->flags & ~KEYFLAG_EXTENDED), c->key, c->command});
    }
  }
  if (entries.empty()) return FALSE;
  m_hAccel = CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
  if (!m_hAccel) return FALSE;
  for (const ACCEL& e : entries) m_keyMap.insert(static_cast<DWORD>((e.fVirt | FVIRTKEY | FNOINVERT) & 0xFF) << 16 | e.key);
  return TRUE;
}

BOOL CKeyAssign::IsKeyAssigned(const MSG* msg) const {
  constexpr UINT kLastKeyMessage = 0x0108;  // WM_SYSDEADCHAR
  if (!msg || msg->message < WM_KEYFIRST || msg->message > kLastKeyMessage || m_keyMap.empty()) return FALSE;
  BYTE flags = FVIRTKEY | FNOINVERT;
  if (GetKeyState(VK_MENU) < 0) flags |= FALT;
  if (GetKeyState(VK_CONTROL) < 0) flags |= FCONTROL;
  if (GetKeyState(VK_SHIFT) < 0) flags |= FSHIFT;
  return m_keyMap.count(static_cast<DWORD>(flags) << 16 | (msg->wParam & 0xFFFF)) != 0;
}

void CKeyAssign::CopyGroupsTo(CKeyCommandGroupList* list) const {
  for (POSITION p = m_groups.GetHeadPosition(); p;) list->AddTail(new CKeyCommandGroup(*m_groups.GetNext(p)));
}

BOOL CKeyAssign::SetCommandKey(UINT nCommand, const CKeyCommand& key, CKeyCommandGroupList* list) {
  const CKeyCommandGroupList& groups = list ? *list : m_groups;
  for (POSITION p = groups.GetHeadPosition(); p;) {
    CKeyCommandGroup* g = groups.GetNext(p);
    for (INT_PTR i = 0; i < g->m_commands.GetSize(); ++i) {
      CKeyCommand* c = g->m_commands.GetAt(i);
      if (c->command != nCommand) continue;
      c->flags = key.flags;
      c->key = key.key;
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CKeyAssign::SetGroups(CKeyCommandGroupList* list) {
  m_groups.RemoveAll();
  for (POSITION p = list->GetHeadPosition(); p;) m_groups.AddTail(list->GetNext(p));
  list->CPtrList::RemoveAll();
  return BuildAcceleratorTable();
}

CString CKeyAssign::GetKeyText(UINT nCommand) const {
  CString text;
  for (POSITION p = m_groups.GetHeadPosition(); p;) {
    CKeyCommandGroup* g = m_groups.GetNext(p);
    for (INT_PTR i = 0; i < g->m_commands.GetSize(); ++i) {
      const CKeyCommand* c = g->m_commands.GetAt(i);
      if (c->command != nCommand) continue;
      if (c->key) AppendAccelKeyText(c->FlagsAndKey(), text);
      return text;
    }
  }
  return text;
}

BOOL CKeyAssign::LoadFromStorage(IStorage* storage) {
  const int streams = CountStreams(storage);
  if (streams <= 0) return FALSE;
  for (int i = 0; i < streams; ++i) {
    auto* group = new CKeyCommandGroup;
    if (!LoadFromIndexedStream(storage, i, *group)) {
      delete group;
      return FALSE;
    }
    m_groups.AddTail(group);
  }
  return TRUE;
}

BOOL CKeyAssign::SaveToStorage(IStorage* storage) const {
  int index = 0;
  for (POSITION p = m_groups.GetHeadPosition(); p; ++index)
    if (!m_groups.GetNext(p)->SaveToStorage(storage, index)) return FALSE;
  return TRUE;
}

// ---------------------------------------------------------------- key texts

BOOL IsExtendedVirtualKey(UINT vk) { return (vk >= 33 && vk <= 40) || vk == 45 || vk == 46 || vk == 144; }

void AppendAccelKeyText(DWORD word, CString& text) {
  const BYTE flags = static_cast<BYTE>(word & 0xFF);
  const UINT key = word >> 16;
  if (flags & FCONTROL) text += "Ctrl+";
  if (flags & FSHIFT) text += "Shift+";
  if (flags & FALT) text += "Alt+";
  if (key == VK_DIVIDE) {
    text += "Num /";
    return;
  }
  const UINT scan = MapVirtualKey(key, MAPVK_VK_TO_VSC);
  if (scan == 0 && key == VK_CAPITAL) {
    text += "Caps Lock";
    return;
  }
  char name[30] = {};
  const LONG lp = static_cast<LONG>((scan << 16) | ((flags & KEYFLAG_EXTENDED) ? (1u << 24) : 0));
  if (GetKeyNameText(lp, name, static_cast<int>(sizeof name)) > 0) text += name;
}

void ShowMenuKeyTexts(CMenu* popup, const CKeyAssign& keys) {
  if (!popup) return;
  const int count = popup->GetMenuItemCount();
  for (int pos = 0; pos < count; ++pos) {
    const UINT id = popup->GetMenuItemID(pos);
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    const UINT state = popup->GetMenuState(static_cast<UINT>(pos), MF_BYPOSITION);
    if (state & MF_OWNERDRAW) continue;
    CString text;
    popup->GetMenuString(static_cast<UINT>(pos), text, MF_BYPOSITION);
    const int tab = text.Find('\t');
    text = tab >= 0 ? text.Left(tab + 1) : text + "\t";
    text += keys.GetKeyText(id);
    popup->ModifyMenu(static_cast<UINT>(pos), MF_BYPOSITION | MF_STRING |
                                                  (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_RADIOCHECK | MF_DEFAULT)),
                      id, text);
  }
}
