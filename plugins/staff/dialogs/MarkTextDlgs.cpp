/*
 * Runs the dialog that edits a mark's text and font, and a tempo variant that adds a beat note and
 * a figure. The constructor loads the font last saved in the profile, OnInitDialog fills the
 * controls from m_font and m_text, and the handlers change these two members and carry each change
 * to a live preview in another window. The font is saved only in OnOK. The tempo dialog builds on
 * the base class's OnInitDialog and OnOK, and the order of those calls matters.
 */
#include "plugins/staff/dialogs/MarkTextDlgs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/doc/PlugApp.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/FontResources.h"
#include "platform/afx/ui/Messages.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Profile.h"

namespace {

constexpr char kSection[] = "StaffView Setup";
constexpr LONG kNormal = 400, kBold = 700;
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 48, 72};
constexpr int kMinFigure = 7, kMaxFigure = 600;

// a * b / c rounded half away from zero.
int MulDivRound(int a, int b, int c) {
  // The product is taken in double, so it cannot overflow an int. A zero divisor gives -1. For 12
  // points at 96 pixels per inch, 12 * 96 / 72 is 16.
  return c ? static_cast<int>(std::lround(static_cast<double>(a) * b / c)) : -1;
}

int ScreenPixelsPerInch() {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  const int dpi = dc.GetDeviceCaps(LOGPIXELSY);
  // The fallback also keeps the divisor above zero when heights are turned back into points.
  return dpi > 0 ? dpi : 96;
}

// The enumerated record of a face (the last one reported), FALSE when there is none.
BOOL EnumeratedFace(const char* face, LOGFONT* out) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  LOGFONT match{};
  match.lfCharSet = DEFAULT_CHARSET;
  std::strncpy(match.lfFaceName, face, LF_FACESIZE - 1);
  struct Found {
    LOGFONT font;
    BOOL any;
  } found{{}, FALSE};
  // Returning 1 keeps the enumeration going, so each record replaces the one before. The output is
  // written only when a face was found; FaceKeeping and the constructor rely on keeping their own
  // values otherwise.
  EnumFontFamiliesEx(
      dc.GetSafeHdc(), &match,
      [](const LOGFONT* f, const void*, DWORD, LPARAM data) {
        auto* s = reinterpret_cast<Found*>(data);
        s->font = *f;
        s->any = TRUE;
        return 1;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  if (found.any) *out = found.font;
  return found.any;
}

// The enumerated record of a face (the face name alone when it is not listed) with the
// height, weight, italic and underline of `kept`, and no width.
LOGFONT FaceKeeping(const char* face, const LOGFONT& kept) {
  LOGFONT f = kept;
  if (face[0] && !EnumeratedFace(face, &f)) {
    // The name is cleared first because the copy brings no terminator; the zeros left behind it
    // end the string.
    std::memset(f.lfFaceName, 0, LF_FACESIZE);
    std::memcpy(f.lfFaceName, face, strnlen(face, LF_FACESIZE - 1));
  }
  // A found record has replaced the whole structure, so the kept attributes are put back here. The
  // source may be the caller's own m_font, which changes only when the result is assigned.
  f.lfHeight = kept.lfHeight;
  f.lfWeight = kept.lfWeight;
  f.lfItalic = kept.lfItalic;
  f.lfUnderline = kept.lfUnderline;
  f.lfWidth = 0;
  return f;
}

// The chosen entry's text of a drop-down list, empty without one.
CString ChosenText(const CComboBox& box) {
  CString text;
  // GetCurSel is negative when nothing is chosen.
  if (box.GetCurSel() >= 0) box.GetLBText(box.GetCurSel(), text);
  return text;
}

// A file name that was set wins; otherwise the stock file in the module's folder is used. Without
// an application the name is empty.
CString StockFileOf(const CString& given) {
  if (!given.IsEmpty()) return given;
  const CPlugApp* app = CPlugApp::Current();
  return app ? app->m_moduleFolder + kStockTextFile : CString();
}

}  // namespace

// ---------------------------------------------------------------- the preview

