/*
 * Shows and edits the host's record settings: mode, type and the two punch points. Buttons and
 * fields change them through Write, which reads the host's settings, alters some and sends them
 * all back. A record settings notification runs Refresh, which updates just what differs from the
 * shown values and does so without notifying, so nothing is written back. Punch points stay in
 * ticks throughout, as the fields are left in their initial mode.
 */
#include "plugins/playdeck/RecBarPanel.h"

#include <iterator>

#include "plugins/playdeck/PlayDeck.h"

using namespace zep::playdeck;

namespace {
// The message map takes the buttons as the range 2040 to 2045 and the fields as 2046 to 2047, so
// the order here matters.
enum : UINT { kMode = 2040, kType, kPunchInUp, kPunchInDown, kPunchOutUp, kPunchOutDown, kPunchInField, kPunchOutField };

// The floating layout does not move everything by the same distance: the mode button goes 24 to
// the right and the others 22. Both places are therefore written out.
const BarButtonSpec kButtons[] = {
    {kMode, 47, 1, 30, 20, 71, 5, 6072, 6073, 6072, 6072, FALSE},
    {kType, 131, 1, 30, 20, 153, 5, 6074, 6075, 6074, 6074, FALSE},
    {kPunchInUp, 286, 1, 15, 10, 308, 5, 6076, 6077, 6076, 6076, TRUE},
    {kPunchInDown, 286, 11, 15, 10, 308, 15, 6078, 6079, 6078, 6078, TRUE},
    {kPunchOutUp, 426, 1, 15, 10, 448, 5, 6076, 6077, 6076, 6076, TRUE},
    {kPunchOutDown, 426, 11, 15, 10, 448, 15, 6078, 6079, 6078, 6078, TRUE},
};

// Each indicator ends where its button begins: the mode at 47 docked and 71 floating, the type at
// 131 and 153.
const CRect kModeLarge(25, 5, 71, 25), kModeSmall(1, 1, 47, 21);
const CRect kTypeLarge(107, 5, 153, 25), kTypeSmall(85, 1, 131, 21);
const CPoint kPunchInSmall(204, 5), kPunchInLarge(224, 9), kPunchOutSmall(343, 5), kPunchOutLarge(363, 9);
constexpr int kFieldWidth = 81, kFieldHeight = 13;
constexpr COLORREF kTextColour = 27391;
}  // namespace

BEGIN_MESSAGE_MAP(CRecBarPanel, CBarPanel)
  ON_WM_CREATE()
  ON_NOTIFY_RANGE(NM_CLICK, kMode, kPunchOutDown, &CRecBarPanel::OnButton)
  ON_NOTIFY_RANGE(kFieldChanged, kPunchInField, kPunchOutField, &CRecBarPanel::OnFieldChanged)
END_MESSAGE_MAP()

BarSkin CRecBarPanel::Skin() const { return {6070, 6099, {491, 31}, {445, 24}}; }

// Zero means there is no bitmap for this mode, and DrawIndicators then leaves the skin showing.
UINT CRecBarPanel::ModeBitmap(int mode) { return mode == 0 ? 6092 : mode == 1 ? 6093 : 0; }

// Types 0 to 3 map to 6094 to 6097 in order, so those four resources must stay consecutive.
UINT CRecBarPanel::TypeBitmap(int type) { return type >= 0 && type <= 3 ? 6094 + static_cast<UINT>(type) : 0; }

// Without the two fields in this list, code that works through Controls() would reach the buttons
// alone.
std::vector<CWnd*> CRecBarPanel::Controls() {
  std::vector<CWnd*> all = CBarPanel::Controls();
  all.insert(all.end(), {&m_punchIn, &m_punchOut});
  return all;
}

int CRecBarPanel::OnCreate(LPCREATESTRUCT cs) {
  if (CBarPanel::OnCreate(cs) == -1) return -1;
  CreateButtons(kButtons, std::size(kButtons));
  // The fonts must be loaded before the loop below, which hands their addresses to both fields.
  LoadFonts();
  auto converter = [this]() { return Converter(); };
  for (auto [field, at, id] : {std::tuple{&m_punchIn, kPunchInSmall, kPunchInField},
                               std::tuple{&m_punchOut, kPunchOutSmall, kPunchOutField}}) {
    field->Create(this, CRect(at, CSize(kFieldWidth, kFieldHeight)), id, 0, kTextColour, &m_valueFont, &m_editFont,
                  6080, converter);
    field->m_min = 0;
  }
  // Shown values start unlike any the host has, so the first refresh draws them.
  m_modeShown = m_typeShown = -2;
  Refresh();
  return 0;
}

// Sizes stay the same, and a field whose window does not exist is passed over.
void CRecBarPanel::MoveFields(BOOL large) {
  for (auto [field, small, big] : {std::tuple{&m_punchIn, kPunchInSmall, kPunchInLarge},
                                   std::tuple{&m_punchOut, kPunchOutSmall, kPunchOutLarge}}) {
    const CPoint at = large ? big : small;
    if (field->m_hWnd)
      field->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  }
}

