/*
 * Lets the user pick an ornament's template file from a folder, or only switch one fixed template
 * on or off. On opening, a list dialog takes its folder and form from a table by dialog id, reads
 * the matching files for their names, fills its controls with the shown texts and then selects the
 * current template. From there the choice travels as text in m_chosen, and GetChosenFileName turns
 * that text back into a file name through the m_variations built on opening. The switch dialog
 * looks for one file and hands back m_flag and m_file.
 */
#include "plugins/score/articulation/dialogs/TemplateDialogs.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/afx/ui/Controls.h"
#include "plugins/score/articulation/Articulation.h"
#include "plugins/score/articulation/TemplateReader.h"
#include "plugins/score/data/PosList1.h"

namespace zep::score {

namespace {

constexpr char kUnnamed[] = "Variation";

// A star first stands for nothing, then swallows one character and tries again, so Gls01.* takes
// gls01.MID with the star covering MID. When the pattern ends, the name must end too. The casts to
// unsigned char keep negative char values out of std::tolower, which is undefined for them.
bool Matches(const char* name, const char* pattern) {
  if (!*pattern) return !*name;
  if (*pattern == '*') return Matches(name, pattern + 1) || (*name && Matches(name + 1, pattern));
  if (!*name) return false;
  if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) != std::tolower(static_cast<unsigned char>(*name)))
    return false;
  return Matches(name + 1, pattern + 1);
}

struct ListKind {
  UINT id;
  const char* folder;
  const char* prefix;
  CTemplateListDlg::Form form;
};
// Two kinds share the prefix turn and four share mord, so it is the folder that keeps their files
// apart.
constexpr ListKind kListKinds[] = {
    {31723, "Turn", "turn", CTemplateListDlg::kListBox},
    {31725, "TenkaiTurn", "turn", CTemplateListDlg::kListBox},
    {31726, "FukuPrallTriller", "mord", CTemplateListDlg::kTwoCombos},
    {31727, "Mordent", "mord", CTemplateListDlg::kBasicStatic},
    {31730, "FukuMordent", "mord", CTemplateListDlg::kBasicStatic},
    {31731, "PrallTriller", "mord", CTemplateListDlg::kTwoCombos},
};

struct SwitchKind {
  UINT id;
  const char* folder;
  const char* pattern;
  const char* name;
};
// The pattern accepts every extension when looking for the file, while the name is the exact one
// handed back on yes.
constexpr SwitchKind kSwitchKinds[] = {
    {31743, "Gliss", "Gls01.*", "Gls01.mid"},
    {31744, "Trml", "Trml01.*", "Trml01.mid"},
    {31745, "Trml", "Trml03.*", "Trml03.mid"},
};

// The array is taken by reference so that N is deduced. An id found in no row falls back to the
// first row, so the order of the tables matters.
template <typename Kind, size_t N>
const Kind& KindOf(const Kind (&kinds)[N], UINT id) {
  for (const Kind& k : kinds)
    if (k.id == id) return k;
  return kinds[0];
}

// The subfolder of the template folder, found without regard to case.
std::string SubFolder(const std::string& root, const char* folder) {
  const std::string base = root.empty() ? ArtDataFolder() : root;
  if (base.empty()) return {};
  // The lookup finds a folder spelt with other capitals on a case-sensitive file system. Without a
  // match the path is built with the spelling of the table.
  const std::string found = FindNoCase(base + "/", folder);
  return found.empty() ? base + "/" + folder : found;
}

CComboBox* Combo(CWnd* dlg, UINT id) { return static_cast<CComboBox*>(dlg->GetDlgItem(id)); }

// A missing combo box and one without a selection both give an empty text.
CString SelectedText(CComboBox* combo) {
  CString text;
  const int sel = combo ? combo->GetCurSel() : CB_ERR;
  if (sel != CB_ERR) combo->GetLBText(sel, text);
  return text;
}

}  // namespace

CString CTemplateVariation::GetShownText() const {
  if (m_number <= 0) return m_name;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", static_cast<int>(m_number));
  return m_name + digits;
}

