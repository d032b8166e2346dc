// The tabbed sheet that builds new events at a location, one page per kind; every Insert is one
// undo step in the edited block, and the location advances by the auto step.
#pragma once

#include <memory>
#include <vector>

#include "framework/plugins/NoteNumberEdit.h"
#include "framework/ui/EntryPageHost.h"
#include "framework/ui/TimeEdit.h"
#include "interfaces/MPTypes.h"
#include "interfaces/ZWDatabase.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/TreeCtrl.h"

class CListDoc;
class CEventInsertDlg;

class CEventPropPage : public CPropertyPage {
 public:
  CEventPropPage(UINT templateId, UINT caption = 0);
  // Fills the kind and the data of the prepared record from the controls; FALSE when the input
  // is refused (the validation message has been shown). May set an auto step in clocks.
  virtual BOOL GetEvent(tagMPEVENT& record, int& step) = 0;
  BOOL OnSetActive() override;
  BOOL OnApply() override;
  CEventInsertDlg* Sheet() const;
  // The tone generator (16 bytes) on the sheet's track port and channel; FALSE when unknown.
  BOOL GetToneGenerator(BYTE out[16]) const;
  BOOL m_autoStep = TRUE;

 protected:
  // Shows the data-entry database's page for the kind in the rectangle (page pixels); FALSE
  // without a database, a tone generator or a page.
  BOOL OpenEntryPage(const CRect& area, DWORD flags);
  // The page's current choice as the record's kind and data (the sheet's time, channel and
  // state kept); FALSE when it gives none.
  BOOL EntryPageEvent(tagMPEVENT& record);
  CEntryPageHost m_entryPage;
};

class CNotePropPage : public CEventPropPage {
 public:
  CNotePropPage() : CEventPropPage(106) { m_autoStep = FALSE; }
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL GetEvent(tagMPEVENT& record, int& step) override;
  CString GateText() const;
  void SetGate(int ticks);
  CNoteNumberEdit m_note;
  BOOL m_middleCIsC4 = FALSE;
  int m_velocity = 100, m_offVelocity = 64, m_gate = 480, m_quarter = 480, m_clock = 1;

 private:
  BOOL m_showingGate = FALSE;
};

class CCtrlPropPage : public CEventPropPage {
 public:
  // mode 0 control change, 201 RPN, 202 NRPN (also the caption string).
  explicit CCtrlPropPage(int mode) : CEventPropPage(13007, mode ? static_cast<UINT>(mode) : 0), m_mode(mode) {}
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL GetEvent(tagMPEVENT& record, int& step) override;
  int m_mode;
  int m_value = 0, m_value2 = 0, m_number = 0, m_msb = 0;

 private:
  struct Entry {
    BYTE msb, lsb;
    bool dataLsb;
  };
  void ApplySelection();
  // The database's controllers of the page's kind; FALSE when it lists none.
  BOOL FillFromDatabase(CListBox* list);
  std::vector<Entry> m_entries;
  BOOL m_syncing = FALSE;
};

// A page of plain numbers: each field's id, initial value and range, and how they become the
// record.
class CNumberPropPage : public CEventPropPage {
 public:
  struct Field {
    UINT id, spin;
    int value, low, high;
  };
  CNumberPropPage(UINT templateId, DWORD kind, std::vector<Field> fields);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL GetEvent(tagMPEVENT& record, int& step) override;
  virtual void Fill(tagMPEVENT& record) const;
  DWORD m_kind;
  std::vector<Field> m_fields;
};

class CPitchBendPropPage : public CNumberPropPage {
 public:
  CPitchBendPropPage() : CNumberPropPage(13008, MPEVENT_PITCHBEND, {{7000, 7010, 0, -8192, 8191}}) {}
  void Fill(tagMPEVENT& record) const override;
};

class CPATPropPage : public CNumberPropPage {
 public:
  CPATPropPage() : CNumberPropPage(13009, MPEVENT_POLYPRESSURE, {{7001, 7011, 0, 0, 127}}) {}
  BOOL OnInitDialog() override;
  BOOL GetEvent(tagMPEVENT& record, int& step) override;
  CNoteNumberEdit m_note;
  BOOL m_middleCIsC4 = FALSE;
};

