/*
 * Runs the tablature dialog on the caller's copy of variation, channels and tunings, keeping the
 * edit controls and those members in step until OK writes them back. Opening fills the controls
 * from the members; after that the combo box reloads the tunings and hands out channels, and the
 * spin buttons step one string at a time. Channels live in the edit text until OK, while tunings
 * are also kept in m_tunings because the text is a note name that has to be formatted and parsed.
 * OK checks local copies first, so a refused or cancelled dialog leaves the caller's channels
 * untouched.
 */
#include "plugins/staff/dialogs/TabSettingDlg.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "plugins/staff/plugin/NoteNames.h"

namespace {
// Notes end at 127, so bit 0x80 marks a missing string and is what the code below tests.
constexpr BYTE kNone = 128;
// Rows follow kVariationNames and the combo index. Missing strings sit at the end of a row, so a
// string count is enough to tell which entries are in use; TabStringCount must agree with the
// rows.
constexpr BYTE kTunings[kTabVariations][kTabStrings] = {
    {64, 59, 55, 50, 45, 40}, {62, 57, 54, 50, 45, 38}, {64, 59, 56, 52, 47, 40},       {62, 59, 55, 50, 43, 38},
    {64, 61, 57, 52, 45, 40}, {63, 59, 54, 51, 47, 42}, {64, 59, 55, 50, 45, 38},       {62, 57, 55, 50, 45, 38},
    {43, 38, 33, 28, kNone, kNone}, {48, 43, 38, 33, 28, kNone}, {47, 43, 38, 33, 28, kNone}, {43, 38, 33, 28, 23, kNone},
    {48, 43, 38, 33, 28, 23},
};
const char* const kVariationNames[kTabVariations] = {"Standard", "Open D", "Open E",      "Open G",      "Open A",     "Open B", "Drop D",
                                                     "DADGAD",   "Bass 4", "Bass high C", "Bass high B", "Bass low B", "Bass 6"};
// String 2 has its channel edit at 24241 + 4 = 24245 and its spin at 24246.
int ChannelEdit(int string) { return static_cast<int>(IDC_TAB_CHANNEL) + 2 * string; }
int TuningEdit(int string) { return static_cast<int>(IDC_TAB_TUNING) + 2 * string; }
}  // namespace

// Out-of-range numbers are clamped: -1 gives row 0 and 20 gives row 12. The pointer is to static
// storage.
const BYTE* TabTuning(int variation) { return kTunings[std::clamp(variation, 0, kTabVariations - 1)]; }

int TabStringCount(int variation) { return variation == 8 ? 4 : variation >= 9 && variation <= 11 ? 5 : 6; }

// Text such as "--" converts to 0 and so counts as no channel, as does "17".
int CTabSettingDlg::ChannelShown(int string) {
  CString text;
  GetDlgItemText(ChannelEdit(string), text);
  const int channel = std::atoi(text);
  return channel >= 1 && channel <= 16 ? channel : 0;
}

void CTabSettingDlg::ShowTuning(int string) {
  CString text;
  FormatNoteName(m_tunings[string], text, m_middleCIsC3);
  SetDlgItemText(TuningEdit(string), text);
}

void CTabSettingDlg::EnableString(int string, BOOL enable) {
  for (int id : {ChannelEdit(string), ChannelEdit(string) + 1, TuningEdit(string), TuningEdit(string) + 1})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable);
}

BOOL CTabSettingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* variations = static_cast<CComboBox*>(GetDlgItem(IDC_TAB_VARIATION));
  for (const char* name : kVariationNames) variations->AddString(name);
  // Setting the selection in code sends no CBN_SELCHANGE, so ChooseVariation does not run here and
  // the caller's own tunings survive.
  variations->SetCurSel(m_variation);
  for (int i = 0; i < kTabStrings; ++i) {
    static_cast<CSpinButtonCtrl*>(GetDlgItem(ChannelEdit(i) + 1))->SetRange32(1, 16);
    static_cast<CSpinButtonCtrl*>(GetDlgItem(TuningEdit(i) + 1))->SetRange32(0, 127);
    m_channels[i] = std::min<BYTE>(m_channels[i], 15);
    if (m_tunings[i] & 0x80) m_tunings[i] = 127;
    SetDlgItemInt(ChannelEdit(i), m_channels[i] + 1u);
    ShowTuning(i);
    // The "--" replaces only the text; the members of an unused string keep their values.
    if (i >= TabStringCount(m_variation)) {
      SetDlgItemText(ChannelEdit(i), "--");
      SetDlgItemText(TuningEdit(i), "--");
      EnableString(i, FALSE);
    }
  }
  CheckDlgButton(IDC_TAB_SPLIT, BST_UNCHECKED);
  return TRUE;
}

