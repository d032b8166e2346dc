// The font dialog over the toolkit's own; heights are pixels at the screen's resolution.
#include <QFontDialog>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/afx/ui/FontDialog.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/MessageBoxOwner.h"
#include "platform/afx/ui/internal/ControlKit.h"
#include "platform/afx/ui/internal/Drawing.h"
#include "platform/afx/ui/internal/WndRecord.h"

using namespace zep::ui;

namespace {
// One prepared answer is shared by all font dialogs, and the next DoModal uses it up, whichever
// object that is.
LOGFONT g_answer{};
bool g_hasAnswer = false, g_answerOk = false;
}  // namespace

IMPLEMENT_DYNAMIC(CFontDialog, CDialog)

CFontDialog::CFontDialog(const LOGFONT* initial, DWORD flags, CDC*, CWnd* parent)
    : CDialog(static_cast<UINT>(0), parent) {
  m_cf.Flags = flags;
  // The structure points at this object's own font, so what DoModal stores there is also seen
  // through lpLogFont.
  m_cf.lpLogFont = &m_lf;
  if (initial) m_lf = *initial;
  // Only fields left empty get a default, so a partly filled initial font keeps what it has.
  if (!m_lf.lfFaceName[0]) strcpy(m_lf.lfFaceName, "Arial");
  if (!m_lf.lfHeight) m_lf.lfHeight = -13;
  if (!m_lf.lfWeight) m_lf.lfWeight = FW_NORMAL;
}

// A null font makes the next DoModal return IDCANCEL without showing a dialog.
void CFontDialog::SetAutoAnswer(const LOGFONT* font) {
  g_hasAnswer = true;
  g_answerOk = font != nullptr;
  if (font) g_answer = *font;
}

int CFontDialog::GetSize() const {
  const int dpi = 96;
  // The result is in tenths of a point, rounded down: 16 pixels give 120, 13 give 97.
  return std::abs(m_lf.lfHeight) * 720 / dpi;
}

INT_PTR CFontDialog::DoModal() {
  if (g_hasAnswer) {
    g_hasAnswer = false;
    if (!g_answerOk) return IDCANCEL;
    m_lf = g_answer;
    return IDOK;
  }
  EnsureApp();
  QFont initial(FromAnsi(m_lf.lfFaceName));
  // Qt does not accept a pixel size of zero, hence the minimum of 1.
  initial.setPixelSize(std::max(1, static_cast<int>(std::abs(m_lf.lfHeight))));
  // The weight is rounded down to tens and kept within 100 to 900: 455 becomes 450 and 1000
  // becomes 900.
  initial.setWeight(static_cast<QFont::Weight>(std::clamp(static_cast<int>(m_lf.lfWeight / 10 * 10), 100, 900)));
  initial.setItalic(m_lf.lfItalic != 0);
  CWnd* parent = AfxGetSafeOwner(m_pParentWnd);
  QWidget* pw = parent ? ParentWidget(::GetAncestor(parent->GetSafeHwnd(), GA_ROOT)) : nullptr;
  bool ok = false;
  // The scope object has to live until getFont returns.
  AfxDialogOwnerScope owner(pw ? ::GetAncestor(parent->GetSafeHwnd(), GA_ROOT) : nullptr);
  NotifyModal(nullptr, true);
  const QFont chosen = QFontDialog::getFont(&ok, initial, pw ? pw->window() : nullptr);
  // This closes the modal state before the result is tested, so a cancelled dialog ends it as
  // well.
  NotifyModal(nullptr, false);
  if (!ok) return IDCANCEL;
  const std::string face = ToAnsi(chosen.family());
  memset(m_lf.lfFaceName, 0, sizeof m_lf.lfFaceName);
  // One byte less than the array is copied, so a long name is cut and still ends in a zero from
  // the memset.
  memcpy(m_lf.lfFaceName, face.data(), std::min(face.size(), sizeof m_lf.lfFaceName - 1));
  // A font sized in points has a pixel size of -1 and is converted: 12 points give 16 pixels.
  const int pixels = chosen.pixelSize() > 0 ? chosen.pixelSize() : static_cast<int>(chosen.pointSizeF() * 96 / 72 + 0.5);
  m_lf.lfHeight = -pixels;
  m_lf.lfWeight = static_cast<LONG>(chosen.weight());
  m_lf.lfItalic = chosen.italic() ? 1 : 0;
  m_lf.lfUnderline = chosen.underline() ? 1 : 0;
  m_lf.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
  return IDOK;
}