std::vector<std::string> FindTemplateFiles(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  std::error_code ec;
  // With an error code the iterator does not throw for a missing folder: it equals the end at
  // once, and the list stays empty.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && Matches(name.c_str(), pattern.c_str())) names.push_back(name);
  }
  // The directory gives its entries in no fixed order. AddVariation numbers equal names in the
  // order it meets them, so sorting here is what keeps Variation1 on the same file each time.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  });
  return names;
}

CString VariationNumberText(int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", number);
  return digits;
}

int TemplateNumberOf(const CString& file, const char* fallback) {
  // For turn03.mid the dot is at 6, so characters 4 and 5 give 03 and the result is 3. A name
  // without a dot gives -1 from Find and takes the fallback as well.
  const int dot = file.Find('.');
  const CString digits = dot < 2 ? CString(fallback) : file.Mid(dot - 2, 2);
  return std::atoi(digits);
}

// ---- The list forms ----

BEGIN_MESSAGE_MAP(CTemplateListDlg, CDialog)
  ON_BN_CLICKED(kBasicRadio, &CTemplateListDlg::OnBasicClicked)
  ON_BN_CLICKED(kVariationRadio, &CTemplateListDlg::OnVariationClicked)
  ON_CBN_SELCHANGE(kBasic, &CTemplateListDlg::OnBasicChanged)
  ON_CBN_SELCHANGE(kVariations, &CTemplateListDlg::OnVariationChanged)
  ON_LBN_SELCHANGE(kList, &CTemplateListDlg::OnListChanged)
END_MESSAGE_MAP()

CTemplateListDlg::CTemplateListDlg(UINT id, LONG resolution, CWnd* parent)
    : CDialog(id, parent), m_resolution(resolution) {
  const ListKind& kind = KindOf(kListKinds, id);
  m_form = kind.form;
  m_folder = kind.folder;
  m_prefix = kind.prefix;
}

std::string CTemplateListDlg::FolderPath() const { return SubFolder(m_root, m_folder); }

// Reads the whole file only to learn its name; the positions go into a scratch list that is
// dropped. A file whose own name is Variation counts as unnamed, just like one without a name.
void CTemplateListDlg::AddVariation(const CString& file) {
  CTemplateReader reader(m_resolution);
  CPosList1 scratch;
  reader.Read((FolderPath() + "/" + static_cast<LPCSTR>(file)).c_str(), &scratch);
  CTemplateVariation v;
  v.m_file = file;
  v.m_name = reader.GetName().IsEmpty() ? CString(kUnnamed) : reader.GetName();
  v.m_named = v.m_name != kUnnamed;
  // Searching backwards meets the highest number given to this name so far. Three unnamed files
  // therefore get 0, 1 and 2 and are shown as Variation, Variation1 and Variation2.
  for (auto it = m_variations.rbegin(); it != m_variations.rend(); ++it)
    if (it->m_name == v.m_name) {
      v.m_number = it->m_number + 1;
      break;
    }
  m_variations.push_back(v);
}

// The list box takes all entries. The other forms split them: named files are basic types, unnamed
// ones are variations. The static control holds a single text, so a later named file replaces an
// earlier one there.
void CTemplateListDlg::FillControls() {
  for (const CTemplateVariation& v : m_variations) {
    const CString text = v.GetShownText();
    if (m_form == kListBox) {
      static_cast<CListBox*>(GetDlgItem(kList))->AddString(text);
    } else if (v.m_named) {
      if (m_form == kBasicStatic) SetDlgItemText(kBasic, text);
      else Combo(this, kBasic)->AddString(text);
    } else {
      Combo(this, kVariations)->AddString(text);
    }
  }
}

CString CTemplateListDlg::GetCurrentText() const {
  // The added dot closes the name, so that turn1 does not match turn10.mid. The comparison is by
  // exact case.
  const CString key = m_baseName + ".";
  for (const CTemplateVariation& v : m_variations)
    if (v.m_file.Find(key) >= 0) return v.GetShownText();
  return CString();
}