BOOL CMarkPreviewEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // An edit's change message goes to its parent. Catching it as it is reflected lets the preview
  // resize itself without any handler in the window that hosts it.
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) OnChange();
  return CEdit::OnChildNotify(message, wParam, lParam, pResult);
}

// Makes the new font in a local first, so a failure returns 0 and leaves the current font in
// place. Without a window the font is only stored, and that counts as success.
int CMarkPreviewEdit::ApplyFont(const LOGFONT& font) {
  CFont made;
  if (!made.CreateFontIndirect(&font)) return 0;
  m_font.DeleteObject();
  m_font.Attach(made.Detach());
  m_lastFont = font;
  if (!GetSafeHwnd()) return 1;
  SetFont(&m_font, TRUE);
  CString text;
  GetWindowText(text);
  CClientDC dc(this);
  CFont* old = dc.SelectObject(&m_font);
  // The text is measured with the new font selected, since the device context starts out with a
  // default one.
  const int textWidth = dc.GetTextExtent(text).cx;
  dc.SelectObject(old);
  CRect r;
  GetWindowRect(&r);
  // A negative lfHeight gives the character height, so its absolute value becomes the height of
  // the window: -16 makes it 16 high.
  SetWindowPos(nullptr, 0, 0, std::max<int>(r.Width(), textWidth) + 10, std::abs(static_cast<int>(font.lfHeight)),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 1;
}

// Widens the window when the text no longer fits; it never narrows it and leaves the height alone.
void CMarkPreviewEdit::OnChange() {
  CString text;
  GetWindowText(text);
  CClientDC dc(this);
  CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
  const int textWidth = dc.GetTextExtent(text).cx + 4;  // the edit's own margins
  if (old) dc.SelectObject(old);
  CRect r;
  GetWindowRect(&r);
  if (r.Width() < textWidth)
    SetWindowPos(nullptr, 0, 0, textWidth, r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- the text dialogs

BEGIN_MESSAGE_MAP(CMarkTextDlg, CDialog)
  ON_WM_DESTROY()
  ON_EN_CHANGE(IDC_MARK_TEXT, &CMarkTextDlg::OnTextChange)
  ON_LBN_SELCHANGE(IDC_MARK_LIST, &CMarkTextDlg::OnStockPick)
  ON_LBN_SELCHANGE(IDC_TEMPO_LIST, &CMarkTextDlg::OnStockPick)
  ON_BN_CLICKED(IDC_MARK_BOLD, &CMarkTextDlg::OnBold)
  ON_BN_CLICKED(IDC_MARK_ITALIC, &CMarkTextDlg::OnItalic)
  ON_BN_CLICKED(IDC_MARK_UNDERLINE, &CMarkTextDlg::OnUnderline)
  ON_CBN_SELCHANGE(IDC_MARK_FONT, &CMarkTextDlg::OnFacePick)
  ON_CBN_SELCHANGE(IDC_MARK_SIZE, &CMarkTextDlg::OnSizePick)
END_MESSAGE_MAP()

CMarkTextDlg::CMarkTextDlg(UINT templateId, const char* profileValue, const char* stockSection, UINT caption,
                           CWnd* parent)
    : CDialog(templateId, parent), m_profileValue(profileValue), m_stockSection(stockSection), m_caption(caption) {
  BYTE* stored = nullptr;
  UINT size = 0;
  CWinApp* app = AfxGetApp();
  // The stored font is taken only if its size matches LOGFONT exactly; anything else falls back to
  // the defaults.
  if (app && app->GetProfileBinary(kSection, m_profileValue, &stored, &size) && stored && size == sizeof m_font) {
    std::memcpy(&m_font, stored, sizeof m_font);
  } else {
    CString face, height;
    if (!face.LoadString(IDS_MARK_FACE)) face = "System";
    if (!height.LoadString(IDS_MARK_SIZE)) height = "-16";
    const int s = std::atoi(height);
    EnumeratedFace(face, &m_font);
    if (!m_font.lfFaceName[0]) std::strncpy(m_font.lfFaceName, face, LF_FACESIZE - 1);
    // The default size is held as a negative number of points. At 96 pixels per inch, "-16" gives
    // 16 * 96 / 72, rounded to 21, and so a height of -21.
    m_font.lfHeight = -MulDivRound(-s, ScreenPixelsPerInch(), 72);
    m_font.lfWeight = kNormal;
    m_font.lfItalic = m_font.lfUnderline = 0;
  }
  // GetProfileBinary allocates the buffer and leaves it to the caller; deleting null is harmless
  // when nothing was read.
  delete[] stored;
  // Width 0 lets the system choose the width that suits the height.
  m_font.lfWidth = 0;
}

CMarkTextDlg::~CMarkTextDlg() = default;

// Takes the face, height, weight, italic and underline of the given font. The remaining fields
// come from the face's enumerated record, or from the current font if the face is not listed.
void CMarkTextDlg::SetMarkFont(const LOGFONT& font) {
  char face[LF_FACESIZE] = {};
  std::memcpy(face, font.lfFaceName, LF_FACESIZE - 1);
  LOGFONT kept = m_font;
  kept.lfHeight = font.lfHeight;
  kept.lfWeight = font.lfWeight;
  kept.lfItalic = font.lfItalic;
  kept.lfUnderline = font.lfUnderline;
  m_font = FaceKeeping(face, kept);
}

// Refuses a missing window and the position 0, 0. The preview becomes a child of the given window,
// not of the dialog, and replaces m_preview only once it has been created.
BOOL CMarkTextDlg::CreatePreview(CWnd* window, int x, int y) {
  if (!window || !window->GetSafeHwnd() || (!x && !y)) return FALSE;
  auto preview = std::make_unique<CMarkPreviewEdit>();
  const bool text = m_nIDTemplate == IDD_TEXT_MARK;
  // A text mark gets a box from 20 above y to 30 below it; the other templates get one that ends
  // at y.
  const CRect r(x, y - 20, x + 100, text ? y + 30 : y);
  if (!preview->Create(WS_CHILD | WS_VISIBLE | (text ? ES_AUTOHSCROLL : 0), r, window, IDC_MARK_PREVIEW)) return FALSE;
  preview->m_created = r;
  preview->ApplyFont(m_font);
  m_preview = std::move(preview);
  return TRUE;
}

// Cuts a stock entry at its first separator: "Allegro, 120" gives "Allegro". An entry without one
// comes back whole.
CString CMarkTextDlg::StockToken(const CString& entry) {
  // Tab, comma and colon are single bytes in the multibyte code page too: a lead byte is skipped
  // with its trail byte.
  const char* s = entry;
  int i = 0;
  while (s[i]) {
    if (s[i] == '\t' || s[i] == ',' || s[i] == ':') break;
    // A lead byte that ends the string advances by one only, so the loop cannot step over the
    // terminator.
    i += IsDBCSLeadByte(static_cast<BYTE>(s[i])) && s[i + 1] ? 2 : 1;
  }
  return CString(s, i);
}

void CMarkTextDlg::ShowText(const CString& text) {
  // Setting the text raises EN_CHANGE during the call. The flag makes OnTextChange ignore it, as
  // the text and the preview are updated here.
  m_filling = TRUE;
  SetDlgItemText(IDC_MARK_TEXT, text);
  m_filling = FALSE;
  m_text = text;
  if (m_preview && m_preview->GetSafeHwnd()) m_preview->SetWindowText(text);
}

void CMarkTextDlg::ApplyToPreview() {
  if (m_preview) m_preview->ApplyFont(m_font);
}

void CMarkTextDlg::ShowButtonIcon(UINT button, UINT icon) {
  const unsigned char* data = nullptr;
  size_t size = 0;
  auto* b = static_cast<CButton*>(GetDlgItem(static_cast<int>(button)));
  // Without the picture the button keeps its letter.
  if (!b || !AfxFindIcon(icon, &data, &size)) return;
  b->SetIcon(::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(icon)));
  b->SetWindowText("");
}

BOOL CMarkTextDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ShowButtonIcon(IDC_MARK_BOLD, IDI_MARK_BOLD);
  ShowButtonIcon(IDC_MARK_ITALIC, IDI_MARK_ITALIC);
  ShowButtonIcon(IDC_MARK_UNDERLINE, IDI_MARK_UNDERLINE);
  ApplyToPreview();
  if (m_caption) {
    CString caption;
    if (caption.LoadString(m_caption)) SetWindowText(caption);
  }
  m_faceBox.SubclassDlgItem(IDC_MARK_FONT, this);
  m_sizeBox.SubclassDlgItem(IDC_MARK_SIZE, this);
  // Not every template has a list, so the stock steps below also test for its window.
  if (GetDlgItem(m_listId)) m_stockList.SubclassDlgItem(m_listId, this);
  // The stock texts of the dialog's section.
  if (m_stockSection && m_stockList.GetSafeHwnd()) {
    const CString file = StockFileOf(m_stockFile);
    // A missing count is read as 1.
    const int count = static_cast<int>(GetPrivateProfileInt(m_stockSection, "nNum", 1, file));
    for (int i = 1; i <= count; ++i) {
      char key[16], value[64] = {};
      std::snprintf(key, sizeof key, "%d", i);
      // Values are cut to 63 bytes, and a number without a value is skipped, so gaps in the
      // section do no harm.
      GetPrivateProfileString(m_stockSection, key, "", value, sizeof value, file);
      if (value[0]) m_stockList.AddString(value);
    }
  }
  // Every face the screen offers; the mark's selected by prefix.
  {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    LOGFONT all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesEx(
        dc.GetSafeHdc(), &all,
        [](const LOGFONT* f, const void*, DWORD, LPARAM data) {
          reinterpret_cast<CComboBox*>(data)->AddString(f->lfFaceName);
          return 1;
        },
        reinterpret_cast<LPARAM>(&m_faceBox), 0);
    char face[LF_FACESIZE] = {};
    std::memcpy(face, m_font.lfFaceName, LF_FACESIZE - 1);
    // A face the screen does not list (the default "System" among them) is still the mark's:
    // it is offered by its name.
    if (m_faceBox.SelectString(-1, face) < 0 && face[0]) m_faceBox.SetCurSel(m_faceBox.AddString(face));
  }
  for (int size : kSizes) {
    CString item;
    item.Format("%d", size);
    m_sizeBox.AddString(item);
  }
  {
    // The reverse of the conversion in OnSizePick: -21 at 96 pixels per inch gives -15.75, rounded
    // to -16, and shows as "16".
    const int p = MulDivRound(m_font.lfHeight, 72, ScreenPixelsPerInch());
    CString size;
    size.Format("%d", -p);
    // A size that is not offered, such as 13, shows as 12. Only the list falls back: selecting
    // from code sends no change message, so m_font keeps its height until the user picks a size.
    if (m_sizeBox.SelectString(-1, size) < 0) m_sizeBox.SelectString(-1, "12");
  }
  // Text that was already set wins over the stock. Otherwise the first entry is shown here
  // directly, because SetCurSel does not trigger OnStockPick.
  if (!m_text.IsEmpty()) {
    ShowText(m_text);
  } else if (m_stockSection && m_stockList.GetSafeHwnd() && m_stockList.GetCount() > 0) {
    m_stockList.SetCurSel(0);
    CString entry;
    m_stockList.GetText(0, entry);
    ShowText(StockToken(entry));
  }
  if (m_nIDTemplate == IDD_TEXT_MARK)
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_MARK_TEXT))) edit->SetSel(0, -1);
  CheckDlgButton(IDC_MARK_ITALIC, m_font.lfItalic ? 1 : 0);
  CheckDlgButton(IDC_MARK_UNDERLINE, m_font.lfUnderline ? 1 : 0);
  // Only a weight of exactly 700 counts as bold; any other weight is kept until the button is
  // clicked.
  CheckDlgButton(IDC_MARK_BOLD, m_font.lfWeight == kBold ? 1 : 0);
  return TRUE;
}

