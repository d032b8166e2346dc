/*
 * Chooses the audio driver type, devices, sample rate, bit depth, channels and buffer sizes. The
 * page works on its own AudioSetup: the device handlers query the engine link for capabilities,
 * store them, and refill the rate list and latency text from them. The song's audio client is
 * disabled while the page is open and enabled again by OnApply or the destructor. OnApply opens
 * the devices with the edited setup and restores the earlier rate and bit depth if that fails. Bit
 * depth changes reach the song at once, while most other choices wait for OnApply.
 */
#include "main/dialogs/settings/AudioDevPropPage.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "interfaces/EngineLink.h"
#include "main/dialogs/SettingsApp.h"
#include "main/dialogs/settings/BufferDetailDlg.h"
#include "main/shell/AudioSetup.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/SliderCtrl.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "platform/afx/ui/TreeCtrl.h"

namespace {
constexpr UINT IDS_NO_CAPS = 4000, IDS_SETTING_ERROR = 4001, IDS_NEED_OUTPUT = 4002, IDS_FAILED_TO_OPEN = 4003,
               IDS_NO_CONTROL_PANEL = 4004, IDS_NO_JACK_SERVER = 4030, IDS_DEVICE_UNUSABLE = 4031;
constexpr UINT IDB_CHECKED = 13013, IDB_UNCHECKED = 13014;

// Bit n of every rate mask stands for entry n; the top byte of a list entry's data is the code.
struct RateRow {
  int hz;
  int code;
};
// The order is fixed by the capability masks: bit 2 is 44100 and bit 5 is 48000. Moving a row
// would make the page offer rates the device did not report.
constexpr RateRow kRateTable[8] = {{11025, 1}, {22050, 2}, {44100, 4}, {88200, 8},
                                   {32000, 3}, {48000, 4}, {64000, 6}, {96000, 8}};
constexpr int kBitDepth16 = 1, kBitDepth24 = 2;

// Drops the code in the top byte: 44100 with code 4 is stored as 0x0400AC44, and the low 24 bits
// give 44100 back.
int RateOf(DWORD_PTR data) { return static_cast<int>(data & 0xFFFFFF); }

// Leaves the selection alone when nothing matches; FillBitDepths relies on that to notice an
// unsupported depth.
void SelectData(CComboBox* c, DWORD_PTR data) {
  for (int i = 0; c && i < c->GetCount(); ++i)
    if (c->GetItemData(i) == data) {
      c->SetCurSel(i);
      return;
    }
}

// The channel pairs of one direction whose check image is set, as mask bits.
void MaskFromTree(CTreeCtrl* tree, int channels, int* words, DWORD** mask) {
  // Replaces the mask owned by the setup with a zeroed one, one word for each 32 channels begun:
  // 34 channels need two words. With no channels the pointer becomes null.
  delete[] *mask;
  *words = channels > 0 ? (channels + 31) / 32 : 0;
  *mask = *words ? new DWORD[static_cast<size_t>(*words)]() : nullptr;
  for (HTREEITEM item = tree ? tree->GetRootItem() : nullptr; item && *mask; item = tree->GetNextSiblingItem(item)) {
    int image = 0, selected = 0;
    if (!tree->GetItemImage(item, image, selected) || image != 1) continue;
    const int i = static_cast<int>(tree->GetItemData(item));
    // An entry carries its first channel's index, and both channels of the pair are set together.
    // The entry for index 32 sets bits 0 and 1 of the second word.
    for (int bit : {i, i + 1})
      if (bit >= 0 && bit / 32 < *words) (*mask)[bit / 32] |= 1u << (bit % 32);
  }
}
}  // namespace

IMPLEMENT_DYNCREATE(CAudioDevPropPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CAudioDevPropPage, CPropertyPage)
  ON_COMMAND_RANGE(kMme, kAsio, &CAudioDevPropPage::OnDriverType)
  ON_CBN_SELCHANGE(kMmeOut, &CAudioDevPropPage::OnMmeOut)
  ON_CBN_SELCHANGE(kMmeIn, &CAudioDevPropPage::OnMmeIn)
  ON_CBN_SELCHANGE(kWdmOut, &CAudioDevPropPage::OnWdmOut)
  ON_CBN_SELCHANGE(kWdmIn, &CAudioDevPropPage::OnWdmIn)
  ON_CBN_SELCHANGE(kAsioList, &CAudioDevPropPage::OnAsioList)
  ON_CBN_SELCHANGE(kRate, &CAudioDevPropPage::OnRate)
  ON_CBN_SELCHANGE(kBitDepth, &CAudioDevPropPage::OnBitDepth)
  ON_BN_CLICKED(kMmeMono, &CAudioDevPropPage::OnMmeMono)
  ON_BN_CLICKED(kWdmMono, &CAudioDevPropPage::OnWdmMono)
  ON_BN_CLICKED(kMmeDetail, &CAudioDevPropPage::OnMmeDetail)
  ON_BN_CLICKED(kWdmDetail, &CAudioDevPropPage::OnWdmDetail)
  ON_BN_CLICKED(kControlPanel, &CAudioDevPropPage::OnControlPanel)
  ON_NOTIFY_RANGE(NM_CLICK, kInChannels, kOutChannels, &CAudioDevPropPage::OnChannelClick)
  ON_WM_HSCROLL()
  ON_MESSAGE(WM_RELOAD_DRIVER, &CAudioDevPropPage::OnReloadDriver)
END_MESSAGE_MAP()

CAudioDevPropPage::CAudioDevPropPage() : CPropertyPage(IDD), m_setup(std::make_unique<AudioSetup>()) {}

