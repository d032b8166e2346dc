/*
 * Assigns a tone-generator model to MIDI output channels and soft synthesizer channels.
 * OnInitDialog copies the port and synthesizer records into maps, and the item data of the two
 * channel lists leads back to those copies. Selecting channels shows the model they share;
 * selecting a model writes its four-word identifier into the records of the selected channels.
 * Nothing reaches the program's records until OnOK passes the copies on. The lines between the
 * lists are computed anew at each paint, so a selection change just has to invalidate the strip.
 */
#include "main/dialogs/midi/ToneGeneratorDlg.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "interfaces/PlugScan.h"
#include "main/dialogs/SettingsApp.h"
#include "main/dialogs/midi/MidiDevPropPage.h"
#include "main/dialogs/editing/ToneGenDetailDlg.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {
using zep::dialogs::TakeTaskText;
}  // namespace

BEGIN_MESSAGE_MAP(CToneGeneratorDlg, CDialog)
  ON_LBN_SELCHANGE(kPorts, &CToneGeneratorDlg::OnPortSelection)
  ON_LBN_SELCHANGE(kSynths, &CToneGeneratorDlg::OnSynthSelection)
  ON_LBN_SELCHANGE(kModels, &CToneGeneratorDlg::OnModelSelection)
  ON_BN_CLICKED(kDetail, &CToneGeneratorDlg::OnDetail)
  ON_WM_PAINT()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

CToneGeneratorDlg::CToneGeneratorDlg(ISettingsApp* app, CWnd* parent) : CDialog(IDD, parent), m_app(app) {}
CToneGeneratorDlg::~CToneGeneratorDlg() = default;

void CToneGeneratorDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kPorts, m_portList);
  DDX_Control(pDX, kSynths, m_synthList);
  DDX_Control(pDX, kModels, m_modelList);
}

BOOL CToneGeneratorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* detail = GetDlgItem(kDetail)) detail->EnableWindow(FALSE);
  CMidiPortMap* ports = m_app->GetMidiPortMap(true);
  // An open port whose key is not in the port map is left out of both the list and m_ports, so OK
  // does not pass it on.
  for (const OpenPort& open : m_app->GetOpenPortList(true)) {
    CMidiPort* source = ports ? ports->Lookup(static_cast<WORD>(open.key)) : nullptr;
    if (!source) continue;
    const DWORD device = static_cast<DWORD>(open.device);
    m_ports[device] = std::make_unique<CMidiPort>(source->m_data);
    // Set when the list box refuses a string; the remaining channels and ports are then skipped.
    bool full = false;
    for (int c = 0; c < 16 && !full; ++c) {
      CString text;
      text.Format("%s : Ch %d", open.name.c_str(), c + 1);
      const int at = m_portList.ListBoxAddStringWide(text);
      full = at < 0;
      // Device 2 on channel index 9 is stored as 0x90000002, so a device number has to fit in 28
      // bits. PortRecords takes the value apart again.
      if (!full) m_portList.SetItemData(at, device | (static_cast<DWORD_PTR>(c) << kChannelShift));
    }
    if (full) break;
  }
  FillModels();
  // Maps of synthesizers that the scan below does not list are loaded too, so OnOK hands them back
  // unchanged.
  for (const SoftSynthToneMap& m : m_app->GetSoftSynthToneMaps()) m_synths[m.uniqueId] = m;
  LONG count = 0;
  IPlugScan* scan = m_app->GetPlugScan();
  if (scan && SUCCEEDED(scan->GetCount(PLUGSCAN_VST_INSTRUMENT, &count)))
    for (LONG i = 0; i < count; ++i) {
      tagAUDIOPLUGINFO info{};
      if (FAILED(scan->GetPlugInfo(PLUGSCAN_VST_INSTRUMENT, i, &info, PLUGINFO_NAME | PLUGINFO_PATH))) continue;
      const std::string name = TakeTaskText(info.name);
      TakeTaskText(info.vst.path);
      const DWORD id = static_cast<DWORD>(info.vst.uniqueId);
      for (int c = 0; c < 16; ++c) {
        CString text;
        text.Format("%s : Ch %d", name.c_str(), c + 1);
        const int at = m_synthList.ListBoxAddStringWide(text);
        if (at < 0) break;
        // The list box holds a raw pointer to this object. Each one is allocated separately so
        // that its address stays valid while the vector grows.
        m_synthItems.push_back(std::make_unique<SynthChannel>(SynthChannel{id, c}));
        m_synthList.SetItemDataPtr(at, m_synthItems.back().get());
      }
      // A synthesizer without a stored map gets an entry here; without it SynthRecords would
      // return null and a chosen model would have nowhere to go.
      if (!m_synths.count(id)) m_synths[id].uniqueId = id;
    }
  return TRUE;
}

