// The "Create Style Block" dialog: a style file picked from the style folder (one tab per
// category folder) and one of its sections, made into a style block between two song
// positions, or, in its replace mode, handed to the canvas to replace the style of the selected
// blocks. The same object, not shown, lists the sections of a style for the canvas's menus.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx/ui/Dialog.h"
#include "plugins/arrange/ui/ArrangeTimeEdit.h"
#include "plugins/arrange/style/StyleFile.h"

class CArrangeCanvas;
class CArrangeDoc;
class CEditor;
class CStyleBlk;

class CCreateStyleDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2092;
  static constexpr UINT IDC_TABS = 2801, IDC_FILES = 2803, IDC_SECTIONS = 2804, IDC_MONITOR = 2805,
                        IDC_CREATE = 2806, IDC_TEMPO = 2819, IDC_NAME = 2821, IDC_METER = 2822;
  static constexpr UINT IDC_START = 12000, IDC_END = 12006;
  static constexpr UINT_PTR kMonitorTimer = 201;

  explicit CCreateStyleDlg(CWnd* parent = nullptr);
  ~CCreateStyleDlg() override;

  // ---- Set-up by the opener
  void SetEditor(CEditor* editor) { m_editor = editor; }
  void SetRange(int64_t start, int64_t end) {
    m_start = start;
    m_end = end;
  }
  int64_t GetStart() const { return m_start; }
  int64_t GetEnd() const { return m_end; }
  // 1 create, 0 replace.
  void SetMode(int mode) { m_mode = mode; }
  void SetChoice(int tab, int file) {
    m_tab = tab;
    m_file = file;
  }
  int GetTab() const { return m_tab; }
  int GetFile() const { return m_file; }
  // Shown: the document (the song position to put back) and the canvas (its selection and chords).
  void SetDocument(CArrangeDoc* doc);
  void SetCanvas(CArrangeCanvas* canvas) { m_canvas = canvas; }
  void SetStyleFolder(const CString& folder) { m_folder = folder; }
  const CString& GetStyleFolder() const { return m_folder; }

  // ---- The style folder
  // The category folders: the style folder's subfolders that hold a style file, neither hidden
  // nor system ones.
  static std::vector<CString> CategoryFolders(const CString& styleFolder);
  // A folder's style files: every ".sty" one, then every ".stx" one.
  static std::vector<CString> StyleFiles(const CString& folderPath);
  // "name (measures)" of a section.
  static CString SectionText(const arrange::CStyleFile& file, int index, int ticksPerQuarter);
  // Tab texts double "&" so that it shows; read back they are single again.
  static CString TabText(const CString& folder);
  static CString FolderOfTab(const CString& tabText);

  // ---- Not shown
  // The style file at the remembered tab and file ("" when there is none).
  CString GetStyleFilePath() const;
  // The sections of that style file (0 when it cannot be read), as menu texts.
  int ListSections(std::vector<CString>& out);
  // The same for a block's style file.
  int ListSectionsOf(std::vector<CString>& out, CStyleBlk* block);
  // The tab and file of a style file's path; FALSE (first tab and file) when it is not found.
  BOOL FindChoiceOf(const CString& path, int* tab, int* file) const;
  // Section n of the first selected block's style handed to the canvas as the final replacement.
  BOOL ApplySection(int n);
  const arrange::CStyleFile& Reader() const { return *m_reader; }

  // ---- Shown
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;
  void OnCancel() override;
  BOOL IsMonitoring() const { return m_monitoring; }

 protected:
  void OnTimer(UINT_PTR id);
  LRESULT OnTimeChanged(WPARAM wParam, LPARAM lParam);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  DECLARE_MESSAGE_MAP()

 private:
  BOOL ReadFile(int tab, int file);
  void FillTabs();
  void FillFiles();
  void ShowFile();
  void RefreshTimes();
  void StartMonitor();
  void StopMonitor();
  void DropPreview();
  int SelectedSection() const;

  CEditor* m_editor = nullptr;
  CArrangeDoc* m_doc = nullptr;
  CArrangeCanvas* m_canvas = nullptr;
  int m_mode = 1;
  int64_t m_start = 0, m_end = 0;
  int m_tab = 0, m_file = 0;
  CString m_folder;
  std::unique_ptr<arrange::CStyleFile> m_reader;
  std::vector<CString> m_tabs, m_files;
  CTimeRangeFields m_times;
  BOOL m_monitoring = FALSE;
  UINT_PTR m_timer = 0;
  CStyleBlk* m_preview = nullptr;
  int64_t m_oldPosition = -1;
};
