// The child window above a scrolling editor's panes that embeds the conductor-track section:
// it finds the section in the registry, creates and connects it through a section site, shows
// its property page (as the page's site) at the page's size, keeps the rows the section can
// show, its settings pages and the rows shown now, builds the two menus from them and forwards
// scrolling, bands, view settings, notifications and the play position to the section.
// Without a registered section it stays empty, of size 0, and every forwarder does nothing.
#pragma once

#include <memory>
#include <vector>

#include "framework/plugins/PageSite.h"
#include "framework/plugins/SectionSite.h"
#include "framework/view/SectionEmbed.h"
#include "interfaces/Sections.h"
#include "platform/afx/String.h"
#include "platform/afx/CriticalSection.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Ole.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/com/PropertyPage.h"

// One row or settings page of the section.
struct CSectionItem {
  CString label;
  CString menuText;
  int id = 0;
  int height = 0;  // pixels once shown
};

// Owns its items.
class CItemArray {
 public:
  int GetSize() const { return static_cast<int>(m_items.size()); }
  CSectionItem* GetAt(int i) const { return m_items[static_cast<size_t>(i)].get(); }
  void Add(std::unique_ptr<CSectionItem> item) { m_items.push_back(std::move(item)); }
  void InsertAt(int i, std::unique_ptr<CSectionItem> item) { m_items.insert(m_items.begin() + i, std::move(item)); }
  void RemoveAt(int i) { m_items.erase(m_items.begin() + i); }
  void RemoveAll() { m_items.clear(); }
  // The index of the item with that id, -1 without.
  int Find(int id) const;

 private:
  std::vector<std::unique_ptr<CSectionItem>> m_items;
};

class CCondTrackPane : public CWnd, public CSectionEmbed<ICondTrackSection, ICondTrackSection2> {
 public:
  // rowCommands and pageCommands: the first menu ids of the row and settings-page menus (the
  // main program's track window uses 9000 and 2050).
  explicit CCondTrackPane(UINT rowCommands = 5000, UINT pageCommands = 5050);
  ~CCondTrackPane() override;
  CCondTrackPane(const CCondTrackPane&) = delete;
  CCondTrackPane& operator=(const CCondTrackPane&) = delete;

  BOOL Create(CWnd* parent, int x, int y, int cx, int cy, DWORD style);
  BOOL CreateSection();

  // Shows available row index, or hides it when shown; *height receives the section's change.
  BOOL ToggleRow(int index, int* height);
  void ShowItemDialog(int index);
  int BuildRowMenu(CMenu* menu, int position);
  int BuildPageMenu(CMenu* menu, int position);
  // The same two menus under the fixed ids an editor's own menu bar routes to its view:
  // 20000 + row index (shown rows checked) and 20100 + settings-page index.
  int FillShowMenu(CMenu* menu, int position);
  int FillInsertMenu(CMenu* menu, int position);
  // Of the shown rows.
  int GetItemId(int index) const;
  BOOL GetItemText(int index, CString* label, int* height) const;
  BOOL HasSectionSelection();
  // The object the section's page edits (the section plug-in's client object, not referenced
  // for the caller); null without a section.
  IUnknown* GetSectionObject() const;
  BOOL CanAcceptCondTrackData(COleDataObject* data);

  void SendSectionZoom(int ticksPerPixel);
  void SendSectionScroll(int dx, int dy);
  void SendSectionRange(int x, int y, int phase);
  void RefreshSection();
  void SendViewSettings(const SectionViewSettings* settings);
  void SendGridSetting(WORD grid);
  void SendPlayScrollSetting(BYTE flag);
  void SendScrollOffSetting(BYTE flag);
  void MoveToMarker(BOOL next);
  void SetParam(DWORD id, DWORD value) { SetSectionParam(id, value); }

  BOOL PreTranslateMessage(MSG* pMsg) override;

  CItemArray m_available;
  CItemArray m_pages;
  CItemArray m_shown;
  UINT m_rowCommands;
  UINT m_pageCommands;

 protected:
  // Shows the settings page of an item modally; the object is the caller's.
  virtual void RunPageDialog(const CLSID& page, IUnknown* object);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  int FillRows(CMenu* menu, int position, UINT first);
  int FillPages(CMenu* menu, int position, UINT first);
  BOOL EmbedPage(const CLSID& clsid);
  void LoadItems();
  CPageSite m_pageSite;
};

inline constexpr int kSectionMenuSize = 20;
inline constexpr UINT kCondTrackShowCommands = 20000, kCondTrackInsertCommands = 20100;
