// The views of the universal messages: the three real-time ones (controller destination, global
// parameter control, key-based instrument control) show a message's fields in drop-down lists
// and rewrite the chosen byte; the scale/octave tuning view edits the twelve offsets and the
// channels. None follows change notices.
#pragma once

#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/ComboBox.h"
#include "plugins/entrybank/data/UniversalTexts.h"
#include "plugins/entrybank/pages/PageBase.h"

namespace entrybank {

inline constexpr UINT kScaleDialog = 1008, kDestinationDialog = 1009, kGlobalDialog = 1010, kKeyBasedDialog = 1011;
inline constexpr UINT kUnivList1 = 2028, kFirstChannelBox = 2011;

class CUniversalView : public CUIView {
  DECLARE_DYNAMIC(CUniversalView)
 public:
  CUniversalView(UINT dialog, UniversalKind kind) : CUIView(dialog, false), m_kind(kind) {}
  ~CUniversalView() override;
  void OnInitialUpdate() override;

 protected:
  afx_msg void OnChoose(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  // The lists by role; null where the page has none.
  CComboBox* Channel() { return m_kind == UniversalKind::kGlobal ? nullptr : &m_lists[0]; }
  CComboBox* Number() { return m_kind == UniversalKind::kGlobal ? nullptr : &m_lists[1]; }
  CComboBox* Parameter() { return &m_lists[m_kind == UniversalKind::kGlobal ? 0 : 2]; }
  CComboBox* Value() { return &m_lists[m_kind == UniversalKind::kGlobal ? 1 : 3]; }
  // The value list of the chosen pair, its byte's value selected.
  void FillValues();
  // The index of the chosen pair's value byte; 0 for none.
  size_t ValueByte();
  void Select(CComboBox* list, DWORD value);

  UniversalKind m_kind;
  CComboBox m_lists[4];
  tagMPEVENT m_event{};  // the view's copy of the stored message
};

class CUnivRealCDSView : public CUniversalView {
  DECLARE_DYNCREATE(CUnivRealCDSView)
 public:
  CUnivRealCDSView() : CUniversalView(kDestinationDialog, UniversalKind::kDestination) {}
};
class CUnivRealGPCView : public CUniversalView {
  DECLARE_DYNCREATE(CUnivRealGPCView)
 public:
  CUnivRealGPCView() : CUniversalView(kGlobalDialog, UniversalKind::kGlobal) {}
};
class CUnivRealKBICView : public CUniversalView {
  DECLARE_DYNCREATE(CUnivRealKBICView)
 public:
  CUnivRealKBICView() : CUniversalView(kKeyBasedDialog, UniversalKind::kKeyBased) {}
};

class CUnivNonRealSTView : public CUIView {
  DECLARE_DYNCREATE(CUnivNonRealSTView)
 public:
  CUnivNonRealSTView() : CUIView(kScaleDialog, false) {}
  ~CUnivNonRealSTView() override;
  void OnInitialUpdate() override;

 protected:
  afx_msg void OnNote();
  afx_msg void OnValue();
  afx_msg void OnChannel(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  void FillValues();

  CComboBox m_note, m_value;
  CButton m_channels[16];
  tagMPEVENT m_event{};
};

extern const PageKind kScalePage, kDestinationPage, kGlobalPage, kKeyBasedPage;

}  // namespace entrybank
