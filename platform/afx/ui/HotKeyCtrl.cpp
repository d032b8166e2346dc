// Hot-key controls: the key lives in the window record; the widget shows its name.
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/afx/ui/HotKeyCtrl.h"
#include "platform/afx/ui/Keyboard.h"
#include "platform/afx/ui/internal/ControlKit.h"
#include "platform/afx/ui/internal/WidgetBridge.h"

using namespace zep::ui;

namespace {

// Keeps one key with its modifiers in the window record's userData and shows its name in a line
// edit. A key arrives either typed into the Qt widget or as a key-down message to HotKeyProc; both
// paths end in TakeKey, which stores the value, refreshes the text and notifies the parent.
// HKM_SETHOTKEY stores and refreshes without that notice. CHotKeyCtrl holds no copy of the key and
// goes through messages to set or read it.
bool IsModifierKey(UINT vk) { return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU; }

void Show(WndRecord* rec) {
  // The virtual key is the low byte and the HOTKEYF flags the high byte: Ctrl + Shift + A is
  // 0x0341, which splits into 0x41 and 0x03.
  const WORD value = static_cast<WORD>(rec->userData);
  const CString text = CHotKeyCtrl::GetHotKeyName(LOBYTE(value), HIBYTE(value));
  DefaultProc(rec, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(text)));
  if (auto* edit = qobject_cast<QLineEdit*>(rec->widget.data())) edit->setText(FromAnsi(text));
}

// The key and modifiers become the field's key, and the parent hears of the change.
void TakeKey(WndRecord* rec, UINT vk, WORD mods) {
  rec->userData = MAKEWORD(static_cast<BYTE>(vk), mods);
  Show(rec);
  // Sent last, so a parent that asks for the hot key while handling EN_CHANGE gets the new one.
  AfxNotifyParent(rec->hwnd, EN_CHANGE);
}

// Keys typed into the field are its key; Tab still moves the focus (the toolkit handles it
// before the field sees it).
class HotKeyEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    WndRecord* rec = BoundRecord(this);
    const UINT vk = VirtualKeyFromQt(e->key(), e->modifiers());
    if (!rec || !vk) return QLineEdit::keyPressEvent(e);
    e->accept();
    // A modifier alone is swallowed without replacing the stored key; it counts only as a flag of
    // the key pressed with it.
    if (IsModifierKey(vk)) return;
    WORD mods = 0;
    if (e->modifiers() & Qt::ShiftModifier) mods |= HOTKEYF_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) mods |= HOTKEYF_CONTROL;
    if (e->modifiers() & Qt::AltModifier) mods |= HOTKEYF_ALT;
    // The navigation keys beside the keypad are extended keys; the keypad's own are not.
    if ((KeyMessageScanBits(vk) & (1 << 24)) && vk != VK_RETURN && !(e->modifiers() & Qt::KeypadModifier))
      mods |= HOTKEYF_EXT;
    TakeKey(rec, vk, mods);
  }
};

}  // namespace

namespace zep::ui {

QWidget* MakeHotKey(WndRecord*, QWidget* parent, const char*) {
  auto* edit = new HotKeyEdit(parent);
  // Read-only keeps typing from editing the displayed name; key presses still reach keyPressEvent.
  edit->setReadOnly(true);
  edit->setText(QStringLiteral("None"));
  return edit;
}

LRESULT HotKeyProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM, BOOL* handled) {
  *handled = TRUE;
  switch (msg) {
    case HKM_SETHOTKEY:
      rec->userData = static_cast<WORD>(wp);
      Show(rec);
      return 0;
    case HKM_GETHOTKEY:
      return static_cast<WORD>(rec->userData);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // The same rule as in keyPressEvent, for keys that come as messages. Here the modifiers are
      // read from GetKeyState, since the message does not carry them.
      if (IsModifierKey(static_cast<UINT>(wp))) return 0;
      WORD mods = 0;
      if (::GetKeyState(VK_SHIFT) < 0) mods |= HOTKEYF_SHIFT;
      if (::GetKeyState(VK_CONTROL) < 0) mods |= HOTKEYF_CONTROL;
      if (::GetKeyState(VK_MENU) < 0) mods |= HOTKEYF_ALT;
      TakeKey(rec, static_cast<UINT>(wp), mods);
      return 0;
    }
    default:
      *handled = FALSE;
      return 0;
  }
}

}  // namespace zep::ui

IMPLEMENT_DYNAMIC(CHotKeyCtrl, CWnd)

BOOL CHotKeyCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "msctls_hotkey32", "", style, r, parent, id);
}

void CHotKeyCtrl::SetHotKey(WORD vk, WORD mods) {
  SendMessage(HKM_SETHOTKEY, MAKEWORD(static_cast<BYTE>(vk), static_cast<BYTE>(mods)), 0);
}

DWORD CHotKeyCtrl::GetHotKey() const {
  return static_cast<DWORD>(const_cast<CHotKeyCtrl*>(this)->SendMessage(HKM_GETHOTKEY, 0, 0));
}

void CHotKeyCtrl::GetHotKey(WORD& vk, WORD& mods) const {
  const DWORD value = GetHotKey();
  vk = LOBYTE(value);
  mods = HIBYTE(value);
}

CString CHotKeyCtrl::GetHotKeyName(WORD vk, WORD mods) {
  if (!vk) return "None";
  CString text;
  if (mods & HOTKEYF_CONTROL) text += "Ctrl + ";
  if (mods & HOTKEYF_SHIFT) text += "Shift + ";
  if (mods & HOTKEYF_ALT) text += "Alt + ";
  // Bit 24 marks an extended key and decides which of two keys sharing a scan code is named. The
  // stored HOTKEYF_EXT flag overrides what the lookup gives, so an arrow key and its keypad twin
  // keep separate names.
  LPARAM bits = KeyMessageScanBits(vk);
  if (mods & HOTKEYF_EXT) bits |= 1 << 24;
  else bits &= ~(static_cast<LPARAM>(1) << 24);
  char name[64] = {};
  if (::GetKeyNameText(static_cast<LONG>(bits), name, sizeof name) > 0) text += name;
  return text;
}
