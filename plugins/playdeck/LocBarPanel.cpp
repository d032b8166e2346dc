/*
 * Keeps the location bar's fields in step with the host and writes the user's changes back to it.
 * Host notifications run the Refresh methods, which set fields without notifying, so a host change
 * is not sent back as a user change. Typed or dragged values arrive in OnFieldChanged and step
 * buttons in OnButton; both write to the host. The host counts positions in ticks, and the
 * position field alone may hold milliseconds, so its value is converted on each way when m_format
 * is 1.
 */
#include "plugins/playdeck/LocBarPanel.h"

#include <iterator>

#include "platform/afx/ui/Menu.h"
#include "plugins/playdeck/PlayDeck.h"

using namespace zep::playdeck;

namespace {
// The message map routes buttons and fields by range, 2050 to 2062 and 2063 to 2067. A new id must
// keep each group unbroken, and its range ends must follow.
enum : UINT {
  kPositionUp = 2050, kPositionDown, kTransposeUp, kTransposeDown, kTempoUp, kTempoDown, kLoopStartUp,
  kLoopStartDown, kLoopEndUp, kLoopEndDown, kTempoMode, kUseTempoTrack, kWriteTempo,
  kTempoField = 2063, kTransposeField, kPositionField, kLoopStartField, kLoopEndField,
};

// Values follow BarButtonSpec: the docked place, the size, the floating place, then the normal,
// pressed, on and disabled bitmaps and the auto-repeat flag. The floating place is the docked one
// moved by 24 and 4. Step arrows repeat while held; the last three buttons act once per click.
const BarButtonSpec kButtons[] = {
    {kPositionUp, 119, 1, 15, 10, 143, 5, 6076, 6077, 6076, 6076, TRUE},
    {kPositionDown, 119, 11, 15, 10, 143, 15, 6078, 6079, 6078, 6078, TRUE},
    {kTransposeUp, 206, 1, 15, 10, 230, 5, 6076, 6077, 6076, 6076, TRUE},
    {kTransposeDown, 206, 11, 15, 10, 230, 15, 6078, 6079, 6078, 6078, TRUE},
    {kTempoUp, 380, 1, 15, 10, 404, 5, 6076, 6077, 6076, 6076, TRUE},
    {kTempoDown, 380, 11, 15, 10, 404, 15, 6078, 6079, 6078, 6078, TRUE},
    {kLoopStartUp, 548, 1, 15, 10, 572, 5, 6076, 6077, 6076, 6076, TRUE},
    {kLoopStartDown, 548, 11, 15, 10, 572, 15, 6078, 6079, 6078, 6078, TRUE},
    {kLoopEndUp, 688, 1, 15, 10, 712, 5, 6076, 6077, 6076, 6076, TRUE},
    {kLoopEndDown, 688, 11, 15, 10, 712, 15, 6078, 6079, 6078, 6078, TRUE},
    {kTempoMode, 261, 1, 30, 20, 285, 5, 6074, 6075, 6074, 6074, FALSE},
    {kUseTempoTrack, 410, 1, 13, 20, 434, 5, 6084, 6085, 6084, 6084, FALSE},
    {kWriteTempo, 397, 1, 13, 20, 421, 5, 6086, 6087, 6086, 6086, FALSE},
};

// The width serves both layouts; a layout change moves just the top left corner.
struct FieldPlace {
  int width, smallX, smallY, largeX, largeY;
};
const FieldPlace kPositionPlace{81, 34, 5, 58, 9}, kTransposePlace{24, 180, 5, 204, 9},
    kTempoPlace{53, 324, 5, 348, 9}, kLoopStartPlace{81, 466, 5, 490, 9}, kLoopEndPlace{81, 604, 5, 628, 9};
constexpr int kFieldHeight = 13;

CRect SmallRect(const FieldPlace& p) { return CRect(p.smallX, p.smallY, p.smallX + p.width, p.smallY + kFieldHeight); }
// A field without a window is skipped. The zero sizes are ignored because of SWP_NOSIZE.
void Place(CWnd& field, const FieldPlace& p, BOOL large) {
  if (field.m_hWnd)
    field.SetWindowPos(nullptr, large ? p.largeX : p.smallX, large ? p.largeY : p.smallY, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

// Each rectangle ends where the tempo mode button begins, at 285 floating and 261 docked.
const CRect kModeLarge(256, 5, 285, 25), kModeSmall(232, 1, 261, 21);
// These must match kPositionPlace and kFieldHeight, as the context menu is offered by them: 58 +
// 81 is 139 and 9 + 13 is 22.
const CRect kPositionLarge(58, 9, 139, 22), kPositionSmall(34, 5, 115, 18);
constexpr COLORREF kTextColour = 27391;
}  // namespace

BEGIN_MESSAGE_MAP(CLocBarPanel, CBarPanel)
  ON_WM_CREATE()
  ON_WM_CONTEXTMENU()
  ON_NOTIFY_RANGE(NM_CLICK, kPositionUp, kWriteTempo, &CLocBarPanel::OnButton)
  ON_NOTIFY_RANGE(kFieldChanged, kTempoField, kLoopEndField, &CLocBarPanel::OnFieldChanged)
  ON_COMMAND_RANGE(ID_FORMAT_MEASURE, ID_FORMAT_TIME, &CLocBarPanel::OnFormat)
END_MESSAGE_MAP()

BarSkin CLocBarPanel::Skin() const { return {6071, 6100, {755, 31}, {707, 24}}; }

// Any mode other than 0 and 1 gets the third bitmap, so there is always one to draw.
UINT CLocBarPanel::TempoModeBitmap(int mode) { return mode == 0 ? 6088 : mode == 1 ? 6089 : 6090; }

// The result is cut, not rounded: 500000 gives 12000, and 700000, which is 85.714 beats, gives
// 8571. Zero returns early to avoid dividing by it.
int CLocBarPanel::TempoToDisplay(UINT microseconds) {
  if (microseconds == 0) return 0;
  return static_cast<int>(static_cast<long long>(static_cast<long long>(60000000.0 / microseconds * 1000) / 10.0));
}

int CLocBarPanel::DisplayToTempo(int hundredths) {
  // In double precision every display value comes back from the host's tempo as it was.
  if (hundredths <= 0) return 0;
  // Cutting the microseconds leaves the period slightly short, so the tempo worked out from it
  // does not fall below the shown value: 8571 gives 700035, which TempoToDisplay turns back into
  // 8571.
  return static_cast<int>(60000000.0 / (hundredths * 0.01));
}

// The fields are members of the panel, so callers get pointers they must not delete.
std::vector<CWnd*> CLocBarPanel::Controls() {
  std::vector<CWnd*> all = CBarPanel::Controls();
  all.insert(all.end(), {&m_transpose, &m_tempo, &m_position, &m_loopStart, &m_loopEnd});
  return all;
}

int CLocBarPanel::OnCreate(LPCREATESTRUCT cs) {
  if (CBarPanel::OnCreate(cs) == -1) return -1;
  // The fields are handed pointers to these fonts, so the fonts are loaded first.
  LoadFonts();
  auto converter = [this]() { return Converter(); };
  m_transpose.Create(this, SmallRect(kTransposePlace), kTransposeField, 0, kTextColour, &m_valueFont, &m_editFont, 6081);
  m_transpose.m_integerMode = 1;
  m_transpose.SetRange(-36, 36);
  m_transpose.SetNumValue(0, FALSE);
  m_tempo.Create(this, SmallRect(kTempoPlace), kTempoField, 0, kTextColour, &m_valueFont, &m_editFont, 6091);
  m_tempo.m_integerMode = 0;
  // In hundredths: 4.00 to 300.00 beats per minute.
  m_tempo.SetRange(400, 30000);
  UINT tempo = 0;
  INT mode = 0;
  // The tempo is read here because the refreshes at the end take in the tempo's mode but not its
  // value.
  Host()->GetTempo(&tempo, &mode);
  m_tempo.SetNumValue(TempoToDisplay(tempo), FALSE);
  for (auto [field, place, id] : {std::tuple{&m_position, kPositionPlace, kPositionField},
                                  std::tuple{&m_loopStart, kLoopStartPlace, kLoopStartField},
                                  std::tuple{&m_loopEnd, kLoopEndPlace, kLoopEndField}}) {
    field->Create(this, SmallRect(place), id, 0, kTextColour, &m_valueFont, &m_editFont, 6080, converter);
    field->m_min = 0;
  }
  CreateButtons(kButtons, std::size(kButtons));
  // The refreshes need the fields to exist, since they compare the host's values with what the
  // fields hold.
  RefreshPosition();
  RefreshTranspose();
  RefreshTempoMode();
  RefreshLoop();
  return 0;
}

void CLocBarPanel::MoveFields(BOOL large) {
  Place(m_position, kPositionPlace, large);
  Place(m_transpose, kTransposePlace, large);
  Place(m_tempo, kTempoPlace, large);
  Place(m_loopStart, kLoopStartPlace, large);
  Place(m_loopEnd, kLoopEndPlace, large);
}

void CLocBarPanel::DrawIndicators(CDC* dc) {
  const CRect& r = m_large ? kModeLarge : kModeSmall;
  DrawBitmapResource(dc, TempoModeBitmap(m_tempoModeShown), r.left, r.top);
}

// The array's order is the numbering of type: 0 position, 1 transpose, 2 tempo, 3 loop start, 4
// loop end. Other numbers do nothing.
void CLocBarPanel::BeginEntry(int type) {
  CSkinValueField* fields[] = {&m_position, &m_transpose, &m_tempo, &m_loopStart, &m_loopEnd};
  if (type >= 0 && type < static_cast<int>(std::size(fields)) && fields[type]->m_hWnd) fields[type]->BeginEdit();
}

// The host's ticks become milliseconds in time form before the comparison, so both sides have the
// same unit. Passing TRUE instead of FALSE would come back through OnFieldChanged and move the
// song.
void CLocBarPanel::RefreshPosition() {
  UINT position = 0;
  Host()->GetPosition(&position);
  int value = static_cast<int>(position);
  if (m_format == 1) value = static_cast<int>(Converter()->TickToMs(value));
  if (value != m_position.GetValue()) m_position.SetTimeValue(value, FALSE);
}

// Loop points go in as ticks with no conversion, because SetPositionFormat changes the position
// field alone.
void CLocBarPanel::RefreshLoop() {
  TransportLoop loop{};
  Host()->GetLoop(&loop);
  if (loop.start != m_loopStart.GetValue()) m_loopStart.SetTimeValue(loop.start, FALSE);
  if (loop.end != m_loopEnd.GetValue()) m_loopEnd.SetTimeValue(loop.end, FALSE);
}

void CLocBarPanel::RefreshTranspose() {
  TransportOptions o{};
  Host()->GetTransportOptions(&o);
  if (o.transpose != m_transpose.GetValue()) m_transpose.SetNumValue(o.transpose, FALSE);
}

void CLocBarPanel::RefreshTempoMode() {
  UINT tempo = 0;
  INT mode = 0;
  Host()->GetTempo(&tempo, &mode);
  if (mode == m_tempoModeShown) return;
  m_tempoModeShown = mode;
  InvalidateIndicator(kModeLarge, kModeSmall);
}

// Most kinds make the panel read the host again; a tempo change carries its microseconds in
// n.value.
void CLocBarPanel::Notify(const TransportBarNotify& n) {
  switch (n.kind) {
    case kNotifyLoop: RefreshLoop(); break;
    case kNotifyPosition: RefreshPosition(); break;
    case kNotifyTranspose: RefreshTranspose(); break;
    case kNotifyTempoMode: RefreshTempoMode(); break;
    case kNotifyTempo:
      // While the user holds the tempo field pressed, the host's tempo must not overwrite the
      // value being changed.
      if (!m_tempo.m_pressed) {
        const int shown = TempoToDisplay(static_cast<UINT>(n.value));
        if (shown != m_tempo.GetValue()) m_tempo.SetNumValue(shown, FALSE);
      }
      break;
    default: break;
  }
}

// With guarded set, nothing is sent while the tempo field is pressed in drag mode 2. Modes above 2
// also send nothing. The position is read again in either case.
void CLocBarPanel::SendTempo(BOOL guarded) {
  UINT tempo = 0;
  INT mode = 0;
  Host()->GetTempo(&tempo, &mode);
  if (mode <= 2 && !(guarded && m_tempo.m_pressed && m_tempo.m_dragMode == 2))
    Host()->SetTempo(DisplayToTempo(m_tempo.GetValue()));
  RefreshPosition();
}

// The reverse of RefreshPosition: milliseconds go back to ticks before the host is told.
void CLocBarPanel::LocateToDisplay() {
  int value = m_position.GetValue();
  if (m_format == 1) value = Converter()->MsToTick(value);
  Host()->Locate(static_cast<UINT>(value));
}

// The loop is read first so that its other members go back as the host had them.
void CLocBarPanel::SetLoopStart(int start) {
  TransportLoop loop{};
  Host()->GetLoop(&loop);
  loop.start = start;
  Host()->SetLoop(&loop);
}

void CLocBarPanel::SetLoopEnd(int end) {
  TransportLoop loop{};
  Host()->GetLoop(&loop);
  loop.end = end;
  Host()->SetLoop(&loop);
}

void CLocBarPanel::OnFieldChanged(UINT id, NMHDR*, LRESULT*) {
  switch (id) {
    case kTempoField: SendTempo(TRUE); break;
    case kTransposeField: Host()->SetTranspose(m_transpose.GetValue()); break;
    case kPositionField: LocateToDisplay(); break;
    case kLoopStartField: {
      TransportLoop loop{};
      Host()->GetLoop(&loop);
      loop.start = m_loopStart.GetValue();
      // A start set past the end takes the end with it: start 3840 with the end field at 1920
      // sends 3840 for both. The end field itself is not touched here; it follows when RefreshLoop
      // next runs.
      if (m_loopEnd.GetValue() < loop.start) loop.end = loop.start;
      Host()->SetLoop(&loop);
      break;
    }
    case kLoopEndField: {
      TransportLoop loop{};
      Host()->GetLoop(&loop);
      loop.end = m_loopEnd.GetValue();
      // The mirror case: an end set before the start pulls the start back to it.
      if (loop.end < m_loopStart.GetValue()) loop.start = loop.end;
      Host()->SetLoop(&loop);
      break;
    }
    default: break;
  }
}

void CLocBarPanel::OnButton(UINT id, NMHDR* hdr, LRESULT*) {
  // Both plain and auto-repeat buttons arrive here, and ActsOn picks the notification each kind
  // acts on.
  if (!ActsOn(hdr)) return;
  switch (id) {
    case kPositionUp:
    case kPositionDown:
      // Steps in this method pass FALSE because the host is written right after; a notification
      // would write it a second time through OnFieldChanged.
      if (id == kPositionUp)
        m_position.StepUpKey(FALSE);
      else
        m_position.StepDownKey(FALSE);
      LocateToDisplay();
      break;
    case kTransposeUp:
    case kTransposeDown:
      m_transpose.AddNumValue(id == kTransposeUp ? 1 : -1, FALSE);
      Host()->SetTranspose(m_transpose.GetValue());
      break;
    case kTempoUp:
    case kTempoDown: {
      const int v = m_tempo.GetValue();
      // With Shift or Ctrl a press moves one hundredth. Otherwise it lands on a whole beat: from
      // 12050, up adds 50 to give 12100 and down takes 150 to give 11900.
      if (ModifierDown(VK_SHIFT) || ModifierDown(VK_CONTROL))
        m_tempo.AddNumValue(id == kTempoUp ? 1 : -1, FALSE);
      else
        m_tempo.AddNumValue(id == kTempoUp ? 100 - v % 100 : -(100 + v % 100), FALSE);
      SendTempo(FALSE);
      break;
    }
    case kLoopStartUp:
      // Once the start has reached the end, a step up moves both points.
      if (m_loopStart.GetValue() >= m_loopEnd.GetValue()) {
        m_loopEnd.StepUpKey(FALSE);
        m_loopStart.StepUpKey(FALSE);
        SetLoopStart(m_loopStart.GetValue());
        SetLoopEnd(m_loopEnd.GetValue());
      } else {
        m_loopStart.StepUpKey(FALSE);
        SetLoopStart(m_loopStart.GetValue());
      }
      break;
    case kLoopStartDown:
      // Moving the start down takes it away from the end, so the end needs no check.
      m_loopStart.StepDownKey(FALSE);
      SetLoopStart(m_loopStart.GetValue());
      break;
    case kLoopEndUp:
      m_loopEnd.StepUpKey(FALSE);
      SetLoopEnd(m_loopEnd.GetValue());
      break;
    case kLoopEndDown:
      // Once the end has come down to the start, a step down moves both points.
      if (m_loopStart.GetValue() < m_loopEnd.GetValue()) {
        m_loopEnd.StepDownKey(FALSE);
      } else {
        m_loopStart.StepDownKey(FALSE);
        m_loopEnd.StepDownKey(FALSE);
        SetLoopStart(m_loopStart.GetValue());
      }
      SetLoopEnd(m_loopEnd.GetValue());
      break;
    case kTempoMode: {
      UINT tempo = 0;
      INT mode = 0;
      Host()->GetTempo(&tempo, &mode);
      // Goes through 0, 1, 2 and back to 0. The indicator is not changed here; RefreshTempoMode
      // does that when the host reports the new mode.
      Host()->SetTempoMode(mode >= 2 ? 0 : mode + 1);
      break;
    }
    case kUseTempoTrack: Host()->UseTempoTrack(); break;
    case kWriteTempo: Host()->ApplyTempoToTrack(); break;
    default: break;
  }
}

void CLocBarPanel::OnContextMenu(CWnd*, CPoint point) {
  // The hit test needs client coordinates, while TrackPopupMenu below takes the screen point, so
  // the original is kept.
  CPoint client = point;
  ScreenToClient(&client);
  if (!(m_large ? kPositionLarge : kPositionSmall).PtInRect(client)) return;
  CMenu menu;
  if (!menu.LoadMenu(IDR_DISPLAY_FORMAT)) return;
  if (CMenu* popup = menu.GetSubMenu(0)) {
    popup->CheckMenuItem(m_format == 0 ? ID_FORMAT_MEASURE : ID_FORMAT_TIME, MF_BYCOMMAND | MF_CHECKED);
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
  }
  menu.DestroyMenu();
}

// The early return matters: SetTimeMode converts the held number on each call, so choosing the
// same form twice would convert it twice.
void CLocBarPanel::SetPositionFormat(BYTE format) {
  if (format == m_format) return;
  m_format = format;
  m_position.SetTimeMode(format);
}

void CLocBarPanel::OnFormat(UINT id) { SetPositionFormat(id == ID_FORMAT_TIME ? 1 : 0); }
