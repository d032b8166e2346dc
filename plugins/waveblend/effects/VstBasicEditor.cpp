/*
 * Shows a VST plug-in's parameters as a scrolling list of rows and passes fader moves back to the
 * plug-in. OnInitialUpdate builds one fader and one set of cached texts per parameter, so a row
 * number, a fader's key index and a parameter index are the same number throughout. A moved fader
 * goes through OnItemClick to the plug-in and brings back a new value text, while RefreshAll
 * carries the plug-in's values to the faders. Painting uses the cached texts and does not call the
 * plug-in. The frame sizes itself from the parameter count and keeps the top 32 pixels of its
 * client clear of the view.
 */
#include "plugins/waveblend/effects/VstBasicEditor.h"

#include <algorithm>
#include <cstring>

#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/WindowDC.h"
#include "platform/vst/Aeffect.h"
#include "plugins/partblend/controls/ParamNameList.h"

using namespace zep::mixview;

namespace zep::mixfx {

// ---- CVstParams ----

CVstParams::CVstParams(IMixVstPlugin* plugin) : m_plugin(plugin) {
  if (m_plugin) m_plugin->AddRef();
}

CVstParams::~CVstParams() {
  if (m_plugin) m_plugin->Release();
}

// A negative count from the plug-in is taken as no parameters, so the loops and sizes built on it
// never see one.
int CVstParams::Count() const { return m_plugin ? std::max(0, m_plugin->GetParameterCount()) : 0; }

std::string ReadPluginText(IMixVstPlugin* plugin, int opcode, int index, const char* preset) {
  char buffer[256] = {};
  // The zeroed buffer and the limit of 255 characters keep the preset terminated. A plug-in that
  // writes nothing leaves the preset as the result.
  std::strncpy(buffer, preset, sizeof buffer - 1);
  if (plugin) plugin->Dispatch(opcode, index, 0, buffer, 0.0f);
  return std::string(buffer, strnlen(buffer, sizeof buffer));
}

std::string CVstParams::Name(int index) const { return ReadPluginText(m_plugin, zep::vst::effGetParamName, index); }
std::string CVstParams::Display(int index) const {
  return ReadPluginText(m_plugin, zep::vst::effGetParamDisplay, index);
}
std::string CVstParams::Label(int index) const { return ReadPluginText(m_plugin, zep::vst::effGetParamLabel, index); }
float CVstParams::Get(int index) const { return m_plugin ? m_plugin->GetParameter(index) : 0.0f; }
void CVstParams::Set(int index, float value) {
  if (m_plugin) m_plugin->SetParameter(index, value);
}

// ---- CVstBasicView ----

namespace {
constexpr COLORREF kBack = RGB(105, 104, 130), kNameColour = RGB(79, 81, 105), kValueColour = RGB(255, 106, 0);
// Places within a row, measured from its top left corner; users shift them by kRowHeight times the
// row. The fader of row 3 thus starts at 9 + 78 = 87 in the content.
const CRect kName(9, 8, 99, 21), kDisplay(109, 8, 184, 21), kLabel(188, 8, 234, 21), kFader(245, 9, 389, 18);
}  // namespace

CSize CVstBasicView::ContentSize() const { return CSize(kRowWidth - 1, kRowHeight * static_cast<int>(m_cache.size())); }

CMixSldItem* CVstBasicView::Fader(int index) const {
  return index >= 0 && static_cast<size_t>(index) < m_faders.size() ? m_faders[static_cast<size_t>(index)].get() : nullptr;
}

void CVstBasicView::OnInitialUpdate() {
  // Art and state set beforehand are kept; otherwise the view falls back on its own.
  if (!m_art) m_art = &m_ownArt;
  if (!m_state) m_state = &m_viewState;
  int size = 0, weight = 0;
  BYTE charset = 0;
  CString face;
  if (!LoadFontSpecStrings(32911, 32912, 32913, 32914, &size, &weight, &charset, &face)) {
    size = 9;
    weight = 400;
    face = "Arial";
  }
  CClientDC dc(this);
  // Points become pixels, and the minus sign asks for character height rather than cell height: 9
  // points at 96 dots per inch give -12.
  m_rowFont.CreateFont(-size * std::max(1, dc.GetDeviceCaps(LOGPIXELSY)) / 72, 0, 0, 0, weight, 0, 0, 0, charset, 0,
                       0, 0, FF_MODERN, face);
  m_group.Init(this, kGroupId, nullptr, FALSE);
  const int count = m_params ? m_params->Count() : 0;
  for (int n = 0; n < count; ++n) {
    auto fader = std::make_unique<CMixSldItem>();
    CRect r = kFader;
    r.OffsetRect(0, kRowHeight * n);
    fader->Setup(r, this, n, 1, kFader.Width(), kFader.Height(), 10, 9, m_art->Get(kArtParamTrack), nullptr,
                 m_art->Get(kArtParamThumb), m_art->Get(kArtParamThumbFocused), FALSE);
    fader->SetRange(0, 100, FALSE);
    // The key's index is the parameter number, which OnItemClick and GetStripRect read back.
    fader->m_key = MixItemKey{0, 0, n, 0};
    m_group.Add(fader.get());
    m_faders.push_back(std::move(fader));
    // Names and labels are read only here; later updates renew the display text alone.
    m_cache.push_back({m_params->Name(n), m_params->Display(n), m_params->Label(n)});
  }
  // Up and Down, Left and Right alike walk the rows.
  std::vector<MixItemKey> rows;
  for (const auto& fader : m_faders) rows.push_back(fader->m_key);
  m_cursor.SetLists(rows, rows, false);
  if (!m_faders.empty()) SetCursor(m_faders.front().get());
  // The loop above gave the faders a range but no value, so their positions are filled in here.
  RefreshAll();
  m_ready = TRUE;
}

// Row 2 covers 52 to 78 in the content; with `client` and a vertical scroll of 30 it becomes 22 to
// 48. An address that names no row gives an empty rectangle.
CRect CVstBasicView::GetStripRect(const mixer::MixerUnitAddress& a, BOOL client) const {
  if (a.kind != 0 || a.index < 0 || static_cast<size_t>(a.index) >= m_faders.size()) return CRect(0, 0, 0, 0);
  CRect r(0, kRowHeight * a.index, kRowWidth, kRowHeight * (a.index + 1));
  if (client && GetSafeHwnd()) r.OffsetRect(-GetScrollPos(SB_HORZ), -GetScrollPos(SB_VERT));
  return r;
}

// Comparing the cursor around the base handling catches a move whatever message caused it, and
// both the row left and the row entered are repainted. If the message destroyed the window,
// `after` is set to `before`, so nothing is invalidated.
LRESULT CVstBasicView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const CMixItem* before = Cursor();
  const LRESULT result = CRollView::WindowProc(message, wParam, lParam);
  const CMixItem* after = GetSafeHwnd() ? Cursor() : before;
  if (after != before)
    for (const CMixItem* item : {before, after})
      if (item) {
        CRect row = GetStripRect({0, 0, item->m_key.index}, TRUE);
        InvalidateRect(&row, FALSE);
      }
  return result;
}