CAudioDevPropPage::CAudioDevPropPage(ISettingsApp* app)
    : CPropertyPage(IDD), m_app(app), m_setup(std::make_unique<AudioSetup>()) {
  if (!m_app) return;
  // Remembered before the page touches the devices, so that OnApply can turn audio back on and the
  // destructor knows whether to let the driver go.
  m_audioWasOn = (m_app->GetAudioMode() & 1) != 0;
  m_sampleRate = m_app->GetAudioValues().sampleRate;
}

CAudioDevPropPage::~CAudioDevPropPage() {
  if (m_link) {
    // A driver host loaded only to be looked at is let go when audio does not hold it.
    if (!m_audioWasOn || (m_app->GetAudioMode() & 2)) m_link->GetInfo(5, nullptr, nullptr);
    m_link->Release();
  }
  // Balances the SongEnableAudioClient(FALSE) of OnInitDialog when the page closes without a
  // successful apply.
  if (m_app && !m_applied) m_app->SongEnableAudioClient(TRUE);
}

// Rates outside the table become 44100.
int CAudioDevPropPage::ValidSampleRate(int rate) {
  for (const RateRow& r : kRateTable)
    if (r.hz == rate) return rate;
  return 44100;
}

// For example, 441 samples at 44100 give "10.0 msec". A rate of zero gives an empty text instead
// of a division by zero.
CString CAudioDevPropPage::LatencyText(double samples, int rate) {
  CString text;
  if (rate > 0) text.Format("%.1f msec", samples / (rate / 1000.0));
  return text;
}

CComboBox* CAudioDevPropPage::Combo(UINT id) const { return static_cast<CComboBox*>(GetDlgItem(static_cast<int>(id))); }
CTreeCtrl* CAudioDevPropPage::Tree(UINT id) const { return static_cast<CTreeCtrl*>(GetDlgItem(static_cast<int>(id))); }

void CAudioDevPropPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Text(pDX, kMidiOffset, m_midiOffsetMs);
  // An offset out of range makes UpdateData(TRUE) fail, which makes ApplySetup return false before
  // it has changed anything.
  DDV_MinMaxInt(pDX, m_midiOffsetMs, -1000, 1000);
  DDX_Check(pDX, kVstLatency, m_vstLatencyCorrection);
}

// Asks for the length first, then for the text. The assignment through c_str drops the terminator
// and anything after it. The caller's name is written only on success.
bool CAudioDevPropPage::DeviceName(int kind, int index, std::string* name) const {
  INT needed = 0;
  if (!m_link || FAILED(m_link->GetDeviceName(kind, index, nullptr, 0, &needed)) || needed <= 0) return false;
  std::string text(static_cast<size_t>(needed), '\0');
  if (FAILED(m_link->GetDeviceName(kind, index, text.data(), needed, &needed))) return false;
  name->assign(text.c_str());
  return true;
}

// S_FALSE is answered by asking once more. The callers accept S_OK alone, so a second S_FALSE
// counts as a failure.
HRESULT CAudioDevPropPage::Caps(HWND owner, int kind, int index, int channels, DWORD* words) const {
  if (!m_link) return E_FAIL;
  HRESULT hr = m_link->GetDeviceFormats(owner, kind, index, channels, words);
  if (hr == S_FALSE) hr = m_link->GetDeviceFormats(owner, kind, index, channels, words);
  return hr;
}

