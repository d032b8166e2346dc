// The lanes that show messages rather than a value curve: voice changes as named boxes (the
// Voice List dialog picks a new one), system exclusive messages as squares typed in
// hexadecimal, and lyrics as texts along the bottom (edited in the Lyrics dialog).
#pragma once

#include <vector>

#include "framework/ui/TimeEdit.h"
#include "interfaces/Database.h"
#include "plugins/controllane/LaneWnd.h"

// A copy of a bank select (control change 0 or 32) of the block.
struct BankSelect {
  int time;
  POSITION event;
  DWORD channel;
  BYTE controller;
  BYTE value;
};

class CVoiceLane : public CLaneWnd {
 public:
  explicit CVoiceLane(CCtrlDoc* doc);
  ~CVoiceLane() override;

  BOOL IsLaneEvent(const tagMPEVENT* record) override {
    return record->kind == MPEVENT_VOICE || record->kind == MPEVENT_PROGRAM;
  }
  int GetEventValue(const tagMPEVENT* record) override;
  BOOL FillEvent(tagMPEVENT* record, int value) override;
  void FillItem(CLaneItem& item, const tagMPEVENT* record) override;
  CRect GetPointRect(int time, int value) override;
  CRect GetEntryRect(const CLaneItem& item) override;
  int GetHitSlop() override { return 120; }
  void SetSourceBlock(POSITION track, POSITION block) override;
  Node AddItem(const tagMPEVENT* record, POSITION event, int append) override;
  BOOL RemoveItem(POSITION event) override;
  BOOL UpdateItem(POSITION event, int unused, const tagMPEVENT* record) override;
  void OnHint(const tagMPNOTIFY* record) override;
  // A change to a block of the lane's track repaints the boxes: their names may have changed.
  void OnBlockNotify(const tagMPNOTIFY& record) override;
  void DrawItems(CDC* dc, const CRect& rect) override;
  void PenAt(int x, int y) override;

  // The bank in force for a program change at time t on channel c (-1: any), counting the bank
  // selects from start s; those at t itself only when the song puts them before it.
  void FindBank(int t, int channel, POSITION handle, int start, BYTE* msb, BYTE* lsb);
  // The voice's name for the track's voice set; "%d" of program + 1 without one.
  CString VoiceName(const GUID* device, BYTE msb, BYTE lsb, BYTE program);
  // Opens the Voice List dialog for the event (or a new one at time) and writes the choice.
  void EditVoice(int time, POSITION event);
  // A voice event written over event, or new at time (absolute) before the tick's other events.
  BOOL WriteVoice(int time, POSITION event, BYTE msb, BYTE lsb, BYTE program, int channel);
  // The dialog that the tests replace: TRUE with the chosen bytes.
  std::function<BOOL(tagMPEVENT* voice)> m_chooseVoice;

  IDatabaseManager* m_database = nullptr;
  CFont m_font;
  std::vector<BankSelect> m_bankEvents;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CSysExLane : public CLaneWnd {
 public:
  explicit CSysExLane(CCtrlDoc* doc) : CLaneWnd(doc) {}
  BOOL IsLaneEvent(const tagMPEVENT* record) override { return record->kind == MPEVENT_SYSEX; }
  int GetEventValue(const tagMPEVENT*) override { return 0; }
  BOOL AcceptsChannel(DWORD) override { return TRUE; }
  CRect GetPointRect(int time, int value) override;
  CRect GetEntryRect(const CLaneItem& item) override;
  int GetHitSlop() override { return 20; }
  void DrawItems(CDC* dc, const CRect& rect) override;
  void PenAt(int x, int y) override { OpenEditor(SnappedTimeAt(x), nullptr); }

  void OpenEditor(int time, POSITION event);
  // The typed text as the message at the edit's time (over the edited one); nothing when empty.
  BOOL ApplyText(const CString& text);
  // The message's bytes as the editor shows them ("%02X " each, the last blank dropped).
  static CString BytesText(const tagMPEVENT* record);

  CFontEdit m_edit;
  int m_editTime = 0;
  POSITION m_editHandle = nullptr;

 protected:
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnEditKillFocus();
  DECLARE_MESSAGE_MAP()
};

class CLyricsLane : public CLaneWnd {
 public:
  explicit CLyricsLane(CCtrlDoc* doc) : CLaneWnd(doc) {}
  BOOL IsLaneEvent(const tagMPEVENT* record) override {
    return record->kind == MPEVENT_META && record->length > 1 && record->data && record->data[0] == 5;
  }
  // The text's width in the view's font.
  int GetEventValue(const tagMPEVENT* record) override;
  void FillItem(CLaneItem& item, const tagMPEVENT* record) override;
  BOOL AcceptsChannel(DWORD) override { return TRUE; }
  CRect GetPointRect(int time, int width) override;
  CRect GetEntryRect(const CLaneItem& item) override;
  CRollHit* HitTest(UINT flags, int x, int y) override;
  void OnHint(const tagMPNOTIFY* record) override;
  void DrawItems(CDC* dc, const CRect& rect) override;
  void PenAt(int x, int y) override { OpenDialog(SnappedTimeAt(x), nullptr); }
  void OpenDialog(int time, POSITION event);
  BOOL OffersFont() override { return TRUE; }
  int TextWidth(const CString& text);
  int TextHeight();

  // The lyric text written at time (absolute) over event, or, following the notes, one
  // syllable on each note from there on and what is left over at the next measure.
  BOOL WriteLyric(const CString& text, int time, POSITION event, BOOL followNoteOn, UINT codePage);

 protected:
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// The syllables of a lyric text for Follow Note On: single-byte and double-byte blanks (the
// pair 81 40 of the Japanese code page) end a syllable, empty ones included; the text is walked
// by characters, so a double-byte character whose second byte is 81 is never taken for a blank.
std::vector<CString> FollowNoteOnSyllables(const CString& text, UINT codePage);
