/*
 * Edits MIDI controller assignments in m_remote, shown as a tree of strips and their parameters.
 * Clicks on an item's icon, Space and Clear All change on/off states through SetState, which
 * writes parameters back at once; the controller, channel and port fields wait for StoreEdits,
 * which stores them for the entry in m_selected. SetDocument has to come before the dialog opens,
 * since OnInitDialog builds the tree from m_remote once. OnOK stores the fields, compacts the copy
 * and has the host reload. The header's name box is a heap window that the dialog owns and
 * deletes.
 */
#include "plugins/waveblend/views/RemoteControlDlg.h"

#include <string>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "plugins/waveblend/views/EffectBar.h"
#include "plugins/waveblend/views/MixItem.h"
#include "plugins/waveblend/views/NameEntryDlg.h"

using namespace zep::mixer;

namespace zep::mixview {

namespace {
// kStrNoSet equals kStrNameSeparator in NameEntryDlg.h, so the header's text for no set is also
// one that Check refuses as a new name.
constexpr UINT kStrAddSet = 32958, kStrNoSet = 32838;
constexpr UINT kImageOff = 13014, kImageOn = 13013, kImageMixed = 13015, kHeaderImage = 10282;
constexpr char kSetNameForbidden[] = "./:!\\";
constexpr int kSetNameLength = 31;
constexpr char kNoPort[] = "-----";
constexpr UINT kMsgCloseNameEdit = WM_USER + 60;
}  // namespace

BEGIN_MESSAGE_MAP(CRemoteControlDlg, CDialog)
  ON_BN_CLICKED(kClearAll, &CRemoteControlDlg::OnClearAll)
  ON_CBN_SELCHANGE(kPort, &CRemoteControlDlg::OnPortChange)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_MIX_REMOTELEARN, &CRemoteControlDlg::OnRemoteLearn)
  ON_MESSAGE(kMsgCloseNameEdit, &CRemoteControlDlg::OnCloseNameEdit)
END_MESSAGE_MAP()

CRemoteControlDlg::CRemoteControlDlg(CWnd* parent)
    : CDialog(IDD, parent), m_remote(std::make_unique<CMidiRemote>(nullptr, nullptr)), m_parent(parent) {
  m_headerText.LoadString(kStrNoSet);
}

CRemoteControlDlg::~CRemoteControlDlg() { CloseNameEdit(); }

void CRemoteControlDlg::SetDocument(RemoteControlHost* host) {
  m_host = host;
  if (!host) return;
  // Replaces the object made in the constructor, so m_remote is never null and the other methods
  // use it unchecked.
  m_remote = std::make_unique<CMidiRemote>(host->RemoteMixer(), host->RemoteSiteOf());
  m_remote->Reload(true);
}

void CRemoteControlDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kPort, m_port);
  DDX_Control(pDX, kUnusedCombo, m_unused);
  DDX_Control(pDX, kChannel, m_channel);
  DDX_Control(pDX, kTree, m_tree);
  DDX_Text(pDX, kController, m_controller);
  // Applies to the control of the DDX_Text just before it, so the two lines stay together. 127 is
  // the largest MIDI data byte.
  DDV_MinMaxUInt(pDX, m_controller, 0, 127);
  DDX_CBIndex(pDX, kChannel, m_channelIndex);
}