void CMarkTextDlg::OnDestroy() {
  // Being a child of another window, the preview would not go away with the dialog by itself.
  if (m_preview && m_preview->GetSafeHwnd()) m_preview->DestroyWindow();
  m_preview.reset();
  CDialog::OnDestroy();
}

void CMarkTextDlg::OnTextChange() {
  if (m_filling) return;
  GetDlgItemText(IDC_MARK_TEXT, m_text);
  if (m_preview && m_preview->GetSafeHwnd()) m_preview->SetWindowText(m_text);
}

void CMarkTextDlg::OnStockPick() {
  const int i = m_stockList.GetCurSel();
  if (i < 0) return;
  CString entry;
  m_stockList.GetText(i, entry);
  ShowText(StockToken(entry));
}

void CMarkTextDlg::OnBold() {
  m_font.lfWeight = IsDlgButtonChecked(IDC_MARK_BOLD) ? kBold : kNormal;
  ApplyToPreview();
}

void CMarkTextDlg::OnItalic() {
  m_font.lfItalic = IsDlgButtonChecked(IDC_MARK_ITALIC) ? 1 : 0;
  ApplyToPreview();
}

void CMarkTextDlg::OnUnderline() {
  m_font.lfUnderline = IsDlgButtonChecked(IDC_MARK_UNDERLINE) ? 1 : 0;
  ApplyToPreview();
}