void CVstBasicView::RefreshAll() {
  if (!m_params) return;
  for (size_t n = 0; n < m_faders.size(); ++n) {
    const int i = static_cast<int>(n);
    m_cache[n].display = m_params->Display(i);
    // The fraction is cut off: a parameter at 0.759 puts the fader at 75.
    const int value = static_cast<int>(m_params->Get(i) * 100.0f);
    if (m_faders[n]->GetValue() != value) m_faders[n]->SetValue(value);
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CVstBasicView::OnItemClick(CMixItem* item) {
  const int index = item ? item->m_key.index : -1;
  if (!m_params || index < 0 || static_cast<size_t>(index) >= m_cache.size()) return;
  // A fader at 37 sets 0.37. The parameter is set before its text is read, so the text belongs to
  // the new value.
  m_params->Set(index, static_cast<float>(item->GetValue()) * 0.01f);
  m_cache[static_cast<size_t>(index)].display = m_params->Display(index);
  CClientDC dc(this);
  DrawDisplay(&dc, index);
}

void CVstBasicView::DrawDisplay(CDC* dc, int row) {
  const CPoint scroll(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
  CRect r = kDisplay;
  r.OffsetRect(-scroll.x, kRowHeight * row - scroll.y);
  // The background goes down first because the text is drawn transparently; without it the new
  // value would appear on top of the old one.
  BlitBitmap(dc, r.left, r.top, r.Width(), r.Height(), m_art->Get(10259), 0, 0);
  CFont* old = dc->SelectObject(&m_rowFont);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kValueColour);
  dc->DrawText(m_cache[static_cast<size_t>(row)].display.c_str(), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  dc->SelectObject(old);
}

void CVstBasicView::OnDraw(CDC* dc, const CRect& clip) {
  const CPoint scroll(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
  dc->FillSolidRect(&clip, kBack);
  // With no rows the upper bound below would be -1, and std::clamp requires its bounds to be in
  // order.
  if (m_cache.empty()) return;
  const int count = static_cast<int>(m_cache.size());
  // Only rows touching the clip are drawn: a clip from 30 to 90 with a scroll of 52 gives rows 3
  // to 5. The clamp covers a clip reaching past the last row.
  const int first = std::clamp((clip.top + scroll.y) / kRowHeight, 0, count - 1);
  const int last = std::clamp((clip.bottom + scroll.y) / kRowHeight, 0, count - 1);
  CFont* old = dc->SelectObject(&m_rowFont);
  dc->SetBkMode(TRANSPARENT);
  for (int n = first; n <= last; ++n) {
    const int top = kRowHeight * n - scroll.y, left = -scroll.x;
    const bool focused = Cursor() == Fader(n);
    BlitBitmap(dc, left, top, kRowWidth, kRowHeight, m_art->Get(focused ? kArtParamRowFocused : kArtParamRow), 0, 0);
    const Texts& t = m_cache[static_cast<size_t>(n)];
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    CRect name = kName, label = kLabel;
    name.OffsetRect(left, top);
    label.OffsetRect(left, top);
    // Set again for each row because DrawDisplay leaves the value colour in the device context.
    dc->SetTextColor(kNameColour);
    dc->DrawText(t.name.c_str(), &name, format);
    dc->DrawText(t.label.c_str(), &label, format);
    DrawDisplay(dc, n);
    dc->SelectObject(&m_rowFont);
    // The fader comes after the row's background, which would otherwise cover it.
    Fader(n)->DrawClipped(dc, clip);
  }
  dc->SelectObject(old);
}

// ---- CVstBasicFrame ----

BEGIN_MESSAGE_MAP(CVstBasicFrame, CFrameWnd)
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CVstBasicFrame::CVstBasicFrame(IMixVstPlugin* plugin, const std::string& title) : m_params(plugin), m_title(title) {}

namespace {
// What a window of the editor counts besides its rows: caption, frame and the bar.
int NonRowHeight() { return ::GetSystemMetrics(SM_CYCAPTION) + 3 * ::GetSystemMetrics(SM_CYDLGFRAME) + 32; }
}  // namespace

CSize CVstBasicFrame::WindowSize(int rows, int screenHeight) {
  const int border = ::GetSystemMetrics(SM_CXDLGFRAME);
  const auto height = [&](int n) { return NonRowHeight() + CVstBasicView::kRowHeight * n; };
  CSize size(3 * border + CVstBasicView::kRowWidth, height(rows));
  if (size.cy > screenHeight) {
    // On a screen 1080 high, 50 rows need over 1300 pixels, so the height drops to 22 rows, 572
    // pixels plus the rest. The minimum keeps a shorter list from growing when the screen is very
    // low.
    size.cy = height(std::min(rows, 22));
    size.cx += ::GetSystemMetrics(SM_CXVSCROLL);
  }
  return size;
}

BOOL CVstBasicFrame::Open() {
  const CSize size = WindowSize(m_params.Count(), ::GetSystemMetrics(SM_CYSCREEN));
  if (!Create(nullptr, m_title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(80, 80, 80 + size.cx, 80 + size.cy)))
    return FALSE;
  if (!m_view.CreateView(this, AFX_IDW_PANE_FIRST, nullptr, nullptr, nullptr)) {
    DestroyWindow();
    return FALSE;
  }
  CRect client, window;
  GetClientRect(&client);
  // The rows the size counts are shown whole whatever frame the window system draws around the
  // client (none of a caption inside the window here): the client is the bar and those rows.
  const int rows = (size.cy - NonRowHeight()) / CVstBasicView::kRowHeight, wanted = 32 + CVstBasicView::kRowHeight * rows;
  // Ten rows want 32 + 260 = 292 pixels; a client of 280 makes the window 12 taller. The client is
  // then measured again, since the view is placed by it.
  if (client.Height() != wanted) {
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + wanted - client.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(&client);
  }
  // The top 32 pixels are the editor bar's place.
  m_view.MoveWindow(0, 32, client.Width(), std::max(0, client.Height() - 32));
  m_view.SetFocus();
  return TRUE;
}

// The rows take the keys whenever the window comes up.
void CVstBasicFrame::OnSetFocus(CWnd* old) {
  if (m_view.GetSafeHwnd()) m_view.SetFocus();
  else CFrameWnd::OnSetFocus(old);
}

void CVstBasicFrame::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  // The frame is sized while it is being created, before the view has a window, hence the test. A
  // client lower than the bar gives the view no height instead of a negative one.
  if (m_view.GetSafeHwnd()) m_view.MoveWindow(0, 32, cx, std::max(0, cy - 32));
}

void CVstBasicFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  CFrameWnd::OnGetMinMaxInfo(info);
  // Set after the base class has run, so that this minimum is the one that stands.
  info->ptMinTrackSize = POINT{100, 100};
}

}  // namespace zep::mixfx