BOOL CRemoteControlDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches m_tree, m_channel and m_port to their
  // controls; they cannot be used before it.
  CDialog::OnInitDialog();
  if (CWnd* header = GetDlgItem(kHeader)) {
    header->GetWindowRect(&m_headerRect);
    ScreenToClient(&m_headerRect);
    m_headerRect.right = m_headerRect.left + CStripArt::SizeOf(kHeaderImage).cx;
    m_headerRect.bottom = m_headerRect.top + CStripArt::SizeOf(kHeaderImage).cy;
  }
  const int l = m_headerRect.left, t = m_headerRect.top;
  // These offsets match the ones OnPaint draws at, so picture and click area must change together.
  // With l = 10 the button covers x from 378 up to 400.
  m_buttonRect.SetRect(l + 368, t + 4, l + 390, t + 26);
  m_textRect.SetRect(l + 48, t + 7, l + 272, t + 22);
  m_headerText.LoadString(kStrNoSet);
  CreateBarFont(&m_headerFont);
  m_images.Create(13, 13, ILC_COLOR4 | ILC_MASK, 3, 1);
  // The order gives the image indexes 0, 1 and 2, which kOff, kOn and kMixed use directly.
  for (UINT id : {kImageOff, kImageOn, kImageMixed})
    if (CBitmap* b = m_art.Get(id)) m_images.Add(b, RGB(0, 0, 0));
  m_tree.SetImageList(&m_images, TVSIL_NORMAL);
  for (int c = 1; c <= 16; ++c) m_channel.AddString(std::to_string(c).c_str());
  // With no strips the learn window is not registered; m_registered stays false, so OnDestroy
  // leaves the host's window alone.
  if (m_remote->GetKindCount() == 0) return TRUE;

  for (int k = 0; k < m_remote->GetKindCount(); ++k) {
    const auto& units = m_remote->Kinds()[static_cast<size_t>(k)].units;
    for (int u = 0; u < static_cast<int>(units.size()); ++u) {
      HTREEITEM root = m_tree.InsertItem(m_remote->GetStripName(k, u).c_str(), kOff, kOff);
      // Tree items keep raw pointers to these entries. Each has its own allocation, so the
      // pointers stay valid while m_itemData grows. A param of -1 marks a strip.
      m_itemData.push_back(std::make_unique<ItemData>(ItemData{k, u, -1, kOff}));
      m_tree.SetItemData(root, reinterpret_cast<DWORD_PTR>(m_itemData.back().get()));
      for (int p = 0; p < static_cast<int>(units[static_cast<size_t>(u)].params.size()); ++p) {
        CString name;
        name.LoadString(m_remote->GetParamNameId(k, u, p));
        HTREEITEM child = m_tree.InsertItem(name, kOff, kOff, root);
        m_itemData.push_back(std::make_unique<ItemData>(ItemData{k, u, p, kOff}));
        m_tree.SetItemData(child, reinterpret_cast<DWORD_PTR>(m_itemData.back().get()));
        CMidiRemoteAssign a;
        m_remote->GetAssignment(k, u, p, &a);
        // Each call works out the strip's state from the children inserted so far, so it is right
        // after the last one.
        SetState(child, a.on ? kOn : kOff);
      }
    }
  }
  auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kControllerSpin));
  if (spin) {
    spin->SetRange32(0, 127);
    spin->SetPos(static_cast<int>(m_controller));
  }
  m_channel.SetCurSel(0);
  FillPorts();
  ShowAssignment(0, 0, 0, true);
  m_headerText = m_remote->SetName().c_str();
  if (m_host) {
    m_host->SetRemoteLearnWindow(m_hWnd);
    m_registered = true;
  }
  return TRUE;
}

CRemoteControlDlg::ItemData* CRemoteControlDlg::DataOf(HTREEITEM item) const {
  return item ? reinterpret_cast<ItemData*>(m_tree.GetItemData(item)) : nullptr;
}

template <typename F>
void CRemoteControlDlg::ForEachItem(F&& f) {
  for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root)) {
    f(root);
    for (HTREEITEM c = m_tree.GetChildItem(root); c; c = m_tree.GetNextSiblingItem(c)) f(c);
  }
}

// The item's state and picture; a parameter's assignment follows.
void CRemoteControlDlg::SetOne(HTREEITEM item, int state) {
  ItemData* d = DataOf(item);
  if (!d) return;
  d->state = state;
  m_tree.SetItemImage(item, state, state);
  if (d->param < 0 || m_tree.GetItemText(item) == kNoPort) return;
  CMidiRemoteAssign a;
  // Reads the whole assignment first so that only the on flag changes and port, channel and
  // controller are kept.
  if (!m_remote->GetAssignment(d->kind, d->unit, d->param, &a)) return;
  a.on = state != kOff ? 1 : 0;
  m_remote->SetAssignment(d->kind, d->unit, d->param, a);
}

// A strip passes its state down to its parameters, while a parameter makes its strip work out a
// common state. Switching on one of three parameters turns common from kOn to kMixed; once all
// three are on it stays kOn.
void CRemoteControlDlg::SetState(HTREEITEM item, int state) {
  SetOne(item, state);
  if (m_tree.ItemHasChildren(item)) {
    for (HTREEITEM c = m_tree.GetChildItem(item); c; c = m_tree.GetNextSiblingItem(c)) SetOne(c, state);
    return;
  }
  HTREEITEM parent = m_tree.GetParentItem(item);
  if (!parent) return;
  int common = state;
  for (HTREEITEM c = m_tree.GetChildItem(parent); c; c = m_tree.GetNextSiblingItem(c)) {
    const ItemData* d = DataOf(c);
    if (d && d->state != state) common = kMixed;
  }
  // Set directly, because SetState on the strip would push the common state down over its
  // parameters.
  if (ItemData* p = DataOf(parent)) p->state = common;
  m_tree.SetItemImage(parent, common, common);
}

