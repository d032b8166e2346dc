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
