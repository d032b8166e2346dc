// Settings files made of numbered streams: a compound file holding one sub-storage whose
// streams "0", "1", ... each keep one object in its archive form. Saving writes a new file beside
// the old one and renames it over, so a failed save leaves the old file as it was.
#pragma once

#include <functional>
#include <string>

#include "platform/afx/Object.h"
#include "platform/com/storage/Storage.h"

// "0", "1", ...: the name of the stream at an index.
std::u16string IndexedStreamName(int index);
// Stores the object through an archive into the stream named by the index, made anew; FALSE
// when the stream cannot be made or the archive throws (the stream is then abandoned).
BOOL SaveToIndexedStream(IStorage* storage, int index, CObject& object);
// Loads the object from the stream named by the index; FALSE when it is missing or reading throws.
BOOL LoadFromIndexedStream(IStorage* storage, int index, CObject& object);
// How many streams the storage holds; -1 when it cannot be listed.
int CountStreams(IStorage* storage);

// Opens the file and its sub-storage named `section` and hands that to `read`; FALSE when either
// cannot be opened, else what `read` answers.
BOOL LoadStorageFile(LPCTSTR path, LPCTSTR section, const std::function<BOOL(IStorage*)>& read);
// Writes the file anew with one sub-storage named `section` filled by `write`: first beside the
// file, renamed over it only when everything was written; FALSE keeps the old file.
BOOL SaveStorageFile(LPCTSTR path, LPCTSTR section, const std::function<BOOL(IStorage*)>& write);