void CAudioDevPropPage::TellFailedToOpen(const std::string& name) const {
  CString text;
  text.Format(IDS_FAILED_TO_OPEN, name.c_str());
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The name is remembered so that ClearProblemOf removes the message when this same device opens,
// not when another one does.
void CAudioDevPropPage::ShowProblem(const std::string& name) {
  m_problemDevice = name;
  CString text;
  text.Format(name == kJackDriverName ? IDS_NO_JACK_SERVER : IDS_DEVICE_UNUSABLE, name.c_str());
  SetDlgItemText(kProblem, text);
}

void CAudioDevPropPage::ClearProblemOf(const std::string& name) {
  if (name.empty() || name != m_problemDevice) return;
  m_problemDevice.clear();
  SetDlgItemText(kProblem, "");
}

BOOL CAudioDevPropPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kMidiOffsetSpin))) spin->SetRange32(-1000, 1000);
  if (!m_app) return TRUE;
  const AppAudioValues values = m_app->GetAudioValues();
  // The stored offset counts 10000 to the millisecond: 250000 is shown as 25. ApplySetup
  // multiplies it back.
  m_midiOffsetMs = values.midiOffset / 10000;
  m_vstLatencyCorrection = values.vstLatencyCorrection ? 1 : 0;
  // These three starting values are what OnApply returns to when the new settings fail.
  m_appRateAtStart = values.sampleRate;
  m_songRateAtStart = m_app->SongGetSampleRate();
  m_songBitDepthAtStart = m_app->SongGetBitDepth();
  // The base class has already filled the controls, so the values just loaded need a second
  // transfer.
  UpdateData(FALSE);
  m_link = m_app->GetEngineLink();
  if (!m_link) return TRUE;
  // Held for the life of the page and released in the destructor.
  m_link->AddRef();
  m_app->SongEnableAudioClient(FALSE);

  // Without a mask colour: the check mark itself is black.
  m_images.Create(13, 13, ILC_COLOR24, 2, 1);
  // The order sets the image indices: 0 is unchecked and 1 is checked, which the channel tree code
  // tests for.
  for (UINT id : {IDB_UNCHECKED, IDB_CHECKED}) {
    CBitmap bitmap;
    bitmap.LoadBitmap(id);
    m_images.Add(&bitmap, static_cast<CBitmap*>(nullptr));
  }
  for (UINT id : {kInChannels, kOutChannels})
    if (CTreeCtrl* tree = Tree(id)) tree->SetImageList(&m_images, TVSIL_NORMAL);

  // The stored choice resolved against today's devices, kept even when the user cancels.
  *m_setup = m_app->GetAudioSetup();
  // A copy from before OpenAudioDevices may change the setup, needed for the comparison below.
  const AudioSetup stored = *m_setup;
  m_app->OpenAudioDevices(m_setup.get(), false);
  m_app->SetAudioSetup(*m_setup);
  // A stored driver host's driver that gave way to another: the page says why.
  if (stored.ioMode == 0 && !stored.asioDevice.empty() && (m_setup->ioMode != 0 || m_setup->asioDevice != stored.asioDevice))
    ShowProblem(stored.asioDevice);

  const AudioSetup& s = *m_setup;
  // The lists need their selections before OnDriverType runs, because it opens whatever is
  // selected in them.
  FillDeviceList(kAsioList, kKindAsio, s.asioDevice, kSlotAsio);
  FillDeviceList(kMmeIn, kKindWaveIn, s.mmeInDevice, kSlotWaveIn);
  FillDeviceList(kMmeOut, kKindWaveOut, s.mmeOutDevice, kSlotWaveOut);
  FillDeviceList(kWdmIn, kKindKsIn, s.wdmInDevice, kSlotKsIn);
  FillDeviceList(kWdmOut, kKindKsOut, s.wdmOutDevice, kSlotKsOut);
  if (auto* bar = static_cast<CSliderCtrl*>(GetDlgItem(kMmeBuffers))) {
    bar->SetRange(2, 32);
    // Position is the page count plus one: 2048 samples in pages of 512 give 5. OnHScroll uses the
    // reverse, (5 - 1) * 512. A page size of zero puts the slider at its end.
    bar->SetPos(s.mmeSamplePerPage ? s.mmePreOutSample / s.mmeSamplePerPage + 1 : 32);
  }
  FillChannelTrees();
  const UINT radio = s.ioMode == 0 ? kAsio : s.ioMode == 2 ? kWdm : kMme;
  OnDriverType(radio);
  CheckDlgButton(kMmeMono, m_setup->waveInChannels == 1 ? 1 : 0);
  CheckDlgButton(kWdmMono, m_setup->wdmInChannels == 1 ? 1 : 0);
  return TRUE;
}

// Fills one list and selects the stored device by name, ignoring case. Input lists get an extra
// "Off" entry with data -1, selected when that input is disabled. The selected position also
// becomes the slot's last good one, the place to return to when a later choice fails.
void CAudioDevPropPage::FillDeviceList(UINT id, int kind, const std::string& chosen, Slot slot) {
  CComboBox* list = Combo(id);
  if (!list) return;
  list->ResetContent();
  const bool input = kind == kKindWaveIn || kind == kKindKsIn;
  if (input) {
    const int off = list->AddString("Off");
    list->SetItemData(off, static_cast<DWORD_PTR>(-1));
    const bool enabled = kind == kKindWaveIn ? m_setup->waveInEnable : m_setup->wdmInEnable;
    if (!enabled) {
      list->SetCurSel(off);
      m_lastGood[slot] = off;
      if (CWnd* mono = GetDlgItem(kind == kKindWaveIn ? kMmeMono : kWdmMono)) mono->EnableWindow(FALSE);
    }
  }
  INT count = 0;
  // With no devices the list stays empty, or holds just "Off" for an input. For ASIO the group's
  // controls are disabled as well.
  if (FAILED(m_link->EnumerateDevices(kind, &count)) || count <= 0) {
    if (kind == kKindAsio) EnableGroup(IsDlgButtonChecked(kMme), IsDlgButtonChecked(kWdm), false);
    return;
  }
  // Already true when "Off" was selected above, so a stored device name cannot override a disabled
  // input.
  bool matched = list->GetCurSel() >= 0;
  for (int i = 0; i < count; ++i) {
    std::string name;
    if (!DeviceName(kind, i, &name)) continue;
    const int at = list->AddString(name.c_str());
    if (at < 0) break;
    // The engine's device index is kept as data, since devices whose name cannot be read are
    // skipped and positions may differ from indices.
    list->SetItemData(at, static_cast<DWORD_PTR>(i));
    if (!matched && name.size() == chosen.size() && strcasecmp(name.c_str(), chosen.c_str()) == 0) {
      list->SetCurSel(at);
      m_lastGood[slot] = at;
      matched = true;
    }
  }
  // The stored device is gone, so the first entry stands in for it.
  if (!matched) {
    list->SetCurSel(0);
    m_lastGood[slot] = 0;
  }
}

// Shows channels in pairs: five channels give 1/2, 3/4 and 5/6. A pair is checked when either of
// its channels is active. Without a mask the tree stays empty.
void CAudioDevPropPage::FillChannelTrees() {
  for (bool input : {true, false}) {
    CTreeCtrl* tree = Tree(input ? kInChannels : kOutChannels);
    if (!tree) continue;
    tree->DeleteAllItems();
    const int channels = input ? m_setup->asioInChannels : m_setup->asioOutChannels;
    if (!(input ? m_setup->inMask : m_setup->outMask)) continue;
    for (int i = 0; i < channels; i += 2) {
      CString text;
      text.Format("%d/%d", i + 1, i + 2);
      const int image = m_setup->IsChannelActive(input, i) || m_setup->IsChannelActive(input, i + 1) ? 1 : 0;
      HTREEITEM item = tree->InsertItem(text, image, image);
      tree->SetItemData(item, static_cast<DWORD_PTR>(i));
    }
  }
}