void CMarkTextDlg::OnFacePick() {
  const CString face = ChosenText(m_faceBox);
  if (face.IsEmpty()) return;
  // Keeps the size and style chosen so far and changes the face only.
  m_font = FaceKeeping(face, m_font);
  ApplyToPreview();
}

void CMarkTextDlg::OnSizePick() {
  const CString size = ChosenText(m_sizeBox);
  if (size.IsEmpty()) return;
  // Negative, so that the size means character height: 12 points at 96 pixels per inch give -16.
  m_font.lfHeight = -MulDivRound(std::atoi(size), ScreenPixelsPerInch(), 72);
  ApplyToPreview();
}

void CMarkTextDlg::OnOK() {
  // Ends the dialog itself without calling CDialog::OnOK, so the text is read back first, while
  // the controls still exist. Cancelling leaves the saved font as it was.
  GetDlgItemText(IDC_MARK_TEXT, m_text);
  if (CWinApp* app = AfxGetApp())
    app->WriteProfileBinary(kSection, m_profileValue, reinterpret_cast<BYTE*>(&m_font), sizeof m_font);
  EndDialog(IDOK);
}

// ---------------------------------------------------------------- the tempo dialog

BEGIN_MESSAGE_MAP(CTempoMarkDlg, CMarkTextDlg)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_TEMPO_NOTE, IDC_TEMPO_NOTE + 4, &CTempoMarkDlg::OnNote)
END_MESSAGE_MAP()

