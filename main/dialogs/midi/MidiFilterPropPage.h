// The three filter pages of the MIDI sheet over one dialog: a tree of the seven kinds of MIDI
// message, each checked when the page's mask blocks it. Each page changes only its own mask of
// the application's filter settings, so pages applied one after the other keep each other's.
#pragma once

#include "main/song/TransportSettings.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ImageList.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class ISettingsApp;
class CTreeCtrl;

class CMidiFilterPropPage : public CPropertyPage {
  DECLARE_DYNCREATE(CMidiFilterPropPage)
 public:
  enum { IDD = 232 };
  enum : UINT { kTree = 1005, kSelectAll = 1006, kClearAll = 13025 };
  // The tree's images: 0 passes, 1 blocked.
  enum : UINT { IDB_BOX = 13014, IDB_CHECKED = 13013, IDB_GREYED = 13015 };

  CMidiFilterPropPage();
  // `mask` names the page's mask of the filter settings.
  CMidiFilterPropPage(ISettingsApp* app, UINT nIDCaption, int FilterSettings::*mask);

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Sets (blocked) or clears the bit in this page's mask of the record; the base has no mask.
  virtual void SetFilterBit(bool blocked, FilterSettings* settings, int bit);

  // The message kinds in tree order with their bits.
  static constexpr int kKinds = 7;
  static const char* const kKindNames[kKinds];
  static const int kKindBits[kKinds];

 protected:
  afx_msg void OnTreeClick(NMHDR* nm, LRESULT* result);
  afx_msg void OnSelectAll();
  afx_msg void OnClearAll();
  DECLARE_MESSAGE_MAP()

  CTreeCtrl* Tree() const;
  void Toggle(HTREEITEM item);
  void SetAll(int image);
  ISettingsApp* m_app = nullptr;
  int FilterSettings::*m_mask = nullptr;
  CImageList m_images;
};

class CMidiOutFilterPropPage : public CMidiFilterPropPage {
  DECLARE_DYNCREATE(CMidiOutFilterPropPage)
 public:
  explicit CMidiOutFilterPropPage(ISettingsApp* app = nullptr) : CMidiFilterPropPage(app, 2000, &FilterSettings::out) {}
};

class CMidiInFilterPropPage : public CMidiFilterPropPage {
  DECLARE_DYNCREATE(CMidiInFilterPropPage)
 public:
  explicit CMidiInFilterPropPage(ISettingsApp* app = nullptr) : CMidiFilterPropPage(app, 2001, &FilterSettings::in) {}
};

class CMidiThruFilterPropPage : public CMidiFilterPropPage {
  DECLARE_DYNCREATE(CMidiThruFilterPropPage)
 public:
  explicit CMidiThruFilterPropPage(ISettingsApp* app = nullptr) : CMidiFilterPropPage(app, 2002, &FilterSettings::thru) {}
};

ZEP_PUBLIC_END(zep_dialogs)
