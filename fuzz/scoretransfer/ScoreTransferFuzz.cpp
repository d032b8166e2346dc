// Reads arbitrary bytes as one stream of the score transfer storage: the first byte chooses
// the groups' stream ("Score Event": headers, groups with their objects and events) or the
// plain events' stream ("Midi Event"). A damaged stream must end in the archive's exceptions,
// never in a crash, a leak or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/TransferForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool groups = (data[0] & 1) == 0;
  std::vector<BYTE> bytes(data + 1, data + size);
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  try {
    DWORD h1, h2, count;
    ar >> h1 >> h2 >> count;
    for (DWORD i = 0; i < count; ++i) {
      if (groups) {
        zep::score::CArt group;
        LONG art = 0, time = 0;
        try {
          zep::score::LoadGroupTransfer(ar, &group, &art, &time);
        } catch (...) {
          for (tagMPEVENT& r : group.m_transfer) CScoreDoc::ClearEventRecord(&r);
          throw;
        }
        for (tagMPEVENT& r : group.m_transfer) CScoreDoc::ClearEventRecord(&r);
      } else {
        BYTE b4, b6;
        ar >> b4 >> b6;
        tagMPEVENT rec;
        const int ok = zep::score::LoadTransferEvent(ar, &rec);
        CScoreDoc::ClearEventRecord(&rec);
        if (!ok) break;
      }
    }
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    ar.Abort();
  }
  return 0;
}