// Works on the filled controls, so it is meaningful only after FillControls. The const_cast is
// there because Combo takes a window that is not const.
int CTemplateListDlg::FindCurrentIndex() const {
  const CString current = GetCurrentText();
  if (m_form == kListBox) return static_cast<CListBox*>(GetDlgItem(kList))->FindStringExact(-1, current);
  return Combo(const_cast<CTemplateListDlg*>(this), kVariations)->FindStringExact(-1, current);
}

CString CTemplateListDlg::GetChosenFileName() const {
  for (const CTemplateVariation& v : m_variations)
    if (v.GetShownText() == m_chosen) return v.m_file;
  return CString();
}

BOOL CTemplateListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Without this, opening the same object again would list every file twice and raise the numbers.
  m_variations.clear();
  const std::string pattern = std::string(m_prefix) + "*.*";
  for (const std::string& name : FindTemplateFiles(FolderPath(), pattern)) AddVariation(name.c_str());
  // The controls must be filled before the form is opened, since the Open methods look the current
  // text up in them.
  FillControls();
  const CString current = GetCurrentText();
  switch (m_form) {
    case kBasicStatic: OpenStaticForm(current); break;
    case kTwoCombos: OpenTwoCombos(current); break;
    case kListBox: OpenListBox(current); break;
  }
  return TRUE;
}

void CTemplateListDlg::EnableChoice(BOOL enable) {
  for (UINT id : {kBasicRadio, kVariationRadio, kBasic, kVariations}) GetDlgItem(id)->EnableWindow(enable);
}

// The basic type is fixed text, so only the variation can be selected. When the current template
// is the basic type it is not in the combo box, which then shows its first entry while the basic
// radio is checked. A current text that equals neither side disables the whole choice.
void CTemplateListDlg::OpenStaticForm(const CString& current) {
  GetDlgItemText(kBasic, m_basicText);
  CComboBox* variations = Combo(this, kVariations);
  const int found = variations->FindStringExact(-1, current);
  // Selecting fails when the combo box is empty. The method then leaves before m_chosen and the
  // radios are touched.
  if (variations->SetCurSel(found == CB_ERR ? 0 : found) == CB_ERR) return;
  m_variationText = SelectedText(variations);
  m_chosen = current;
  EnableChoice(TRUE);
  if (m_chosen == m_basicText) {
    CheckDlgButton(kBasicRadio, BST_CHECKED);
  } else if (m_chosen == m_variationText) {
    CheckDlgButton(kVariationRadio, BST_CHECKED);
  } else {
    EnableChoice(FALSE);
  }
}

// Both combo boxes must hold at least one entry, or the method ends before m_chosen is set. The
// one that does not contain the current text shows its first entry, and the radio follows the one
// that does.
void CTemplateListDlg::OpenTwoCombos(const CString& current) {
  for (UINT id : {kBasic, kVariations}) {
    CComboBox* combo = Combo(this, id);
    const int found = combo->FindStringExact(-1, current);
    if (combo->SetCurSel(found == CB_ERR ? 0 : found) == CB_ERR) return;
    (id == kBasic ? m_basicText : m_variationText) = SelectedText(combo);
  }
  m_chosen = current;
  EnableChoice(TRUE);
  if (m_chosen == m_basicText) {
    CheckDlgButton(kBasicRadio, BST_CHECKED);
    CheckDlgButton(kVariationRadio, BST_UNCHECKED);
  } else if (m_chosen == m_variationText) {
    CheckDlgButton(kVariationRadio, BST_CHECKED);
    CheckDlgButton(kBasicRadio, BST_UNCHECKED);
  } else {
    EnableChoice(FALSE);
  }
}

void CTemplateListDlg::OpenListBox(const CString& current) {
  if (current.IsEmpty()) return;
  auto* list = static_cast<CListBox*>(GetDlgItem(kList));
  const int found = list->FindStringExact(-1, current);
  if (found != LB_ERR) list->SetCurSel(found);
}

// Only the list form collects its choice here, and it ends up empty when nothing is selected. In
// the other forms the click and change handlers have already kept m_chosen up to date.
void CTemplateListDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  if (m_form != kListBox || !pDX->m_bSaveAndValidate) return;
  auto* list = static_cast<CListBox*>(GetDlgItem(kList));
  m_chosen.Empty();
  if (const int sel = list->GetCurSel(); sel != LB_ERR) list->GetText(sel, m_chosen);
}

