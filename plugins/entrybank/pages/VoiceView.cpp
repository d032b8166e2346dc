/*
 * Builds one tree of voices from several sources and turns a selection in it into a stored voice
 * event. A voice's three address bytes are gathered along its path in the tree, with 255 marking a
 * byte not yet known; MIDI data bytes end at 127, so it cannot be a real value. OnInitialUpdate
 * builds the items in m_roots first and then inserts them, and the tree keeps plain pointers to
 * them as item data. Selections go both ways: the user's are stored, while those that follow the
 * stored event run under m_quiet so that they are not stored again.
 */
#include "plugins/entrybank/pages/VoiceView.h"

#include <cstring>
#include <vector>

#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "plugins/entrybank/data/PatchList.h"
#include "plugins/entrybank/data/VoiceFiles.h"
#include "plugins/entrybank/data/VoiceNameResolver.h"

namespace entrybank {

const PageKind kVoicePage = {RUNTIME_CLASS(CVoiceView), "Voice Select", {300, 300}};

IMPLEMENT_DYNCREATE(CVoiceView, CUIView)

BEGIN_MESSAGE_MAP(CVoiceView, CUIView)
  ON_NOTIFY(TVN_SELCHANGED, kVoiceTree, &CVoiceView::OnSelChanged)
END_MESSAGE_MAP()

namespace {

// Copies the path to a string and frees the one GetPath allocated. A null link, a failed call and
// a null path all give an empty string, which the caller takes as a source to leave out.
std::string PathOf(IDatabasePageLink* link, const GUID& key) {
  WCHAR* path = nullptr;
  if (!link || FAILED(link->GetPath(&key, &path)) || !path) return {};
  std::string text = zep::FromUtf16(path);
  CoTaskMemFree(path);
  return text;
}

}  // namespace

void CVoiceView::OnInitialUpdate() {
  CUIView::OnInitialUpdate();
  m_tree.SubclassDlgItem(kVoiceTree, this);
  CRect client;
  GetClientRect(&client);
  m_tree.MoveWindow(1, 1, client.Width() - 3, client.Height() - 2, FALSE);
  IDatabasePageLink* link = Link();
  if (!link) return;
  tagMPEVENT stored{};
  // If no voice is stored yet, a zeroed voice event is stored at once, so the page starts from
  // address 0, 0, 0 and looks for that voice in the tree.
  if (!ReadStored(&stored) || stored.kind != MPEVENT_VOICE) {
    ClearEvent(&stored);
    stored = tagMPEVENT{};
    stored.kind = MPEVENT_VOICE;
    link->SetStoredEvent(&stored);
  }
  const BYTE wanted[3] = {stored.bytes[0], stored.bytes[1], stored.bytes[2]};
  ClearEvent(&stored);

  // The sources in their order; a root without children is left out.
  auto root = [&](const char* name) {
    // The items live on the heap, so the child list handed out here stays in place when m_roots
    // grows.
    m_roots.push_back(std::make_unique<CVoiceItem>(CVoiceItem::kFolder, name));
    return &m_roots.back()->children();
  };
  const std::string definition = PathOf(link, DBPATH_VOICEDEF);
  const std::string user = PathOf(link, DBPATH_USERVOICE), preset = PathOf(link, DBPATH_PRESETINI);
  if (!definition.empty() && !user.empty()) BuildVoiceFileTree(definition, user, false, root("User"));
  if (!definition.empty() && !preset.empty()) BuildVoiceFileTree(definition, preset, true, root("Preset"));
  const std::string patch = PathOf(link, DBPATH_PATCHINI);
  if (!patch.empty()) CPatchList(patch).BuildTree(root("Native"));
  IDeviceVoiceTable* table = nullptr;
  if (SUCCEEDED(link->GetVoiceTable(&table)) && table) {
    std::vector<IZVPluginDatabase*> ranges;
    IZVPluginDatabase** selected = nullptr;
    int count = 0;
    if (SUCCEEDED(link->GetSelectedPlugins(&selected, &count)) && selected) {
      ranges.assign(selected, selected + count);
      // Only the array is freed here; the database pointers were copied into ranges beforehand and
      // are still needed by the resolver.
      CoTaskMemFree(selected);
    }
    CVoiceNameResolver(table, 0, ranges).BuildSelectionTree(root("ZV"));
  }
  IDeviceDatabase* device = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IDeviceDatabase, reinterpret_cast<void**>(&device))) && device) {
    SysexTransferParams params{};
    if (SUCCEEDED(device->GetTransferParams(&params)) && params.gmLevel)
      CVoiceNameResolver(nullptr, params.gmLevel, {}).BuildSelectionTree(root("GM"));
    device->Release();
  }
  // Must come before the insertion, because the tree's item data will point at these items and an
  // erased one would leave a dangling pointer.
  std::erase_if(m_roots, [](const std::unique_ptr<CVoiceItem>& r) { return r->children().empty(); });
  // The tree control sends TVN_SELCHANGED for selections made by code too; without the flag,
  // opening the page would store a voice.
  m_quiet = true;
  for (const auto& r : m_roots) {
    const BYTE scratch[3] = {255, 255, 255};
    Insert(*r, TVI_ROOT, scratch, wanted);
  }
  m_quiet = false;
  Reveal(m_tree.GetSelectedItem());
}