CTempoMarkDlg::CTempoMarkDlg(CWnd* parent) : CMarkTextDlg(IDD_TEMPO_MARK, "Tempo Font", "TEMPO", 0, parent) {
  // Must be set before OnInitDialog, which attaches the stock list by this id.
  m_listId = IDC_TEMPO_LIST;
}

// The length of each beat note in eighths, used to convert figures between notes. An index out of
// range counts as 2.
int CTempoMarkDlg::Eighths(int note) {
  static constexpr int kEighths[5] = {1, 2, 3, 4, 6};
  return note >= 0 && note < 5 ? kEighths[note] : 2;
}

// The upper limits all stand for the same speed: each one times the note's Eighths is 600, as in
// 300 * 2 or 100 * 6.
bool CTempoMarkDlg::FigureFits(int note, int figure) {
  static constexpr int kHighest[5] = {600, 300, 200, 150, 100};
  static constexpr int kLowest[5] = {8, 4, 3, 2, 1};
  if (note < 0 || note >= 5) return false;
  return figure >= kLowest[note] && figure <= kHighest[note];
}

int CTempoMarkDlg::FigureInEdit() const {
  CString text;
  GetDlgItemText(IDC_TEMPO_FIGURE, text);
  // Empty or non-numeric text gives 0, which fits no note and which OnNote leaves unconverted.
  return std::atoi(text);
}