void CRecBarPanel::DrawIndicators(CDC* dc) {
  const CRect& mode = m_large ? kModeLarge : kModeSmall;
  const CRect& type = m_large ? kTypeLarge : kTypeSmall;
  if (UINT b = ModeBitmap(m_modeShown)) DrawBitmapResource(dc, b, mode.left, mode.top);
  if (UINT b = TypeBitmap(m_typeShown)) DrawBitmapResource(dc, b, type.left, type.top);
}

// The numbers carry on from the location bar's 0 to 4: 5 is the punch-in and 6 the punch-out.
// Others are ignored.
void CRecBarPanel::BeginEntry(int type) {
  if (type == 5 && m_punchIn.m_hWnd) m_punchIn.BeginEdit();
  if (type == 6 && m_punchOut.m_hWnd) m_punchOut.BeginEdit();
}

// Each value is compared first, so a notification that changes one setting does not repaint the
// rest.
void CRecBarPanel::Refresh() {
  TransportRecordSettings s{};
  Host()->GetRecordSettings(&s);
  if (s.mode != m_modeShown) {
    m_modeShown = s.mode;
    InvalidateIndicator(kModeLarge, kModeSmall);
  }
  if (s.type != m_typeShown) {
    m_typeShown = s.type;
    InvalidateIndicator(kTypeLarge, kTypeSmall);
  }
  if (s.punchIn != m_punchIn.GetValue()) m_punchIn.SetTimeValue(s.punchIn, FALSE);
  if (s.punchOut != m_punchOut.GetValue()) m_punchOut.SetTimeValue(s.punchOut, FALSE);
}

void CRecBarPanel::Notify(const TransportBarNotify& n) {
  if (n.kind == kNotifyRecordSettings) Refresh();
}

// Reading before changing keeps the settings that the change does not touch as the host has them
// now, not as this panel last showed them.
template <class Change>
void CRecBarPanel::Write(Change change) {
  TransportRecordSettings s{};
  Host()->GetRecordSettings(&s);
  change(s);
  Host()->SetRecordSettings(&s);
}

// Both points go out in one write, since a step button may have moved both fields.
void CRecBarPanel::WritePunches() {
  Write([this](TransportRecordSettings& s) {
    s.punchIn = m_punchIn.GetValue();
    s.punchOut = m_punchOut.GetValue();
  });
}

void CRecBarPanel::OnButton(UINT id, NMHDR* hdr, LRESULT*) {
  if (!ActsOn(hdr)) return;
  switch (id) {
    // Mode 0 becomes 1, and any other mode becomes 0.
    case kMode: Write([](TransportRecordSettings& s) { s.mode = s.mode == 0 ? 1 : 0; }); break;
    // The button steps overdub, replace, punch and back; take is set elsewhere only.
    case kType: Write([](TransportRecordSettings& s) { s.type = s.type >= 0 && s.type < 2 ? s.type + 1 : 0; }); break;
    case kPunchInUp:
      // When the punch-in has reached the punch-out, both step up. The comparison must come before
      // the punch-in moves, as it looks at the old values.
      if (m_punchIn.GetValue() >= m_punchOut.GetValue()) m_punchOut.StepUpKey(FALSE);
      m_punchIn.StepUpKey(FALSE);
      WritePunches();
      break;
    case kPunchInDown:
      // Stepping the punch-in down leads away from the punch-out, so there is nothing to compare.
      m_punchIn.StepDownKey(FALSE);
      WritePunches();
      break;
    case kPunchOutUp:
      m_punchOut.StepUpKey(FALSE);
      WritePunches();
      break;
    case kPunchOutDown:
      // The same rule downwards: a punch-out that has come down to the punch-in takes it along.
      if (m_punchIn.GetValue() >= m_punchOut.GetValue()) m_punchIn.StepDownKey(FALSE);
      m_punchOut.StepDownKey(FALSE);
      WritePunches();
      break;
    default: break;
  }
}

void CRecBarPanel::OnFieldChanged(UINT id, NMHDR*, LRESULT*) {
  if (id == kPunchInField)
    Write([this](TransportRecordSettings& s) {
      s.punchIn = m_punchIn.GetValue();
      // A punch-in set past the punch-out moves that too: 3840 against a punch-out field at 1920
      // sends 3840 for both. Otherwise the punch-out stays as read from the host. The other field
      // shows the move at the next Refresh.
      if (m_punchOut.GetValue() < s.punchIn) s.punchOut = s.punchIn;
    });
  else
    Write([this](TransportRecordSettings& s) {
      s.punchOut = m_punchOut.GetValue();
      // The mirror case: a punch-out set before the punch-in pulls the punch-in back to it.
      if (s.punchOut < m_punchIn.GetValue()) s.punchIn = s.punchOut;
    });
}
