/*
 * Builds port choices from a PortSetView and looks names up in the result. AppendPortEntries adds
 * without clearing, so a caller can gather several sets in one list, and the lookups scan from the
 * front.
 */
#include "plugins/waveblend/views/PortList.h"

#include <algorithm>

namespace zep::mixview {

void AppendPortEntries(const PortSetView& set, int masterPort, CPortList* list) {
  if (!list || !set.available) return;
  const std::vector<int32_t>& available = *set.available;
  const int length = static_cast<int>(std::min<size_t>(available.size(), 0x7fffffff));
  // Limited by both the host's count and the flag array, so ready stays within the array.
  const int n = static_cast<int>(std::min<DWORD>(static_cast<DWORD>(length), set.count));
  auto ready = [&](int p) { return available[static_cast<size_t>(p)] != 0; };
  if (set.listFlags & 1)
    for (int p = 0; p < n; ++p) {
      CPortEntry e;
      e.name.Format("%d %s", p + 1, set.device.c_str());
      e.flags = kPortSingle;
      if (masterPort >= 0 && (p == masterPort || p == masterPort + 1)) e.flags |= kPortMaster;
      e.port = p;
      e.available = ready(p) ? 1 : 0;
      list->Add(e);
    }
  // Pairs start at even ports and need both halves: with length and count 5, p takes 0 and 2,
  // giving "1/2" and "3/4".
  if (set.listFlags & 2)
    for (int p = 0; p < (length & ~1) && static_cast<DWORD>(p + 1) < set.count; p += 2) {
      CPortEntry e;
      e.name.Format("%d/%d %s", p + 1, p + 2, set.device.c_str());
      e.flags = kPortPair;
      if (masterPort >= 0 && p == masterPort) e.flags |= kPortMaster;
      e.port = p;
      e.available = ready(p) && ready(p + 1) ? 1 : 0;
      list->Add(e);
    }
}

CString FindPortName(const CPortList& list, DWORD flag, int port) {
  for (int i = 0; i < list.GetCount(); ++i)
    if (const CPortEntry* e = list.GetAt(i); (e->flags & flag) && e->port == port) return e->name;
  return {};
}

CString GetDeviceName(const CPortList& list, int port) {
  if (CString name = FindPortName(list, kPortSingle, port); !name.IsEmpty()) return name;
  CString none;
  if (!none.LoadString(32933)) none = "-----";
  return none;
}

// Clearing the low bit finds the pair from either half: port 3 looks up 2.
CString GetPairName(const CPortList& list, int port) { return port < 0 ? CString() : FindPortName(list, kPortPair, port & ~1); }

}  // namespace zep::mixview
