// Creation by class identifier through the registry, and unloading of unused modules, with
// the test server module registered by hand in this test's private registry.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/com/tests/TestServer.h"

namespace {

// Each failure needs its own identifier, because the registry entries written in SetUpTestSuite
// are keyed by it. This one gets no entry at all.
DEFINE_GUID(CLSID_NotRegistered, 0x5E0C1A20, 0x7B3D, 0x4C11, 0x9A, 0x42, 0x10, 0x22, 0x33, 0x44,
            0x55, 0x20);
DEFINE_GUID(CLSID_MissingFile, 0x5E0C1A21, 0x7B3D, 0x4C11, 0x9A, 0x42, 0x10, 0x22, 0x33, 0x44,
            0x55, 0x21);
DEFINE_GUID(CLSID_NoEntryPoint, 0x5E0C1A22, 0x7B3D, 0x4C11, 0x9A, 0x42, 0x10, 0x22, 0x33, 0x44,
            0x55, 0x22);
DEFINE_GUID(CLSID_NotInModule, 0x5E0C1A23, 0x7B3D, 0x4C11, 0x9A, 0x42, 0x10, 0x22, 0x33, 0x44,
            0x55, 0x23);
DEFINE_GUID(CLSID_NoServerKey, 0x5E0C1A24, 0x7B3D, 0x4C11, 0x9A, 0x42, 0x10, 0x22, 0x33, 0x44,
            0x55, 0x24);

std::string BinDir() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? dir : ".";
}
std::string ServerPath() { return BinDir() + "/testmodules/comtestserver.so"; }