// The combo box reports -1 when nothing is selected, which the range test drops.
void CTabSettingDlg::ChooseVariation(int variation) {
  if (variation < 0 || variation >= kTabVariations) return;
  for (int i = 0; i < kTabStrings; ++i) {
    const BYTE open = kTunings[variation][i];
    if (open & 0x80) {
      // The channel edit keeps its text here, which is why it still counts as taken below.
      SetDlgItemText(TuningEdit(i), "--");
      EnableString(i, FALSE);
      continue;
    }
    EnableString(i, TRUE);
    m_tunings[i] = open;
    ShowTuning(i);
  }
  m_variation = static_cast<BYTE>(variation);
  // Strings without a channel get the next free one; the channels shown on strings out of use
  // count as taken too.
  std::vector<int> taken;
  for (int i = 0; i < kTabStrings; ++i)
    if (const int c = ChannelShown(i)) taken.push_back(c);
  auto isTaken = [&](int c) { return std::find(taken.begin(), taken.end(), c) != taken.end(); };
  for (int i = 0; i < kTabStrings; ++i) {
    if ((kTunings[variation][i] & 0x80) || ChannelShown(i)) continue;
    // Continues after the last channel taken: with 1 to 4 shown, strings 4 and 5 get 5 and 6. If
    // the last one is 16, 17 is out of range and the search restarts from the lowest free channel.
    int channel = taken.empty() ? 1 : taken.back() + 1;
    if (channel < 1 || channel > 16 || isTaken(channel)) {
      channel = 0;
      for (int c = 1; c <= 16 && !channel; ++c)
        if (!isTaken(c)) channel = c;
    }
    if (!channel) continue;
    SetDlgItemInt(ChannelEdit(i), static_cast<UINT>(channel));
    taken.push_back(channel);
  }
}

BOOL CTabSettingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_TAB_VARIATION && HIWORD(wParam) == CBN_SELCHANGE) {
    ChooseVariation(static_cast<CComboBox*>(GetDlgItem(IDC_TAB_VARIATION))->GetCurSel());
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CTabSettingDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->code == UDN_DELTAPOS) {
    const int delta = reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta;
    for (int i = 0; i < kTabStrings; ++i) {
      if (hdr->idFrom == static_cast<UINT_PTR>(ChannelEdit(i) + 1)) {
        CString text;
        GetDlgItemText(ChannelEdit(i), text);
        // An edit showing "--" reads as 0, and the clamp brings any result back into 1-16.
        const int channel = std::clamp(std::atoi(text) + delta, 1, 16);
        SetDlgItemInt(ChannelEdit(i), static_cast<UINT>(channel));
        static_cast<CSpinButtonCtrl*>(GetDlgItem(ChannelEdit(i) + 1))->SetPos(channel);
        if (pResult) *pResult = 0;
        return TRUE;
      }
      if (hdr->idFrom == static_cast<UINT_PTR>(TuningEdit(i) + 1)) {
        CString text;
        GetDlgItemText(TuningEdit(i), text);
        // A note typed by hand is taken over before the step. Text that gives no note in 0-127
        // steps from the stored one instead.
        const int typed = ParseNoteName(text, m_middleCIsC3);
        if (typed >= 0 && typed <= 127) m_tunings[i] = static_cast<BYTE>(typed);
        // The up arrow lowers the note.
        if (delta < 0 && m_tunings[i] <= 126) ++m_tunings[i];
        else if (delta >= 0 && m_tunings[i] > 0) --m_tunings[i];
        ShowTuning(i);
        // A nonzero result stops the spin control from moving by itself; m_tunings holds the
        // position.
        if (pResult) *pResult = 1;
        return TRUE;
      }
    }
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

void CTabSettingDlg::OnOK() {
  BYTE channels[kTabStrings], tunings[kTabStrings];
  for (int i = 0; i < kTabStrings; ++i) {
    CString text;
    GetDlgItemText(ChannelEdit(i), text);
    // Unused strings read as channel 1 here, but they are neither compared nor stored.
    const int channel = std::clamp(std::atoi(text), 1, 16);
    channels[i] = static_cast<BYTE>(channel - 1);
    GetDlgItemText(TuningEdit(i), text);
    const int note = ParseNoteName(text, m_middleCIsC3);
    tunings[i] = static_cast<BYTE>(note < 0 ? 0 : std::min(note, 127));
  }
  const int strings = TabStringCount(m_variation);
  // Two strings on one channel could not be told apart by channel, so OK is refused and the dialog
  // stays open with the members unchanged.
  for (int a = 0; a < strings; ++a)
    for (int b = a + 1; b < strings; ++b)
      if (channels[a] == channels[b]) {
        CString text, caption;
        text.LoadString(IDS_SAME_CHANNEL);
        caption.LoadString(502);
        MessageBox(text, caption, MB_OK | MB_ICONEXCLAMATION);
        return;
      }
  // Strings the variation does not have keep what they held.
  std::copy(channels, channels + strings, m_channels);
  std::copy(tunings, tunings + strings, m_tunings);
  // Without the tick m_split keeps the value the caller gave it.
  if (IsDlgButtonChecked(IDC_TAB_SPLIT) == BST_CHECKED) m_split = 1;
  CDialog::OnOK();
}

BOOL CTabNoSplitDlg::OnInitDialog() {
  // The base call creates the controls and unticks the box, so it has to come before the box is
  // disabled.
  const BOOL result = CTabSettingDlg::OnInitDialog();
  if (CWnd* split = GetDlgItem(IDC_TAB_SPLIT)) split->EnableWindow(FALSE);
  return result;
}
