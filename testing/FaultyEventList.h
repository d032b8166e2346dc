// The song's event list with faults put in, for the tests of what a plug-in does when the song
// refuses a call: calls refused by `m_refuse` (by method, level and the ids the call names, null
// for an edit's start and end) answer E_FAIL without
// reaching the song, and event records handed out pass through `m_tamper`, for values the song
// itself never stores. The walk by score group numbers (IMPScoreWalk, when the song's list
// answers one) is refused as the call kScoreWords at the event level.
#pragma once

#include <functional>

#include "interfaces/MPHost.h"

namespace zep::testing {

class FaultyEventList final : public IMPEventList, public IMPScoreWalk {
 public:
  enum Call { kGetFirst, kGetNext, kGetPrev, kGet, kSet, kInsert, kMove, kDelete, kBeginEdit, kEndEdit, kScoreWords };
  explicit FaultyEventList(IMPEventList* inner) : m_inner(inner) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IMPEventList || riid == IID_IUnknown) {
      *ppv = static_cast<IMPEventList*>(this);
      AddRef();
      return S_OK;
    }
    if (riid == IID_IMPScoreWalk) {
      // Answered only over a list that answers it, whose walk this one passes on to.
      IMPScoreWalk* walk = m_withoutScoreWalk ? nullptr : InnerWalk();
      *ppv = walk ? static_cast<IMPScoreWalk*>(this) : nullptr;
      if (!walk) return E_NOINTERFACE;
      AddRef();
      return S_OK;
    }
    return m_inner->QueryInterface(riid, ppv);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return m_inner->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_inner->Release(); }
  STDMETHODIMP GetFirst(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) override {
    if (Refused(kGetFirst, level, ids)) return E_FAIL;
    return Passed(m_inner->GetFirst(ids, level, record, next, filter), level, record);
  }
  STDMETHODIMP GetNext(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) override {
    if (Refused(kGetNext, level, ids)) return E_FAIL;
    return Passed(m_inner->GetNext(ids, level, record, next, filter), level, record);
  }
  STDMETHODIMP GetPrev(MPOBJECTID* ids, int level, void* record, POSITION* next, DWORD filter) override {
    if (Refused(kGetPrev, level, ids)) return E_FAIL;
    return Passed(m_inner->GetPrev(ids, level, record, next, filter), level, record);
  }
  STDMETHODIMP Get(MPOBJECTID* ids, int level, void* record, DWORD filter) override {
    if (Refused(kGet, level, ids)) return E_FAIL;
    return Passed(m_inner->Get(ids, level, record, filter), level, record);
  }
  STDMETHODIMP Set(MPOBJECTID* ids, int level, const void* record, DWORD mask) override {
    return Refused(kSet, level, ids) ? E_FAIL : m_inner->Set(ids, level, record, mask);
  }
  STDMETHODIMP Insert(MPOBJECTID* ids, int level, const void* record) override {
    if (!Refused(kInsert, level, ids)) return m_inner->Insert(ids, level, record);
    if (level == MPLEVEL_EVENT && static_cast<const tagMPEVENT*>(record)->attach)
      static_cast<const tagMPEVENT*>(record)->attach->Release();  // as the host does
    return E_FAIL;
  }
  STDMETHODIMP Move(int level, MPOBJECTID* from, MPOBJECTID* to, int64_t time, _MPTIME_FORMAT format) override {
    return Refused(kMove, level, from) ? E_FAIL : m_inner->Move(level, from, to, time, format);
  }
  STDMETHODIMP Reserved10() override { return m_inner->Reserved10(); }
  STDMETHODIMP Delete(int level, MPOBJECTID* ids) override {
    return Refused(kDelete, level, ids) ? E_FAIL : m_inner->Delete(level, ids);
  }
  STDMETHODIMP BeginEdit(int mode, const WCHAR* undoName) override {
    return Refused(kBeginEdit, mode, nullptr) ? E_FAIL : m_inner->BeginEdit(mode, undoName);
  }
  STDMETHODIMP EndEdit(BOOL commit) override {
    return Refused(kEndEdit, 0, nullptr) ? E_FAIL : m_inner->EndEdit(commit);
  }
  STDMETHODIMP Select(int level, int op, DWORD mask, MPOBJECTID* ids, DWORD r1, DWORD r2, DWORD r3,
                      DWORD r4, DWORD r5) override {
    return m_inner->Select(level, op, mask, ids, r1, r2, r3, r4, r5);
  }
  STDMETHODIMP GetUndoName(WCHAR** name, BOOL redo) override { return m_inner->GetUndoName(name, redo); }
  STDMETHODIMP Undo(BOOL redo) override { return m_inner->Undo(redo); }
  STDMETHODIMP GetScoreWords(const MPOBJECTID* ids, POSITION* cursor, DWORD filter, MPSCOREWORD* out,
                             UINT capacity, UINT* count) override {
    if (Refused(kScoreWords, MPLEVEL_EVENT, ids)) return E_FAIL;
    IMPScoreWalk* walk = InnerWalk();
    return walk ? walk->GetScoreWords(ids, cursor, filter, out, capacity, count) : E_NOTIMPL;
  }
  // Not passed on: a plug-in reads the records through GetNext, where the faults are put in.
  STDMETHODIMP GetScoreEvents(const MPOBJECTID*, POSITION*, DWORD, MPSCOREEVENT*, UINT, UINT* count) override {
    if (count) *count = 0;
    return E_NOTIMPL;
  }

  std::function<bool(Call, int level, const MPOBJECTID* ids)> m_refuse;
  std::function<void(tagMPEVENT*)> m_tamper;
  // Answers no IMPScoreWalk, as the event list of a host without one.
  bool m_withoutScoreWalk = false;

 private:
  bool Refused(Call call, int level, const MPOBJECTID* ids) const {
    return m_refuse && m_refuse(call, level, ids);
  }
  HRESULT Passed(HRESULT hr, int level, void* record) {
    if (SUCCEEDED(hr) && level == MPLEVEL_EVENT && m_tamper) m_tamper(static_cast<tagMPEVENT*>(record));
    return hr;
  }
  // The inner list's walk, asked for once; null when it answers none.
  IMPScoreWalk* InnerWalk() {
    if (!m_innerWalkAsked) {
      m_innerWalkAsked = true;
      if (SUCCEEDED(m_inner->QueryInterface(IID_IMPScoreWalk, reinterpret_cast<void**>(&m_innerWalk))) && m_innerWalk)
        m_innerWalk->Release();  // the inner list lives as long as this one
      else
        m_innerWalk = nullptr;
    }
    return m_innerWalk;
  }
  IMPEventList* m_inner;
  IMPScoreWalk* m_innerWalk = nullptr;
  bool m_innerWalkAsked = false;
};

// A song's host with its event list replaced by a FaultyEventList over it.
class FaultyHost final : public IUnknown {
 public:
  FaultyHost(IUnknown* host, IMPEventList* inner) : m_list(inner), m_host(host) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IMPEventList) return m_list.QueryInterface(riid, ppv);
    return m_host->QueryInterface(riid, ppv);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return m_host->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_host->Release(); }

  FaultyEventList m_list;

 private:
  IUnknown* m_host;
};

}  // namespace zep::testing
