/*
 * Lets the user assign tone generators to port channels on private copies of the ports.
 * OnInitDialog makes the copies and fills both lists, with item data leading from a list item back
 * to its record or generator. The two selection handlers keep the lists in step: choosing channels
 * shows their common generator, and choosing a generator writes it to the selected channels. Until
 * OnOK the document is only read, so a cancelled dialog leaves it as it was.
 */
#include "plugins/list/ToneMapDlg.h"

#include <algorithm>

#include "plugins/list/ListDoc.h"

namespace {
// Item data of a port channel: the port's key in the document's map and the channel below it.
constexpr int kChannelBits = 4;
}  // namespace

BEGIN_MESSAGE_MAP(CToneMapDlg, CDialog)
  ON_LBN_SELCHANGE(CToneMapDlg::kPortChannels, &CToneMapDlg::OnPortChannelSelection)
  ON_LBN_SELCHANGE(CToneMapDlg::kToneGenerators, &CToneMapDlg::OnToneGeneratorSelection)
  ON_WM_PAINT()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

void CToneMapDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kPortChannels, m_ports);
  DDX_Control(pDX, kToneGenerators, m_generators);
}

BOOL CToneMapDlg::OnInitDialog() {
  // The base class runs DoDataExchange, which attaches the list boxes; they cannot be filled
  // before that.
  CDialog::OnInitDialog();
  for (const auto& [port, key] : m_doc->ListPortsById()) {
    m_working[key] = std::make_unique<list::CListPort>(*port);
    for (int c = 0; c < 16; ++c) {
      CString text;
      text.Format("%s : Ch %d", static_cast<LPCTSTR>(port->m_name), c + 1);
      const int at = m_ports.ListBoxAddStringWide(text);
      // Key 3 with c = 5 gives 3 * 16 + 5 = 53, shown as "Ch 6"; Record gets 53 >> 4 = 3 and 53 &
      // 15 = 5 back.
      if (at >= 0) m_ports.SetItemData(at, (static_cast<DWORD_PTR>(key) << kChannelBits) | static_cast<DWORD_PTR>(c));
    }
  }
  for (size_t i = 0; i < m_doc->m_toneGenerators.size(); ++i) {
    const int at = m_generators.ListBoxAddStringWide(m_doc->m_toneGenerators[i].name);
    if (at >= 0) m_generators.SetItemData(at, i);
  }
  return TRUE;
}

// The pointer leads into the working copy, so writing through it changes what OnOK hands over.
list::ToneId* CToneMapDlg::Record(int item) {
  const DWORD_PTR data = m_ports.GetItemData(item);
  const auto it = m_working.find(static_cast<WORD>(data >> kChannelBits));
  return it == m_working.end() ? nullptr : &it->second->m_channels[data & 15];
}

void CToneMapDlg::OnPortChannelSelection() {
  std::vector<list::ToneId> chosen;
  for (int i = 0; i < m_ports.GetCount(); ++i)
    if (m_ports.GetSel(i) > 0)
      if (const list::ToneId* r = Record(i)) chosen.push_back(*r);
  int select = -1;
  // The generator is shown only when all the selected channels agree; otherwise, or with nothing
  // selected, select stays -1 and SetCurSel clears the list's selection.
  const bool same = !chosen.empty() && std::all_of(chosen.begin(), chosen.end(), [&](const list::ToneId& t) {
    return t == chosen.front();
  });
  for (int i = 0; same && select < 0 && i < m_generators.GetCount(); ++i) {
    const DWORD_PTR at = m_generators.GetItemData(i);
    if (at < m_doc->m_toneGenerators.size() && m_doc->m_toneGenerators[at].id == chosen.front()) select = i;
  }
  m_generators.SetCurSel(select);
  RedrawLines();
}

void CToneMapDlg::OnToneGeneratorSelection() {
  const int chosen = m_generators.GetCurSel();
  // No selection is turned into an index past the end, so the one range check below covers both
  // cases.
  const DWORD_PTR at = chosen < 0 ? m_doc->m_toneGenerators.size() : m_generators.GetItemData(chosen);
  if (at >= m_doc->m_toneGenerators.size()) return;
  const list::ToneId id = m_doc->m_toneGenerators[at].id;
  for (int i = 0; i < m_ports.GetCount(); ++i)
    if (m_ports.GetSel(i) > 0)
      if (list::ToneId* r = Record(i)) *r = id;
  RedrawLines();
}

std::vector<ToneLine> CToneMapDlg::Lines() {
  return ToneLines(this, {&m_ports}, m_generators, m_generators.GetCurSel(), 1);
}

void CToneMapDlg::RedrawLines() {
  if (!m_hWnd) return;
  const CRect left = DialogChildRect(this, m_ports), right = DialogChildRect(this, m_generators);
  // Covers the strip between the two lists, with 2 pixels more above and below the taller extent.
  CRect gap(left.right, std::min(left.top, right.top) - 2, right.left, std::max(left.bottom, right.bottom) + 2);
  InvalidateRect(&gap, TRUE);
  UpdateWindow();
}

void CToneMapDlg::OnPaint() {
  CPaintDC dc(this);
  // The lines are worked out anew at each paint, so after a scroll or a new selection a repaint is
  // enough.
  DrawToneLines(dc, Lines());
}

void CToneMapDlg::OnVScroll(UINT, UINT, CScrollBar*) { RedrawLines(); }

void CToneMapDlg::OnOK() {
  list::CMidiPortMap& ports = m_doc->GetPortMap();
  std::vector<WORD> keys;
  for (const auto& [key, port] : ports.Ports()) keys.push_back(key);
  for (WORD key : keys) {
    if (auto it = m_working.find(key); it != m_working.end()) {
      // The map takes over the copy and deletes the document's former port, so earlier pointers to
      // that port are no longer valid. The emptied slot is then removed from m_working.
      ports.Replace(key, it->second.release());
      m_working.erase(it);
    }
    // Runs after the replacement so that the tone map takes the new channels; the key came from
    // this map, so Lookup finds a port.
    m_doc->m_toneMap.TakePort(*ports.Lookup(key));
  }
  m_doc->m_toneMapChanged = TRUE;
  CDialog::OnOK();
}
