/*
 * Edits a private copy of one track's record, m_data, and writes it back to the song. OnInitDialog
 * fills the copy, each button lets a track column change it, and OnOK adds the edit fields and
 * stores it as an undoable edit; a type change is stored at once. m_valid is set only when the
 * record could be read, and without it the buttons do nothing and OnOK stores nothing. The layout
 * follows the track type, so LayOut runs again after each button click.
 */
#include "main/shell/TrackPropertyPage.h"

#include <cstdlib>
#include <strings.h>

#include "main/appstate/SongEdit.h"
#include "main/dialogs/editing/ToneGenDetailDlg.h"
#include "main/shell/BrevanoApp.h"
#include "main/song/BrevanoDoc.h"
#include "main/trackwin/TrkColumns.h"

namespace {
// A model's set-up files through the tone generator detail dialog, unshown.
class CDetailSetupFiles : public IToneGenSetupFiles {
 public:
  explicit CDetailSetupFiles(ISettingsApp* app) : m_app(app) {}
  std::vector<std::string> List(const std::array<DWORD, 4>& model, std::string* current) override {
    CToneGenDetailDlg detail(m_app);
    detail.m_toneGenerator = model;
    std::vector<std::string> files;
    detail.ListFiles(&files);
    *current = detail.m_fileName;
    return files;
  }
  void Choose(const std::array<DWORD, 4>& model, const std::string& name) override {
    CToneGenDetailDlg detail(m_app);
    detail.m_toneGenerator = model;
    detail.LoadSetup();
    detail.SetFile(name);
  }

 private:
  // Not owned; each call passes it to a new dialog object, so it has to outlive this one.
  ISettingsApp* m_app;
};

}  // namespace

// Models are appended to the caller's list, while the details are replaced. `files` may be null
// when the set-up files are not wanted.
void CBrevanoApp::GetToneGenModels(std::vector<ToneGenModel>* models, std::vector<std::array<DWORD, 4>>* details,
                                   std::unique_ptr<IToneGenSetupFiles>* files) {
  for (const ToneGeneratorEntry& e : ToneGenerators()) models->push_back({e.name, e.group, e.id});
  *details = ToneGeneratorDetails();
  if (files) *files = std::make_unique<CDetailSetupFiles>(GetSettingsApp());
}

namespace {
constexpr UINT kSheetCaption = 169;
constexpr int kOffsetUnits = 10000;  // 100-ns units in a millisecond
constexpr UINT kEffectLabels[4] = {1124, 1125, 1126, 1127};
}  // namespace

CTrkPropPage::CTrkPropPage() : CPropertyPage(kTemplate) {}
CTrkPropPage::~CTrkPropPage() = default;

// The table must keep the order of Slot, with the four effect buttons last: slot 6, kEffectSlot,
// gives 1119. The index is not checked.
UINT CTrkPropPage::ButtonOf(int slot) {
  static constexpr UINT ids[kSlots] = {kType, kChannel, kPort, kParameter, kSource, kAudioType, 1119, 1120, 1121, 1122};
  return ids[slot];
}

void CTrkPropPage::ApplyTransposeText(const char* text, TrackData* data) {
  if (strcasecmp(text, "Off") == 0) {
    data->transposeOn = 0;
    return;
  }
  // Text with no leading number reads as 0 and still switches transposition on; "50" becomes 36.
  long v = std::strtol(text, nullptr, 10);
  if (v < -kTransposeLimit) v = -kTransposeLimit;
  if (v > kTransposeLimit) v = kTransposeLimit;
  data->transpose = static_cast<int>(v);
  data->transposeOn = 1;
}

void CTrkPropPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, kOffsetSpin, m_offsetSpin);
  DDX_Control(pDX, kTransposeSpin, m_transposeSpin);
  DDX_Check(pDX, kRecord, m_record);
  DDX_Check(pDX, kSolo, m_solo);
  DDX_Check(pDX, kMute, m_mute);
  DDX_Text(pDX, kName, m_name);
  DDX_Text(pDX, kTranspose, m_transpose);
  DDX_Text(pDX, kOffset, m_offset);
  // Has to follow the DDX_Text of the same field directly, since a failed check goes back to the
  // control exchanged last.
  DDV_MinMaxInt(pDX, m_offset, -kOffsetLimit, kOffsetLimit);
}

void CTrkPropPage::Attach(int slot, std::unique_ptr<CTrkColumn> column) {
  Attach(slot, column.get());
  // Ownership is taken after the other overload has run, because that one empties m_owned[slot]
  // and would destroy the new column.
  m_owned[slot] = std::move(column);
}