// Lists the rates whose bits are set; a mask of 0x24 gives 44.100 and 48.000 kHz. The rate in
// m_sampleRate is selected if present, otherwise the highest. That fallback does not change
// m_sampleRate, so the wanted rate returns once a device offers it again.
void CAudioDevPropPage::FillRates(DWORD mask) {
  CComboBox* list = Combo(kRate);
  if (!list) return;
  list->ResetContent();
  int highest = -1, highestAt = -1;
  for (int bit = 0; bit < 8; ++bit) {
    if (!(mask & (1u << bit))) continue;
    CString text;
    text.Format("%.3f kHz", kRateTable[bit].hz * 0.001);
    const int at = list->AddString(text);
    if (at < 0) break;
    list->SetItemData(at, static_cast<DWORD_PTR>(kRateTable[bit].hz) | static_cast<DWORD_PTR>(kRateTable[bit].code) << 24);
    if (kRateTable[bit].hz == m_sampleRate) list->SetCurSel(at);
    if (kRateTable[bit].hz > highest) {
      highest = kRateTable[bit].hz;
      highestAt = at;
    }
  }
  if (list->GetCurSel() < 0 && highestAt >= 0) list->SetCurSel(highestAt);
}

// 24 bits are offered for ASIO alone. When the song's depth is not in the list, as after leaving
// ASIO with a 24-bit song, the song itself is set to 16 bits here.
void CAudioDevPropPage::FillBitDepths() {
  CComboBox* list = Combo(kBitDepth);
  if (!list) return;
  list->ResetContent();
  const int current = m_app->HasActiveSong() ? m_app->SongGetBitDepth() : kBitDepth16;
  list->SetItemData(list->AddString("16"), kBitDepth16);
  if (m_setup->ioMode == 0) list->SetItemData(list->AddString("24"), kBitDepth24);
  SelectData(list, static_cast<DWORD_PTR>(current));
  if (list->GetCurSel() < 0 && m_app->HasActiveSong()) {
    m_app->SongSetBitDepth(kBitDepth16);
    list->SetCurSel(0);
  }
}

// Zero means that no rate is selected; callers then skip their work.
int CAudioDevPropPage::SelectedRate() const {
  CComboBox* list = Combo(kRate);
  const int at = list ? list->GetCurSel() : CB_ERR;
  return at < 0 ? 0 : RateOf(list->GetItemData(at));
}

void CAudioDevPropPage::EnableGroup(bool mme, bool wdm, bool asio) {
  for (UINT id : {kMmeIn, kMmeOut, kMmeBuffers, kMmeDetail})
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(mme);
  for (UINT id : {kWdmIn, kWdmOut, kWdmBuffers, kWdmDetail})
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(wdm);
  for (UINT id : {kAsioList, kControlPanel, kInChannels, kOutChannels, kClockSource})
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(asio);
  // The mono boxes need an enabled input in addition to an active group, so they are set apart
  // from the loops.
  if (CWnd* w = GetDlgItem(kMmeMono)) w->EnableWindow(mme && m_setup->waveInEnable);
  if (CWnd* w = GetDlgItem(kWdmMono)) w->EnableWindow(wdm && m_setup->wdmInEnable);
}

// Runs for a click on a driver type and once from OnInitDialog. ioMode has to be set first,
// because ReloadDriver refuses any mode but 0 and FillBitDepths depends on it.
void CAudioDevPropPage::OnDriverType(UINT id) {
  CheckRadioButton(kMme, kAsio, static_cast<int>(id));
  if (!m_link) return;
  if (id == kAsio) {
    m_setup->ioMode = 0;
    EnableGroup(false, false, true);
    ReloadDriver();
    // Done whatever ReloadDriver returned: the rate list may still show another driver type's
    // rates, and m_asioCaps holds those of the last driver that loaded.
    FillRates(m_asioCaps[5]);
    FillBitDepths();
    ShowAsioLatency();
    return;
  }
  const bool wdm = id == kWdm;
  m_setup->ioMode = wdm ? 2 : 1;
  EnableGroup(!wdm, wdm, false);
  // The output goes first because ChooseInput limits the rates to those in the output capabilities
  // stored here.
  ChooseOutput(wdm);
  ChooseInput(wdm);
  FillBitDepths();
  if (wdm)
    if (auto* bar = static_cast<CSliderCtrl*>(GetDlgItem(kWdmBuffers))) {
      bar->SetRange(2, 32);
      bar->SetPos(m_setup->wdmBuffers);
    }
  ShowLatency();
}

LRESULT CAudioDevPropPage::OnReloadDriver(WPARAM, LPARAM) {
  if (ReloadDriver()) {
    FillRates(m_asioCaps[5]);
    ShowAsioLatency();
  }
  return 0;
}