// The list's item data points into m_modelIds, so the list is emptied before the vector is
// cleared. All identifiers are pushed before the first pointer is taken, because a growing vector
// would move them.
void CToneGeneratorDlg::FillModels() {
  m_modelList.ResetContent();
  const std::vector<ToneGeneratorEntry> models = m_app->GetToneGenerators();
  m_modelIds.clear();
  for (const ToneGeneratorEntry& m : models) m_modelIds.push_back(m.id);
  for (const ToneGeneratorEntry& m : models) m_modelList.ListBoxAddStringWide(m.name.c_str());
  // The list is sorted: each entry takes the next model of its name that has no entry yet.
  std::vector<bool> given(models.size(), false);
  for (int i = 0; i < m_modelList.GetCount(); ++i) {
    CString text;
    m_modelList.GetText(i, text);
    for (size_t n = 0; n < models.size(); ++n) {
      // The given flags let two models with the same name each get their own identifier: the first
      // such entry takes the first model, the next entry the second.
      if (given[n] || models[n].name != static_cast<LPCTSTR>(text)) continue;
      given[n] = true;
      m_modelList.SetItemDataPtr(i, &m_modelIds[n]);
      break;
    }
  }
}

// Returns the record inside the working copy, so writing through the pointer edits what OnOK will
// pass on. Null when the device is not in m_ports.
DWORD* CToneGeneratorDlg::PortRecords(DWORD_PTR item) {
  const auto it = m_ports.find(static_cast<DWORD>(item & ((DWORD_PTR{1} << kChannelShift) - 1)));
  return it == m_ports.end() ? nullptr : it->second->m_data.channels[(item >> kChannelShift) & 15];
}

// Here the item data is a SynthChannel pointer rather than packed bits. Null item data or an
// unknown identifier gives null.
DWORD* CToneGeneratorDlg::SynthRecords(DWORD_PTR item) {
  const auto* channel = reinterpret_cast<const SynthChannel*>(item);
  const auto it = channel ? m_synths.find(channel->uniqueId) : m_synths.end();
  return it == m_synths.end() ? nullptr : it->second.channels[channel->channel].data();
}

std::vector<CToneGeneratorDlg::ToneId> CToneGeneratorDlg::SelectedPortTones() {
  std::vector<ToneId> ids;
  for (int i = 0; i < m_portList.GetCount(); ++i)
    if (m_portList.GetSel(i) > 0)
      if (const DWORD* r = PortRecords(m_portList.GetItemData(i))) ids.push_back({r[0], r[1], r[2], r[3]});
  return ids;
}

std::vector<CToneGeneratorDlg::ToneId> CToneGeneratorDlg::SelectedSynthTones() {
  std::vector<ToneId> ids;
  for (int i = 0; i < m_synthList.GetCount(); ++i)
    if (m_synthList.GetSel(i) > 0)
      if (const DWORD* r = SynthRecords(m_synthList.GetItemData(i))) ids.push_back({r[0], r[1], r[2], r[3]});
  return ids;
}

// The details are fetched on each call, so a reload of the tone generators needs no cache to be
// cleared here.
bool CToneGeneratorDlg::HasDetail(const ToneId& id) const {
  const std::vector<std::array<DWORD, 4>> details = m_app->GetToneGeneratorDetails();
  return std::find(details.begin(), details.end(), id) != details.end();
}

// A model is selected when all the channels carry the same identifier; a mixed or empty selection
// clears the model list. Detail's state depends on the first channel alone.
void CToneGeneratorDlg::ShowModelOf(const std::vector<ToneId>& ids) {
  const bool same = !ids.empty() && std::all_of(ids.begin(), ids.end(), [&](const ToneId& t) { return t == ids.front(); });
  int select = -1;
  if (same)
    for (int i = 0; i < m_modelList.GetCount() && select < 0; ++i)
      if (const auto* id = static_cast<const ToneId*>(m_modelList.GetItemDataPtr(i)); id && *id == ids.front()) select = i;
  m_modelList.SetCurSel(select);
  if (CWnd* detail = GetDlgItem(kDetail)) detail->EnableWindow(!ids.empty() && HasDetail(ids.front()));
  RedrawLines();
}

void CToneGeneratorDlg::EvaluatePorts() { ShowModelOf(SelectedPortTones()); }
void CToneGeneratorDlg::EvaluateSynths() { ShowModelOf(SelectedSynthTones()); }

