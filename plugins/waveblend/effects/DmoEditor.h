// The editor window of a DMO insert effect: the effect's own COM property pages, one tab per
// page (no tabs for a single page), this window being their page site; a change made in a page
// is applied to the effect at once. With several pages the title names the page shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/TabCtrl.h"
#include "platform/com/PropertyPage.h"
#include "plugins/waveblend/effects/DmoPresets.h"
#include "plugins/waveblend/engine/MixEngine.h"
#include "plugins/waveblend/model/MixerStrip.h"
#include "plugins/waveblend/views/EffectBar.h"

namespace zep::mixfx {

class CDmoView : public CWnd {
 public:
  static constexpr UINT kTabsId = 10002;
  ~CDmoView() override;
  // Creates the effect's pages for its media object; FALSE (nothing kept) when the effect has
  // no pages or one of them cannot be made.
  BOOL CreatePages(IMixInsert* effect);
  // Shows the page; with `resize` the view (and its frame) take the page's size.
  BOOL ShowPage(int index, BOOL resize);
  // The shown page again, after the effect changed under it.
  void Reload();
  int PageCount() const { return static_cast<int>(m_pages.size()); }
  int ActivePage() const { return m_active; }
  const std::string& PageTitle(int index) const { return m_pages[static_cast<size_t>(index)].title; }
  CTabCtrl& Tabs() { return m_tabs; }
  const CRect& PageRect() const { return m_pageRect; }
  // The view's top in its frame (below the frame's bar).
  void SetTop(int top) { m_top = top; }
  // The view lives inside its frame object.
  void PostNcDestroy() override {}
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  struct Page {
    IPropertyPage* page = nullptr;
    CSize size;
    std::string title;
  };
  class Site final : public IPropertyPageSite {
   public:
    explicit Site(CDmoView* view) : m_view(view) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnStatusChange(DWORD flags) override;
    STDMETHODIMP GetLocaleID(LCID* locale) override;
    STDMETHODIMP GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }

   private:
    CDmoView* m_view;
  };
  void Hide();
  void ReleasePages();
  std::vector<Page> m_pages;
  Site m_site{this};
  CTabCtrl m_tabs;
  int m_active = -1;
  int m_tabHeight = 0;
  int m_top = 0;
  CRect m_pageRect;
};

// The frame's bar (views/EffectBar.h): the on/off button switches the effect (through `setOn`,
// the strip's slot, when given), the field shows the current preset's name, and with a preset
// file its list button opens the preset menu: "Add..." (the name dialog: the effect's settings
// saved under a new name, names deleted on the way) and the effect's presets (one chosen is
// loaded into the effect and its page shown again; the current one checked).
class CDmoFrame : public CFrameWnd {
 public:
  static constexpr UINT kCmdPresetAdd = 25000, kCmdPresetFirst = 25001, kCmdPresetLast = 25999;
  // Takes a reference on the effect for as long as the window lives; `owner` (may be null) is
  // the window it stays in front of.
  CDmoFrame(IMixInsert* effect, const std::string& title, HWND owner = nullptr, const std::string& presetFile = {});
  ~CDmoFrame() override;
  // The window with the effect's first page shown; FALSE when it cannot be made, and then
  // Discard() ends the object.
  BOOL Open();
  void Discard();
  CDmoView& View() { return m_view; }
  // The title, and the page's after " : " when there is one.
  void SetPageTitle(const std::string& page);
  // The Preset menu built again from the file; the preset a command names (false for none).
  void FillPresetMenu();
  bool PresetOfCommand(UINT id, std::string* name) const;
  // A preset chosen: loaded and its name made the current one; the edits of the name dialog
  // carried out, the last name written becoming the current one.
  void ChoosePreset(const std::string& name);
  void ApplyNameEdits(const std::vector<CDmoPresetLibrary::Edit>& edits);
  const std::string& CurrentPreset() const { return m_current; }
  CMenu& Menu() { return m_menu; }
  mixview::CEffectBar& Bar() { return m_bar; }
  // How the on/off button switches the effect as the user's change (none: the effect itself).
  std::function<void(bool on)> setOn;
  // The slot's program name as the mixer keeps it: read when the window opens, written when a
  // name is typed or a preset is loaded or saved (none: the window keeps the name alone).
  std::function<std::string()> getProgramName;
  std::function<void(const std::string&)> setProgramName;

 protected:
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnPreset(UINT id);
  afx_msg void OnSize(UINT type, int cx, int cy);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnStateChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowOnOff();
  void SetCurrent(const std::string& name);
  IMixInsert* m_effect;
  CDmoPresetLibrary m_presets;
  std::vector<std::string> m_presetNames;
  std::string m_current;
  void ShowName();
  CMenu m_menu;
  mixview::CEffectBar m_bar;
  CDmoView m_view;
  std::string m_title;
  HWND m_owner;
};

}  // namespace zep::mixfx