// Opens the selected ASIO driver and refreshes what depends on it: channels, rates, latency and
// clock sources. The result is true when the clock source count could be read. Otherwise
// m_reloadWanted is cleared, and later calls return at once until OnAsioList or OnControlPanel
// sets it again.
bool CAudioDevPropPage::ReloadDriver() {
  if (m_setup->ioMode != 0 || m_reloading || m_panelBusy || !m_reloadWanted || !m_link) return false;
  m_reloading = true;
  CWaitCursor wait;
  bool ok = false;
  CComboBox* list = Combo(kAsioList);
  const int at = list ? list->GetCurSel() : CB_ERR;
  if (at >= 0) {
    CString text;
    list->GetLBText(at, text);
    m_setup->asioDevice = static_cast<LPCTSTR>(text);
    const int index = static_cast<int>(list->GetItemData(at));
    DWORD caps[8] = {};
    const HRESULT hr = Caps(m_app->GetMainWindow(), kKindAsio, index, 2, caps);
    if (CWnd* panel = GetDlgItem(kControlPanel)) panel->EnableWindow(hr == S_OK);
    if (hr != S_OK) {
      ShowProblem(m_setup->asioDevice);
      TellFailedToOpen(m_setup->asioDevice);
      const int last = m_lastGood[kSlotAsio];
      // Falls back to the last driver that opened. The comparison with the current position ends
      // the recursion when that one fails too.
      if (last >= 0 && last != at) {
        list->SetCurSel(last);
        // Lowered for the nested call, which the guard at the top would otherwise refuse. The
        // outer call still returns false, even if the earlier driver opens.
        m_reloading = false;
        ReloadDriver();
        m_reloading = true;
      }
    } else {
      ClearProblemOf(m_setup->asioDevice);
      // Later code reads word 3 as the latency in samples and word 5 as the rate mask; words 0 and
      // 1 are the input and output channel counts used below.
      std::memcpy(m_asioCaps, caps, sizeof m_asioCaps);
      m_lastGood[kSlotAsio] = at;
      // The masks are rebuilt when a channel count differs. With equal counts the chosen channels
      // survive a reload.
      if (static_cast<int>(caps[0]) != m_setup->asioInChannels || static_cast<int>(caps[1]) != m_setup->asioOutChannels) {
        m_setup->asioInChannels = static_cast<int>(caps[0]);
        m_setup->asioOutChannels = static_cast<int>(caps[1]);
        m_setup->BuildChannelMasks();
        FillChannelTrees();
      }
      FillRates(m_asioCaps[5]);
      ShowAsioLatency();
      // Clock sources.
      if (CComboBox* clocks = Combo(kClockSource)) {
        clocks->ResetContent();
        INT sources = 0;
        // Command 2 yields the number of clock sources, 4 the current one and 3 a source's name.
        if (SUCCEEDED(m_link->DeviceCommand(0, 2, index, reinterpret_cast<INT_PTR>(&sources)))) {
          ok = true;
          if (sources == 0) {
            // A driver without clock sources gets a placeholder with data -1, the value ApplySetup
            // also uses for no selection.
            clocks->SetItemData(clocks->AddString("---"), static_cast<DWORD_PTR>(-1));
            clocks->SetCurSel(0);
          } else {
            INT current = 0;
            m_link->DeviceCommand(0, 4, index, reinterpret_cast<INT_PTR>(&current));
            for (INT e = 0; e < sources; ++e) {
              // The first request has no buffer and returns the size; the second fills the name. A
              // source that fails either request is left out.
              ClockSourceNameRequest request{e, nullptr, 0};
              if (FAILED(m_link->DeviceCommand(0, 3, index, reinterpret_cast<INT_PTR>(&request))) || request.size <= 0) continue;
              std::string name(static_cast<size_t>(request.size), '\0');
              request.buffer = name.data();
              if (FAILED(m_link->DeviceCommand(0, 3, index, reinterpret_cast<INT_PTR>(&request)))) continue;
              const int row = clocks->AddString(name.c_str());
              clocks->SetItemData(row, static_cast<DWORD_PTR>(e));
              if (e == current) clocks->SetCurSel(row);
            }
          }
        }
      }
    }
  }
  m_reloadWanted = ok;
  m_reloading = false;
  return ok;
}

void CAudioDevPropPage::OnAsioList() {
  // A new choice has to be tried even if the previous driver failed and cleared this flag.
  m_reloadWanted = true;
  if (ReloadDriver()) FillBitDepths();
}

// Moves the selection alone; SetCurSel sends no change notification, so no handler runs.
void CAudioDevPropPage::ReturnToLastGood(UINT id, Slot slot) {
  if (CComboBox* list = Combo(id); list && m_lastGood[slot] >= 0) list->SetCurSel(m_lastGood[slot]);
}

// Queries the selected output device. On success it stores the capabilities, refills the rates and
// records the position as last good. On failure it reports the device and tries the last good one.
void CAudioDevPropPage::ChooseOutput(bool wdm) {
  const UINT id = wdm ? kWdmOut : kMmeOut;
  const Slot slot = wdm ? kSlotKsOut : kSlotWaveOut;
  CComboBox* list = Combo(id);
  const int at = list ? list->GetCurSel() : CB_ERR;
  if (at < 0) return;
  CString text;
  list->GetLBText(at, text);
  std::string& name = wdm ? m_setup->wdmOutDevice : m_setup->mmeOutDevice;
  name = static_cast<LPCTSTR>(text);
  DWORD* caps = wdm ? m_ksOutCaps : m_waveOutCaps;
  DWORD words[8] = {};
  if (Caps(nullptr, wdm ? kKindKsOut : kKindWaveOut, static_cast<int>(list->GetItemData(at)), 2, words) != S_OK) {
    ShowProblem(name);
    TellFailedToOpen(name);
    // name refers to the setup's own field, so this empties the stored choice, and it must follow
    // the messages that use it. The nested call below writes the earlier device's name back.
    name.clear();
    const int last = m_lastGood[slot];
    // The nested call stops here if the last good device also fails, since both positions are then
    // equal.
    if (last >= 0 && last != at) {
      list->SetCurSel(last);
      ChooseOutput(wdm);
    }
    return;
  }
  ClearProblemOf(name);
  std::memcpy(caps, words, 4 * sizeof(DWORD));
  DWORD mask = caps[1];
  // An enabled input limits the list to common rates: an output mask of 0x26 and an input mask of
  // 0x24 leave 0x24.
  if (wdm ? m_setup->wdmInEnable : m_setup->waveInEnable) mask &= (wdm ? m_ksInCaps : m_waveInCaps)[1];
  FillRates(mask);
  m_lastGood[slot] = at;
  if (wdm) ShowWdmLatency();
}

