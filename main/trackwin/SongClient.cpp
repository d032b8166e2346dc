#include "main/trackwin/SongClient.h"

#include "framework/doc/PlugSysDoc.h"
#include "main/host/PluginManager.h"
#include "main/host/PluginTable.h"
#include "main/appstate/SongEdit.h"
#include "main/song/BrevanoDoc.h"

CSongClient::~CSongClient() {
  m_group.reset();
  // The client goes before the table that is its site.
  Release();
  delete m_table;
}

void CSongClient::Release() {
  if (m_client) {
    m_client->Disconnect();
    m_client->Release();
  }
  m_client = nullptr;
  m_doc = nullptr;
}

BOOL CSongClient::Connect() {
  if (m_client) return TRUE;
  CSongRegistry* songs = CSongRegistry::Get();
  CBrevanoDoc* song = songs ? songs->GetActiveSong() : nullptr;
  CPluginManager* manager = song ? song->GetMasterPluginManager() : nullptr;
  if (!manager || !manager->HostUnknown()) return FALSE;
  // Each attempt has a site of its own for this song's manager: one kept from a failed attempt
  // may belong to another song.
  delete m_table;
  m_table = new CPluginTable(manager);
  auto* doc = static_cast<CPlugSysDoc*>(RUNTIME_CLASS(CPlugSysDoc)->CreateObject());
  if (!doc) return FALSE;
  IMPClient* client = nullptr;
  if (FAILED(doc->GetIdentity()->QueryInterface(IID_IMPClient, reinterpret_cast<void**>(&client))) || !client) {
    doc->GetIdentity()->Release();
    return FALSE;
  }
  DWORD occasions = 0;
  if (FAILED(client->Connect(manager->HostUnknown(), m_table->Site(), 1, 0, &occasions))) {
    client->Release();
    return FALSE;
  }
  m_client = client;
  m_doc = doc;
  m_group = std::make_unique<CTimeEditGroup>(m_doc);
  return TRUE;
}

BOOL CSongClient::AddTimeEdits(CWnd* dialog, int position, const UINT ids[6]) {
  if (!Connect()) return FALSE;
  return m_group->Attach(dialog, position, ids);
}
