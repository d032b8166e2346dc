// The ornament setups that choose a template file: the list forms (a basic type and numbered
// variations, in a static and a combo box, in two combo boxes, or in one list box) and the
// yes-or-no form that only asks whether the template is played at all.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/String.h"
#include "platform/afx/ui/Dialog.h"
#include "plugins/score/articulation/dialogs/SetupDialog.h"

namespace zep::score {

// One template file of a folder and the text it is shown with.
struct CTemplateVariation {
  CString m_file;
  CString m_name;     // the name the file carries, else "Variation"
  LONG m_number = 0;  // files listed before this one with the same name
  LONG m_named = 0;
  // The name, followed by the number when it is above 0: Variation, Variation1, ...
  CString GetShownText() const;
};

// The names of a folder's files matching a search pattern ("*" any run, "?" one character),
// as the file system finds them: without regard to case, in the order of their names.
std::vector<std::string> FindTemplateFiles(const std::string& folder, const std::string& pattern);

// The two-digit number text of a template number (3 gives "03", 12 stays "12").
CString VariationNumberText(int number);
// The template number of a chosen file name: the two characters before its first ".", or the
// fallback text when there are fewer.
int TemplateNumberOf(const CString& file, const char* fallback);

class CTemplateListDlg : public CDialog {
 public:
  enum Form { kBasicStatic, kTwoCombos, kListBox };
  static constexpr UINT kBasicRadio = 31728, kVariationRadio = 31729, kBasic = 31750, kVariations = 31751;
  static constexpr UINT kList = 31724;

  // The dialog's folder, file pattern and form come from its template id.
  CTemplateListDlg(UINT id, LONG resolution, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;

  void AddVariation(const CString& file);
  void FillControls();
  // The shown text of the entry whose file name holds the base name followed by ".".
  CString GetCurrentText() const;
  // The index of the current text among the variations (the list box in the list form); -1.
  int FindCurrentIndex() const;
  // The file of the first entry shown as the chosen text; empty when none is.
  CString GetChosenFileName() const;

  CString m_baseName;  // given: the current template's name without extension
  CString m_chosen;    // returned
  CString m_basicText, m_variationText;
  std::string m_root;  // the template folder; ArtData beside the module when empty
  std::vector<CTemplateVariation> m_variations;
  Form m_form;
  const char* m_folder;
  const char* m_prefix;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnBasicClicked();
  afx_msg void OnVariationClicked();
  afx_msg void OnBasicChanged();
  afx_msg void OnVariationChanged();
  afx_msg void OnListChanged();
  DECLARE_MESSAGE_MAP()

 private:
  std::string FolderPath() const;
  void OpenStaticForm(const CString& current);
  void OpenTwoCombos(const CString& current);
  void OpenListBox(const CString& current);
  void EnableChoice(BOOL enable);
  LONG m_resolution;
};

// Constructed with the resolution and the parent.
using CTurnDlg = TDialogOf<31723, CTemplateListDlg>;
using CInvertedTurnDlg = TDialogOf<31725, CTemplateListDlg>;
using CDoublePralltrillerDlg = TDialogOf<31726, CTemplateListDlg>;
using CMordentDlg = TDialogOf<31727, CTemplateListDlg>;
using CDoubleMordentDlg = TDialogOf<31730, CTemplateListDlg>;
using CPralltrillerDlg = TDialogOf<31731, CTemplateListDlg>;

// Whether a template plays at all: 31728 plays it (flag 1), 31729 does not (flag 0).
class CTemplateSwitchDlg : public CDialog {
 public:
  static constexpr UINT kYes = 31728, kNo = 31729;
  CTemplateSwitchDlg(UINT id, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;

  CString m_file;   // given and returned: the current template file name
  CString m_found;  // the template file found on opening
  LONG m_flag = 0;  // given and returned
  std::string m_root;
  const char* m_folder;
  const char* m_pattern;
  const char* m_defaultName;

 protected:
  afx_msg void OnYes();
  afx_msg void OnNo();
  DECLARE_MESSAGE_MAP()
};

// Constructed with the parent.
using CGlissandoDlg = TDialogOf<31743, CTemplateSwitchDlg>;
using CTremoloTemplateDlg = TDialogOf<31744, CTemplateSwitchDlg>;
using CTremoloDlg = TDialogOf<31745, CTemplateSwitchDlg>;

}  // namespace zep::score