// The counterpart of ChooseOutput, with an "Off" entry, a check that the listed index still
// belongs to the name, and a query for the chosen number of channels.
void CAudioDevPropPage::ChooseInput(bool wdm) {
  const UINT id = wdm ? kWdmIn : kMmeIn;
  const Slot slot = wdm ? kSlotKsIn : kSlotWaveIn;
  const int kind = wdm ? kKindKsIn : kKindWaveIn;
  CComboBox* list = Combo(id);
  const int at = list ? list->GetCurSel() : CB_ERR;
  if (at < 0) return;
  CString text;
  list->GetLBText(at, text);
  const std::string chosen = static_cast<LPCTSTR>(text);
  (wdm ? m_setup->wdmInDevice : m_setup->mmeInDevice) = chosen;
  BYTE& enable = wdm ? m_setup->wdmInEnable : m_setup->waveInEnable;
  const BYTE channels = wdm ? m_setup->wdmInChannels : m_setup->waveInChannels;
  CWnd* mono = GetDlgItem(wdm ? kWdmMono : kMmeMono);
  const DWORD* outCaps = wdm ? m_ksOutCaps : m_waveOutCaps;
  DWORD* inCaps = wdm ? m_ksInCaps : m_waveInCaps;
  // "Off" disables the input, so the output alone determines the rates.
  if (static_cast<int>(list->GetItemData(at)) == -1) {
    if (mono) mono->EnableWindow(FALSE);
    enable = 0;
    FillRates(outCaps[1]);
    if (wdm) ShowWdmLatency();
    return;
  }
  // The list may be older than the engine's devices: the entry is found again by its name.
  int index = static_cast<int>(list->GetItemData(at));
  std::string now;
  // The exact comparison is the quick check; the search after it ignores case and takes the first
  // match.
  if (!DeviceName(kind, index, &now) || now != chosen) {
    INT count = 0;
    bool found = false;
    if (SUCCEEDED(m_link->EnumerateDevices(kind, &count)))
      for (int i = 0; i < count && !found; ++i)
        if (DeviceName(kind, i, &now) && now.size() == chosen.size() && strcasecmp(now.c_str(), chosen.c_str()) == 0) {
          index = i;
          found = true;
        }
    if (!found) {
      TellFailedToOpen(chosen);
      ReturnToLastGood(id, slot);
      return;
    }
    // Keeps the corrected index, which WdmFrameSize later reads from the list.
    list->SetItemData(at, static_cast<DWORD_PTR>(index));
  }
  DWORD words[8] = {};
  if (Caps(nullptr, kind, index, channels, words) != S_OK) {
    AfxMessageBox(IDS_NO_CAPS, MB_OK | MB_ICONEXCLAMATION);
    ReturnToLastGood(id, slot);
    return;
  }
  if (mono) mono->EnableWindow(TRUE);
  // Set after the query succeeded, so a failing device does not enable an input that was off.
  enable = 1;
  std::memcpy(inCaps, words, 4 * sizeof(DWORD));
  FillRates(inCaps[1] & outCaps[1]);
  m_lastGood[slot] = at;
  if (wdm) ShowWdmLatency();
}

void CAudioDevPropPage::OnMmeOut() { ChooseOutput(false); }
void CAudioDevPropPage::OnWdmOut() { ChooseOutput(true); }
void CAudioDevPropPage::OnMmeIn() { ChooseInput(false); }
void CAudioDevPropPage::OnWdmIn() { ChooseInput(true); }

void CAudioDevPropPage::OnMmeMono() {
  // Switches between one and two channels. ChooseInput then queries the device again, because its
  // rates may depend on the channel count.
  m_setup->waveInChannels = m_setup->waveInChannels == 1 ? 2 : 1;
  ChooseInput(false);
}

void CAudioDevPropPage::OnWdmMono() {
  m_setup->wdmInChannels = m_setup->wdmInChannels == 1 ? 2 : 1;
  ChooseInput(true);
}

void CAudioDevPropPage::OnRate() {
  // Records the user's own choice, which FillRates tries to keep when the device changes.
  if (const int rate = SelectedRate()) m_sampleRate = rate;
  ShowLatency();
}

void CAudioDevPropPage::OnBitDepth() {
  CComboBox* list = Combo(kBitDepth);
  const int at = list ? list->GetCurSel() : CB_ERR;
  // Takes effect on the song immediately; OnApply puts the starting depth back if applying fails.
  if (at >= 0) m_app->SongSetBitDepth(static_cast<int>(list->GetItemData(at)));
}

void CAudioDevPropPage::ShowLatency() {
  switch (m_setup->ioMode) {
    case 0: ShowAsioLatency(); break;
    case 2: ShowWdmLatency(); break;
    default: ShowMmeLatency(); break;
  }
}

void CAudioDevPropPage::ShowMmeLatency() {
  const int rate = SelectedRate();
  if (!rate) return;
  // mmePreOutSample is scaled by the whole multiple of 11025: at 44100, 1024 becomes 4096 samples,
  // or "92.9 msec". The integer division gives 48000 the same factor of 4.
  SetDlgItemText(kMmeLatency, LatencyText(static_cast<double>(rate / 11025) * m_setup->mmePreOutSample, rate));
}