// Bank select and program; the database's voice page in place of the numbers when it has one.
class CPatchPropPage : public CNumberPropPage {
 public:
  CPatchPropPage()
      : CNumberPropPage(13006, MPEVENT_VOICE, {{7000, 7010, 0, 0, 127}, {7001, 7011, 0, 0, 127}, {7002, 7012, 1, 1, 128}}) {}
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL GetEvent(tagMPEVENT& record, int& step) override;
};

class CSysexPropPage : public CEventPropPage {
 public:
  CSysexPropPage() : CEventPropPage(7006) {}
  BOOL OnInitDialog() override;
  BOOL GetEvent(tagMPEVENT& record, int& step) override;
};

class CMetaPropPage : public CEventPropPage {
 public:
  CMetaPropPage() : CEventPropPage(7004) {}
  ~CMetaPropPage() override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL GetEvent(tagMPEVENT& record, int& step) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL m_conductor = FALSE;
  // The type list's item data of the ZW component's own types: the type number with this bit.
  static constexpr DWORD_PTR kZWType = 0x80000000u;
  static constexpr UINT kZWPageId = 7091;

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyType();
  // The ZW component's page for its type, below the type list; nothing when it has none.
  void OpenZWPage(int kind);
  void CloseZWPage();
  IZWDatabase* m_zw = nullptr;
  CPropertyPageHost m_zwPage;
  IUnknown* m_zwObject = nullptr;
  int m_zwKind = -1;
  // The chosen key as "Eb Maj" / "A Min"; empty with a root or nothing chosen.
  CString KeyText();
  HTREEITEM m_major = nullptr, m_minor = nullptr, m_defaultKey = nullptr;
  // The value field as laid out, for the types without a spin.
  CRect m_fieldRect;
};

class CMCIPropPage : public CEventPropPage {
 public:
  CMCIPropPage() : CEventPropPage(13012) {}
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL GetEvent(tagMPEVENT& record, int& step) override;
};

class CEventInsertDlg : public CPropertySheet {
 public:
  CEventInsertDlg(CListDoc* doc, int location, POSITION track, POSITION block, int channel, UINT caption, CWnd* parent,
                  UINT firstPage);
  ~CEventInsertDlg() override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void EnableAutoStep(BOOL enable);
  int GetLocation() const;
  // One press of Insert: the active page's event at the location, one undo step.
  void InsertFromActivePage();
  // A lyric just before each later note time of the block (one per time, however many notes
  // sound there), in one "Insert Event" step; FALSE when nothing was inserted.
  BOOL InsertLyricBeforeNotes(int64_t time, const std::vector<BYTE>& text);
  void MonitorEvent(const tagMPEVENT& record);
  void FlushNoteOff();
  CListDoc* Document() const { return m_doc; }
  POSITION Track() const { return m_track; }
  int Channel() const { return m_channel; }

  CNotePropPage m_notePage;
  CCtrlPropPage m_ctrlPage{0};
  CPitchBendPropPage m_pitchBendPage;
  CNumberPropPage m_pcPage, m_catPage;
  CPatchPropPage m_patchPage;
  CPATPropPage m_patPage;
  CSysexPropPage m_sysexPage;
  CMetaPropPage m_metaPage;
  CMCIPropPage m_mciPage;
  std::unique_ptr<CCtrlPropPage> m_rpnPage, m_nrpnPage;
  BOOL m_monitor = FALSE;

 private:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  CListDoc* m_doc;
  POSITION m_track, m_block;
  int m_channel;
  int m_location;
  CTimeEditGroup m_time;
  std::vector<std::unique_ptr<CWnd>> m_controls;
  BOOL m_autoStepOn = TRUE;
  tagMPEVENT m_pending{};
  UINT_PTR m_noteOffTimer = 0;
  DECLARE_MESSAGE_MAP()
};
