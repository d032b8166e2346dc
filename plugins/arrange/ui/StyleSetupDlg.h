// "Auto-Arrangement Style Setup": the styles "sw.ini" recommends for one chord characteristic,
// category by category, limited to the style files the owner found in the style folder; a
// style can be heard over the characteristic's chord ("Monitor") before it is chosen.
#pragma once

#include <functional>
#include <vector>

#include "platform/afx/ui/Dialog.h"

class CEditor;
class CStyleBlk;

namespace arrange {

// The library of one characteristic: every category name and, in the same order, its entries.
struct StyleLibrary {
  std::vector<CString> names;
  std::vector<std::vector<CString>> entries;
};

// Field n (from 0) of an entry text: the text before the (n+1)-th ":" after the n-th one;
// empty when no ":" follows it.
CString EntryField(const CString& entry, int n);

// The library of characteristic k (1 to 8) in the settings file; an entry is kept only when
// its file name is listed.
StyleLibrary ReadStyleLibrary(const CString& iniPath, int k, const std::function<BOOL(const CString&)>& listed);

// "%03d" of the beats a minute of a style's three tempo bytes (microseconds a quarter, high byte
// first); "000" for a tempo of 0.
CString TempoText(const BYTE* tempo);

// One item of the view's style list: its text ("Basic / 8Beat  (120)") and its style entry (the
// category folder, a backslash and the file name).
struct StyleListItem {
  CString text, entry;
};
// Every style file of the style folder's category folders, in the style list's order (the
// texts compared without case): a file named in the style list cache ("swSList.ini") takes its
// entry's style name and tempo, any other is read (for a song of `ticksPerQuarter`) and added
// to the cache, a file that does not read is left out. A cache that gained entries or held
// none in the field form is written again in sorted order.
std::vector<StyleListItem> ScanStyleList(const CString& iniPath, const CString& styleFolder, int ticksPerQuarter);

}  // namespace arrange

class CStyleSetupDlg : public CDialog {
 public:
  static constexpr UINT IDD = 22095;
  static constexpr UINT IDC_CATEGORIES = 22103, IDC_STYLES = 22104, IDC_MONITOR = 22105, IDC_FILE = 22106,
                        IDC_TEMPO = 22107, IDC_METER = 22108;
  static constexpr UINT_PTR kMonitorTimer = 201;

  explicit CStyleSetupDlg(CWnd* parent = nullptr);
  ~CStyleSetupDlg() override;

  // Set-up by the opener: the editor (the preview range follows the song end), the
  // characteristic index (0 to 7) and the test for a style file the owner has found.
  void SetUp(CEditor* editor, int characteristic, std::function<BOOL(const CString&)> listed);
  void SetIniPath(const CString& path) { m_iniPath = path; }
  void SetStyleFolder(const CString& folder) { m_folder = folder; }
  int64_t PreviewStart() const { return m_start; }
  int64_t PreviewEnd() const { return m_end; }

  // After OK: the chosen entry's file name, or its category folder, "\" and file name.
  CString GetStyleFileName() const { return arrange::EntryField(m_chosen, 2); }
  CString GetStylePath() const;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;
  BOOL IsMonitoring() const { return m_monitoring; }
  const arrange::StyleLibrary& Library() const { return m_library; }
  // The block the monitor plays (null before the first "Monitor").
  CStyleBlk* Preview() const { return m_preview; }

 protected:
  void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowCategory();
  void ShowStyle();
  const CString* SelectedEntry() const;
  void StartMonitor();
  void StopMonitor();
  void DropPreview();

  CEditor* m_editor = nullptr;
  int m_characteristic = 0;
  std::function<BOOL(const CString&)> m_listed;
  CString m_iniPath, m_folder, m_chosen;
  arrange::StyleLibrary m_library;
  int m_category = -1;
  BOOL m_monitoring = FALSE, m_monitorAllowed = TRUE;
  CStyleBlk* m_preview = nullptr;
  int64_t m_start = 0, m_end = 0, m_oldPosition = -1;
};