void CTrkPropPage::Attach(int slot, CTrkColumn* column) {
  column->m_song = m_pDoc;
  // The slot points to the new column before the old one is destroyed, so m_columns never keeps a
  // dangling pointer.
  m_columns[slot] = column;
  m_owned[slot].reset();
  Refresh(slot);
}

void CTrkPropPage::Refresh(int slot) {
  // The text comes from m_data, so the button shows changes not yet stored in the song.
  if (m_columns[slot]) SetDlgItemText(ButtonOf(slot), m_columns[slot]->GetText(m_data).c_str());
}

void CTrkPropPage::ShowEffects(bool show) {
  for (int i = 0; i < 4; ++i) {
    if (CWnd* w = GetDlgItem(ButtonOf(kEffectSlot + i))) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (CWnd* w = GetDlgItem(kEffectLabels[i])) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}

// Moves only the right edges; a button whose left edge is at or beyond `right` keeps its size.
void CTrkPropPage::AlignRight(int right) {
  for (UINT id : {kParameter, kSource, kAudioType}) {
    CWnd* w = GetDlgItem(id);
    if (!w) continue;
    CRect r;
    w->GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, but MoveWindow takes a child's position in the
    // parent's client area.
    ScreenToClient(&r);
    if (right > r.left) w->MoveWindow(r.left, r.top, right - r.left, r.Height());
  }
}

void CTrkPropPage::LayOut() {
  CRect edge;
  // Audio tracks get input and stereo columns and no effects; other types get tone generator and
  // voice columns with the four effects. Each run replaces the columns in the source and audio
  // type slots.
  m_audioLayout = m_data.type == TRACK_AUDIO;
  if (m_audioLayout) {
    SetDlgItemText(kSourceLabel, m_sourceText);
    SetDlgItemText(kAudioTypeLabel, m_audioTypeText);
    ShowEffects(false);
    Attach(kSourceSlot, std::make_unique<CTrkInputColumn>(0));
    Attach(kAudioTypeSlot, std::make_unique<CTrkStereoColumn>(0));
    if (CWnd* port = GetDlgItem(kPort)) port->GetWindowRect(&edge), ScreenToClient(&edge), AlignRight(edge.right);
    return;
  }
  CString text;
  text.LoadString(kGeneratorLabel);
  SetDlgItemText(kSourceLabel, text);
  text.LoadString(kVoiceLabel);
  SetDlgItemText(kAudioTypeLabel, text);
  ShowEffects(true);
  auto tone = std::make_unique<CTrkToneGenColumn>(0);
  tone->m_followApp = true;
  Attach(kSourceSlot, std::move(tone));
  // The shared voice item is attached without ownership, so closing the page leaves it alive.
  if (m_voiceItem) Attach(kAudioTypeSlot, m_voiceItem);
  else Attach(kAudioTypeSlot, std::make_unique<CTrkVoiceColumn>(0));
  if (CWnd* label = GetDlgItem(kEffect1Label)) label->GetWindowRect(&edge), ScreenToClient(&edge), AlignRight(edge.left - 10);
}

BOOL CTrkPropPage::OnInitDialog() {
  // The base call runs DoDataExchange, which binds the spin controls used further down.
  CPropertyPage::OnInitDialog();
  // The template's labels are saved before LayOut can overwrite them, so that a later change to
  // audio can bring them back.
  GetDlgItemText(kSourceLabel, m_sourceText);
  GetDlgItemText(kAudioTypeLabel, m_audioTypeText);
  if (!m_pDoc) return TRUE;
  CSongEdit read(m_pDoc, 0);
  if (!read.IsOpen() || !m_pDoc->GetTrackData(m_track, &m_data)) return TRUE;
  m_valid = true;
  LayOut();
  SetDlgItemText(kNumber, std::to_string(m_data.number).c_str());
  Attach(kChannelSlot, std::make_unique<CTrkChannelColumn>(0));
  Attach(kPortSlot, std::make_unique<CTrkPortColumn>(0));
  Attach(kTypeSlot, std::make_unique<CTrkTypeColumn>(0));
  Attach(kParameterSlot, std::make_unique<CTrkParameterColumn>(0));
  for (int i = 0; i < 4; ++i) Attach(kEffectSlot + i, std::make_unique<CTrkInsertColumn>(0, i + 1, m_track, false));
  m_offsetSpin.SetRange32(-kOffsetLimit, kOffsetLimit);
  // The spin range goes one step below the lowest transpose value: -37 stands for "Off".
  m_transposeSpin.SetRange32(kTransposeOff, kTransposeLimit);
  m_transposeSpin.SetPos32(m_data.transposeOn ? m_data.transpose : kTransposeOff);
  m_name = m_data.name.c_str();
  m_record = m_data.record ? 1 : 0;
  m_solo = m_data.solo ? 1 : 0;
  m_mute = m_data.mute ? 1 : 0;
  m_transpose = m_data.transposeOn ? CString(std::to_string(m_data.transpose).c_str()) : CString("Off");
  // The record holds 100-ns units and the field milliseconds: 250000 shows as 25, and OnOK
  // multiplies it back.
  m_offset = m_data.playOffset / kOffsetUnits;
  m_offsetSpin.SetPos32(m_offset);
  // Copies the members to the controls, so it has to come after they are all set.
  UpdateData(FALSE);
  return TRUE;
}

void CTrkPropPage::OnColumnClick(int slot) {
  CTrkColumn* column = m_columns[slot];
  if (!column) return;
  CRect r;
  GetDlgItem(ButtonOf(slot))->GetWindowRect(&r);
  ScreenToClient(&r);
  const BOOL changed = column->OnClick(this, r.left, r.top, &m_data);
  // One column's click may change data that others show, so these buttons are all read again.
  for (int s : {kChannelSlot, kPortSlot, kTypeSlot, kParameterSlot, kSourceSlot, kAudioTypeSlot}) Refresh(s);
  // LayOut may destroy the column that was just clicked; `column` must not be used after this.
  LayOut();
  if (!m_audioLayout)
    for (int i = 0; i < 4; ++i) Refresh(kEffectSlot + i);
  CancelToClose();
  // A type change reaches the song at once: the page's layout already follows it.
  if (slot == kTypeSlot && changed) {
    CSongEdit edit(m_pDoc, 1, MakeUndoNameId(kUndoName));
    // The returned position replaces m_track, so that OnOK later writes to the track as it is now
    // placed.
    if (edit.IsOpen()) m_track = m_pDoc->SetTrackData(m_track, &m_data, TRUE);
  }
}

BOOL CTrkPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == BN_CLICKED && m_valid)
    for (int s = 0; s < kSlots; ++s)
      if (ButtonOf(s) == id) {
        OnColumnClick(s);
        return TRUE;
      }
  // The id range works because name, offset and transpose have consecutive ids, 1024 to 1026.
  if ((code == BN_CLICKED && (id == kRecord || id == kSolo || id == kMute)) ||
      (code == EN_CHANGE && id >= kName && id <= kTranspose))
    SetModified(TRUE);
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CTrkPropPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
  if (nm && nm->hdr.code == UDN_DELTAPOS && nm->hdr.idFrom == kTransposeSpin) {
    // The notification comes before the spin moves, so the new position is worked out here. From
    // -36 one step down gives -37 and shows "Off"; from 36 one step up stays at 36. Result 0 lets
    // the spin move.
    int pos = nm->iPos + nm->iDelta;
    if (pos < -kTransposeLimit) SetDlgItemText(kTranspose, "Off");
    else SetDlgItemText(kTranspose, std::to_string(pos > kTransposeLimit ? kTransposeLimit : pos).c_str());
    if (result) *result = 0;
    return TRUE;
  }
  return CPropertyPage::OnNotify(wParam, lParam, result);
}

