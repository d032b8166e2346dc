#include "main/song/Attachments.h"

#include <cstring>
#include <new>

TrackTailRecord TrackTailOf(const TrackData& d) {
  TrackTailRecord r;
  r.transposeOn = d.transposeOn;
  r.playOffset = d.playOffset;
  r.record = d.record;
  r.folder = d.folder;
  r.groupKind = d.groupKind;
  r.groupValue = d.groupValue;
  r.secondString = d.secondString;
  r.groupWord = d.groupWord;
  std::memcpy(r.partChannels, d.partChannels, 8);
  std::memcpy(r.partValues, d.partValues, 8);
  r.paramKinds = d.paramKinds;
  r.extraG = d.extraG;
  r.paramController = d.paramController;
  std::memcpy(r.extraH, d.extraH, 3);
  return r;
}

void ApplyTrackTail(const TrackTailRecord& r, TrackData* d) {
  d->transposeOn = r.transposeOn;
  d->playOffset = r.playOffset;
  d->record = r.record;
  d->folder = r.folder;
  d->groupKind = r.groupKind;
  d->groupValue = r.groupValue;
  d->secondString = r.secondString;
  d->groupWord = r.groupWord;
  std::memcpy(d->partChannels, r.partChannels, 8);
  std::memcpy(d->partValues, r.partValues, 8);
  d->paramKinds = r.paramKinds;
  d->extraG = r.extraG;
  d->paramController = r.paramController;
  std::memcpy(d->extraH, r.extraH, 3);
}

template <class Obj, class Iface, class Data>
static Iface* Create(const Data& data) {
  auto* obj = new (std::nothrow) Obj;
  if (!obj) return nullptr;
  obj->AddRef();
  Iface* iface = nullptr;
  obj->QueryInterface(zep::uuidof<Iface>(), reinterpret_cast<void**>(&iface));
  iface->Set(&data);
  obj->Release();  // the record keeps exactly one reference
  return iface;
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
  return Create<CInfoAttachment, IMPInfoAttachment>(TrackTailOf(d));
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
  ApplyTrackTail(r, d);
  return TRUE;
}
BOOL TakeValueAttachment(IUnknown* attach, DWORD* colour) { return Take<IMPValueAttachment>(attach, colour); }
BOOL TakeScoreAttachment(IUnknown* attach, ScoreBytes* score) {
  ScoreRecord r;
  if (!Take<IMPScoreAttachment>(attach, &r)) return FALSE;
  *score = r.bytes;
  return TRUE;
}