// Asks the engine for the frame count at this rate, for the input device if enabled and otherwise
// for the output with two channels. The request holds the direction, device index, channel count
// and rate, then a constant 1. frames is left untouched on failure.
bool CAudioDevPropPage::WdmFrameSize(int rate, int* frames) const {
  const bool input = m_setup->wdmInEnable != 0;
  CComboBox* list = Combo(input ? kWdmIn : kWdmOut);
  const int at = list ? list->GetCurSel() : CB_ERR;
  if (at < 0 || !m_link) return false;
  const INT request[5] = {input ? 1 : 0, static_cast<INT>(list->GetItemData(at)), input ? m_setup->wdmInChannels : 2, rate, 1};
  INT size = 0;
  if (FAILED(m_link->DeviceCommand(2, 0, reinterpret_cast<INT_PTR>(&size), reinterpret_cast<INT_PTR>(request)))) return false;
  *frames = size;
  return true;
}

void CAudioDevPropPage::ShowWdmLatency() {
  const int rate = SelectedRate();
  int base = 0;
  if (!rate || !WdmFrameSize(rate, &base)) return;
  // One buffer is not counted: 441 frames, 4 buffers and a factor of 1 give 1323 samples, or "30.0
  // msec" at 44100.
  SetDlgItemText(kWdmLatency, LatencyText(static_cast<double>(base) * (m_setup->wdmBuffers - 1) * m_setup->wdmFramesInBuffer, rate));
}

void CAudioDevPropPage::ShowAsioLatency() {
  const int rate = SelectedRate();
  if (!rate) return;
  SetDlgItemText(kAsioLatency, LatencyText(static_cast<double>(m_asioCaps[3]), rate));
}

// Both sliders send the same message, so the sender is told apart by its window handle. The MME
// slider is stored as a sample count, the WDM slider as a buffer count.
void CAudioDevPropPage::OnHScroll(UINT, UINT, CScrollBar* bar) {
  auto* mme = static_cast<CSliderCtrl*>(GetDlgItem(kMmeBuffers));
  auto* wdm = static_cast<CSliderCtrl*>(GetDlgItem(kWdmBuffers));
  const HWND from = bar ? bar->m_hWnd : nullptr;
  if (mme && from == mme->m_hWnd) {
    m_setup->mmePreOutSample = m_setup->mmeSamplePerPage * (mme->GetPos() - 1);
    ShowMmeLatency();
  } else if (wdm && from == wdm->m_hWnd) {
    m_setup->wdmBuffers = wdm->GetPos();
    ShowWdmLatency();
  }
}

void CAudioDevPropPage::OnMmeDetail() {
  const int rate = SelectedRate();
  auto* bar = static_cast<CSliderCtrl*>(GetDlgItem(kMmeBuffers));
  if (!rate || !bar) return;
  CBufferDetailDlg dlg(this);
  dlg.m_buffers = bar->GetPos();
  // The detail dialog counts the page size in units of 128 samples: 512 is passed as 4. At 44100
  // the base is 4 * 128 = 512 samples a unit.
  dlg.m_size = m_setup->mmeSamplePerPage / 128;
  dlg.m_rate = rate;
  dlg.m_base = rate / 11025 * 128;
  if (dlg.DoModal() != IDOK) return;
  // The slider, page size and sample count change together, since each can be derived from the
  // other two. A cancelled dialog returned before this and changes none of them.
  bar->SetPos(dlg.m_buffers);
  m_setup->mmeSamplePerPage = dlg.m_size * 128;
  m_setup->mmePreOutSample = (dlg.m_buffers - 1) * m_setup->mmeSamplePerPage;
  ShowMmeLatency();
}

// Like the MME version, but the base size comes from the engine, so nothing opens when
// WdmFrameSize fails.
void CAudioDevPropPage::OnWdmDetail() {
  const int rate = SelectedRate();
  auto* bar = static_cast<CSliderCtrl*>(GetDlgItem(kWdmBuffers));
  int base = 0;
  if (!rate || !bar || !WdmFrameSize(rate, &base)) return;
  CBufferDetailDlg dlg(this);
  dlg.m_buffers = bar->GetPos();
  dlg.m_size = m_setup->wdmFramesInBuffer;
  dlg.m_rate = rate;
  dlg.m_base = base;
  if (dlg.DoModal() != IDOK) return;
  bar->SetPos(dlg.m_buffers);
  m_setup->wdmFramesInBuffer = dlg.m_size;
  m_setup->wdmBuffers = dlg.m_buffers;
  ShowWdmLatency();
}

void CAudioDevPropPage::OnControlPanel() {
  CComboBox* list = Combo(kAsioList);
  const int at = list ? list->GetCurSel() : CB_ERR;
  if (at < 0 || m_panelBusy || !m_link) return;
  // While the driver's panel is open this flag blocks applying, cancelling, leaving the page and
  // reloading the driver.
  m_panelBusy = true;
  HWND owner = m_app->GetMainWindow();
  if (!owner && GetParent()) owner = GetParent()->m_hWnd;
  const HRESULT hr = m_link->DeviceCommand(0, 0, static_cast<INT_PTR>(list->GetItemData(at)), reinterpret_cast<INT_PTR>(owner));
  m_panelBusy = false;
  if (SUCCEEDED(hr)) {
    // The panel may have changed the driver's settings. The reload comes after m_panelBusy is
    // cleared, because ReloadDriver refuses while it is set.
    m_reloadWanted = true;
    OnReloadDriver(0, 0);
  } else if (hr == E_UNEXPECTED) {
    AfxMessageBox(IDS_NO_CONTROL_PANEL, MB_OK | MB_ICONEXCLAMATION);
  } else {
    TellFailedToOpen(m_setup->asioDevice);
  }
}

