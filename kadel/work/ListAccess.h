// The list access that the work root, tracks and blocks share over their typed lists.
#pragma once

#include "platform/afx/List.h"

namespace zep::kadel {

template <class L>
POSITION PosAt(const L& list, int index) {
  if (index < 0 || index >= list.GetCount()) return nullptr;
  return list.FindIndex(index);
}

// `pos` must not be null. It moves on even when the stored element is null, so a result of 0 does
// not mean that the list has ended.
template <class L, class T>
int Step(L& list, POSITION& pos, T** out, bool forward) {
  T* e = forward ? list.GetNext(pos) : list.GetPrev(pos);
  if (out) *out = e;
  return e ? 1 : 0;
}

template <class L, class T>
int At(L& list, POSITION pos, T** out) {
  T* e = pos ? list.GetAt(pos) : nullptr;
  if (out) *out = e;
  return e ? 1 : 0;
}

template <class T>
int Yield(T* e, T** out) {
  if (out) *out = e;
  return e ? 1 : 0;
}

// Compares pointers and gives the first match, counted from 0; -1 means that `e` is not in the
// list.
template <class L, class T>
int IndexOf(const L& list, const T* e) {
  int i = 0;
  for (POSITION p = list.GetHeadPosition(); p; ++i)
    if (list.GetNext(p) == e) return i;
  return -1;
}

// Inserts and records the new position in the element.
template <class L, class T, class SetPos>
POSITION Insert(L& list, POSITION at, bool after, T* e, SetPos setPos) {
  POSITION p;
  // Without a position, "after" means the very front of the list and "before" the very end.
  if (!at) p = after ? list.AddHead(e) : list.AddTail(e);
  else p = after ? list.InsertAfter(at, e) : list.InsertBefore(at, e);
  (e->*setPos)(p);
  return p;
}

template <class L, class T>
void RemoveFrom(L& list, T* e, POSITION start) {
  if (POSITION p = list.Find(e, start)) list.RemoveAt(p);
}

template <class L>
void RemoveAt(L& list, POSITION& pos) {
  if (!pos) return;
  list.RemoveAt(pos);
  // Clearing the caller's position makes a second call do nothing instead of using a removed node.
  pos = nullptr;
}

template <class L>
void DeleteAll(L& list) {
  while (!list.IsEmpty()) delete list.RemoveHead();
}

}  // namespace zep::kadel
