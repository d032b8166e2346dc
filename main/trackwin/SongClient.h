// Measure, beat and tick fields for the program's own dialogs: a plug-in-side document
// connected to the active song's plug-in manager on first use, through which the fields convert
// their times.
#pragma once

#include <memory>

#include "framework/ui/TimeEdit.h"
#include "interfaces/MPClient.h"

class CPlugSysDoc;
class CPluginTable;
class CWnd;

class CSongClient {
 public:
  CSongClient() = default;
  ~CSongClient();
  CSongClient(const CSongClient&) = delete;
  CSongClient& operator=(const CSongClient&) = delete;

  // Connects when not yet connected (FALSE, with no fields, without an active song), then adds
  // the time fields of `ids` (edit and spin of measure, beat, tick) as field `position`.
  BOOL AddTimeEdits(CWnd* dialog, int position, const UINT ids[6]);
  BOOL Connect();
  CPlugSysDoc* Document() const { return m_doc; }
  CTimeEditGroup* Group() const { return m_group.get(); }

 private:
  void Release();
  CPluginTable* m_table = nullptr;
  IMPClient* m_client = nullptr;
  CPlugSysDoc* m_doc = nullptr;
  std::unique_ptr<CTimeEditGroup> m_group;
};