// Clearing the other list keeps the selection on one side, so a model choice applies to ports or
// to synthesizers, not both. SetSel sends no selection-change notification, so the two handlers do
// not call each other.
void CToneGeneratorDlg::OnPortSelection() {
  for (int i = 0; i < m_synthList.GetCount(); ++i) m_synthList.SetSel(i, FALSE);
  EvaluatePorts();
}

void CToneGeneratorDlg::OnSynthSelection() {
  for (int i = 0; i < m_portList.GetCount(); ++i) m_portList.SetSel(i, FALSE);
  EvaluateSynths();
}

const CToneGeneratorDlg::ToneId* CToneGeneratorDlg::SelectedModel() {
  const int at = m_modelList.GetCurSel();
  return at < 0 ? nullptr : static_cast<const ToneId*>(m_modelList.GetItemDataPtr(at));
}

void CToneGeneratorDlg::OnModelSelection() {
  const ToneId* id = SelectedModel();
  if (!id) return;
  // Copied so that the writes below do not depend on the pointer into m_modelIds.
  const ToneId chosen = *id;
  for (int i = 0; i < m_portList.GetCount(); ++i)
    if (m_portList.GetSel(i) > 0)
      if (DWORD* r = PortRecords(m_portList.GetItemData(i))) std::copy(chosen.begin(), chosen.end(), r);
  for (int i = 0; i < m_synthList.GetCount(); ++i)
    if (m_synthList.GetSel(i) > 0)
      if (DWORD* r = SynthRecords(m_synthList.GetItemData(i))) std::copy(chosen.begin(), chosen.end(), r);
  if (CWnd* detail = GetDlgItem(kDetail)) detail->EnableWindow(HasDetail(chosen));
  RedrawLines();
}

void CToneGeneratorDlg::OnDetail() {
  const ToneId* id = SelectedModel();
  if (!id) return;
  CToneGenDetailDlg detail(m_app, this);
  detail.m_toneGenerator = *id;
  // The models are reloaded when the detail dialog was confirmed and its maximum changed.
  if (detail.DoModal() != IDOK || detail.m_maximum == detail.m_maximumAtOpen) return;
  m_app->ReloadToneGenerators();
  FillModels();
  // FillModels emptied the model list, so its selection is worked out again from the channels.
  // Without a selected port the synthesizers decide.
  EvaluatePorts();
  if (m_portList.GetSelCount() <= 0) EvaluateSynths();
}

// The area between the two channel lists and the model list, over the full client height. It
// starts at the right edge of whichever channel list reaches further.
CRect CToneGeneratorDlg::Strip() {
  CRect client;
  GetClientRect(&client);
  const CRect ports = DialogChildRect(this, m_portList), synths = DialogChildRect(this, m_synthList),
              models = DialogChildRect(this, m_modelList);
  return CRect(std::max(ports.right, synths.right), client.top, models.left, client.bottom);
}

std::vector<ToneLine> CToneGeneratorDlg::Lines() {
  return ToneLines(this, {&m_portList, &m_synthList}, m_modelList, m_modelList.GetCurSel(), 0);
}

void CToneGeneratorDlg::RedrawLines() {
  if (!m_hWnd) return;
  const CRect strip = Strip();
  // Erases the old lines as well; UpdateWindow then paints at once instead of waiting for the next
  // paint message.
  InvalidateRect(&strip, TRUE);
  UpdateWindow();
}

void CToneGeneratorDlg::OnPaint() {
  CPaintDC dc(this);
  DrawToneLines(dc, Lines());
}

// Scrolling moves the entries that the lines are attached to.
void CToneGeneratorDlg::OnVScroll(UINT, UINT, CScrollBar*) { RedrawLines(); }

const CMidiPort* CToneGeneratorDlg::WorkingPort(DWORD device) const {
  const auto it = m_ports.find(device);
  return it == m_ports.end() ? nullptr : it->second.get();
}

const SoftSynthToneMap* CToneGeneratorDlg::WorkingSynth(DWORD uniqueId) const {
  const auto it = m_synths.find(uniqueId);
  return it == m_synths.end() ? nullptr : &it->second;
}

void CToneGeneratorDlg::OnOK() {
  // These pointers are borrowed from m_ports, which keeps ownership; the synthesizer maps are
  // passed as copies.
  std::vector<const CMidiPort*> ports;
  for (const auto& [device, port] : m_ports) {
    (void)device;
    ports.push_back(port.get());
  }
  std::vector<SoftSynthToneMap> synths;
  for (const auto& [id, map] : m_synths) {
    (void)id;
    synths.push_back(map);
  }
  m_app->ApplyToneGenerators(ports, synths);
  EndDialog(IDOK);
}

INT_PTR RunToneGeneratorDlg(ISettingsApp* app, CWnd* parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CToneGeneratorDlg dlg(app, parent);
  return dlg.DoModal();
}
