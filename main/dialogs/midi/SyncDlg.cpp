/*
 * Edits the song's sync words through dialog controls and hands them back on OK. OnInitDialog
 * loads the stored words into the lists, and FillMaster rebuilds one of those lists whenever the
 * clock source changes. The start offset exists as text in its edit box: each spin click and OK
 * parse it again, so no offset is kept in a member. OK first offers the words to the song and
 * stores them in the program if the song accepts.
 */
#include "main/dialogs/midi/SyncDlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "main/dialogs/SettingsApp.h"
#include "main/dialogs/midi/MidiDevPropPage.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/SpinButtonCtrl.h"

using namespace zep::dialogs;

namespace {
// Exclusive limits, indexed like the parts arrays. The frame limit is 30 whatever rate is
// selected.
constexpr int kLimits[4] = {24, 60, 60, 30};  // hours, minutes, seconds, frames
const char* const kFrames[] = {"24fps", "25fps", "30dfps", "30fps"};
struct MasterEntry {
  const char* text;
  int kind;
};

// The hours take five bits because OnOK puts the frame-rate index into the top three bits of the
// same word.
void Unpack(DWORD offset, int parts[4]) {
  parts[0] = static_cast<int>((offset >> 24) & 0x1F);
  parts[1] = static_cast<int>((offset >> 16) & 0xFF);
  parts[2] = static_cast<int>((offset >> 8) & 0xFF);
  parts[3] = static_cast<int>(offset & 0xFF);
}
DWORD Pack(const int parts[4]) {
  return static_cast<DWORD>(parts[0]) << 24 | static_cast<DWORD>(parts[1]) << 16 | static_cast<DWORD>(parts[2]) << 8 |
         static_cast<DWORD>(parts[3]);
}
CComboBox* Combo(CWnd* dlg, UINT id) { return static_cast<CComboBox*>(dlg->GetDlgItem(static_cast<int>(id))); }
// The selected entry's item data, or `none` without a selection.
int Selected(CComboBox* c, int none) {
  const int at = c ? c->GetCurSel() : CB_ERR;
  return at < 0 ? none : static_cast<int>(c->GetItemData(at));
}
// A value that is not listed, such as a device that is no longer open, selects the first entry.
void SelectData(CComboBox* c, int value) {
  for (int i = 0; c && i < c->GetCount(); ++i)
    if (static_cast<int>(c->GetItemData(i)) == value) {
      c->SetCurSel(i);
      return;
    }
  if (c) c->SetCurSel(0);
}
}  // namespace

BEGIN_MESSAGE_MAP(CSyncDlg, CDialog)
  ON_COMMAND_RANGE(kInternal, kMidiClock, &CSyncDlg::OnSource)
  ON_NOTIFY(UDN_DELTAPOS, kOffsetSpin, &CSyncDlg::OnOffsetSpin)
END_MESSAGE_MAP()

CSyncDlg::CSyncDlg(ISettingsApp* app, CWnd* parent) : CDialog(IDD, parent), m_app(app) {}

// Missing parts stay zero, so "5" is five hours and "1:75" becomes 01:59:00:00. Each number is
// reduced modulo 256 before it is held to its limit.
DWORD CSyncDlg::ParseOffset(const char* text) {
  int parts[4] = {0, 0, 0, 0};
  const char* p = text ? text : "";
  for (int i = 0; i < 4 && *p; ++i) {
    const int value = static_cast<int>(std::strtoul(p, nullptr, 10) % 256);
    parts[i] = value >= kLimits[i] ? kLimits[i] - 1 : value;
    const char* colon = std::strchr(p, ':');
    if (!colon) break;
    p = colon + 1;
  }
  return Pack(parts);
}

CString CSyncDlg::FormatOffset(DWORD offset) {
  int parts[4];
  Unpack(offset, parts);
  CString text;
  text.Format("%02d:%02d:%02d:%02d", parts[0], parts[1], parts[2], parts[3]);
  return text;
}

// Carries from the frames upwards: 00:00:59:29 goes up to 00:01:00:00, and 23:59:59:29 wraps to
// zero. The zero test keeps a step back from borrowing through all four parts to 23:59:59:29.
DWORD CSyncDlg::StepOffset(DWORD offset, bool up) {
  int parts[4];
  Unpack(offset, parts);
  if (up) {
    for (int i = 3; i >= 0; --i) {
      if (++parts[i] < kLimits[i]) break;
      parts[i] = 0;
    }
  } else if ((offset & 0x1FFFFFFF) != 0) {
    for (int i = 3; i >= 0; --i) {
      if (--parts[i] >= 0) break;
      parts[i] = kLimits[i] - 1;
    }
  }
  return Pack(parts);
}