// Toggles a channel pair when its check image is clicked. The choice lives in the tree images
// until ApplySetup turns them into masks.
void CAudioDevPropPage::OnChannelClick(UINT id, NMHDR*, LRESULT* result) {
  *result = 0;
  CTreeCtrl* tree = Tree(id);
  if (!tree) return;
  CPoint at;
  ::GetCursorPos(&at);
  tree->ScreenToClient(&at);
  UINT flags = 0;
  HTREEITEM item = tree->HitTest(at, &flags);
  int image = 0, selected = 0;
  if (!item || !(flags & TVHT_ONITEMICON) || !tree->GetItemImage(item, image, selected)) return;
  // At least one output pair has to stay checked, so clearing the last one is refused with a
  // message. Inputs may all be cleared.
  if (image == 1 && id == kOutChannels) {
    bool other = false;
    for (HTREEITEM i = tree->GetRootItem(); i && !other; i = tree->GetNextSiblingItem(i)) {
      int a = 0, b = 0;
      other = i != item && tree->GetItemImage(i, a, b) && a == 1;
    }
    if (!other) {
      AfxMessageBox(IDS_NEED_OUTPUT, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  const int now = image == 1 ? 0 : 1;
  tree->SetItemImage(item, now, now);
}

BOOL CAudioDevPropPage::OnKillActive() {
  // The offset is checked when the sheet applies, so that its message comes before "Setting Error".
  return !m_panelBusy;
}

BOOL CAudioDevPropPage::OnQueryCancel() { return !m_panelBusy; }

void CAudioDevPropPage::OnCancel() {
  // The stored setup decides here, not the edited one: the driver stays when ASIO is the mode in
  // use.
  if (m_link && m_app->GetAudioSetup().ioMode != 0) m_link->GetInfo(5, nullptr, nullptr);
}

// Carries out the apply in steps that can stop at a failure, leaving OnApply to restore the rate
// and bit depth. The rate is set in the song and the program before the devices are opened; the
// MIDI offset and VST latency correction follow once they are open.
bool CAudioDevPropPage::ApplySetup() {
  if (!UpdateData(TRUE)) return false;
  CComboBox* depths = Combo(kBitDepth);
  const int rate = SelectedRate();
  const int depthAt = depths ? depths->GetCurSel() : CB_ERR;
  if (!rate || depthAt < 0) return false;
  if (m_app->HasActiveSong()) {
    if (!m_app->SongSetSampleRate(static_cast<DWORD>(rate))) return false;
    m_app->SongSetBitDepth(static_cast<int>(depths->GetItemData(depthAt)));
  }
  AppAudioValues values = m_app->GetAudioValues();
  values.sampleRate = rate;
  m_app->SetAudioValues(values);

  // The old masks are replaced here, so the trees must still show the user's choice at this point.
  MaskFromTree(Tree(kInChannels), m_setup->asioInChannels, &m_setup->inMaskWords, &m_setup->inMask);
  MaskFromTree(Tree(kOutChannels), m_setup->asioOutChannels, &m_setup->outMaskWords, &m_setup->outMask);
  CComboBox* clocks = Combo(kClockSource);
  const int clockAt = clocks ? clocks->GetCurSel() : CB_ERR;
  m_setup->asioClockSource = clockAt < 0 ? -1 : static_cast<int>(clocks->GetItemData(clockAt));

  // The devices are opened with a copy, which becomes the program's setup if that succeeds.
  AudioSetup opened = *m_setup;
  if (!m_app->OpenAudioDevices(&opened, true)) return false;
  m_app->SetAudioSetup(opened);
  values.vstLatencyCorrection = m_vstLatencyCorrection ? 1 : 0;
  values.midiOffset = m_midiOffsetMs * 10000;
  m_app->SetAudioValues(values);
  if (m_app->HasActiveSong()) {
    m_app->SongSetMidiOffset(values.midiOffset);
    m_app->SongSetVstLatencyCorrection(values.vstLatencyCorrection);
  }
  m_app->RebuildAudioPorts();
  return true;
}

BOOL CAudioDevPropPage::OnApply() {
  if (m_panelBusy || !m_app) return FALSE;
  if (!ApplySetup()) {
    // The devices stay as they were: so do the rate and bit depth the song and the program use.
    if (m_app->HasActiveSong()) {
      // A starting rate of 0 is not put back into the song.
      if (m_songRateAtStart) m_app->SongSetSampleRate(m_songRateAtStart);
      m_app->SongSetBitDepth(m_songBitDepthAtStart);
    }
    AppAudioValues values = m_app->GetAudioValues();
    values.sampleRate = m_appRateAtStart;
    m_app->SetAudioValues(values);
    AfxMessageBox(IDS_SETTING_ERROR, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // If the song cannot take the audio client back, audio is turned off and the page stays open.
  // m_applied is still false then, so the destructor tries once more.
  if (m_app->HasActiveSong() && !m_app->SongEnableAudioClient(TRUE)) {
    m_app->TurnAudioOff();
    return FALSE;
  }
  m_applied = true;
  // The mode is toggled, not set, so its bit is tested first; otherwise audio that is already on
  // would be switched off.
  if (m_audioWasOn && !(m_app->GetAudioMode() & 1)) m_app->ToggleAudioMode(1);
  return TRUE;
}
