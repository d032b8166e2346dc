// Hands the input to an editor document as the memory block of its song stream: the document
// reads "DOCPARAMS" (a version word and the block list by position) against a small song,
// then saves itself again.
#include "framework/doc/PlugDoc.h"
#include "framework/tests/support/FakeHost.h"
#include "fuzz/support/InputBlock.h"
#include "platform/afx/Archive.h"
#include "platform/com/storage/Storage.h"

namespace {

class FuzzDoc : public CPersistDoc {
 public:
  DWORD version = 0;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << version;
      std::vector<CBlockListEntry> entries;
      for (POSITION p = m_restoredBlocks.GetHeadPosition(); p;) entries.push_back(m_restoredBlocks.GetNext(p));
      SaveComboItems(ar, entries.data(), static_cast<int>(entries.size()), m_nRestoredSel);
    } else {
      ar >> version;
      LoadComboItems(ar);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IStream* stream = zep::fuzz::InputStream(data, size);
  if (!stream) return 0;
  zep::fwtest::FakeHost* host = zep::fwtest::NewFakeHost();
  for (int t = 0; t < 2; ++t) {
    auto& track = host->AddTrack("t");
    for (int b = 0; b < 3; ++b) host->AddBlock(track, b * 960, b * 960 + 960);
  }
  auto* doc = new FuzzDoc;
  IUnknown* unk = doc->GetIdentity();
  unk->AddRef();
  IMPClient* client = nullptr;
  unk->QueryInterface(IID_IMPClient, reinterpret_cast<void**>(&client));
  DWORD occasions = 0;
  client->Connect(host->Identity(), nullptr, 1, 0, &occasions);
  IPersistStream* persist = nullptr;
  unk->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
  persist->Load(stream);
  IStream* out = nullptr;
  if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &out))) {
    persist->Save(out, TRUE);
    out->Release();
  }
  persist->Release();
  client->Disconnect();
  client->Release();
  unk->Release();
  host->Release();
  stream->Release();
  return 0;
}
