// Arbitrary bytes as a library MIDI file image: the reader either refuses it and keeps no
// events, or reads it into events whose times never go back within a list and whose notes all
// have a length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kadel/loader/KadelFileIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CKadelSmf smf;
  const int read = smf.LoadSmf(data, static_cast<DWORD>(size));
  for (unsigned int i = 0; i < 2; ++i) {
    CKadelEvntList* list = nullptr;
    if (!smf.GetEvntList(i, &list) || !list) abort();
    if (!read && !list->IsEmpty()) abort();
    int64_t last = 0;
    for (POSITION p = list->GetHeadPosition(); p;) {
      CKadelWrkEvnt* e = list->GetNext(p);
      // Format 1 appends every track from time 0 to list 1, so only list 0 and format 0 are
      // in time order throughout.
      if ((i == 0 || smf.GetKind() == CKadelSmf::kFormat0) && e->GetTime() < last) abort();
      last = e->GetTime();
      if (e->GetStatus() == 0x90 && e->GetGateTime() <= 0) abort();
      BYTE* bytes = nullptr;
      const DWORD n = e->GetStatus() == 0xFF ? e->GetMeta(nullptr, &bytes) : e->GetSys(&bytes);
      if (n && !bytes) abort();
      if (n > size) abort();
    }
  }
  return 0;
}
