// The articulation setup dialogs on the window layer: the numeric field pattern they share
// (an edit with its spin and often a slider, validated when the edit loses the focus) and the
// dialogs built on it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Dialog.h"
#include "plugins/score/articulation/Articulation.h"

namespace zep::score {

// A dialog class bound to one template id: `IDD`, the id given to the base's constructor first.
template <UINT Id, class Base>
class TDialogOf : public Base {
 public:
  static constexpr UINT IDD = Id;
  template <class... Args>
  explicit TDialogOf(Args&&... args) : Base(Id, std::forward<Args>(args)...) {}
};

class CSetupDialog : public CDialog {
 public:
  enum Parser { kVelocity, kCount, kCurve, kPercent, kTrill, kSigned };
  struct Field {
    UINT edit, spin, slider;  // 0: none
    Parser parser;
    LONG minimum, maximum;
    int* value;
    LONG sliderMinimum = 0, sliderMaximum = -1;  // the slider's own range when it differs
  };

  CSetupDialog(UINT id, CWnd* parent) : CDialog(id, parent) {}
  BOOL OnInitDialog() override;

  // Set while no edit is being typed into: a kill-focus validation then does nothing.
  LONG m_validated = 1;

 protected:
  void AddField(const Field& f) { m_fields.push_back(f); }
  void DoDataExchange(CDataExchange* pDX) override;
  // After a field changed: dependent values shown anew.
  virtual void OnFieldChanged(const Field&) {}

  afx_msg void OnEditFocus(UINT id);
  afx_msg void OnEditKillFocus(UINT id);
  afx_msg void OnSpinDelta(UINT id, NMHDR* header, LRESULT* result);
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

  std::vector<Field> m_fields;
  // Shows the field's value in its edit and on its slider.
  void Show(const Field& f);
  const Field* FieldOf(const int* value) const;
};

// Dialog 31702 "Dynamic Indications Setup": the expression value of a dynamic level.
class CDynamicsDlg : public CSetupDialog {
 public:
  static constexpr UINT IDD = 31702;
  static constexpr UINT kSlider = 31713, kEdit = 31703, kSpin = 31704;
  explicit CDynamicsDlg(CWnd* parent = nullptr);
  int m_expression = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

// Dialogs 31722 "Staccato Setup" (staccato, staccatissimo, mezzo-staccato; 1 .. 100 percent)
// and 31720 "Tenuto Setup" (1 .. 150 percent): the rate of a note's length.
class CRateDlg : public CSetupDialog {
 public:
  static constexpr UINT kSlider = 31713, kEdit = 31703, kSpin = 31704;
  CRateDlg(UINT id, LONG maximum, CWnd* parent);
  int m_rate = 0;
};
// One rate dialog per template and range.
template <UINT Id, LONG Maximum>
class TRateDlg : public CRateDlg {
 public:
  static constexpr UINT IDD = Id;
  explicit TRateDlg(CWnd* parent = nullptr) : CRateDlg(Id, Maximum, parent) {}
};
using CStaccatoDlg = TRateDlg<31722, 100>;
using CTenutoDlg = TRateDlg<31720, 150>;

// Dialog 31746 "Fermata Setup": the rate (1 .. 100 percent), stored for the fermata.
using CFermataDlg = TRateDlg<31746, 100>;

// Dialog 31739 "Accent/Sforzando Setup": the velocity offset and the resulting velocity of the
// note, kept coupled (resulting = original + offset, at most 127).
class CAccentDlg : public CSetupDialog {
 public:
  static constexpr UINT IDD = 31739;
  static constexpr UINT kOffsetEdit = 31706, kOffsetSpin = 31721, kOriginal = 31719;
  static constexpr UINT kResultSlider = 31713, kResultEdit = 31703, kResultSpin = 31704;
  CAccentDlg(int original, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  int m_original;
  int m_offset = 0;
  int m_result = 0;

 protected:
  void OnFieldChanged(const Field& f) override;
};

// Dialog 31740 "Forte Piano, etc. Setup": the expression at the start and at the end of the note.
class CFortePianoDlg : public CSetupDialog {
 public:
  static constexpr UINT IDD = 31740;
  static constexpr UINT kStartSlider = 31713, kStartEdit = 31703, kStartSpin = 31704;
  static constexpr UINT kEndSlider = 31741, kEndEdit = 31706, kEndSpin = 31721;
  explicit CFortePianoDlg(CWnd* parent = nullptr);
  int m_start = 0;
  int m_end = 0;
};

// Dialog 31705 "Dynamic Indications Setup" for hairpins: the curve, the starting and ending
// expression and the data interval (1 .. the maximum the caller gives, a quarter note).
class CDynamicsCurveDlg : public CSetupDialog {
 public:
  static constexpr UINT IDD = 31705;
  static constexpr UINT kCurveSlider = 31713, kCurveEdit = 31709, kCurveSpin = 31710;
  static constexpr UINT kStartEdit = 31706, kStartSpin = 31721, kEndEdit = 31707, kEndSpin = 31708;
  static constexpr UINT kIntervalEdit = 31711, kIntervalSpin = 31712;
  CDynamicsCurveDlg(LONG maximum, CWnd* parent = nullptr);
  int m_curve = 0, m_start = 0, m_end = 0, m_interval = 1;
};

// Dialog 31742 "Arpeggio Setup": the time distribution curve and the length up to the last
// note (0 .. the chord's span, the maximum the caller gives).
class CArpeggioDlg : public CSetupDialog {
 public:
  static constexpr UINT IDD = 31742;
  static constexpr UINT kCurveSlider = 31713, kCurveEdit = 31703, kCurveSpin = 31704;
  static constexpr UINT kLengthSlider = 31741, kLengthEdit = 31706, kLengthSpin = 31721, kMaximum = 31719;
  CArpeggioDlg(LONG maximum, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  int m_curve = 0, m_length = 0;
  LONG m_maximum;
};

// Dialog 31767 "Trill Setup": the trill speed, 1 (slow) .. 7 (fast), the trill's template.
class CTrillDlg : public CSetupDialog {
 public:
  static constexpr UINT IDD = 31767;
  static constexpr UINT kSlider = 31713, kEdit = 31703, kSpin = 31704;
  explicit CTrillDlg(const CString& speed, CWnd* parent = nullptr);
  int m_speed = 0;
};

// What the setup entries need besides the item: the generator's resolution, the document that
// converts positions (none: one clock is one tick, 4/4), the template folder (empty: ArtData
// beside the module).
struct SetupContext {
  LONG ticksPerQuarter = 480;
  CScoreDoc* doc = nullptr;
  std::string templateRoot;
  LONG clockUnit = 0;  // song ticks of one clock; 0: asked from the document
  const CArt* group = nullptr;  // the group that holds the item
};

// The setup entry the module installs: the kind's dialog on the item's record, the confirmed
// record back (empty when cancelled, when a value the dialog needs does not read, or for a kind
// without a dialog).
CString RunSetupDialog(BYTE kind, CScoreItem* item, const CString& record, const SetupContext& context = {});

}  // namespace zep::score
