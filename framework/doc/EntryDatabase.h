// The data-entry database an editor names voices, controllers and drum instruments with: the
// one the host serves, else one the editor made from the registry and keeps.
#pragma once

#include "framework/doc/PlugDoc.h"
#include "interfaces/Database.h"

// The database with a reference added, in this order: the host's (IMPClientServices2), the
// one in *cache, else the first class registered under kDatabaseManagerKey, created in process
// and connected to the document's host; that one is kept in *cache (with its own reference).
// Null when none can be had.
IDatabaseManager* GetEntryDatabase(CPlugDoc* doc, IDatabaseManager** cache);
// Disconnects and releases a database kept by GetEntryDatabase.
void ReleaseEntryDatabase(IDatabaseManager** cache);

// The request the editors send for a kind of choice (DBREQ_VOICE, DBREQ_CONTROLLER,
// DBREQ_SYSEXTEMPLATE) on a tone generator (16 bytes, IMPClientServices2::GetPortChannelInfo).
DatabaseRequest EntryRequest(const BYTE toneGenerator[16], DWORD flags);
// The database's current choice for the kind: the whole event goes into *event (a data block
// it carries is the caller's), the name into *name when given; the answer's text is freed.
HRESULT GetEntryEvent(IDatabaseManager* db, const BYTE toneGenerator[16], DWORD flags, tagMPEVENT* event,
                      CString* name = nullptr);
