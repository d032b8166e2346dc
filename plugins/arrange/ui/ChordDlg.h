// The chord event dialog: two pages of one form (the chord's root, accidental and type; an
// optional bass with its own), the location below them and, when inserting, an automatic step
// by which the location moves on after each insert. It inserts chord events ("Insert" again
// and again until "Finish") or changes one (each Apply its own undo step).
#pragma once

#include <functional>
#include <memory>

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/TabCtrl.h"

class CArrangeDoc;
class CArrangeTimeEdit;
class CEditor;

class CChordPropPage : public CDialog {
 public:
  static constexpr UINT IDD = 2090;
  static constexpr UINT IDC_ROOT_FIRST = 2601, IDC_ROOT_NONE = 2608, IDC_ACCIDENTAL_FIRST = 2699,
                        IDC_TYPE_FIRST = 2613, IDC_TYPE_NONE = 2648;
  static constexpr int kNoRoot = 7, kNoType = 35, kNatural = 3;

  explicit CChordPropPage(BOOL bass) : CDialog(IDD), m_bass(bass) {}
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The buttons set from the indexes (and the bass groups enabled as the root says).
  void Show();
  void EnableGroups();

  int m_root = 0, m_accidental = kNatural, m_type = 0;
  BOOL m_changed = FALSE;
  BOOL m_bass;
  // Told of every click (the dialog renews the chord's name).
  std::function<void()> m_onChange;
};

class CChordDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2089;
  static constexpr UINT IDC_TABS = 2099, IDC_NAME = 2098, IDC_LOCATION = 12000, IDC_STEP = 12006,
                        IDC_STEP_LABEL = 2097, IDC_PAGE_FRAME = 2096;
  static constexpr UINT IDS_INSERT_CAPTION = 304, IDS_CHANGE_CAPTION = 204;

  // A record of 8 bytes starts the pages from it and gives the dialog an Apply button.
  CChordDlg(CArrangeDoc* document, CEditor* editor, int64_t time, const BYTE* record, int recordSize, UINT captionId,
            CWnd* parent = nullptr, int firstPage = 0);
  ~CChordDlg() override;
  // The chord event being changed; none inserts.
  void SetEvent(POSITION event) { m_event = event; }
  POSITION GetEvent() const { return m_event; }
  BOOL IsInsertMode() const { return m_event == nullptr; }
  BOOL IsEditOpen() const { return m_editOpen; }

  // The 8 bytes the pages describe.
  void GetRecord(BYTE out[8]) const;
  static void PageFromRecord(CChordPropPage& root, CChordPropPage& bass, const BYTE* record);
  // Writes the chord at the location (changing the event, or inserting); TRUE when written.
  BOOL Apply();
  int64_t GetLocation() const;
  CChordPropPage& Page(int i) { return i ? m_bassPage : m_rootPage; }
  int GetActivePage() const { return m_active; }
  void SetActivePage(int i);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnOK() override;

 protected:
  LRESULT OnTimeChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void RenewName();

  CArrangeDoc* m_doc;
  CEditor* m_editor;
  int64_t m_time;
  BOOL m_hasApply;
  UINT m_caption;
  int m_active;
  POSITION m_event = nullptr;
  BOOL m_editOpen = FALSE;
  CChordPropPage m_rootPage{FALSE}, m_bassPage{TRUE};
  std::unique_ptr<CArrangeTimeEdit> m_location;
  bool m_settingUp = false;
};
