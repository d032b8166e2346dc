// CVstEffectDlg (dialog 183): a VST effect's own editor (or a panel of its parameters), its
// programs and program and bank files, a looped audition of the first block, and on OK the
// render of every selected block through the effect into new files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "main/dialogs/EffectPane.h"
#include "main/host/dmo/DmoEffectDlg.h"
#include "main/host/vst/VstEditor.h"
#include "main/host/vst/VstOfflineJob.h"
#include "platform/afx/ui/Dialog.h"

class CVstEffect;
class CVstPlugin;

// The first block's render: the module, the effect's name (the caption), the source range, the
// output file, the audition length and the song's sample rate.
struct VstEffectJob {
  std::string modulePath;
  std::string effectName;
  std::string sourcePath;
  int64_t startTime = 0;
  int64_t endTime = 0;
  std::string outputPath;
  int32_t auditionMs = 3000;
  int32_t sampleRate = 44100;
};

class CVstEffectDlg : public CDialog {
 public:
  static constexpr UINT IDD = 183;
  static constexpr UINT kNamePane = 101, kProgramButton = 102, kFileButton = 103, kAudition = 1081;
  static constexpr UINT kPanel = 10, kView = 11;
  static constexpr UINT kAuditionTimer = 4, kIdleTimer = 11;
  static constexpr UINT kFirstMenuCommand = 33800;
  enum FileCommand : UINT { kLoadBank = 33800, kSaveBank, kLoadProgram, kSaveProgram };
  static constexpr int kHeaderHeight = 32;
  static constexpr DWORD kAudioOnlyWhilePlaying = 0x2;

  // `blocks`: every selected block, the job's first among them (not owned).
  CVstEffectDlg(const VstEffectJob& job, const std::vector<DmoRenderEvent>* blocks, CWnd* parent = nullptr);
  ~CVstEffectDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // What tests read.
  CVstPlugin* GetPlugin() const { return m_plugin; }
  CVstBasicWnd* GetPanel() { return m_panel.GetSafeHwnd() ? &m_panel : nullptr; }
  CVstView* GetView() const { return m_view; }
  CEffectPane& GetNamePane() { return m_name; }
  BOOL IsAuditioning() const { return m_auditioning; }
  // The program chosen from the program menu's entry `index`, and the file menu's commands,
  // as the menus give them.
  void ChooseProgram(int index);
  void RunFileCommand(UINT command);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnAudition();
  afx_msg LRESULT OnParamsChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnSizeWindow(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL CreateEffect();
  BOOL CreatePanel();
  // Shows the dialog and opens the plug-in's editor in the view; the panel when it cannot open.
  void OpenEditor();
  // The effect area, the buttons under it and the client size.
  void LayOut();
  void PlaceHeaderControls(int width);
  BOOL SourcesAccepted();
  HRESULT Render(const DmoRenderEvent& block, BOOL audition);
  void StartAudition();
  void StopAudition();
  void ShowProgramMenu();
  void ShowFileMenu();
  UINT TrackMenu(CMenu& menu, CWnd& button, int y);
  void RefreshEffectView();
  CString CurrentProgramName();

  VstEffectJob m_job;
  const std::vector<DmoRenderEvent>* m_blocks;
  std::unique_ptr<CVstEffect> m_effect;
  CVstPlugin* m_plugin = nullptr;  // the effect's
  CVstView* m_view = nullptr;       // destroyed with its window
  CVstBasicWnd m_panel;
  CSize m_area;
  BOOL m_created = FALSE;
  BOOL m_auditioning = FALSE;
  BOOL m_modeChanged = FALSE;
  BOOL m_idle = FALSE;
  CEffectPane m_name;
  CImageButton m_programButton, m_fileButton;
};

// The dialog with its template's library loaded.
INT_PTR RunVstEffectDlg(CVstEffectDlg& dialog);
