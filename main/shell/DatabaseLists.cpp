// The application's lists from the active song's data-entry database: the tone-generator models
// (the tone generator dialog and the track window offer them) and the models with a detail
// set-up.
#include <cstring>

#include "interfaces/Database.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/SongDocument.h"
#include "main/song/BrevanoDoc.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

void CBrevanoApp::RefreshDatabaseLists() {
  m_dbEntries.clear();
  m_dbRecords.clear();
  CBrevanoDoc* song = GetActiveSong();
  IDatabaseManager* manager = song ? song->GetDatabaseManager() : nullptr;
  if (!manager) return;
  DatabaseRequest request{};
  request.flags = DBREQ_TONEGENERATORS;
  IDatabaseRecordEnum* list = nullptr;
  if (SUCCEEDED(manager->EnumControllers(&request, &list)) && list) {
    POSITION pos = nullptr;
    if (SUCCEEDED(list->GetHeadPosition(&pos)))
      while (pos) {
        DatabaseRequest entry{};
        if (FAILED(list->GetNext(&pos, &entry))) break;
        ToneGeneratorEntry e;
        if (entry.name) e.name = zep::FromUtf16(entry.name);
        std::memcpy(e.id.data(), &entry.device, sizeof(DWORD) * 4);
        // The group text follows one leading byte; its terminating zero ends it.
        if (entry.event.kind == DBENTRY_GROUPTEXT && entry.event.data && entry.event.length > 1)
          e.group.assign(reinterpret_cast<const char*>(entry.event.data) + 1, entry.event.length - 1);
        e.group = e.group.c_str();
        if (entry.event.attach) entry.event.attach->Release();
        m_dbEntries.push_back(std::move(e));
      }
    list->Release();
  }
  IDatabaseData* data = nullptr;
  if (FAILED(manager->QueryInterface(IID_IDatabaseData, reinterpret_cast<void**>(&data))) || !data) return;
  DatabaseDetailList details{};
  if (SUCCEEDED(data->GetData(&DBDATA_DETAILLIST, sizeof details, &details)) && details.toneGenerators) {
    for (DWORD i = 0; i < details.count; ++i) {
      std::array<DWORD, 4> id{};
      std::memcpy(id.data(), details.toneGenerators[i], sizeof(DWORD) * 4);
      m_dbRecords.push_back(id);
    }
    CoTaskMemFree(details.toneGenerators);
  }
  data->Release();
}

void CBrevanoApp::BindSongInstrumentPorts() {
  CDocTemplate* t = GetSongTemplate();
  if (!t) return;
  for (POSITION p = t->GetFirstDocPosition(); p;)
    if (auto* d = dynamic_cast<CSongDocument*>(t->GetNextDoc(p))) d->Song().BindInstrumentPorts();
}
