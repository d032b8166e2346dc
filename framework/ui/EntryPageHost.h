// A window that shows the data-entry database's own page for a kind of choice (a voice, a
// system exclusive template) on one tone generator, and reads the choice back as an event.
#pragma once

#include <functional>

#include "interfaces/Database.h"
#include "platform/afx/ui/PropPage.h"

class CEntryPageHost : public CPropertyPageHost {
 public:
  CEntryPageHost() = default;
  ~CEntryPageHost() override;
  CEntryPageHost(const CEntryPageHost&) = delete;
  CEntryPageHost& operator=(const CEntryPageHost&) = delete;
  // Asks the database for the kind's page, creates it and shows it in a child of the parent at
  // the rectangle; FALSE, with nothing kept and no window, when any step fails. The host keeps
  // its own reference to the database.
  BOOL Open(CWnd* parent, const RECT& rect, UINT id, IDatabaseManager* db, const BYTE toneGenerator[16], DWORD flags);
  BOOL IsOpen() const { return m_pPage != nullptr; }
  // Makes the event the database's current choice, so that the page shows it.
  void Choose(const tagMPEVENT& event);
  // The database's current choice as GetEntryEvent gives it (a data block is the caller's).
  HRESULT GetEvent(tagMPEVENT* event, CString* name = nullptr);
  // The page's own size, or an empty size when it gave none.
  CSize PageSize() const { return GetPageSize(); }
  // Called when the page reports a change (the dirty bit).
  std::function<void()> m_onChange;
  void OnPageStatusChange(DWORD flags) override;
  void Close();

 private:
  IDatabaseManager* m_db = nullptr;
  IUnknown* m_object = nullptr;
  BYTE m_toneGenerator[16] = {};
  DWORD m_flags = 0;
};
