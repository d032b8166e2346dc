// The editor the mixer draws for a VST effect: one row per parameter with its name, its value as
// the plug-in shows it, its unit and a fader from 0 to 100; a fader moved sets the parameter to
// a hundredth of its value and shows the plug-in's new text for that row.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/afx/ui/FrameWnd.h"
#include "plugins/waveblend/engine/MixEngine.h"
#include "plugins/waveblend/views/MixViews.h"

namespace zep::mixfx {

// A text the plug-in writes into a 256-byte buffer holding `preset`, read to its first zero or to
// the buffer's end, which a plug-in may fill without one; `preset` without a plug-in.
std::string ReadPluginText(IMixVstPlugin* plugin, int opcode, int index, const char* preset = "");

// A plug-in's parameters through the engine, their texts as ReadPluginText reads them.
class CVstParams {
 public:
  explicit CVstParams(IMixVstPlugin* plugin);
  ~CVstParams();
  CVstParams(const CVstParams&) = delete;
  CVstParams& operator=(const CVstParams&) = delete;
  int Count() const;
  std::string Name(int index) const;
  std::string Display(int index) const;
  std::string Label(int index) const;
  float Get(int index) const;
  void Set(int index, float value);

 private:
  IMixVstPlugin* m_plugin;
};

class CVstBasicView : public mixview::CRollView {
 public:
  static constexpr int kRowHeight = 26, kRowWidth = 400, kGroupId = 10263;
  // The mixer's keys move the cursor from row to row and step its fader.
  explicit CVstBasicView(CVstParams* params) : m_params(params) { m_viewState.keys = [] { return mixview::UserMixerKeys(); }; }
  CSize ContentSize() const override;
  // Every fader and value text read again from the plug-in.
  void RefreshAll();
  mixview::CMixSldItem* Fader(int index) const;
  const std::string& DisplayText(int index) const { return m_cache[static_cast<size_t>(index)].display; }
  // Where the keys the rows do not take go (the host's main window).
  void ForwardKeysWith(std::function<bool(const MSG*)> forward) { m_viewState.forwardKey = std::move(forward); }

 protected:
  void OnInitialUpdate() override;
  void OnDraw(CDC* dc, const CRect& clip) override;
  void OnItemClick(mixview::CMixItem* item) override;
  // The row of the fader with the cursor is drawn in its own look.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CRect GetStripRect(const mixer::MixerUnitAddress& a, BOOL client) const override;

 private:
  struct Texts {
    std::string name, display, label;
  };
  void DrawDisplay(CDC* dc, int row);
  CVstParams* m_params;
  std::vector<Texts> m_cache;
  std::vector<std::unique_ptr<mixview::CMixSldItem>> m_faders;
  mixview::MixViewState m_viewState;
  mixview::CStripArt m_ownArt;
  CFont m_rowFont;
};

class CVstBasicFrame : public CFrameWnd {
 public:
  // Takes a reference on the plug-in for as long as the window lives.
  CVstBasicFrame(IMixVstPlugin* plugin, const std::string& title);
  // The window's outer size for `rows` parameters on a screen `screenHeight` high: when it would
  // be taller, 22 rows and a vertical scroll bar.
  static CSize WindowSize(int rows, int screenHeight);
  BOOL Open();
  CVstBasicView& View() { return m_view; }
  CVstParams& Params() { return m_params; }

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnSetFocus(CWnd* old);
  DECLARE_MESSAGE_MAP()

 private:
  CVstParams m_params;
  CVstBasicView m_view{&m_params};
  std::string m_title;
};

}  // namespace zep::mixfx
