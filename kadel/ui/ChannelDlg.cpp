/*
 * Shows the MIDI port, channel and voice numbers of the song's parts and layers and lets the user
 * change port and channel. The outer dialog fills a tree from the core's work tracks and turns
 * each selection into a call on a child dialog of rows. The child collects the matching blocks as
 * layer entries, and its fixed set of rows is a window onto that list, moved by the scroll bar.
 * Edits in a row go to the entry behind it, after which the rows are filled again from the
 * entries. Both dialogs have a busy flag that makes them ignore notifications while they fill
 * their controls. Channels are stored from 0 and shown from 1.
 */
#include "kadel/ui/ChannelDlg.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "kadel/shell/KadelCore.h"
#include "kadel/shell/KadelPref.h"
#include "kadel/ui/RowScroll.h"
#include "platform/afx/ui/Messages.h"

namespace zep::kadel::ui {

namespace {

CString Number(long v) {
  char text[24];
  std::snprintf(text, sizeof text, "%ld", v);
  return text;
}

CString LoadText(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// Captions of the channel dialog's views and items (strings of the window's resources).
constexpr UINT kIdsPart = 30250, kIdsPort = 30251, kIdsChannel = 30252, kIdsLayer = 30253, kIdsOutput = 30254,
               kIdsBasicPart = 30255, kIdsLayers = 30256, kIdsCommonLayer = 30257;

}  // namespace

// Reads a channel as 1 to 16, pulling numbers outside that range to the nearer end: "0" and empty
// text give 1, "20" gives 16. Text such as "5a" is refused and leaves *channel untouched.
bool ParseChannelText(const CString& text, int* channel) {
  const std::string& s = text.str();
  unsigned long v = 0;
  if (!s.empty()) {
    // strtoul would skip leading blanks and accept a sign, so the first character has to be a
    // digit.
    if (s[0] < '0' || s[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 also takes C prefixes: "010" reads as 8 and "0x0C" as 12.
    v = std::strtoul(s.c_str(), &end, 0);
    if (*end != '\0') return false;
    if (errno == ERANGE) v = 16;
  }
  *channel = static_cast<int>(std::clamp<unsigned long>(v, 1, 16));
  return true;
}

// ---------------------------------------------------------------- the rows

BEGIN_MESSAGE_MAP(CKadelLayerChDlg, CDialog)
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

void CKadelLayerChDlg::DoDataExchange(CDataExchange* dx) {
  // The control ids are computed from the row number; RowOf uses the same functions to get from an
  // id back to its row.
  CDialog::DoDataExchange(dx);
  for (int r = 0; r < kRows; ++r) {
    DDX_Control(dx, LabelId(r), m_label[r]);
    DDX_Control(dx, PortId(r), m_port[r]);
    DDX_Control(dx, ChannelId(r), m_channel[r]);
    DDX_Control(dx, SpinId(r), m_spin[r]);
    DDX_Control(dx, MsbId(r), m_msb[r]);
    DDX_Control(dx, LsbId(r), m_lsb[r]);
    DDX_Control(dx, ProgramId(r), m_program[r]);
  }
}

// Needs a created window and a port list. The Show methods just hide the rows until this has run,
// because the entry list is made here, once; a later call refills the port boxes and resets the
// rows.
void CKadelLayerChDlg::SetSep(CKadelPrefSep* sep) {
  m_sep = sep;
  CStringList* ports = sep ? sep->GetPortListPtr() : nullptr;
  if (!ports || !GetSafeHwnd()) return;
  SetScrollRange(SB_VERT, 0, 0, FALSE);
  SetScrollPos(SB_VERT, 0);
  EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH);
  if (!m_info) m_info = std::make_unique<CKadelLayerInfo>(sep);
  for (int r = 0; r < kRows; ++r) {
    m_label[r].SetWindowText("No.");
    m_port[r].ResetContent();
    // The position in the box serves directly as the port number in FillRow and ChoosePort, so the
    // names must keep the order of the port list.
    for (POSITION p = ports->GetHeadPosition(); p;) m_port[r].AddString(ports->GetNext(p));
    m_port[r].SetCurSel(-1);
    m_channel[r].SetWindowText("1");
    m_spin[r].SetRange32(1, 16);
    m_spin[r].SetPos(1);
    for (CEdit* e : {&m_msb[r], &m_lsb[r], &m_program[r]}) e->SetWindowText("1");
  }
}

// Opens a refill: the caller adds its entries, calls Refresh and then clears m_busy itself.
void CKadelLayerChDlg::Begin(int mode) {
  m_busy = true;
  m_mode = mode;
  if (m_info) m_info->Clear();
}

void CKadelLayerChDlg::Add(DWORD number, CKadelWrkBlk* blk) {
  if (!m_info) return;
  auto* d = new CKadelLayerInfoData(m_sep, number, blk);
  d->SetClientCh(m_client);
  m_info->AddTail(d);
}

// Adds the blocks from index `from` on, numbered from firstNumber. With three blocks, from 1 and
// firstNumber 0, blocks 1 and 2 become No.0 and No.1.
void CKadelLayerChDlg::AddData(CKadelPasnData* data, DWORD from, int firstNumber) {
  for (DWORD b = from; b < data->GetBlkNum(); ++b)
    Add(static_cast<DWORD>(static_cast<int>(b - from) + firstNumber), data->GetWrkBlkAt(static_cast<int>(b)));
}

// Mode 1 lists all blocks of the data, while mode 0 leaves out block 0, so data with a single
// block then shows no rows.
void CKadelLayerChDlg::ShowVoice(CKadelPasnData* data, int mode) {
  if (!data || !m_info) return HideRows();
  Begin(mode);
  if (mode == 1) AddData(data, 0, 0);
  else AddData(data, 1, 0);
  Refresh();
  m_busy = false;
}

void CKadelLayerChDlg::ShowBlocks(CKadelBlkList* blocks) {
  if (!blocks || !m_info) return HideRows();
  Begin(0);
  DWORD n = 1;
  for (POSITION p = blocks->GetHeadPosition(); p;) Add(n++, blocks->GetNext(p));
  Refresh();
  m_busy = false;
}

// The main blocks are numbered from 1 and the common layers after them from 0: three blocks and
// two layers read 1, 2, 3, 0, 1.
void CKadelLayerChDlg::ShowAll(CKadelBlkList* blocks, CKadelPasnCommon* common) {
  if (!blocks || !common || !m_info) return HideRows();
  Begin(1);
  DWORD n = 1;
  for (POSITION p = blocks->GetHeadPosition(); p;) Add(n++, blocks->GetNext(p));
  AddData(common, 0, 0);
  Refresh();
  m_busy = false;
}

void CKadelLayerChDlg::HideRows() {
  if (!GetSafeHwnd()) return;
  EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH);
  for (int r = 0; r < kRows; ++r) {
    CWnd* controls[] = {&m_label[r], &m_port[r], &m_channel[r], &m_spin[r], &m_msb[r], &m_lsb[r], &m_program[r]};
    for (CWnd* c : controls) c->ShowWindow(SW_HIDE);
  }
}

// All rows are hidden first, so that a shorter list leaves none of the previous one on screen. The
// scroll range is the number of entries that don't fit: kRows + 3 entries give 0 to 3.
void CKadelLayerChDlg::Refresh() {
  HideRows();
  const int count = m_info ? m_info->GetCount() : 0;
  if (count == 0 || !GetSafeHwnd()) return;
  m_top = 0;
  m_max = count > kRows ? count - kRows : 0;
  SetScrollRange(SB_VERT, 0, m_max, FALSE);
  SetScrollPos(SB_VERT, 0);
  EnableScrollBar(SB_VERT, m_max > 0 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  for (int r = 0; r < std::min(count, kRows); ++r) FillRow(r, r);
}

// Shows entry `index` in control row `row`. A row whose port or channel is unknown is hidden
// completely; the three voice fields appear together or not at all.
void CKadelLayerChDlg::FillRow(int row, int index) {
  CKadelLayerInfoData* d = m_info ? m_info->GetLayerInfoData(index) : nullptr;
  if (!d || d->GetLayerNo() == 0xFFFFFFFF) return;
  DWORD port = 0, ch = 0;
  const bool known = d->GetPort(&port) && d->GetCh(&ch);
  CWnd* assigned[] = {&m_label[row], &m_port[row], &m_channel[row], &m_spin[row]};
  CWnd* voice[] = {&m_msb[row], &m_lsb[row], &m_program[row]};
  if (!known) {
    for (CWnd* c : assigned) c->ShowWindow(SW_HIDE);
    for (CWnd* c : voice) c->ShowWindow(SW_HIDE);
    return;
  }
  m_label[row].SetWindowText("No." + Number(static_cast<long>(d->GetLayerNo())));
  m_port[row].SetCurSel(static_cast<int>(port));
  m_channel[row].SetWindowText(Number(static_cast<long>(ch) + 1));
  m_spin[row].SetPos(static_cast<int>(ch) + 1);
  for (CWnd* c : assigned) c->ShowWindow(SW_SHOW);
  // Voice numbers are looked up by port and channel in one key: port 1 with stored channel 9 gives
  // 265.
  const DWORD key = port * 256 + ch;
  BYTE program = 0, msb = 0, lsb = 0;
  if (d->GetProNo(key, &program) && d->GetBSelMsb(key, &msb) && d->GetBSelLsb(key, &lsb)) {
    m_msb[row].SetWindowText(Number(msb));
    m_lsb[row].SetWindowText(Number(lsb));
    // The program is shown one higher than stored, so 0 reads as 1; the two bank bytes are shown
    // as they are.
    m_program[row].SetWindowText(Number(static_cast<BYTE>(program + 1)));
    for (CWnd* c : voice) c->ShowWindow(SW_SHOW);
  } else {
    for (CWnd* c : voice) c->ShowWindow(SW_HIDE);
  }
}

// Row r shows entry m_top + r, so moving the list means refilling the rows; the controls
// themselves stay in place.
void CKadelLayerChDlg::ScrollTo(int position) {
  SetScrollPos(SB_VERT, position);
  if (position == m_top) return;
  m_top = position;
  for (int r = 0; r < kRows; ++r) FillRow(r, m_top + r);
}

void CKadelLayerChDlg::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  const int count = m_info ? m_info->GetCount() : 0;
  // A non-null bar means the message came from a scroll bar control, not from the window's own
  // bar.
  if (bar || count == 0) return;
  // The last top row is held at 0 when all entries fit; a negative result means there is nothing
  // to scroll.
  const int next = NextTopRow(code, pos, GetScrollPos(SB_VERT), std::max(0, count - kRows), kRows);
  if (next >= 0) ScrollTo(next);
}

// A port chosen in one row applies to the whole list, including entries scrolled out of view.
void CKadelLayerChDlg::ChoosePort(int row) {
  CKadelLayerInfoData* d = m_info ? m_info->GetLayerInfoData(m_top + row) : nullptr;
  const int s = m_port[row].GetCurSel();
  if (!d || s < 0) return;
  for (int i = 0; i < m_info->GetCount(); ++i) m_info->GetLayerInfoData(i)->SetPort(static_cast<BYTE>(s));
  for (int r = 0; r < kRows; ++r) {
    // Hidden rows may hold text left from an earlier fill, which must not be committed.
    if (!(m_port[r].GetStyle() & WS_VISIBLE)) continue;
    m_port[r].SetCurSel(s);
    CommitChannel(r);
  }
}

// Takes the typed channel over into the entry. Refused text is replaced by the stored channel, and
// accepted text is rewritten as the number it stood for, so "20" turns into 16.
void CKadelLayerChDlg::CommitChannel(int row) {
  CKadelLayerInfoData* d = m_info ? m_info->GetLayerInfoData(m_top + row) : nullptr;
  DWORD ch = 0;
  if (!d || !d->GetCh(&ch)) return;
  CString text;
  m_channel[row].GetWindowText(text);
  int value = 0;
  if (!ParseChannelText(text, &value)) {
    m_channel[row].SetWindowText(Number(static_cast<long>(ch) + 1));
    return;
  }
  d->SetCh(static_cast<DWORD>(value - 1));
  m_channel[row].SetWindowText(Number(value));
  m_spin[row].SetPos(value);
  Refresh();
}

// Steps from the stored channel, not from the text in the field: stored 9 with a delta of -1
// stores 8 and shows 9. At either end of 1 to 16 a further step changes nothing.
void CKadelLayerChDlg::SpinChannel(int row, int delta) {
  CKadelLayerInfoData* d = m_info ? m_info->GetLayerInfoData(m_top + row) : nullptr;
  DWORD ch = 0;
  if (!d || !d->GetCh(&ch)) return;
  const int c = static_cast<int>(ch) + 1;
  const int value = std::clamp(c + delta, 1, 16);
  if (value == c) return;
  d->SetCh(static_cast<DWORD>(value - 1));
  m_channel[row].SetWindowText(Number(value));
  m_channel[row].SetFocus();
  m_channel[row].SetSel(0, -1);
  Refresh();
}

int CKadelLayerChDlg::RowOf(UINT id, UINT (*of)(int)) const {
  for (int r = 0; r < kRows; ++r)
    if (of(r) == id) return r;
  return -1;
}

// A port takes effect when it is selected, a channel when its field loses the focus. While the
// rows are being filled, these messages are consumed without acting on them.
BOOL CKadelLayerChDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  int row = -1;
  if (code == CBN_SELCHANGE && (row = RowOf(id, PortId)) >= 0) {
    if (!m_busy) ChoosePort(row);
    return TRUE;
  }
  if (code == EN_KILLFOCUS && (row = RowOf(id, ChannelId)) >= 0) {
    if (!m_busy) CommitChannel(row);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CKadelLayerChDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  const int row = header ? RowOf(static_cast<UINT>(header->idFrom), SpinId) : -1;
  if (row >= 0 && header->code == UDN_DELTAPOS) {
    if (!m_busy) SpinChannel(row, reinterpret_cast<const NMUPDOWN*>(header)->iDelta);
    // Zero lets the spin control go on with its own step; a nonzero result would cancel it.
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

// Enter and Escape are consumed here because the base class would take them as OK and Cancel and
// end the row dialog inside its frame.
BOOL CKadelLayerChDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
    if (msg->wParam == VK_RETURN) {
      // Enter in a channel field commits it like leaving the field does. The null test keeps a
      // message without a window from matching a control that has none.
      for (int r = 0; r < kRows; ++r)
        if (msg->hwnd && msg->hwnd == m_channel[r].GetSafeHwnd()) {
          CommitChannel(r);
          m_channel[r].SetSel(0, -1);
        }
      return TRUE;
    }
    if (msg->wParam == VK_ESCAPE) return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- the dialog

BEGIN_MESSAGE_MAP(CKadelChannelDlg, CDialog)
  ON_NOTIFY(TVN_SELCHANGED, CKadelChannelDlg::kTree, &CKadelChannelDlg::OnTreeSelChanged)
END_MESSAGE_MAP()

CKadelChannelDlg::CKadelChannelDlg(CWnd* parent, CKadelCore* core) : CDialog(kTemplate, parent), m_core(core) {}

// The row window is destroyed while its object and the frame around it still exist. The block list
// holds borrowed pointers, so it is emptied without deleting the blocks.
CKadelChannelDlg::~CKadelChannelDlg() {
  if (m_layers && m_layers->GetSafeHwnd()) m_layers->DestroyWindow();
  m_layers.reset();
  m_blocks.RemoveAll();
}

void CKadelChannelDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kPartCaption, m_partCaption);
  DDX_Control(dx, kPortCaption, m_portCaption);
  DDX_Control(dx, kChannelCaption, m_channelCaption);
  DDX_Control(dx, kFrame, m_frame);
  DDX_Control(dx, kTree, m_tree);
}

BOOL CKadelChannelDlg::OnInitDialog() {
  // The base call attaches the controls through DoDataExchange, so the tree can't be used before
  // it.
  CDialog::OnInitDialog();
  m_tree.CreateImages();
  Build();
  return TRUE;
}

CKadelPrefSep* CKadelChannelDlg::Sep() const {
  CKadelPref* pref = m_core ? m_core->PeekPref() : nullptr;
  return pref ? pref->GetSep() : nullptr;
}

// Fills the tree and m_blocks afresh and ends on the basic part. It can run again, as the old
// contents are dropped first and the row dialog is created just once.
void CKadelChannelDlg::Build() {
  m_busy = true;
  m_blocks.RemoveAll();
  m_tree.DeleteAll();
  m_tree.InsertRoot(LoadText(kIdsOutput));
  m_tree.InsertBasicPart(LoadText(kIdsBasicPart));
  bool layered = false;
  const int tracks = m_core ? m_core->GetWrkTrkCount() : 0;
  if (tracks > 0) {
    m_tree.InsertLayerGroup(LoadText(kIdsLayers));
    // Work track 0 isn't listed as a part: a count of 4 gives parts for tracks 1 to 3.
    for (int t = 1; t < tracks; ++t) {
      const CString part = "Play Part" + Number(static_cast<long>(m_core->GetWrkTrkNo(t)));
      m_tree.InsertPart(part);
      for (int b = 0; b < m_core->GetWrkBlkCount(t); ++b) {
        m_tree.InsertVoice(part, "Play Voice" + Number(static_cast<long>(m_core->GetWrkBlkNo(t, b)) + 1));
        CKadelWrkBlk* blk = nullptr;
        m_core->GetMidBlk(t, b, &blk);
        if (blk) m_blocks.AddTail(blk);
        CKadelPasnData* data = nullptr;
        m_core->GetPasnData(t, b, &data);
        // More than one block means the voice has layers besides block 0, the one ShowVoice skips
        // in mode 0.
        if (data && data->GetBlkNum() > 1) layered = true;
      }
    }
  }
  m_tree.InsertCommonLayer(LoadText(kIdsCommonLayer));
  CKadelPasnCommon* common = nullptr;
  if (m_core) m_core->GetPasnCommon(&common);
  // The layer entries go only if there are neither common layers nor a layered voice; one of the
  // two is enough to keep both.
  if ((!common || common->GetBlkNum() == 0) && !layered) {
    m_tree.DeleteLayerGroup();
    m_tree.DeleteCommonLayer();
  }
  if (HTREEITEM root = m_tree.Root()) {
    m_tree.SelectItem(root);
    m_tree.Expand(root, TVE_EXPAND);
  }
  for (CStatic* c : {&m_partCaption, &m_portCaption, &m_channelCaption}) c->SetWindowText("");
  if (!m_layers && m_frame.GetSafeHwnd()) {
    m_layers = std::make_unique<CKadelLayerChDlg>();
    // Set before any rows are shown, since Add passes it on to each new entry.
    m_layers->SetClientCh(m_client);
    if (m_layers->Create(CKadelLayerChDlg::kTemplate, &m_frame)) {
      CRect r;
      m_layers->GetWindowRect(&r);
      m_layers->SetWindowPos(nullptr, 0, 0, r.Width() - 2, r.Height() - 2, SWP_NOMOVE | SWP_NOZORDER);
      m_layers->ShowWindow(SW_SHOW);
    }
  }
  if (CKadelPrefSep* sep = Sep(); sep && m_layers) {
    // Must come before SwitchView, which needs the entry list made by SetSep; the (-1, -1) call
    // then blanks the captions and rows.
    m_layers->SetSep(sep);
    SwitchView(-1, -1);
  }
  m_tree.SelectBasicPart();
  m_busy = false;
  // The selection made above was ignored because of m_busy, so its view is switched to by hand.
  SwitchView(-5, -5);
}

// Negative codes pick the overall views: -5 the main blocks with the common layers, -2 the main
// blocks alone, -4 the common layers. Two values from 0 up name a work track and a voice, so (2,
// 0) shows the layers of the first voice on track 2. Other pairs, such as a part without a voice,
// blank the captions and hide the rows.
void CKadelChannelDlg::SwitchView(int a, int b) {
  if (!m_core || !m_layers) return;
  const bool layerView = a == -4 || (a >= 0 && b >= 0);
  const bool known = a == -5 || a == -2 || layerView;
  m_partCaption.SetWindowText(known ? LoadText(layerView ? kIdsLayer : kIdsPart) : CString());
  m_portCaption.SetWindowText(known ? LoadText(kIdsPort) : CString());
  m_channelCaption.SetWindowText(known ? LoadText(kIdsChannel) : CString());
  if (a == -5 || a == -2) {
    if (m_blocks.IsEmpty()) return;
    if (a == -2) return m_layers->ShowBlocks(&m_blocks);
    CKadelPasnCommon* common = nullptr;
    m_core->GetPasnCommon(&common);
    return m_layers->ShowAll(&m_blocks, common);
  }
  if (a == -4) {
    CKadelPasnCommon* common = nullptr;
    m_core->GetPasnCommon(&common);
    return m_layers->ShowVoice(common, 1);
  }
  if (a >= 0 && b >= 0) {
    CKadelPasnData* data = nullptr;
    m_core->GetPasnData(a, b, &data);
    return m_layers->ShowVoice(data, 0);
  }
  m_layers->ShowVoice(nullptr, 0);
}

void CKadelChannelDlg::OnTreeSelChanged(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  if (m_busy) return;
  int part = 0, voice = 0;
  // -6 matches none of the views, so an empty selection clears the display.
  if (!m_tree.GetSelection(&part, &voice)) return SwitchView(-6, -6);
  // The tree counts the parts from 0; the first part is work track 1.
  if (part >= 0) ++part;
  SwitchView(part, voice);
}

}  // namespace zep::kadel::ui
