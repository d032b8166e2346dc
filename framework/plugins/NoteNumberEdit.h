// An edit control that shows and takes a MIDI note number as a note name with octave
// ("C3 [60]"), optionally with "Off" above 127; and the cached copies of host track and event
// records that editors keep by handle.
#pragma once

#include "framework/doc/Lists.h"
#include "platform/afx/ui/Controls.h"

class CNoteNumberEdit : public CEdit {
 public:
  void SetValue(int value);
  int GetValue() const { return m_value; }
  void StepValue(int delta);
  void UpdateText();
  // The value of a typed text (without changing the text).
  int Parse(const CString& text) const;
  // The text for a value.
  CString Format(int value) const;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  BYTE m_value = 60;
  BYTE m_middleCIsC4 = 0;
  BYTE m_allowOff = 0;
  void (*m_onChange)(CWnd* parent) = nullptr;
};

// Track items: a handle and a copy of its record, whose name the item owns.
struct CTrackItem : CObject {
  ~CTrackItem() override;
  POSITION track = nullptr;
  _MPTRACKINFO record{};
};

class CTrackItemList : public COwnedObList {
 public:
  // The item of the handle (the given record's name is then freed), else a new item taking
  // the record over.
  POSITION AddUnique(POSITION track, _MPTRACKINFO* record);
  POSITION Find(POSITION track) const;
};

// Event items: a block key, an event handle and a copy of the record's words with the data
// block the item owns.
struct CEventItem : CObject {
  ~CEventItem() override;
  void* blockKey = nullptr;
  POSITION event = nullptr;
  tagMPEVENT record{};
};

class CEventItemList2 : public COwnedObList {
 public:
  POSITION AddUnique(void* blockKey, POSITION event, const tagMPEVENT& record, BYTE* data);
  POSITION Find(void* blockKey, POSITION event) const;
  // From pos on: an item of kind 4 whose two payload words equal (value, event), or another
  // item with both keys. pos moves past every item looked at.
  CEventItem* FindNext(POSITION& pos, void* blockKey, DWORD value, POSITION event) const;
  CEventItem* FindNextKind4(POSITION& pos, DWORD value) const;
};