void CRemoteControlDlg::Toggle(HTREEITEM item) {
  const ItemData* d = DataOf(item);
  if (!d || m_tree.GetItemText(item) == kNoPort) return;
  // Only kOff turns on, so a kMixed strip first goes off with all its parameters, and a second
  // toggle switches them on.
  SetState(item, d->state == kOff ? kOn : kOff);
}

// Combo and m_ports are filled in the same order, and every entry made here is available, so row i
// is entry i. ShowPort relies on that match.
void CRemoteControlDlg::FillPorts() {
  m_ports.RemoveAll();
  if (m_host && m_host->RemoteSiteOf())
    for (const auto& [id, name] : m_host->RemoteSiteOf()->BuildMidiPortList()) {
      CPortEntry e;
      e.name = name.c_str();
      e.port = id;
      e.available = 1;
      m_ports.Add(e);
    }
  m_port.ResetContent();
  int row = 0;
  for (int i = 0; i < m_ports.GetCount(); ++i) {
    const CPortEntry* e = m_ports.GetAt(i);
    if (!e->available) continue;
    m_port.InsertString(row, e->name);
    m_port.SetItemData(row++, static_cast<DWORD_PTR>(e->port));
  }
  // The last row carries 0, the same value SelectedPort gives when nothing is selected.
  const int last = m_port.AddString(kNoPort);
  m_port.SetItemData(last, 0);
}

void CRemoteControlDlg::ShowPort(int port, bool first) {
  m_port.SetCurSel(-1);
  for (int i = 0; i < m_ports.GetCount(); ++i)
    if (m_ports.GetAt(i)->port == port) {
      m_port.SetCurSel(i);
      return;
    }
  // For a port not in the list, `first` picks the "-----" row; without it the combo is left with
  // no selection.
  if (first) m_port.SetCurSel(m_port.GetCount() - 1);
}

void CRemoteControlDlg::ShowAssignment(int kind, int unit, int param, bool first) {
  CMidiRemoteAssign a;
  if (!m_remote->GetAssignment(kind, unit, param, &a)) return;
  m_controller = a.controller;
  m_channelIndex = a.channel;
  // Moves controller and channel from the members to the controls. The port is not part of the
  // exchange and is shown separately.
  UpdateData(FALSE);
  ShowPort(a.port, first);
}

int CRemoteControlDlg::SelectedPort() const {
  const int i = m_port.GetCurSel();
  return i < 0 ? 0 : static_cast<int>(m_port.GetItemData(i));
}

// Returns false only when the exchange refuses the fields, for example a controller of 200. A
// selected strip has nothing to store, which counts as success.
bool CRemoteControlDlg::StoreEdits() {
  if (!UpdateData(TRUE)) return false;
  if (m_selected.param < 0) return true;
  CMidiRemoteAssign a;
  // Starts from the stored assignment so that its on flag survives the new field values.
  if (!m_remote->GetAssignment(m_selected.kind, m_selected.unit, m_selected.param, &a)) return true;
  a.channel = static_cast<uint8_t>(m_channelIndex < 0 ? 0 : m_channelIndex & 0x0F);
  a.controller = static_cast<uint8_t>(m_controller);
  a.port = SelectedPort();
  m_remote->SetAssignment(m_selected.kind, m_selected.unit, m_selected.param, a);
  return true;
}

// Every parameter's on/off state read again from the working assignments.
void CRemoteControlDlg::ReadStates() {
  ForEachItem([&](HTREEITEM item) {
    const ItemData* d = DataOf(item);
    // Strips are passed over, since SetState on their parameters works out their state.
    if (!d || d->param < 0 || m_tree.GetItemText(item) == kNoPort) return;
    CMidiRemoteAssign a;
    if (m_remote->GetAssignment(d->kind, d->unit, d->param, &a)) SetState(item, a.on ? kOn : kOff);
  });
}

