/*
 * Gathers the device's message templates into one tree and writes the chosen or overtyped one to
 * the stored event. OnInitialUpdate fills m_roots from the link's sources and then mirrors it in
 * the tree control, whose items point back into m_roots. A selection loads the edit and stores its
 * text; a digit typed in the edit comes back as EN_CHANGE and stores the whole text again. Both
 * ways end in StoreText.
 */
#include "plugins/entrybank/pages/SysexTemplateView.h"

#include <algorithm>
#include <cstring>

#include "framework/doc/HexText.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "plugins/entrybank/data/Profile.h"

namespace entrybank {

const PageKind kSysexTemplatePage = {RUNTIME_CLASS(CSysexView), "System Exclusive Template", {300, 300}};

IMPLEMENT_DYNCREATE(CSysexView, CUIView)

BEGIN_MESSAGE_MAP(CSysexView, CUIView)
  ON_NOTIFY(TVN_SELCHANGED, kTemplateTree, &CSysexView::OnSelChanged)
  ON_EN_CHANGE(kTemplateEdit, &CSysexView::OnEditChange)
END_MESSAGE_MAP()

namespace {

// An empty result stands for no link, a failed call and a null path alike, so callers test just
// for empty. The link's string is task memory and is freed here after conversion.
std::string PathOf(IDatabasePageLink* link, const GUID& key) {
  WCHAR* path = nullptr;
  if (!link || FAILED(link->GetPath(&key, &path)) || !path) return {};
  std::string text = zep::FromUtf16(path);
  CoTaskMemFree(path);
  return text;
}

}  // namespace

void CSysexView::OnInitialUpdate() {
  CUIView::OnInitialUpdate();
  m_tree.SubclassDlgItem(kTemplateTree, this);
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(2, 2);
  // A height of 300 gives the tree 200, a gap of 2 and the edit the remaining 98.
  const int treeHeight = client.Height() * 2 / 3;
  m_tree.MoveWindow(client.left, client.top, client.Width(), treeHeight, FALSE);
  m_edit.Create(CRect(client.left, client.top + treeHeight + 2, client.right, client.bottom), this, kTemplateEdit);
  m_edit.UseFont(GetFont());
  IDatabasePageLink* link = Link();
  if (!link) return;

  // "Native": the dump blocks of the preset file, then the device's own template file.
  const std::string preset = PathOf(link, DBPATH_PRESETFILE), templates = PathOf(link, DBPATH_SYSEXTEMPLATE);
  if (!preset.empty() || !templates.empty()) {
    CTemplateItem native{"Native", {}, {}};
    if (!preset.empty()) CSysexRequestTemplates().Build(preset, &native.children);
    if (!templates.empty()) {
      // Read is given no file name and works on the current profile file. That setting outlives
      // this call, so the previous file is put back afterwards.
      const std::string before = ProfileFile();
      SetProfileFile(templates);
      CSysexTemplateFile().Read(&native.children);
      SetProfileFile(before);
    }
    m_roots.push_back(std::move(native));
  }
  IDeviceVoiceTable* table = nullptr;
  if (SUCCEEDED(link->GetVoiceTable(&table)) && table) {
    CTemplateItem zv{"ZV", {}, {}};
    CParamTemplateBuilder(table, 0).AddParamGroups(&zv.children);
    m_roots.push_back(std::move(zv));
  }
  IDeviceDatabase* device = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IDeviceDatabase, reinterpret_cast<void**>(&device))) && device) {
    SysexTransferParams params{};
    if (SUCCEEDED(device->GetTransferParams(&params))) CParamTemplateBuilder(nullptr, params.gmLevel).AddUniversal(&m_roots);
    device->Release();
  }
  // A source that gave nothing has no root.
  std::erase_if(m_roots, [](const CTemplateItem& r) { return r.bytes.empty() && r.children.empty(); });
  // Inserted only when m_roots is complete: the tree items hold addresses of its elements, and a
  // later push_back or erase would leave them dangling.
  for (const CTemplateItem& root : m_roots) Insert(root, TVI_ROOT);
}

void CSysexView::Insert(const CTemplateItem& item, HTREEITEM parent) {
  const HTREEITEM at = m_tree.InsertItem(item.name.c_str(), parent);
  // A failed insertion skips the item's children too, which would have no parent to hang on.
  if (!at) return;
  m_tree.SetItemData(at, reinterpret_cast<DWORD_PTR>(&item));
  for (const CTemplateItem& child : item.children) Insert(child, at);
}

void CSysexView::OnSelChanged(NMHDR*, LRESULT* result) {
  *result = 0;
  m_edit.SetTemplate({});
  const HTREEITEM selected = m_tree.GetSelectedItem();
  const auto* item = selected ? reinterpret_cast<const CTemplateItem*>(m_tree.GetItemData(selected)) : nullptr;
  // A group without bytes empties the edit but leaves the stored event as it was.
  if (!item || item->bytes.empty()) return;
  m_edit.SetTemplate(item->bytes);
  // Stored explicitly, since SetTemplate sends no EN_CHANGE; only a typed digit does.
  StoreText(item->bytes);
}

void CSysexView::OnEditChange() { StoreText(m_edit.Text()); }

void CSysexView::StoreText(const std::string& text) {
  if (!Link()) return;
  // "F0 7E 7F" is packed to "F07E7F" and gives three bytes. Text without any bytes is stored as an
  // event of length 0 with null data.
  std::string packed = text;
  std::erase(packed, ' ');
  const CString bytes = HexTextToBytes(packed.c_str());
  tagMPEVENT e{};
  e.kind = MPEVENT_SYSEX;
  e.length = static_cast<DWORD>(bytes.GetLength());
  if (e.length) {
    e.data = static_cast<BYTE*>(CoTaskMemAlloc(e.length));
    if (!e.data) return;
    std::memcpy(e.data, static_cast<LPCTSTR>(bytes), e.length);
  }
  Store(e);
  // This buffer belongs to the view and is released once Store has returned; for an empty event
  // the pointer is null, which is allowed.
  CoTaskMemFree(e.data);
}

}  // namespace entrybank
