/*
 * Converts between note numbers and typed text, and keeps lists of host records keyed by handle.
 * SetValue and StepValue write the value and then the text, while typing goes from the text
 * through Parse to the value and leaves the text as typed. AddUnique in both lists takes over the
 * name or data block it is given even when the key is already present, so the caller hands it over
 * once and must not free it.
 */
#include "framework/plugins/NoteNumberEdit.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/com/Com.h"

namespace {
const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
}  // namespace

CString CNoteNumberEdit::Format(int v) const {
  CString s;
  // Without m_allowOff a value above 127 gives an empty text.
  if (v >= 128) {
    if (m_allowOff) s = "Off";
    return s;
  }
  // For 60, 60 / 12 is 5, less 2 gives C3 [60]; with m_middleCIsC4 set it gives C4 [60].
  s.Format("%s%d [%d]", kNoteNames[v % 12], v / 12 - (m_middleCIsC4 ? 1 : 2), v);
  return s;
}

int CNoteNumberEdit::Parse(const CString& typed) const {
  std::string text(static_cast<LPCTSTR>(typed));
  if (text.empty()) return 0;
  if (m_allowOff && typed.CompareNoCase("Off") == 0) return 128;
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int note = -1;
  if (text.size() >= 2) {
    // Sharps are tried first, or C#3 would match as C. A single character is never a name, so a
    // lone C ends up as 0.
    for (int i = 0; i < 12 && note < 0; ++i)
      if (std::strlen(kNoteNames[i]) == 2 && text.compare(0, 2, kNoteNames[i]) == 0) note = i;
    for (int i = 0; i < 12 && note < 0; ++i)
      if (std::strlen(kNoteNames[i]) == 1 && text[0] == kNoteNames[i][0]) note = i;
    if (note >= 0) {
      text = text.substr(std::strlen(kNoteNames[note]));
      const size_t space = text.find(' ');
      if (space != std::string::npos) text = text.substr(0, space);
    }
  }
  const int number = std::atoi(text.c_str());
  // Undoes Format: C#3 [61] has note 1 and octave 3, and 1 + 36 + 24 is 61. Without a note name
  // the number itself is the value.
  int v = note >= 0 ? note + number * 12 + (m_middleCIsC4 ? 12 : 24) : number;
  return v < 0 ? 0 : v > 127 ? 127 : v;
}

void CNoteNumberEdit::UpdateText() {
  // A single-line edit control reports EN_CHANGE for this text as well, which sends it back
  // through Parse, so Format and Parse must stay inverse.
  if (m_hWnd) SetWindowText(Format(m_value));
}

void CNoteNumberEdit::SetValue(int value) {
  // Not clamped as in StepValue; only the low 8 bits are kept.
  m_value = static_cast<BYTE>(value);
  UpdateText();
}

void CNoteNumberEdit::StepValue(int delta) {
  // Computed as int, since a BYTE would wrap from 0 to 255 on a step down.
  int v = m_value + delta;
  const int top = m_allowOff ? 128 : 127;
  if (v < 0) v = 0;
  if (v > top) v = top;
  m_value = static_cast<BYTE>(v);
  UpdateText();
}

BOOL CNoteNumberEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
    CString text;
    GetWindowText(text);
    m_value = static_cast<BYTE>(Parse(text));
    if (m_onChange && GetParent()) m_onChange(GetParent());
    return TRUE;
  }
  return CEdit::OnChildNotify(message, wParam, lParam, result);
}

// ---------------------------------------------------------------- item lists

CTrackItem::~CTrackItem() { CoTaskMemFree(record.name); }

POSITION CTrackItemList::Find(POSITION track) const {
  for (POSITION p = GetHeadPosition(); p;) {
    POSITION here = p;
    if (static_cast<CTrackItem*>(GetNext(p))->track == track) return here;
  }
  return nullptr;
}

POSITION CTrackItemList::AddUnique(POSITION track, _MPTRACKINFO* record) {
  if (POSITION p = Find(track)) {
    CoTaskMemFree(record->name);
    // Nulled here as well as for a new item, so the caller's record never points to a name it no
    // longer owns.
    record->name = nullptr;
    return p;
  }
  auto* item = new CTrackItem;
  item->track = track;
  item->record = *record;
  record->name = nullptr;  // the item owns it now
  return AddTail(item);
}

CEventItem::~CEventItem() {
  if (IsDataEventKind(record.kind)) CoTaskMemFree(record.data);
}

POSITION CEventItemList2::Find(void* blockKey, POSITION event) const {
  for (POSITION p = GetHeadPosition(); p;) {
    POSITION here = p;
    auto* item = static_cast<CEventItem*>(GetNext(p));
    if (item->blockKey == blockKey && item->event == event) return here;
  }
  return nullptr;
}

POSITION CEventItemList2::AddUnique(void* blockKey, POSITION event, const tagMPEVENT& record, BYTE* data) {
  if (POSITION p = Find(blockKey, event)) {
    CoTaskMemFree(data);
    return p;
  }
  auto* item = new CEventItem;
  item->blockKey = blockKey;
  item->event = event;
  item->record = record;
  // No reference is taken on the attachment, so the copy must not keep the pointer.
  item->record.attach = nullptr;
  item->record.data = IsDataEventKind(record.kind) ? data : item->record.data;
  if (!IsDataEventKind(record.kind)) CoTaskMemFree(data);
  return AddTail(item);
}

CEventItem* CEventItemList2::FindNext(POSITION& pos, void* blockKey, DWORD value, POSITION event) const {
  while (pos) {
    auto* item = static_cast<CEventItem*>(GetNext(pos));
    // Kind 4 items are matched by their payload alone; their stored block key and event are not
    // looked at.
    if (item->record.kind == 4) {
      DWORD words[2];
      std::memcpy(words, &item->record.duration, sizeof words[0]);
      std::memcpy(&words[1], item->record.bytes, sizeof words[1]);
      if (words[0] == value && words[1] == static_cast<DWORD>(reinterpret_cast<uintptr_t>(event))) return item;
    } else if (item->blockKey == blockKey && item->event == event) {
      return item;
    }
  }
  return nullptr;
}

CEventItem* CEventItemList2::FindNextKind4(POSITION& pos, DWORD value) const {
  while (pos) {
    auto* item = static_cast<CEventItem*>(GetNext(pos));
    if (item->record.kind == 4 && item->record.duration == value) return item;
  }
  return nullptr;
}
