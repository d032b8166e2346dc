// The application's lists from the active song's data-entry database: the tone-generator models
// (the tone generator dialog and the track window offer them) and the models with a detail
// set-up.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "interfaces/Database.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/SongDocument.h"
#include "main/song/BrevanoDoc.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

void CBrevanoApp::RefreshDatabaseLists() {
  // Both lists are emptied before the early returns, so without an active song or manager they end
  // up empty instead of keeping the previous song's models.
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
        // A failed step ends the walk but keeps the entries gathered so far.
        if (FAILED(list->GetNext(&pos, &entry))) break;
        ToneGeneratorEntry e;
        if (entry.name) e.name = zep::FromUtf16(entry.name);
        std::memcpy(e.id.data(), &entry.device, sizeof(DWORD) * 4);
        // The group text follows one leading byte; its terminating zero ends it.
        if (entry.event.kind == DBENTRY_GROUPTEXT && entry.event.data && entry.event.length > 1)
          e.group.assign(reinterpret_cast<const char*>(entry.event.data) + 1, entry.event.length - 1);
        // Cuts the text at its first zero. With a length of 6 and the bytes G, S, 0, x, x after
        // the leading one, five characters are assigned and "GS" remains.
        e.group = e.group.c_str();
        // Each entry may carry a reference to an attached object; it is dropped here once the data
        // has been copied.
        if (entry.event.attach) entry.event.attach->Release();
        m_dbEntries.push_back(std::move(e));
      }
    list->Release();
  }
  IDatabaseData* data = nullptr;
  // Failing here leaves the detail list empty while the tone generators found above stay.
  if (FAILED(manager->QueryInterface(IID_IDatabaseData, reinterpret_cast<void**>(&data))) || !data) return;
  DatabaseDetailList details{};
  if (SUCCEEDED(data->GetData(&DBDATA_DETAILLIST, sizeof details, &details)) && details.toneGenerators) {
    for (DWORD i = 0; i < details.count; ++i) {
      std::array<DWORD, 4> id{};
      std::memcpy(id.data(), details.toneGenerators[i], sizeof(DWORD) * 4);
      m_dbRecords.push_back(id);
    }
    // The array was allocated for the caller, so it is freed here after its ids have been copied
    // out.
    CoTaskMemFree(details.toneGenerators);
  }
  data->Release();
}

// Copies channel tables from the given ports to the live ones, mirrors them in the system store,
// then refreshes the songs and saves. Without a store the ports and songs are still updated, but
// nothing is saved.
void CBrevanoApp::ApplyToneGenerators(const std::vector<const CMidiPort*>& ports,
                                      const std::vector<SoftSynthToneMap>& synths) {
  CSystemStore* store = GetSystemStore();
  for (const auto& kv : GetMidiPortMap(true)->Ports()) {
    CMidiPort* port = kv.second;
    const auto work = std::find_if(ports.begin(), ports.end(), [&](const CMidiPort* p) {
      return p->m_data.device == port->m_data.device && p->m_data.name == port->m_data.name;
    });
    // A live port with no counterpart of the same device and name keeps its channels and its
    // stored entry.
    if (work == ports.end()) continue;
    std::memcpy(port->m_data.channels, (*work)->m_data.channels, sizeof port->m_data.channels);
    if (!store) continue;
    // Stored entries are matched by port name alone, ignoring case, unlike the exact match above.
    auto entry = std::find_if(store->m_toneMap.begin(), store->m_toneMap.end(), [&](const ToneMapEntry& e) {
      return strcasecmp(e.port.c_str(), port->m_data.name.c_str()) == 0;
    });
    if (entry == store->m_toneMap.end()) entry = store->m_toneMap.insert(store->m_toneMap.end(), {port->m_data.name, {}});
    // Cleared first, so that applying again replaces the channels instead of appending a second
    // set.
    entry->channels.clear();
    for (const DWORD(&c)[4] : port->m_data.channels) entry->channels.push_back({c[0], c[1], c[2], c[3]});
  }
  if (store) {
    // The soft synth list is replaced as a whole, so an empty argument empties it.
    store->m_softSynths.clear();
    for (const SoftSynthToneMap& m : synths) {
      SoftSynthTGEntry e;
      std::memcpy(e.id, &m.uniqueId, sizeof m.uniqueId);
      std::copy(m.channels.begin(), m.channels.end(), std::begin(e.channels));
      store->m_softSynths.push_back(e);
    }
  }
  // The songs are refreshed only after the ports and the store hold the new tables.
  UpdateSongPortMaps();
  BindSongInstrumentPorts();
  if (store) store->SaveToneMaps();
}

void CBrevanoApp::BindSongInstrumentPorts() {
  CDocTemplate* t = GetSongTemplate();
  if (!t) return;
  // GetNextDoc moves the position on and sets it to null after the last document; documents of
  // another class are skipped.
  for (POSITION p = t->GetFirstDocPosition(); p;)
    if (auto* d = dynamic_cast<CSongDocument*>(t->GetNextDoc(p))) d->Song().BindInstrumentPorts();
}