void CRemoteControlDlg::ShowCaret() {
  const ItemData* d = DataOf(m_tree.GetSelectedItem());
  if (d && d->param >= 0) ShowAssignment(d->kind, d->unit, d->param, false);
}

// All parameters of all strips share one port; their other values are read and written back
// unchanged.
void CRemoteControlDlg::SetAllPorts(int port) {
  for (int k = 0; k < m_remote->GetKindCount(); ++k) {
    const auto& units = m_remote->Kinds()[static_cast<size_t>(k)].units;
    for (int u = 0; u < static_cast<int>(units.size()); ++u)
      for (int p = 0; p < static_cast<int>(units[static_cast<size_t>(u)].params.size()); ++p) {
        CMidiRemoteAssign a;
        if (!m_remote->GetAssignment(k, u, p, &a)) continue;
        a.port = port;
        m_remote->SetAssignment(k, u, p, a);
      }
  }
}

BOOL CRemoteControlDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == kTree && m_tree.GetSafeHwnd()) {
    if (header->code == NM_CLICK) {
      // NM_CLICK brings no position, so the message's screen point is used. The casts to short
      // keep the sign of coordinates on a monitor left of or above the main one.
      const DWORD where = ::GetMessagePos();
      CPoint point(static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where)));
      m_tree.ScreenToClient(&point);
      UINT flags = 0;
      HTREEITEM item = m_tree.HitTest(point, &flags);
      if (item && (flags & TVHT_ONITEMICON)) Toggle(item);
    } else if (header->code == TVN_SELCHANGED) {
      // Has to come before m_selected changes: the fields still belong to the earlier entry, and
      // StoreEdits writes them there.
      StoreEdits();
      HTREEITEM item = m_tree.GetSelectedItem();
      const ItemData* d = DataOf(item);
      if (d && m_tree.GetItemText(item) != kNoPort) {
        m_selected = *d;
        if (d->param >= 0) ShowAssignment(d->kind, d->unit, d->param, false);
      }
    }
  } else if (header && header->idFrom == kRenameEditId && m_nameEdit) {
    if (header->code == static_cast<UINT>(NM_RETURN)) {
      // The text is taken first, because CloseNameEditLater sets m_nameEdit to null.
      CString text;
      m_nameEdit->GetWindowText(text);
      m_headerText = text;
      CloseNameEditLater();
      if (!text.IsEmpty()) m_remote->SetSetName(static_cast<LPCTSTR>(text));
      RepaintHeader();
      return TRUE;
    }
    if (header->code == kProgramEditEnd) {
      CloseNameEditLater();
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CRemoteControlDlg::PreTranslateMessage(MSG* pMsg) {
  // The name box is excepted so that spaces can be typed in it. Elsewhere the key is consumed,
  // even when the tree has no caret item and Toggle does nothing.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_SPACE && !(m_nameEdit && pMsg->hwnd == m_nameEdit->m_hWnd) &&
      m_tree.GetSafeHwnd()) {
    Toggle(m_tree.GetSelectedItem());
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CRemoteControlDlg::OnClearAll() {
  ForEachItem([&](HTREEITEM item) { SetState(item, kOff); });
  m_remote->CopyFrom(nullptr);
  if (m_remote->GetKindCount() == 0) return;
  CMidiRemoteAssign a;
  if (m_remote->GetAssignment(0, 0, 0, &a)) ShowPort(a.port, true);
  // Read again so that the pictures follow what CopyFrom left in the working copy.
  ReadStates();
  ShowCaret();
}

// SetCurSel sends no CBN_SELCHANGE, so ShowPort does not set off this write to every assignment.
void CRemoteControlDlg::OnPortChange() { SetAllPorts(SelectedPort()); }

// Takes control changes only. An lParam of 0x07B2 has status 0xB2, so the controller becomes 7 and
// the channel index 2, shown as "3". Just the fields change here; the assignment follows at the
// next StoreEdits.
LRESULT CRemoteControlDlg::OnRemoteLearn(WPARAM wParam, LPARAM lParam) {
  const auto status = static_cast<BYTE>(lParam & 0xFF);
  if ((status & 0xF0) != 0xB0) return 1;
  m_controller = static_cast<UINT>((lParam >> 8) & 0x7F);
  m_channelIndex = status & 0x0F;
  UpdateData(FALSE);
  ShowPort(static_cast<int>(wParam), false);
  return 1;
}

// ---- The header: the set's name and the button of the set menu ----

void CRemoteControlDlg::OnPaint() {
  CPaintDC dc(this);
  if (m_headerRect.IsRectEmpty()) return;
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap canvas;
  // Made from dc, because a new memory DC holds a monochrome bitmap and a canvas matching it would
  // lose the colours.
  canvas.CreateCompatibleBitmap(&dc, m_headerRect.Width(), m_headerRect.Height());
  CBitmap* old = mem.SelectObject(&canvas);
  const CSize image = CStripArt::SizeOf(kHeaderImage);
  BlitBitmap(&mem, 0, 0, image.cx, image.cy, m_art.Get(kHeaderImage), 0, 0);
  const UINT button = m_headerPressed ? 10245 : 10244;
  BlitBitmap(&mem, 368, 4, 22, 22, m_art.Get(button), 0, 0);
  CFont* oldFont = mem.SelectObject(&m_headerFont);
  mem.SetBkMode(TRANSPARENT);
  mem.SetTextColor(RGB(255, 128, 64));
  CRect text(m_textRect);
  // m_textRect is in client coordinates, while the canvas starts at the header's corner.
  text.OffsetRect(-m_headerRect.left, -m_headerRect.top);
  mem.DrawText(m_headerText, &text, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  mem.SelectObject(oldFont);
  dc.BitBlt(m_headerRect.left, m_headerRect.top, m_headerRect.Width(), m_headerRect.Height(), &mem, 0, 0, SRCCOPY);
  // The canvas must leave mem before its destructor can free the bitmap.
  mem.SelectObject(old);
}

void CRemoteControlDlg::RepaintHeader() {
  if (GetSafeHwnd()) InvalidateRect(&m_headerRect, FALSE);
}

void CRemoteControlDlg::OnLButtonDown(UINT flags, CPoint point) {
  if (m_buttonRect.PtInRect(point)) {
    m_headerPressed = TRUE;
    RepaintHeader();
    // Comes back only after the menu and any dialog opened from it have closed, so the button
    // stays pressed until then.
    RunSetMenu();
    m_headerPressed = FALSE;
    RepaintHeader();
    return;
  }
  CloseNameEdit();
  CDialog::OnLButtonDown(flags, point);
}

void CRemoteControlDlg::OnLButtonDblClk(UINT flags, CPoint point) {
  if (m_headerRect.PtInRect(point)) OpenNameEdit();
  else CDialog::OnLButtonDblClk(flags, point);
}

void CRemoteControlDlg::RunSetMenu() {
  const std::vector<std::string> sets = m_remote->ListSets();
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  CString add;
  add.LoadString(kStrAddSet);
  menu.AppendMenu(MF_STRING, kCmdAddSet, add);
  menu.AppendMenu(MF_SEPARATOR, 0, static_cast<LPCTSTR>(nullptr));
  for (size_t i = 0; i < sets.size(); ++i)
    menu.AppendMenu(MF_STRING | (m_headerText == sets[i].c_str() ? MF_CHECKED : 0), kCmdFirstSet + static_cast<UINT>(i),
                    sets[i].c_str());
  CRect r(m_buttonRect);
  ClientToScreen(&r);
  // TPM_RETURNCMD makes the call return the chosen command; 0 means the menu was dismissed.
  const UINT chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, r.left, r.bottom, this);
  menu.DestroyMenu();
  if (chosen) ChooseSet(chosen);
}

void CRemoteControlDlg::ChooseSet(UINT command) {
  if (command == kCmdAddSet) {
    // Puts the fields into the working copy before the list edits run; refused input ends the
    // command here.
    if (!StoreEdits()) return;
    CNameEntryDlg names(this);
    names.Setup(m_remote->ListSets(), kSetNameLength, kSetNameForbidden, {});
    if (names.DoModal() != IDOK) return;
    std::vector<CMidiRemote::ListEdit> edits;
    // The order is kept, so a name deleted and entered again in one visit is removed before it is
    // added.
    for (const auto& r : names.GetResults()) edits.push_back({r.remove, r.name});
    CWaitCursor wait;
    const std::string added = m_remote->ApplyListEdits(edits);
    if (!added.empty()) {
      m_headerText = added.c_str();
      m_remote->SetSetName(added);
    }
    RepaintHeader();
    return;
  }
  const std::vector<std::string> sets = m_remote->ListSets();
  // The lower bound is tested first because the unsigned subtraction would wrap. Command 25004
  // picks sets[2].
  if (command < kCmdFirstSet || command - kCmdFirstSet >= sets.size()) return;
  const std::string& name = sets[command - kCmdFirstSet];
  m_headerText = name.c_str();
  m_remote->LoadSet(name);
  // The tree and fields still show the earlier assignments, so states, port and caret entry are
  // each refreshed from the loaded set.
  ReadStates();
  CMidiRemoteAssign a;
  if (m_remote->GetAssignment(0, 0, 0, &a)) ShowPort(a.port, true);
  ShowCaret();
  RepaintHeader();
}

void CRemoteControlDlg::OpenNameEdit() {
  if (m_nameEdit || !GetSafeHwnd()) return;
  auto* edit = new CProgramNameEdit;
  // Until m_nameEdit takes the pointer nothing else owns the box, so a failed creation deletes it
  // here.
  if (!edit->CreateRenameBox(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, m_headerRect, this, kRenameEditId)) {
    delete edit;
    return;
  }
  m_nameEdit = edit;
  m_nameEdit->SetFont(&m_headerFont);
  m_nameEdit->SetWindowText(m_headerText);
  m_nameEdit->SetSel(0, -1);
  m_nameEdit->SetFocus();
  m_nameEdit->ShowWindow(SW_SHOW);
}

LRESULT CRemoteControlDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The name box's colour query is answered by the box itself.
  if (LRESULT brush = 0; m_nameEdit && m_nameEdit->AnswersColour(message, wParam, lParam, &brush)) return brush;
  return CDialog::WindowProc(message, wParam, lParam);
}

// Deletes the open box and one still waiting to be destroyed. Both pointers end up null, so
// repeated calls do nothing and a kMsgCloseNameEdit still in the queue finds no box.
void CRemoteControlDlg::CloseNameEdit() {
  for (CProgramNameEdit* edit : {m_nameEdit, m_closingEdit}) {
    if (!edit) continue;
    if (edit->GetSafeHwnd()) edit->DestroyWindow();
    delete edit;
  }
  m_nameEdit = m_closingEdit = nullptr;
}

// The box is inside its own key handler when it tells Enter or Escape: it goes from view at
// once and is destroyed from the queue.
void CRemoteControlDlg::CloseNameEditLater() {
  if (!m_nameEdit) return;
  // Disposes of a box still waiting from before, whose only pointer the next line overwrites.
  OnCloseNameEdit(0, 0);
  m_closingEdit = m_nameEdit;
  m_nameEdit = nullptr;
  m_closingEdit->ShowWindow(SW_HIDE);
  PostMessage(kMsgCloseNameEdit, 0, 0);
}

LRESULT CRemoteControlDlg::OnCloseNameEdit(WPARAM, LPARAM) {
  CProgramNameEdit* edit = m_closingEdit;
  m_closingEdit = nullptr;
  if (edit) {
    if (edit->GetSafeHwnd()) edit->DestroyWindow();
    delete edit;
  }
  return 0;
}

void CRemoteControlDlg::OnOK() {
  // Enter in the name box also reaches the dialog as OK; ignoring it there ends the name edit
  // without closing the dialog.
  if (m_nameEdit && CWnd::GetFocus() == m_nameEdit) return;
  CWaitCursor wait;
  // The fields go in first, then the port for all, and the host reloads only after Compact has
  // run.
  if (!StoreEdits()) return;
  SetAllPorts(SelectedPort());
  m_remote->Compact();
  if (m_host) m_host->ReloadRemote();
  CDialog::OnOK();
}

void CRemoteControlDlg::OnCancel() {
  if (m_nameEdit && CWnd::GetFocus() == m_nameEdit) return;
  // Leaves without StoreEdits, Compact or ReloadRemote, so the host is not asked to read the
  // assignments again.
  CDialog::OnCancel();
}

void CRemoteControlDlg::OnDestroy() {
  // The host drops the handle while the window still exists. m_registered limits this to a dialog
  // that registered itself.
  if (m_registered && m_host) m_host->SetRemoteLearnWindow(nullptr);
  m_registered = false;
  CloseNameEdit();
  CDialog::OnDestroy();
  m_itemData.clear();
}

}  // namespace zep::mixview
