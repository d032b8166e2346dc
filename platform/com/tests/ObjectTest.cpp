// The module helpers, the free-threaded marshaler and connection points, on objects built in
// the test program itself.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/com/ConnectionPoint.h"
#include "platform/com/Module.h"
#include "platform/com/Persist.h"

ZEP_IID(ICounter, 0x7A11C001, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x01);
// The two sink interfaces need different identifiers, because a connection point accepts or
// refuses a sink by asking for its own one.
ZEP_IID(IEventSink, 0x7A11C002, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x02);
ZEP_IID(IOtherSink, 0x7A11C003, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x03);
DEFINE_GUID(CLSID_Counter, 0x7A11C010, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66,
            0x10);

struct ICounter : IUnknown {
  STDMETHOD_(LONG, Next)() = 0;
};
struct IEventSink : IUnknown {
  STDMETHOD(OnEvent)(LONG value) = 0;
};
struct IOtherSink : IUnknown {
  STDMETHOD(OnOther)() = 0;
};

namespace {

// Release returns the count that remains, so the pair reads it without changing it: 1 goes to 2
// and back, and 1 is returned. The caller must hold a reference, otherwise the Release would
// destroy the object, and no other thread may be changing the count.
ULONG RefCount(IUnknown* p) {
  p->AddRef();
  return p->Release();
}

// ---- Object base and class factories ----

class Counter : public zep::com::Object<ICounter, IPersistStream> {
 public:
  // Counts up before returning, so a new object answers 1 first.
  STDMETHODIMP_(LONG) Next() override { return ++value_; }
  STDMETHODIMP GetClassID(CLSID* clsid) override {
    *clsid = CLSID_Counter;
    return S_OK;
  }
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  STDMETHODIMP Load(IStream*) override { return S_OK; }
  STDMETHODIMP Save(IStream*, BOOL) override { return S_OK; }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override {
    size->QuadPart = 0;
    return S_OK;
  }
  using Object::AggregateFreeThreadedMarshaler;

 protected:
  // IPersist is a base of IPersistStream and answered through it.
  void* FindInterface(REFIID riid) override {
    // The cast selects the IPersistStream part of the object, whose address also serves for its
    // base IPersist. Returning plain this as void* would give the start of the object, where
    // another interface may lie.
    if (riid == IID_IPersist) return static_cast<IPersistStream*>(this);
    return Object::FindInterface(riid);
  }

