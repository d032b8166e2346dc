#include "main/song/Attachments.h"

#include <new>

template <class Obj, class Iface, class Data>
static Iface* Create(const Data& data) {
  // Made with its data and holding the one reference the record keeps, so no call goes through
  // the interface (a walk of the host makes one for every event it passes).
  auto* obj = Obj::Make(data);
  return obj ? static_cast<Iface*>(obj) : nullptr;
}

// Reads the attachment's data, the host's own objects where they lie, any other through its
// interface; the caller's reference stays.
template <class Iface, class Data>
static BOOL Read(IUnknown* attach, Data* out) {
  if (!attach) return FALSE;
  if (const Data* own = CAttachment<Iface, Data>::DataOf(attach)) {
    *out = *own;
    return TRUE;
  }
  Iface* iface = nullptr;
  BOOL ok = SUCCEEDED(attach->QueryInterface(zep::uuidof<Iface>(), reinterpret_cast<void**>(&iface)));
  if (ok) {
    iface->Get(out);
    iface->Release();
  }
  return ok;
}

template <class Iface, class Data>
static BOOL Take(IUnknown* attach, Data* out) {
  if (!attach) return FALSE;
  const BOOL ok = Read<Iface>(attach, out);
  attach->Release();
  return ok;
}

IMPInfoAttachment* CreateInfoAttachment(const TrackData& d) {
  return Create<CInfoAttachment, IMPInfoAttachment>(static_cast<const TrackDataTail&>(d));
}
IMPValueAttachment* CreateValueAttachment(DWORD colour) {
  return Create<CValueAttachment, IMPValueAttachment>(colour);
}

BOOL TakeInfoAttachment(IUnknown* attach, TrackData* d) {
  TrackTailRecord r;
  if (!Take<IMPInfoAttachment>(attach, &r)) return FALSE;
  static_cast<TrackDataTail&>(*d) = r;
  return TRUE;
}
BOOL TakeValueAttachment(IUnknown* attach, DWORD* colour) { return Take<IMPValueAttachment>(attach, colour); }
BOOL TakeScoreAttachment(IUnknown* attach, ScoreBytes* score) {
  ScoreRecord r;
  if (!Take<IMPScoreAttachment>(attach, &r)) return FALSE;
  *score = r.bytes;
  return TRUE;
}
BOOL CopyScoreAttachment(IUnknown* attach, ScoreBytes* score) {
  ScoreRecord r;
  if (!Read<IMPScoreAttachment>(attach, &r)) return FALSE;
  *score = r.bytes;
  return TRUE;
}
