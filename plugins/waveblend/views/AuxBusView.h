// The AUX/BUS window: the four BUS strips (inserts, mute, pan, fader, the stereo routing) and
// the four AUX strips (mute, fader) side by side in a top-level window of their own, kept in
// step with the model by the main page's refreshes.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/StatusBar.h"
#include "plugins/waveblend/views/MixViews.h"

namespace zep::mixview {

inline constexpr int kPrmAuxBusStereo = 23;
inline constexpr UINT kAuxBusGroupId = 10261;

class CAuxBusView : public CRollView {
 public:
  static constexpr int kStripWidth = 54, kStripHeight = 339;
  CSize ContentSize() const override { return CSize(kStripWidth * 8 + 2, kStripHeight + 1); }
  void RefreshAll();
  void RefreshStrip(const mixer::MixerUnitAddress& a);
  void RefreshVolume(const mixer::MixerUnitAddress& a);
  void UpdateMeters();
  void ClearPeaks();
  StripRecord* FindStrip(const mixer::MixerUnitAddress& a) const;
  CRect GetStripRect(const mixer::MixerUnitAddress& a) const;
  // The BUS strips' pan knobs take the setting's knob operation.
  void ApplyKnobMode();
  void ShowStatus(const CString& text) override;
  // An AUX or BUS strip marked and made the page's selection.
  void SelectStrip(const mixer::MixerUnitAddress& a);
  void SetHighlight(BOOL on) override;
  mixer::MixerUnitAddress Selected() const { return m_selected; }

 protected:
  void OnInitialUpdate() override;
  void OnDraw(CDC* dc, const CRect& clip) override;
  void OnItemClick(CMixItem* item) override;
  void OnItemReleased(CMixItem* item) override;
  void OnNameEntered(CMixTxtItem* item, const CString& text) override;
  void RefreshUnit(const mixer::MixerUnitAddress& a) override { RefreshStrip(a); }
  void RefreshPortNames() override { RefreshAll(); }
  bool IsMono(const CMixItem* item) const override;
  void OnSelectionChanged(int w) override;

 private:
  mixer::MixerUnitAddress m_selected{mixer::kBus, 0, -1};
  void ApplyPairLayout(StripRecord& s);
  void BuildNavLists();
  bool IsPaired(int kind, int index) const;
  std::vector<std::unique_ptr<StripRecord>> m_records;
  std::vector<MixStrip*> m_strips;
};

// The window; it deletes itself when closed and tells `closed` first.
class CAuxBusFrame : public CFrameWnd {
 public:
  BOOL Open(mixer::CMixer* mixer, MixViewState* state, CStripArt* art);
  CAuxBusView m_view;
  // One pane across the window: the touched control's name and value.
  CStatusBar m_statusBar;
  std::function<void()> closed;

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

}  // namespace zep::mixview