void CTrkPropPage::OnOK() {
  // A field that fails its check, such as an offset of 1500, ends here with nothing stored and the
  // base OnOK not called.
  if (!UpdateData(TRUE)) return;
  if (m_valid) {
    m_data.name = static_cast<LPCTSTR>(m_name);
    m_data.mute = m_mute;
    m_data.playOffset = m_offset * kOffsetUnits;
    m_data.solo = m_solo;
    m_data.record = m_record;
    ApplyTransposeText(m_transpose, &m_data);
    CSongEdit edit(m_pDoc, 1, MakeUndoNameId(kUndoName));
    if (edit.IsOpen()) m_track = m_pDoc->SetTrackData(m_track, &m_data, TRUE);
  }
  CPropertyPage::OnOK();
}

INT_PTR RunTrackPropertySheet(CWnd* parent, CBrevanoDoc* song, POSITION track, CTrkVoiceColumn* voiceItem) {
  // The page is declared before the sheet and so outlives it. Its song and track must be set
  // before DoModal, since OnInitDialog reads them.
  CTrkPropPage page;
  page.m_pDoc = song;
  page.m_track = track;
  page.m_voiceItem = voiceItem;
  CPropertySheet sheet(kSheetCaption, parent);
  sheet.AddPage(&page);
  return sheet.DoModal();
}