BOOL CSyncDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const SyncWords sync = m_app->GetSyncSettings();
  DWORD offset = 0;
  // The mask drops the frame-rate bits; the rate list is set from GetMtcFrame instead.
  if (m_app->HasActiveSong()) offset = static_cast<DWORD>(m_app->GetSongSyncSettings().words[4]) & 0x1FFFFFFF;
  SetDlgItemText(kOffset, FormatOffset(offset));
  // The range is reversed, so the up arrow reports a negative delta, which OnOffsetSpin takes as
  // up.
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kOffsetSpin))) spin->SetRange32(100, 0);
  if (CComboBox* frame = Combo(this, kFrame)) {
    for (const char* f : kFrames) frame->AddString(f);
    frame->SetCurSel(m_app->GetMtcFrame());
  }
  for (auto [id, output, stored] : {std::tuple<UINT, bool, int>{kInDevice, false, sync.words[1]}, {kOutDevice, true, sync.words[3]}}) {
    CComboBox* c = Combo(this, id);
    if (!c) continue;
    c->SetItemData(c->AddString("---"), static_cast<DWORD_PTR>(-1));
    for (const OpenPort& port : m_app->GetOpenPortList(output))
      c->SetItemData(c->AddString(port.name.c_str()), static_cast<DWORD_PTR>(port.device));
    SelectData(c, stored);
  }
  const int source = sync.words[0] >= 0 && sync.words[0] <= 2 ? sync.words[0] : 0;
  CheckRadioButton(kInternal, kMidiClock, static_cast<int>(kInternal) + source);
  // The list must be filled for this source before the stored kind can be selected, since
  // FillMaster empties it.
  FillMaster(source);
  SelectData(Combo(this, kMaster), sync.words[2]);
  return TRUE;
}

// The entries depend on the source: four kinds for source 0, "None" and "MMC" for 1, just "None"
// for 2. The selection returns to "None" on each refill.
void CSyncDlg::FillMaster(int source) {
  static const MasterEntry kInternalKinds[] = {{"None", 0}, {"MTC", 1}, {"MIDI", 2}, {"MMC", 3}};
  static const MasterEntry kTimeCodeKinds[] = {{"None", 0}, {"MMC", 3}};
  CComboBox* c = Combo(this, kMaster);
  if (!c) return;
  c->ResetContent();
  const MasterEntry* first = source == 0 ? kInternalKinds : kTimeCodeKinds;
  const int count = source == 0 ? 4 : source == 1 ? 2 : 1;
  for (int i = 0; i < count; ++i) c->SetItemData(c->AddString(first[i].text), static_cast<DWORD_PTR>(first[i].kind));
  c->SetCurSel(0);
}

void CSyncDlg::OnSource(UINT id) { FillMaster(static_cast<int>(id - kInternal)); }

void CSyncDlg::OnOffsetSpin(NMHDR* nm, LRESULT* result) {
  const auto* ud = reinterpret_cast<NMUPDOWN*>(nm);
  CString text;
  GetDlgItemText(kOffset, text);
  SetDlgItemText(kOffset, FormatOffset(StepOffset(ParseOffset(text), ud->iDelta < 0)));
  *result = 1;  // the text is ours, not the spin's
}

void CSyncDlg::OnOK() {
  // Without a song, or unless it is stopped, OK does nothing and the dialog stays open.
  if (!m_app->HasActiveSong() || !SongIsStopped(m_app)) return;
  SyncWords sync = m_app->GetSyncSettings();
  for (int source = 0; source < 3; ++source)
    if (IsDlgButtonChecked(static_cast<int>(kInternal) + source)) sync.words[0] = source;
  // A list without a selection keeps the stored word.
  sync.words[1] = Selected(Combo(this, kInDevice), sync.words[1]);
  sync.words[2] = Selected(Combo(this, kMaster), sync.words[2]);
  sync.words[3] = Selected(Combo(this, kOutDevice), sync.words[3]);
  CString text;
  GetDlgItemText(kOffset, text);
  const int frame = Combo(this, kFrame) ? Combo(this, kFrame)->GetCurSel() : CB_ERR;
  DWORD offset = ParseOffset(text);
  // The rate index goes above the hours: index 3 with 01:00:00:00 gives 0x61000000.
  if (frame >= 0) offset |= static_cast<DWORD>(frame) << 29;
  sync.words[4] = static_cast<INT>(offset);
  sync.words[5] = 0;
  // What the song refused (no engine, or the engine refused) is not kept either.
  if (m_app->SongSetSyncSettings(sync)) {
    m_app->SetMtcFrame(frame >= 0 ? frame : 3);
    m_app->SetSyncSettings(sync);
  }
  // The dialog closes with IDOK even when the song refused the settings.
  EndDialog(IDOK);
}

INT_PTR RunSyncDlg(ISettingsApp* app, CWnd* parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CSyncDlg dialog(app, parent);
  return dialog.DoModal();
}