 private:
  LONG value_ = 0;
};

// Maps each class identifier to the function that creates it. GetClassObject searches this table
// in the tests below.
const zep::com::ClassEntry kClasses[] = {{&CLSID_Counter, zep::com::CreateObject<Counter>}};

TEST(ModuleObject, QueryInterfaceKeepsOneIdentity) {
  // The object count covers the whole program, so tests compare with the value at their start
  // instead of with zero.
  long before = zep::com::Module::Objects();
  ICounter* counter = nullptr;
  ASSERT_EQ(zep::com::CreateObject<Counter>(nullptr, IID_ICounter,
                                            reinterpret_cast<void**>(&counter)),
            S_OK);
  EXPECT_EQ(zep::com::Module::Objects(), before + 1);
  EXPECT_EQ(RefCount(counter), 1u);

  IUnknown* unk1 = nullptr;
  IUnknown* unk2 = nullptr;
  IPersistStream* persist = nullptr;
  IPersist* base = nullptr;
  ASSERT_EQ(counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk1)), S_OK);
  ASSERT_EQ(counter->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
  ASSERT_EQ(persist->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&base)), S_OK);
  // Reaches IUnknown by way of two other interfaces. The result must equal the pointer obtained
  // directly, since COM compares identity by the IUnknown address.
  ASSERT_EQ(base->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk2)), S_OK);
  EXPECT_EQ(unk1, unk2);
  CLSID clsid{};
  EXPECT_EQ(base->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_Counter);
  // One reference from creation and one for each of the four successful queries.
  EXPECT_EQ(RefCount(counter), 5u);

  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(counter->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(counter->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

  // Gives back the four queried references, so that the Release further down is the last one and
  // returns 0.
  for (IUnknown* p : {unk1, unk2, static_cast<IUnknown*>(persist), static_cast<IUnknown*>(base)})
    p->Release();
  EXPECT_EQ(counter->Next(), 1);
  EXPECT_EQ(counter->Release(), 0u);
  EXPECT_EQ(zep::com::Module::Objects(), before);
}

// Creation runs FinalConstruct and fails with it.
class Failing final : public zep::com::Object<ICounter> {
 public:
  STDMETHODIMP_(LONG) Next() override { return 0; }
  // CreateObject must pass this very code on and leave no object behind, which the object count at
  // the end of the next test checks.
  HRESULT FinalConstruct() { return E_OUTOFMEMORY; }
};

TEST(ModuleObject, CreationRefusesAggregationAndUnknownInterfaces) {
  long before = zep::com::Module::Objects();
  // Lives on the stack and is counted as one live object until the test ends. No reference is
  // taken here, since a Release down to zero would try to delete it.
  Counter outer;  // any IUnknown will do as the would-be outer object
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(zep::com::CreateObject<Counter>(outer.Identity(), IID_IUnknown, &p),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(p, nullptr);
  // An interface the class lacks: the new object is destroyed again.
  EXPECT_EQ(zep::com::CreateObject<Counter>(nullptr, IID_IClassFactory, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  // A failure inside construction, as opposed to a missing interface: the object was begun and has
  // to be undone before the error is returned.
  EXPECT_EQ(zep::com::CreateObject<Failing>(nullptr, IID_ICounter, &p), E_OUTOFMEMORY);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(zep::com::Module::Objects(), before + 1);  // only `outer`
}

TEST(ModuleObject, ClassTableAndServerLock) {
  // Needs a clean start, because objects and locks are counted for the whole program. Something
  // left alive by an earlier test would show up here.
  ASSERT_EQ(zep::com::Module::CanUnloadNow(), S_OK);
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(zep::com::GetClassObject(kClasses, CLSID_NULL, IID_IClassFactory, &p),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(p, nullptr);

  IClassFactory* factory = nullptr;
  ASSERT_EQ(zep::com::GetClassObject(kClasses, CLSID_Counter, IID_IClassFactory,
                                     reinterpret_cast<void**>(&factory)),
            S_OK);
  EXPECT_EQ(zep::com::Module::CanUnloadNow(), S_FALSE);  // a live class object
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  factory->Release();
  EXPECT_EQ(zep::com::Module::CanUnloadNow(), S_FALSE);  // the lock alone holds it

  // The lock outlived the factory that took it, so another factory from the same table is fetched
  // to release it.
  ASSERT_EQ(zep::com::GetClassObject(kClasses, CLSID_Counter, IID_IClassFactory,
                                     reinterpret_cast<void**>(&factory)),
            S_OK);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  ICounter* counter = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ICounter, reinterpret_cast<void**>(&counter)),
            S_OK);
  // The object does not depend on its factory, and from here on it alone keeps the module in use.
  factory->Release();
  EXPECT_EQ(zep::com::Module::CanUnloadNow(), S_FALSE);  // a live object
  counter->Release();
  EXPECT_EQ(zep::com::Module::CanUnloadNow(), S_OK);
}

TEST(ModuleObject, PathIsThisProgram) {
  std::string path = zep::com::Module::Path();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  // Depends on the name of the test executable; renaming the target means changing this text.
  EXPECT_NE(path.find("com_runtime_tests"), std::string::npos);
}

// ---- Free-threaded marshaler ----

// A stream over a byte vector, enough for marshalling.
class MemoryStream final : public zep::com::Object<IStream> {
 public:
  // Hands out at most what is left and reports the amount. With 10 bytes stored and the position
  // at 6, a request for 8 copies 4. At the end it copies nothing and still returns S_OK.
  STDMETHODIMP Read(void* pv, ULONG cb, ULONG* read) override {
    ULONG n = static_cast<ULONG>(std::min<size_t>(cb, bytes.size() - pos));
    std::memcpy(pv, bytes.data() + pos, n);
    pos += n;
    if (read) *read = n;
    return S_OK;
  }
  // Always appends and does not move the read position, so what was written can be read back
  // without a Seek.
  STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* written) override {
    const auto* b = static_cast<const unsigned char*>(pv);
    bytes.insert(bytes.end(), b, b + cb);
    if (written) *written = cb;
    return S_OK;
  }
  // The remaining stream calls are refused, so marshalling code that relied on one of them would
  // get an error here.
  STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Revert() override { return E_NOTIMPL; }
  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

  std::vector<unsigned char> bytes;
  // Next byte to read. It never passes the end of the vector, because Read advances only by what
  // it copied and the vector only grows; the subtraction in Read therefore cannot wrap.
  size_t pos = 0;
};

TEST(FreeThreadedMarshaler, AggregatedAnswersIMarshalForTheOuterObject) {
  long before = zep::com::Module::Objects();
  auto* counter = new Counter();
  // An object made with new starts with a count of zero, so the test takes the first reference
  // itself.
  counter->AddRef();
  ASSERT_EQ(counter->AggregateFreeThreadedMarshaler(), S_OK);

  IMarshal* marshal = nullptr;
  ASSERT_EQ(counter->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
  EXPECT_EQ(RefCount(counter->Identity()), 2u);  // the marshaler's reference counts on the outer object

  // QueryInterface from the aggregated part reaches the outer object's interfaces.
  IUnknown* identity = nullptr;
  ICounter* again = nullptr;
  ASSERT_EQ(marshal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  // An aggregated part must not show an identity of its own: asking it for IUnknown has to lead to
  // the outer object.
  EXPECT_EQ(identity, counter->Identity());
  ASSERT_EQ(marshal->QueryInterface(IID_ICounter, reinterpret_cast<void**>(&again)), S_OK);
  EXPECT_EQ(again, static_cast<ICounter*>(counter));
  identity->Release();
  again->Release();

  CLSID unmarshalClass{};
  EXPECT_EQ(marshal->GetUnmarshalClass(IID_ICounter, static_cast<ICounter*>(counter), 0, nullptr,
                                       0, &unmarshalClass),
            S_OK);
  EXPECT_EQ(unmarshalClass, CLSID_InProcFreeMarshaler);

  // Marshalling in process hands the same pointer back, carrying one reference.
  auto* stream = new MemoryStream();
  stream->AddRef();
  ASSERT_EQ(marshal->MarshalInterface(stream, IID_ICounter, static_cast<ICounter*>(counter), 0,
                                      nullptr, 0),
            S_OK);
  // The test's own reference, the one behind the IMarshal pointer, and the one now carried by the
  // stream.
  EXPECT_EQ(RefCount(counter->Identity()), 3u);
  ICounter* unmarshalled = nullptr;
  ASSERT_EQ(marshal->UnmarshalInterface(stream, IID_ICounter,
                                        reinterpret_cast<void**>(&unmarshalled)),
            S_OK);
  EXPECT_EQ(unmarshalled, static_cast<ICounter*>(counter));
  // Unmarshalling moves the stream's reference to the caller instead of adding another, so the
  // count stays at 3.
  EXPECT_EQ(RefCount(counter->Identity()), 3u);
  unmarshalled->Release();
  stream->Release();

  // The count falls to 1 here, which leaves the test's reference as the last one.
  marshal->Release();
  EXPECT_EQ(counter->Release(), 0u);  // also releases the marshaler
  EXPECT_EQ(zep::com::Module::Objects(), before);
}

TEST(FreeThreadedMarshaler, StandaloneIsItsOwnIdentity) {
  IUnknown* inner = nullptr;
  ASSERT_EQ(CoCreateFreeThreadedMarshaler(nullptr, &inner), S_OK);
  IMarshal* marshal = nullptr;
  ASSERT_EQ(inner->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
  IUnknown* identity = nullptr;
  ASSERT_EQ(marshal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  // Without an outer object the marshaler answers IUnknown with itself, and it has nobody to pass
  // an unknown interface on to, hence the E_NOINTERFACE below.
  EXPECT_EQ(identity, inner);
  void* none = nullptr;
  EXPECT_EQ(inner->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
  identity->Release();
  marshal->Release();
  EXPECT_EQ(inner->Release(), 0u);
  EXPECT_EQ(CoCreateFreeThreadedMarshaler(nullptr, nullptr), E_INVALIDARG);
}

// ---- Connection points ----

class Source final : public zep::com::Object<ICounter, IConnectionPointContainer> {
 public:
  STDMETHODIMP_(LONG) Next() override { return 0; }
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** cp) override {
    return points.Find(iid, cp);
  }
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** e) override {
    return points.Enum(e);
  }
  // The value is captured by copy and passed to each connected sink; what the sinks return is
  // ignored.
  void Fire(LONG v) {
    events.ForEach<IEventSink>([v](IEventSink* s) { s->OnEvent(v); });
  }

  zep::com::ConnectionPoint events{this, IID_IEventSink};
  // The last argument limits this point to one sink, which AdviseErrors relies on.
  zep::com::ConnectionPoint others{this, IID_IOtherSink, 1};
  // Holds the addresses of the two points, and enumeration lists them in this order. Being
  // declared last, it is destroyed before them.
  zep::com::ConnectionPointList points{&events, &others};
};

// Records what it is told into a shared log; may unadvise itself on the first event.
class Sink final : public zep::com::Object<IEventSink> {
 public:
  Sink(int id, std::vector<std::pair<int, LONG>>* log) : id_(id), log_(log) {}
  // The event is logged before any side effect, so the log shows the true call order even when a
  // sink changes the connections.
  STDMETHODIMP OnEvent(LONG v) override {
    log_->push_back({id_, v});
    if (unadviseFrom) {
      unadviseFrom->Unadvise(cookie);
      // Cleared so that later events do not try to unadvise the same cookie again.
      unadviseFrom = nullptr;
    }
    if (adviseTo) {
      // The new cookie is not kept, so the newcomer stays connected until the point lets all its
      // sinks go.
      DWORD c = 0;
      adviseTo->Advise(newcomer, &c);
      adviseTo = nullptr;
    }
    return S_OK;
  }
  // These pointers hold no references. The test has to keep their targets alive until the event
  // has been delivered.
  IConnectionPoint* unadviseFrom = nullptr;
  DWORD cookie = 0;  // the connection it unadvises: its own or another sink's
  IConnectionPoint* adviseTo = nullptr;
  IUnknown* newcomer = nullptr;

 private:
  int id_;
  // Belongs to the fixture and is shared by its sinks, so it must outlive them.
  std::vector<std::pair<int, LONG>>* log_;
};

// Owns one reference to the source, one to its event point and one to each sink from MakeSink. A
// point counts its references on the container, so a test starts with a count of 2 on the source.
struct SourceFixture : ::testing::Test {
  void SetUp() override {
    source = new Source();
    source->AddRef();
    ASSERT_EQ(source->FindConnectionPoint(IID_IEventSink, &cp), S_OK);
  }
  void TearDown() override {
    // The pointer is null when a test has already released the point itself.
    if (cp) cp->Release();
    source->Release();
  }
  // The fixture keeps the reference taken here. A count of 1 therefore means that nobody else
  // holds the sink, and 2 that one point does.
  Sink* MakeSink(int id) {
    auto* s = new Sink(id, &log);
    s->AddRef();
    sinks.push_back(s);
    return s;
  }
  // Runs after TearDown, so the source has normally let its sinks go before the fixture drops the
  // last references.
  ~SourceFixture() override {
    for (Sink* s : sinks) s->Release();
  }

  Source* source = nullptr;
  IConnectionPoint* cp = nullptr;
  std::vector<Sink*> sinks;
  std::vector<std::pair<int, LONG>> log;
};

TEST_F(SourceFixture, SinksAreCalledInAdviseOrderUntilUnadvised) {
  DWORD c1 = 0, c2 = 0, c3 = 0;
  ASSERT_EQ(cp->Advise(MakeSink(1)->Identity(), &c1), S_OK);
  ASSERT_EQ(cp->Advise(MakeSink(2)->Identity(), &c2), S_OK);
  ASSERT_EQ(cp->Advise(MakeSink(3)->Identity(), &c3), S_OK);
  EXPECT_NE(c1, 0u);
  EXPECT_NE(c1, c2);
  EXPECT_NE(c2, c3);
  EXPECT_EQ(RefCount(sinks[0]->Identity()), 2u);  // the point holds one reference

  source->Fire(7);
  EXPECT_EQ(log, (std::vector<std::pair<int, LONG>>{{1, 7}, {2, 7}, {3, 7}}));

  ASSERT_EQ(cp->Unadvise(c2), S_OK);
  EXPECT_EQ(RefCount(sinks[1]->Identity()), 1u);
  // A cookie works once. Zero is never a valid cookie, which is why callers may use it to mean not
  // connected.
  EXPECT_EQ(cp->Unadvise(c2), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(cp->Unadvise(0), CONNECT_E_NOCONNECTION);
  log.clear();
  source->Fire(8);
  EXPECT_EQ(log, (std::vector<std::pair<int, LONG>>{{1, 8}, {3, 8}}));

  // A cookie is not handed out again after its sink left.
  DWORD c4 = 0;
  ASSERT_EQ(cp->Advise(MakeSink(4)->Identity(), &c4), S_OK);
  EXPECT_NE(c4, c2);
}

TEST_F(SourceFixture, EnumConnectionsListsCookiesInOrder) {
  DWORD c1 = 0, c2 = 0;
  ASSERT_EQ(cp->Advise(MakeSink(1)->Identity(), &c1), S_OK);
  ASSERT_EQ(cp->Advise(MakeSink(2)->Identity(), &c2), S_OK);
  IEnumConnections* e = nullptr;
  ASSERT_EQ(cp->EnumConnections(&e), S_OK);
  CONNECTDATA data[3] = {};
  ULONG fetched = 0;
  // Three entries are asked for and only two exist, so the call fills two and reports S_FALSE.
  EXPECT_EQ(e->Next(3, data, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(data[0].dwCookie, c1);
  EXPECT_EQ(data[1].dwCookie, c2);
  // The enumerator hands out the sink as the point's own interface, so the expected pointer goes
  // through IEventSink first.
  EXPECT_EQ(data[0].pUnk, static_cast<IUnknown*>(static_cast<IEventSink*>(sinks[0])));
  // Each entry comes with a reference that the caller must release.
  for (ULONG i = 0; i < fetched; ++i) data[i].pUnk->Release();

  IEnumConnections* copy = nullptr;
  ASSERT_EQ(e->Reset(), S_OK);
  ASSERT_EQ(e->Skip(1), S_OK);
  // The copy takes over the current position: after skipping one entry it continues with the
  // second, and then has nothing left to skip.
  ASSERT_EQ(e->Clone(&copy), S_OK);
  ASSERT_EQ(copy->Next(1, data, nullptr), S_OK);
  EXPECT_EQ(data[0].dwCookie, c2);
  data[0].pUnk->Release();
  EXPECT_EQ(copy->Skip(1), S_FALSE);
  copy->Release();
  e->Release();
  EXPECT_EQ(RefCount(sinks[0]->Identity()), 2u);  // the enumerators left no reference
}

TEST_F(SourceFixture, AdviseErrors) {
  // Starts at a non-zero value to show that a refused advise clears it.
  DWORD cookie = 5;
  // A sink without the point's interface.
  auto* wrong = new Source();
  wrong->AddRef();
  EXPECT_EQ(cp->Advise(wrong->Identity(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  wrong->Release();
  EXPECT_EQ(cp->Advise(nullptr, &cookie), E_POINTER);
  EXPECT_EQ(cp->Advise(MakeSink(1)->Identity(), nullptr), E_POINTER);

  // A point with a limit of one sink.
  IConnectionPoint* limited = nullptr;
  ASSERT_EQ(source->FindConnectionPoint(IID_IOtherSink, &limited), S_OK);
  struct Other final : zep::com::Object<IOtherSink> {
    STDMETHODIMP OnOther() override { return S_OK; }
  };
  auto* o1 = new Other();
  auto* o2 = new Other();
  o1->AddRef();
  o2->AddRef();
  DWORD k1 = 0, k2 = 0;
  EXPECT_EQ(limited->Advise(static_cast<IOtherSink*>(o1), &k1), S_OK);
  EXPECT_EQ(limited->Advise(static_cast<IOtherSink*>(o2), &k2), CONNECT_E_ADVISELIMIT);
  // Being refused for lack of room must not leave a reference on the sink.
  EXPECT_EQ(RefCount(static_cast<IOtherSink*>(o2)), 1u);
  limited->Release();
  o2->Release();
  // The point is a member of the source, so it still holds the first sink after the limited
  // pointer was released. Letting go brings that sink from 2 references back to 1.
  source->others.UnadviseAll();
  EXPECT_EQ(RefCount(static_cast<IOtherSink*>(o1)), 1u);
  o1->Release();
}

// The change hook hears each change of the connected sinks once, with its context, and nothing
// for a refused advise or unadvise or for letting go of no sinks.
TEST_F(SourceFixture, TheChangeHookHearsEveryChangeOfTheSinksOnly) {
  int changes = 0;
  // A lambda without captures fits a plain function with a context pointer, so the counter travels
  // through the context.
  source->events.SetChangeHook([](void* count) { ++*static_cast<int*>(count); }, &changes);
  auto* wrong = new Source();
  wrong->AddRef();
  DWORD c1 = 0, c2 = 0, refused = 0;
  // The number in each row is the running total after that step and not the step's own share.
  // Refused steps repeat the previous total.
  const struct {
    const char* what;
    std::function<void()> call;
    int changes;
  } steps[] = {
      {"advise", [&] { EXPECT_EQ(cp->Advise(MakeSink(1)->Identity(), &c1), S_OK); }, 1},
      {"second advise", [&] { EXPECT_EQ(cp->Advise(MakeSink(2)->Identity(), &c2), S_OK); }, 2},
      {"refused advise", [&] { EXPECT_EQ(cp->Advise(wrong->Identity(), &refused), CONNECT_E_CANNOTCONNECT); }, 2},
      {"unadvise", [&] { EXPECT_EQ(cp->Unadvise(c1), S_OK); }, 3},
      {"unknown cookie", [&] { EXPECT_EQ(cp->Unadvise(c1), CONNECT_E_NOCONNECTION); }, 3},
      {"all let go", [&] { source->events.UnadviseAll(); }, 4},
      {"none left to let go", [&] { source->events.UnadviseAll(); }, 4},
  };
  // The order matters: later rows use the cookie that the first one stored. By the time of the
  // first bulk release only the second sink is connected.
  for (const auto& step : steps) {
    step.call();
    EXPECT_EQ(changes, step.changes) << step.what;
  }
  wrong->Release();
}

TEST_F(SourceFixture, SinkMayUnadviseWhileBeingCalled) {
  Sink* first = MakeSink(1);
  // The cookie is stored in the sink itself, because the sink needs it to end its own connection
  // from inside the call.
  ASSERT_EQ(cp->Advise(first->Identity(), &first->cookie), S_OK);
  DWORD c2 = 0;
  ASSERT_EQ(cp->Advise(MakeSink(2)->Identity(), &c2), S_OK);
  first->unadviseFrom = cp;
  source->Fire(1);
  source->Fire(2);
  // The first sink leaves during event 1. The second must still get that event, neither skipped
  // nor called twice, and event 2 goes to it alone.
  EXPECT_EQ(log, (std::vector<std::pair<int, LONG>>{{1, 1}, {2, 1}, {2, 2}}));
  EXPECT_EQ(source->events.Count(), 1u);
}

// A call goes to the sinks connected when it began: one unadvised by an earlier sink is still
// called (and kept alive although the point held its only reference), one advised from inside
// waits for the next call.
TEST_F(SourceFixture, ACallKeepsTheSinksItBeganWith) {
  Sink* first = MakeSink(1);
  ASSERT_EQ(cp->Advise(first->Identity(), &first->cookie), S_OK);
  auto* only = new Sink(2, &log);  // held by the point alone
  only->AddRef();
  DWORD c2 = 0;
  ASSERT_EQ(cp->Advise(only->Identity(), &c2), S_OK);
  // Leaves the point's reference as the only one. When the first sink unadvises it during the
  // call, only the running call can still keep it alive.
  only->Release();
  Sink* later = MakeSink(3);
  // Makes the first sink end the second sink's connection instead of its own.
  first->cookie = c2;
  first->unadviseFrom = cp;
  first->adviseTo = cp;
  first->newcomer = later->Identity();
  source->Fire(1);
  // The second sink is called although it was unadvised a moment before, and the third, advised
  // during the same event, is not called yet.
  EXPECT_EQ(log, (std::vector<std::pair<int, LONG>>{{1, 1}, {2, 1}}));
  EXPECT_EQ(RefCount(later->Identity()), 2u);
  log.clear();
  source->Fire(2);
  // The connections are now the first sink and the newcomer.
  EXPECT_EQ(log, (std::vector<std::pair<int, LONG>>{{1, 2}, {3, 2}}));
  EXPECT_EQ(source->events.Count(), 2u);
}

// A sink whose last release only marks it let go (the test frees it), so that a call reaching
// it after the point let it go is counted instead of running on freed memory.
class Watched final : public IEventSink {
 public:
  explicit Watched(std::atomic<int>* late) : late_(late) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
    if (iid != IID_IUnknown && iid != IID_IEventSink) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = static_cast<IEventSink*>(this);
    AddRef();
    return S_OK;
  }
  // The count is atomic because the calling thread and the advising thread both change it.
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  // Never deletes: the test's vector owns the sinks, so the count can still be read after it has
  // reached zero.
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP OnEvent(LONG) override {
    // A count of zero during a call means that nobody was holding the sink for it.
    if (refs.load() == 0) late_->fetch_add(1);
    return S_OK;
  }
  // Starts at zero because the test takes no reference. The count shows only what the point and
  // its running calls hold.
  std::atomic<ULONG> refs{0};

 private:
  std::atomic<int>* late_;
};

// Sinks advised and unadvised on one thread while another keeps calling them: no call reaches
// a sink the point has let go, and once the calls are over every sink is let go.
TEST_F(SourceFixture, CallsOnAnotherThreadNeverReachASinkLetGo) {
  std::atomic<int> late{0};
  std::atomic<long> walks{0};
  std::atomic<bool> done{false};
  std::thread caller([&] {
    while (!done.load()) {
      source->Fire(1);
      // Raised after each finished round, so a changed value tells the other thread that a round
      // has ended since it last looked.
      walks.fetch_add(1);
    }
  });
  std::vector<std::unique_ptr<Watched>> made;
  std::vector<DWORD> cookies;
  for (int i = 0; i < 1500; ++i) {
    made.push_back(std::make_unique<Watched>(&late));
    DWORD cookie = 0;
    // Leaves the loop instead of the test, because the calling thread must still be stopped and
    // joined; destroying a running std::thread ends the program.
    if (cp->Advise(made.back().get(), &cookie) != S_OK) break;
    cookies.push_back(cookie);
    // Keeps three sinks connected. From the fourth advise on, each round removes the oldest, so
    // sinks come and go while calls are under way.
    if (cookies.size() > 3) {
      EXPECT_EQ(cp->Unadvise(cookies.front()), S_OK);
      cookies.erase(cookies.begin());
    }
    // Every change meets a call under way or just begun.
    const long seen = walks.load();
    while (walks.load() == seen) std::this_thread::yield();
  }
  // The caller has to be finished before the last sinks are let go and the counts are read, since
  // a running call may still hold references.
  done = true;
  caller.join();
  EXPECT_EQ(cookies.size(), 3u);
  source->events.UnadviseAll();
  EXPECT_EQ(late.load(), 0);
  // Zero for every sink shows that each reference taken for a connection or a call was returned.
  for (const auto& s : made) EXPECT_EQ(s->refs.load(), 0u);
}

TEST_F(SourceFixture, ContainerFindsAndListsItsPoints) {
  IID iid{};
  EXPECT_EQ(cp->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, IID_IEventSink);
  IConnectionPointContainer* container = nullptr;
  ASSERT_EQ(cp->GetConnectionPointContainer(&container), S_OK);
  // The point leads back to the object that owns it, as the same interface pointer.
  EXPECT_EQ(container, static_cast<IConnectionPointContainer*>(source));
  container->Release();

  // The non-null start value shows that a failed search clears the output.
  IConnectionPoint* none = reinterpret_cast<IConnectionPoint*>(1);
  EXPECT_EQ(source->FindConnectionPoint(IID_ICounter, &none), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(none, nullptr);

  IEnumConnectionPoints* e = nullptr;
  ASSERT_EQ(source->EnumConnectionPoints(&e), S_OK);
  IConnectionPoint* points[3] = {};
  ULONG fetched = 0;
  EXPECT_EQ(e->Next(3, points, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  IID first{}, second{};
  points[0]->GetConnectionInterface(&first);
  points[1]->GetConnectionInterface(&second);
  EXPECT_EQ(first, IID_IEventSink);
  EXPECT_EQ(second, IID_IOtherSink);
  points[0]->Release();
  points[1]->Release();
  e->Release();
  // The points' references are the container's.
  EXPECT_EQ(RefCount(source->Identity()), 2u);
}

TEST_F(SourceFixture, DestroyingTheContainerReleasesItsSinks) {
  Sink* s = MakeSink(1);
  DWORD cookie = 0;
  ASSERT_EQ(cp->Advise(s->Identity(), &cookie), S_OK);
  EXPECT_EQ(RefCount(s->Identity()), 2u);
  // The point's reference counts on the source, so it must go first; otherwise the Release below
  // would not destroy the source.
  cp->Release();
  // Tells TearDown that there is no point left to release.
  cp = nullptr;
  source->Release();
  source = new Source();  // TearDown releases this one
  source->AddRef();
  // Only the fixture's reference remains, although nobody called Unadvise.
  EXPECT_EQ(RefCount(s->Identity()), 1u);
}

}  // namespace
