// The ZW database component an editor names meta events and chords with: made once from the
// registry and kept by the editor's document.
#pragma once

#include "interfaces/ZWDatabase.h"

// TRUE with *out holding a reference: the one in *cache, else the first class registered under
// kZWDatabaseKey, created in process and kept in *cache (with its own reference). FALSE, with
// nothing kept, when the key has no class or the class cannot be created.
BOOL GetZWDatabase(IZWDatabase** cache, IZWDatabase** out);