// Whether the dynamic linker still has the module loaded.
bool IsLoaded(const std::string& path) {
  // RTLD_NOLOAD gives a handle only when the module is already resident, so asking never loads it.
  // A handle obtained this way still counts as an open, and the dlclose below gives it back;
  // without that the check itself would keep the module loaded.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

class Creation : public ::testing::Test {
 protected:
  // Runs once before the first test, and the tests share the entries it writes. ASSERT returns
  // from the function, so nothing is registered when the registry directory is not set.
  static void SetUpTestSuite() {
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    const std::string server = ServerPath();
    ASSERT_EQ(zep::com::RegisterServer(CLSID_TestAdder, kTestServerName, "Both", server.c_str()),
              S_OK);
    // The file is the real test server, so loading works and the failure can only come from asking
    // it for a class it does not have.
    ASSERT_EQ(zep::com::RegisterServer(CLSID_NotInModule, "not in module", nullptr,
                                       server.c_str()),
              S_OK);
    ASSERT_EQ(zep::com::RegisterServer(CLSID_MissingFile, "missing", "Both",
                                       (BinDir() + "/no-such-module.so").c_str()),
              S_OK);
    // A library that exists and can be loaded, but has no class object entry point. That separates
    // a broken module from a missing one.
    ASSERT_EQ(zep::com::RegisterServer(CLSID_NoEntryPoint, "no entry", "Both",
                                       (BinDir() + "/libzep_com.so").c_str()),
              S_OK);
    // A null value name writes the key's default value. The class key then exists without a server
    // subkey.
    ASSERT_EQ(zep::com::SetStringValue(HKEY_CLASSES_ROOT,
                                       ("CLSID\\" + zep::GuidToString(CLSID_NoServerKey)).c_str(),
                                       nullptr, "name only"),
              ERROR_SUCCESS);
  }
  // Every test starts with one initialisation, which TearDown balances. A test that changes the
  // count must restore it before it ends.
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override {
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
};

TEST_F(Creation, RegisteredClassIsCreatedAndWorks) {
  ITestAdder* adder = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_TestAdder, nullptr, CLSCTX_INPROC_SERVER, IID_ITestAdder,
                             reinterpret_cast<void**>(&adder)),
            S_OK);
  LONG sum = 0;
  EXPECT_EQ(adder->Add(2, 3, &sum), S_OK);
  EXPECT_EQ(sum, 5);
  // The server aggregates the free-threaded marshaler.
  IMarshal* marshal = nullptr;
  ASSERT_EQ(adder->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
  marshal->Release();
  adder->Release();
}

// Each row goes through both CoCreateInstance and CoGetClassObject, which must report the same
// code, since these failures arise before any object is made.
TEST_F(Creation, FailuresGiveTheirCodesAndNoObject) {
  struct Case {
    const char* name;
    const CLSID* clsid;
    DWORD context;
    HRESULT expected;
  };
  // The last row names a class that is properly registered, so only the requested context can make
  // it fail.
  const Case cases[] = {
      {"not registered", &CLSID_NotRegistered, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
      {"no InprocServer32", &CLSID_NoServerKey, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
      {"module file missing", &CLSID_MissingFile, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
      {"module without DllGetClassObject", &CLSID_NoEntryPoint, CLSCTX_INPROC_SERVER,
       CO_E_ERRORINDLL},
      {"module does not serve the class", &CLSID_NotInModule, CLSCTX_INPROC_SERVER,
       CLASS_E_CLASSNOTAVAILABLE},
      {"only a local server asked for", &CLSID_TestAdder, CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A non-null start value shows that the failing call itself cleared the pointer. It is set
    // again before the second call, because the first has already nulled it.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(*c.clsid, nullptr, c.context, IID_IUnknown, &p), c.expected);
    EXPECT_EQ(p, nullptr);
    p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoGetClassObject(*c.clsid, c.context, nullptr, IID_IClassFactory, &p), c.expected);
    EXPECT_EQ(p, nullptr);
  }
  // Kept out of the table because the two calls differ here: the class object does offer
  // IClassFactory, while the created object does not.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_TestAdder, nullptr, CLSCTX_INPROC_SERVER, IID_IClassFactory,
                             &p),
            E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(CoCreateInstance(CLSID_TestAdder, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             nullptr),
            E_POINTER);
}

TEST_F(Creation, ServerRefusesAggregation) {
  IUnknown* outer = nullptr;
  // A standalone marshaler serves merely as a convenient IUnknown to pass as the outer object.
  ASSERT_EQ(CoCreateFreeThreadedMarshaler(nullptr, &outer), S_OK);
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_TestAdder, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &p),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(p, nullptr);
  // An outer object must ask for the inner IUnknown.
  EXPECT_EQ(CoCreateInstance(CLSID_TestAdder, outer, CLSCTX_INPROC_SERVER, IID_ITestAdder, &p),
            CLASS_E_NOAGGREGATION);
  outer->Release();
}

// Counts OnValue calls.
class ValueSink final : public ITestSink {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_ITestSink) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The sink lives on the test's stack, so Release only counts and never deletes. The count starts
  // at 1 for the test itself and is not atomic, so calls must stay on one thread.
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP OnValue(LONG value) override {
    // Values are added up, so firing 5 and then 6 leaves 11.
    total += value;
    return S_OK;
  }
  ULONG refs = 1;
  LONG total = 0;
};

TEST_F(Creation, ConnectionPointOfACreatedObject) {
  ITestAdder* adder = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_TestAdder, nullptr, CLSCTX_INPROC_SERVER, IID_ITestAdder,
                             reinterpret_cast<void**>(&adder)),
            S_OK);
  IConnectionPointContainer* container = nullptr;
  ASSERT_EQ(adder->QueryInterface(IID_IConnectionPointContainer,
                                  reinterpret_cast<void**>(&container)),
            S_OK);
  IConnectionPoint* cp = nullptr;
  ASSERT_EQ(container->FindConnectionPoint(IID_ITestSink, &cp), S_OK);
  ValueSink sink;
  DWORD cookie = 0;
  ASSERT_EQ(cp->Advise(&sink, &cookie), S_OK);
  adder->Fire(5);
  adder->Fire(6);
  EXPECT_EQ(sink.total, 11);
  // Has to happen before the sink leaves scope, since the connection holds a pointer to a stack
  // object. The count of 1 checked below shows that the connection returned every reference it
  // took.
  ASSERT_EQ(cp->Unadvise(cookie), S_OK);
  adder->Fire(100);
  EXPECT_EQ(sink.total, 11);
  EXPECT_EQ(sink.refs, 1u);
  cp->Release();
  container->Release();
  adder->Release();
}