void CVoiceView::Reveal(HTREEITEM item) {
  if (!item) return;
  for (HTREEITEM up = m_tree.GetParentItem(item); up; up = m_tree.GetParentItem(up)) m_tree.Expand(up, TVE_EXPAND);
  m_tree.EnsureVisible(item);
}

void CVoiceView::Insert(const CVoiceItem& item, HTREEITEM parent, const BYTE* scratch, const BYTE* stored) {
  const HTREEITEM at = m_tree.InsertItem(item.name().c_str(), parent);
  if (!at) return;
  m_tree.SetItemData(at, reinterpret_cast<DWORD_PTR>(&item));
  // Each item works on its own copy, so what one branch adds to the address does not reach its
  // siblings.
  BYTE work[3] = {scratch[0], scratch[1], scratch[2]};
  // Match stands first so that it runs for folders as well: the children receive `work` as it
  // leaves it. If several leaves match, the last one inserted ends up selected.
  if (item.Match(stored, work) && item.children().empty()) m_tree.SelectItem(at);
  for (const auto& child : item.children()) Insert(*child, at, work, stored);
}

HTREEITEM CVoiceView::Find(HTREEITEM from, const BYTE* scratch, const BYTE* record) {
  for (HTREEITEM h = from; h; h = m_tree.GetNextSiblingItem(h)) {
    const auto* item = reinterpret_cast<const CVoiceItem*>(m_tree.GetItemData(h));
    BYTE work[3] = {scratch[0], scratch[1], scratch[2]};
    if (item && item->Match(record, work)) return h;
    // Adds this item's part of the address before going down, so the children are compared with
    // the whole path. A childless item passes null on, and the loop there ends at once.
    if (item) item->ApplyKey(work);
    if (HTREEITEM found = Find(m_tree.GetChildItem(h), work, record)) return found;
  }
  return nullptr;
}

void CVoiceView::SelectQuietly(HTREEITEM item) {
  m_quiet = true;
  m_tree.SelectItem(item);
  m_quiet = false;
  Reveal(item);
}

void CVoiceView::OnUpdate(CView*, LPARAM hint, CObject*) {
  // A notice can arrive before OnInitialUpdate has attached the tree, hence the window check.
  if (hint != DBHINT_VOICE || !m_tree.GetSafeHwnd()) return;
  tagMPEVENT stored{};
  if (ReadStored(&stored) && stored.kind == MPEVENT_VOICE) {
    const BYTE scratch[3] = {255, 255, 255};
    // If no item has the stored address, the current selection stays as it is.
    if (HTREEITEM found = Find(m_tree.GetRootItem(), scratch, stored.bytes)) SelectQuietly(found);
  }
  ClearEvent(&stored);
}

void CVoiceView::OnSelChanged(NMHDR*, LRESULT* result) {
  *result = 0;
  if (m_quiet) return;
  // The chosen item and its parents, nearest first, until the address is whole.
  BYTE address[3] = {255, 255, 255};
  auto whole = [&address] { return address[0] != 255 && address[1] != 255 && address[2] != 255; };
  auto store = [&] {
    tagMPEVENT e{};
    e.kind = MPEVENT_VOICE;
    std::memcpy(e.bytes, address, 3);
    Store(e);
  };
  const HTREEITEM chosen = m_tree.GetSelectedItem();
  // Climbs only as far as needed: a voice item may hold the whole address itself or leave parts of
  // it to its parents.
  for (HTREEITEM h = chosen; h; h = m_tree.GetParentItem(h)) {
    if (const auto* item = reinterpret_cast<const CVoiceItem*>(m_tree.GetItemData(h))) item->ApplyKey(address);
    if (whole()) {
      store();
      return;
    }
  }
  // A voice whose bank variations are its children lacks only the LSB: it stands for its first
  // variation, the LSB 0 voice. A bank alone (no program) stays no voice.
  if (address[0] == 255 || address[2] == 255 || !chosen) return;
  // With the address at 0, 255, 5 only byte 1, the LSB, is missing. The first child supplies it,
  // say 0, and 0, 0, 5 is stored. If the address is still not whole, or there is no child, the
  // stored event is left alone.
  const HTREEITEM first = m_tree.GetChildItem(chosen);
  if (const auto* item = first ? reinterpret_cast<const CVoiceItem*>(m_tree.GetItemData(first)) : nullptr) {
    item->ApplyKey(address);
    if (whole()) store();
  }
}

}  // namespace entrybank
