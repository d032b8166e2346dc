// What the test editor module's document and page share inside the module.
#pragma once

#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugDoc.h"

// The page object (the editor window).
HRESULT CreateEditorPage(IUnknown* outer, REFIID riid, void** ppv);
// The module's live document whose COM identity the object is; null for any other object.
CPersistDoc* FindEditorDocument(IUnknown* object);