TEST_F(Creation, UnusedModuleIsUnloadedOnlyWhenNothingIsAlive) {
  const std::string path = ServerPath();
  // Starts from a known unloaded state; a module left over from earlier work would make the later
  // load check meaningless.
  CoFreeUnusedLibraries();
  ASSERT_FALSE(IsLoaded(path));

  ITestAdder* adder = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_TestAdder, nullptr, CLSCTX_INPROC_SERVER, IID_ITestAdder,
                             reinterpret_cast<void**>(&adder)),
            S_OK);
  ASSERT_TRUE(IsLoaded(path));
  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsLoaded(path));  // an object is alive
  LONG sum = 0;
  // Calling into the object after the unload attempt shows that its code is still mapped.
  EXPECT_EQ(adder->Add(1, 1, &sum), S_OK);
  adder->Release();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsLoaded(path));

  // A server lock keeps it too, and a second creation loads it again.
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(CLSID_TestAdder, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  // Once the factory is released, no object or class object is alive, and the lock count alone
  // keeps the module.
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  factory->Release();
  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsLoaded(path));
  // The lock belongs to the module and not to the factory that took it, so a fresh factory can
  // undo it.
  ASSERT_EQ(CoGetClassObject(CLSID_TestAdder, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  factory->Release();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsLoaded(path));
}

TEST_F(Creation, ModuleIsLoadedOncePerProcess) {
  const std::string path = ServerPath();
  ITestAdder* a = nullptr;
  ITestAdder* b = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_TestAdder, nullptr, CLSCTX_INPROC_SERVER, IID_ITestAdder,
                             reinterpret_cast<void**>(&a)),
            S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_TestAdder, nullptr, CLSCTX_ALL, IID_ITestAdder,
                             reinterpret_cast<void**>(&b)),
            S_OK);
  // Two creations share one module but must yield separate objects.
  EXPECT_NE(a, b);
  a->Release();
  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsLoaded(path));  // b is alive
  b->Release();
  // One unload call suffices: the module was opened once for both creations.
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsLoaded(path));
}

TEST_F(Creation, ConcurrentCreationLoadsTheModuleOnce) {
  const std::string path = ServerPath();
  // The module must be out of memory here, so that the threads really compete for the first load.
  CoFreeUnusedLibraries();
  ASSERT_FALSE(IsLoaded(path));
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The loop variable is copied because it changes while the threads run; the counter can be
    // shared by reference because all threads are joined before it goes away. The workers do not
    // initialise COM themselves and rely on the call in SetUp.
    threads.emplace_back([&failures, t] {
      for (int i = 0; i < 50; ++i) {
        ITestAdder* adder = nullptr;
        LONG sum = 0;
        // The conditions are tested in order, so Add runs only on an object that was created.
        // Thread 3 in round 7 expects 10.
        if (FAILED(CoCreateInstance(CLSID_TestAdder, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_ITestAdder, reinterpret_cast<void**>(&adder))) ||
            FAILED(adder->Add(t, i, &sum)) || sum != t + i)
          ++failures;
        if (adder) adder->Release();
      }
    });
  }
  // All objects must be released before the unload below. One unload call then has to suffice
  // after 8 times 50 creations, which shows that racing loads did not leave extra opens behind.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsLoaded(path));
}

TEST_F(Creation, LastUninitializeUnloadsUnusedModules) {
  const std::string path = ServerPath();
  // A repeated initialisation returns S_FALSE but still counts, so two CoUninitialize calls are
  // now needed to reach zero.
  ASSERT_EQ(CoInitialize(nullptr), S_FALSE);  // SetUp initialised once
  ITestAdder* adder = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_TestAdder, nullptr, CLSCTX_INPROC_SERVER, IID_ITestAdder,
                             reinterpret_cast<void**>(&adder)),
            S_OK);
  // No object is left, yet the module stays loaded, because releasing an object does not unload
  // anything by itself.
  adder->Release();
  CoUninitialize();
  EXPECT_TRUE(IsLoaded(path));  // not the last one yet
  CoUninitialize();
  EXPECT_FALSE(IsLoaded(path));
  // The count is at zero here, and TearDown will take one away again.
  CoInitialize(nullptr);  // for TearDown
}

}  // namespace
