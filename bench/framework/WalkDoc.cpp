// The document's side of the walk benchmark: a connected plug-in side document and its typed walk.
#include "framework/doc/PlugSysDoc.h"

// Takes a reference on the document's identity object before connecting it to the host, and does
// not give it back here.
void* ConnectDocument(IUnknown* host) {
  auto* doc = new CPlugSysDoc;
  doc->GetIdentity()->AddRef();
  DWORD occasions = 0;
  static_cast<IMPClient*>(doc->GetIdentity())->Connect(host, nullptr, 1, 0, &occasions);
  return doc;
}

// Sums each event's time and first byte; a null `next` ends the walk early, and a failed first
// call leaves both results zero.
int64_t WalkThroughDocument(void* d, POSITION track, POSITION block, int* count) {
  auto* doc = static_cast<CPlugSysDoc*>(d);
  int64_t sum = 0;
  int n = 0;
  CDocAccess read(doc);
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT rec{};
  BOOL ok = doc->GetFirstEventEx(track, block, &event, &rec, &next, MPFILTER_ALLKINDS);
  while (ok && event) {
    sum += rec.time + rec.bytes[0];
    ++n;
    if (!next) break;
    ok = doc->GetNextEventEx(track, block, &event, &rec, &next, MPFILTER_ALLKINDS);
  }
  *count = n;
  return sum;
}