BOOL CTempoMarkDlg::OnInitDialog() {
  // Comes first because it sets up the shared controls.
  CMarkTextDlg::OnInitDialog();
  for (int i = 0; i < 5; ++i) ShowButtonIcon(IDC_TEMPO_NOTE + static_cast<UINT>(i), kBeatNoteIcons[i]);
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_TEMPO_SPIN))) spin->SetRange32(kMinFigure, kMaxFigure);
  SetDlgItemInt(IDC_TEMPO_FIGURE, static_cast<UINT>(m_figure));
  // The low three bits hold the note; values 5 to 7 are taken as 4.
  m_note = std::clamp(m_flags & 7, 0, 4);
  CheckRadioButton(IDC_TEMPO_NOTE, IDC_TEMPO_NOTE + 4, IDC_TEMPO_NOTE + m_note);
  // Bit 0x80 shows text and figure and wins over 0x40, which shows the figure alone; with neither,
  // only the text is shown. So 0x42 means note 2 with the figure only.
  const bool both = m_flags & 0x80, figureOnly = !both && (m_flags & 0x40);
  CheckDlgButton(IDC_SPEED_TEXT, both || !figureOnly ? 1 : 0);
  CheckDlgButton(IDC_SPEED, both || figureOnly ? 1 : 0);
  return TRUE;
}

void CTempoMarkDlg::OnNote(UINT id) {
  if (!IsDlgButtonChecked(static_cast<int>(id))) return;
  const int next = static_cast<int>(id - IDC_TEMPO_NOTE);
  const int v = FigureInEdit();
  // Keeps the speed while the beat changes: 120 at note 1 becomes 120 * 2 / 4, or 60, at note 3.
  // The division drops any remainder. m_note is updated afterwards, since the old note is needed
  // here.
  if (v) SetDlgItemInt(IDC_TEMPO_FIGURE, static_cast<UINT>(v * Eighths(m_note) / Eighths(next)));
  m_note = next;
}

BOOL CTempoMarkDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
  if (!nm || nm->hdr.code != UDN_DELTAPOS || nm->hdr.idFrom != IDC_TEMPO_SPIN)
    return CMarkTextDlg::OnNotify(wParam, lParam, pResult);
  const int v = FigureInEdit();
  // A typed figure that fits becomes the starting point of the step; otherwise the step goes on
  // from the last accepted one.
  if (FigureFits(m_note, v)) m_figure = v;
  // The range runs upwards (7..600): the up arrow gives a positive delta and raises the figure.
  if (nm->iDelta > 0 && m_figure < kMaxFigure) ++m_figure;
  else if (nm->iDelta < 0 && m_figure > kMinFigure) --m_figure;
  SetDlgItemInt(IDC_TEMPO_FIGURE, static_cast<UINT>(m_figure));
  // A non-zero result stops the spin control from moving its own position, as the figure has been
  // set here.
  if (pResult) *pResult = 1;
  return TRUE;
}

void CTempoMarkDlg::OnOK() {
  const int v = FigureInEdit();
  // A figure that does not fit the note is dropped, and the last accepted one stays.
  if (FigureFits(m_note, v)) m_figure = v;
  const bool text = IsDlgButtonChecked(IDC_SPEED_TEXT), speed = IsDlgButtonChecked(IDC_SPEED);
  // With neither box checked the result is 0x40, the same as for the figure alone. Both boxes with
  // note 1 give 0x81.
  const BYTE shown = text && speed ? 0x80 : text ? 0x00 : 0x40;
  m_flags = static_cast<BYTE>(shown | m_note);
  CMarkTextDlg::OnOK();
  // Has to follow the base call, which reads the text from the edit again and would undo the
  // emptying.
  if (shown == 0x40) m_text.Empty();
}
