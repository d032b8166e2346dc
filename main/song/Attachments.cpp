#include "main/song/Attachments.h"

#include <new>

template <class Obj, class Iface, class Data>
static Iface* Create(const Data& data) {
  // The object is ours alone until it is handed out: it is made holding the one reference the
  // record keeps and its data is set in place (a walk of the host makes one for every event it
  // passes).
  auto* obj = new (std::nothrow) Obj(typename Obj::OneReference{});
  if (!obj) return nullptr;
  obj->m_data = data;
  return static_cast<Iface*>(obj);
}

template <class Iface, class Data>
static BOOL Take(IUnknown* attach, Data* out) {
  if (!attach) return FALSE;
  Iface* iface = nullptr;
  BOOL ok = SUCCEEDED(attach->QueryInterface(zep::uuidof<Iface>(), reinterpret_cast<void**>(&iface)));
  if (ok) {
    iface->Get(out);
    iface->Release();
  }
  attach->Release();
  return ok;
}

IMPInfoAttachment* CreateInfoAttachment(const TrackData& d) {
  return Create<CInfoAttachment, IMPInfoAttachment>(static_cast<const TrackDataTail&>(d));
}
IMPValueAttachment* CreateValueAttachment(DWORD colour) {
  return Create<CValueAttachment, IMPValueAttachment>(colour);
}
IMPScoreAttachment* CreateScoreAttachment(const ScoreBytes& score) {
  ScoreRecord r;
  r.bytes = score;
  return Create<CScoreAttachment, IMPScoreAttachment>(r);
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
