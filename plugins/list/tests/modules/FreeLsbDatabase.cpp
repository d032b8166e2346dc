// A data-entry database for the list's tests: its controllers are two RPNs, one whose parameter
// LSB is free (255) and one with its own, whatever the tone generator.
#include "interfaces/Database.h"
#include "platform/com/Module.h"
#include "testing/DatabaseStub.h"

// {6A1F0C3B-2D4E-4B5A-8C6D-7E8F9A0B1C2D}
DEFINE_GUID(CLSID_FreeLsbDatabase, 0x6A1F0C3B, 0x2D4E, 0x4B5A, 0x8C, 0x6D, 0x7E, 0x8F, 0x9A, 0x0B, 0x1C, 0x2D);

namespace {

struct Entry {
  BYTE msb, lsb;
  const char16_t* name;
};
const Entry kEntries[] = {{3, 255, u"Free Tuning"}, {0, 2, u"Coarse Tuning"}};

// The position handed out is the entry's index plus one, because a null POSITION has to mean the
// end of the list. GetNext turns 1 into index 0 and leaves 2; it turns 2 into index 1 and leaves
// null.
class Records final : public zep::com::Object<IDatabaseRecordEnum> {
 public:
  STDMETHODIMP GetHeadPosition(POSITION* out) override {
    *out = reinterpret_cast<POSITION>(1);
    return S_OK;
  }
  STDMETHODIMP GetNext(POSITION* pos, DatabaseRequest* out) override {
    // A null position wraps to the largest size_t here, so the range check below refuses it along
    // with positions past the end.
    const size_t i = reinterpret_cast<size_t>(*pos) - 1;
    if (i >= std::size(kEntries)) return E_INVALIDARG;
    *out = DatabaseRequest{};
    out->event.kind = MPEVENT_RPN;
    out->event.bytes[0] = kEntries[i].msb;
    out->event.bytes[1] = kEntries[i].lsb;
    // The name points at a string literal with static lifetime; the casts only fit the field's
    // type, so a reader must neither write to it nor free it.
    out->name = const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(kEntries[i].name));
    *pos = i + 1 < std::size(kEntries) ? reinterpret_cast<POSITION>(i + 2) : nullptr;
    return S_OK;
  }
  STDMETHODIMP GetPrev(POSITION*, DatabaseRequest*) override { return E_NOTIMPL; }
  STDMETHODIMP GetAt(POSITION, DatabaseRequest*) override { return E_NOTIMPL; }
};

class Database final : public zep::testing::DatabaseStub<zep::com::Object<IDatabaseManager>> {
 public:
  STDMETHODIMP EnumControllers(DatabaseRequest* request, IDatabaseRecordEnum** out) override {
    if (!request || !out) return E_INVALIDARG;
    auto* records = new Records;
    // This reference keeps the object alive across QueryInterface; the Release below gives it
    // back, leaving the caller's reference on success.
    records->AddRef();
    const HRESULT hr = records->QueryInterface(IID_IDatabaseRecordEnum, reinterpret_cast<void**>(out));
    records->Release();
    return hr;
  }
};

const zep::com::ClassEntry kClasses[] = {{&CLSID_FreeLsbDatabase, zep::com::CreateObject<Database>}};

}  // namespace

ZEP_CLASS_OBJECT_EXPORTS(kClasses)