void CTemplateListDlg::OnBasicClicked() {
  CheckDlgButton(kBasicRadio, BST_CHECKED);
  CheckDlgButton(kVariationRadio, BST_UNCHECKED);
  m_chosen = m_basicText;
}

void CTemplateListDlg::OnVariationClicked() {
  CheckDlgButton(kVariationRadio, BST_CHECKED);
  CheckDlgButton(kBasicRadio, BST_UNCHECKED);
  m_chosen = m_variationText;
}

void CTemplateListDlg::OnBasicChanged() {
  if (m_form != kTwoCombos) return;
  // The text is remembered even while the other radio is checked, so that a later click on the
  // basic radio takes the entry now shown.
  m_basicText = SelectedText(Combo(this, kBasic));
  if (IsDlgButtonChecked(kBasicRadio)) m_chosen = m_basicText;
}

void CTemplateListDlg::OnVariationChanged() {
  m_variationText = SelectedText(Combo(this, kVariations));
  if (IsDlgButtonChecked(kVariationRadio)) m_chosen = m_variationText;
}

void CTemplateListDlg::OnListChanged() {
  auto* list = static_cast<CListBox*>(GetDlgItem(kList));
  if (const int sel = list->GetCurSel(); sel != LB_ERR) list->GetText(sel, m_chosen);
}

// ---- The yes-or-no form ----

BEGIN_MESSAGE_MAP(CTemplateSwitchDlg, CDialog)
  ON_BN_CLICKED(kYes, &CTemplateSwitchDlg::OnYes)
  ON_BN_CLICKED(kNo, &CTemplateSwitchDlg::OnNo)
END_MESSAGE_MAP()

CTemplateSwitchDlg::CTemplateSwitchDlg(UINT id, CWnd* parent) : CDialog(id, parent) {
  const SwitchKind& kind = KindOf(kSwitchKinds, id);
  m_folder = kind.folder;
  m_pattern = kind.pattern;
  m_defaultName = kind.name;
}

// The buttons are settled from three facts: whether a file was found, whether m_flag is 1 and
// whether the found name contains m_file. A flag of 1 without a file is set back to 0.
BOOL CTemplateSwitchDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_found.Empty();
  const std::vector<std::string> files = FindTemplateFiles(SubFolder(m_root, m_folder), m_pattern);
  if (!files.empty()) m_found = files.front().c_str();
  if (m_found.IsEmpty()) {
    GetDlgItem(kYes)->EnableWindow(FALSE);
    CheckDlgButton(kYes, BST_UNCHECKED);
  }
  if (m_flag != 1) {
    CheckDlgButton(kNo, BST_CHECKED);
    CheckDlgButton(kYes, BST_UNCHECKED);
  } else if (!m_found.IsEmpty()) {
    GetDlgItem(kYes)->EnableWindow(TRUE);
    if (m_found.Find(m_file) >= 0) {  // as the name is spelt
      CheckDlgButton(kYes, BST_CHECKED);
      CheckDlgButton(kNo, BST_UNCHECKED);
    }
  } else {
    CheckDlgButton(kNo, BST_CHECKED);
    CheckDlgButton(kYes, BST_UNCHECKED);
    m_flag = 0;
  }
  // This has to come last, because an empty m_found is what tells the steps above that no file
  // exists.
  if (m_found.IsEmpty()) m_found = m_defaultName;
  return TRUE;
}

// Hands back the fixed default name, not the spelling found on disk. OnNo leaves m_file as it was
// and clears only the flag.
void CTemplateSwitchDlg::OnYes() {
  CheckDlgButton(kYes, BST_CHECKED);
  CheckDlgButton(kNo, BST_UNCHECKED);
  m_file = m_defaultName;
  m_flag = 1;
}

void CTemplateSwitchDlg::OnNo() {
  CheckDlgButton(kNo, BST_CHECKED);
  CheckDlgButton(kYes, BST_UNCHECKED);
  m_flag = 0;
}

}  // namespace zep::score
