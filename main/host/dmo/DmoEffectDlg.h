// CDmoEffectDlg (dialog 163): a DMO effect's own property pages in a tab control, its presets,
// a looped audition of the first event, and on OK the render of every selected event.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "main/dialogs/EffectPane.h"
#include "main/host/dmo/OfflineProcessor.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/PropPage.h"

class CDmoEffect;
class CEffectPresets;

// What the dialog uses of the application: the audition of a wave file through the active
// song, and the audio mode flags (bit 1, value 2: audio only while recording or playing).
class IEffectDialogApp {
 public:
  virtual BOOL StartPreview(LPCSTR path, int mode) = 0;
  // Stops the audition and waits until it has ended.
  virtual void StopPreview() = 0;
  virtual BOOL IsPreviewPlaying() = 0;
  virtual DWORD GetAudioMode() = 0;
  virtual void ToggleAudioMode(DWORD bits) = 0;

 protected:
  ~IEffectDialogApp() = default;
};

namespace zep::dmohost {
// The application installs itself; without one auditions fail and the mode stays.
void SetEffectDialogApp(IEffectDialogApp* app);
IEffectDialogApp* GetEffectDialogApp();
}  // namespace zep::dmohost

// One selected audio event: its source range and the file its render goes to.
struct DmoRenderEvent {
  std::string sourcePath;
  int64_t startTime = 0;
  int64_t endTime = 0;
  std::string outputPath;
};

class CDmoEffectDlg : public CDialog {
 public:
  static constexpr UINT IDD = 163;
  static constexpr UINT kNamePane = 101, kProgramButton = 102, kPresetButton = 103;
  static constexpr UINT kAudition = 1081, kTabs = 1083;
  static constexpr UINT kAuditionTimer = 4;
  static constexpr UINT kFirstMenuCommand = 33800;
  static constexpr DWORD kAudioOnlyWhilePlaying = 0x2;
  static constexpr int kHeaderHeight = 32;

  // The events (may be null: the job alone is rendered); tabsAlways 0 hides a lone page's tab.
  CDmoEffectDlg(const DmoRenderJob& job, const std::vector<DmoRenderEvent>* events, BOOL tabsAlways,
                CWnd* parent = nullptr);
  ~CDmoEffectDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // What tests and the frame read.
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  int GetCurrentPage() const { return m_current; }
  const CRect& GetPageRect() const { return m_pageRect; }
  BOOL IsAuditioning() const { return m_auditioning; }
  CEffectPane& GetNamePane() { return m_name; }
  CWnd& GetProgramButton() { return m_programButton; }
  CWnd& GetPresetButton() { return m_presetButton; }
  CEffectPresets* GetPresets() const { return m_presets.get(); }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnAudition();
  DECLARE_MESSAGE_MAP()

 private:
  struct Page {
    IPropertyPage* page = nullptr;
    CSize size;
    CString title, docString, helpFile;
    DWORD helpContext = 0;
  };
  // The dialog's answer to its pages.
  class Site final : public IPropertyPageSite {
   public:
    explicit Site(CDmoEffectDlg* owner) : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnStatusChange(DWORD flags) override;
    STDMETHODIMP GetLocaleID(LCID* locale) override;
    STDMETHODIMP GetPageContainer(IUnknown** container) override;
    STDMETHODIMP TranslateAccelerator(MSG* msg) override;

   private:
    CDmoEffectDlg* m_owner;
  };

  BOOL CreateEffect();
  BOOL CreatePages();
  void ReleasePages();
  BOOL ActivatePage(int index, BOOL refresh);
  void LayOut(const CSize& page, CRect& pageRect);
  void PlaceHeaderControls(int width);
  void SwitchTo(int index);
  void Refresh();
  void ShowProgramMenu();
  void ShowPresetMenu();
  UINT TrackMenu(CMenu& menu, CWnd& button);
  void AddPresets();
  HRESULT RenderAll();
  void StartAudition();
  void StopAudition();
  CString CurrentProgramName();

  DmoRenderJob m_job;
  const std::vector<DmoRenderEvent>* m_events;
  BOOL m_tabsAlways;
  std::unique_ptr<CDmoEffect> m_effect;
  IMediaObject* m_object = nullptr;
  std::unique_ptr<CEffectPresets> m_presets;
  std::vector<Page> m_pages;
  int m_current = -1;
  CRect m_pageRect;
  BOOL m_auditioning = FALSE;
  UINT_PTR m_timer = 0;
  BOOL m_modeChanged = FALSE;
  BOOL m_created = FALSE;
  Site m_site{this};
  CEffectPane m_name;
  CImageButton m_programButton, m_presetButton;
};
