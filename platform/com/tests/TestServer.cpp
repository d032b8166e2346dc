// A test in-process server: an adder with a connection point for ITestSink, aggregating the
// free-threaded marshaler, registered under the plug-in key like the system's plug-ins.
#include "platform/com/Module.h"
#include "platform/com/tests/TestServer.h"

namespace {

// An object under the free-threaded marshaler is called directly from any apartment in the
// process, so its methods may run on several threads at once.
class TestAdder final : public zep::com::Object<ITestAdder, IConnectionPointContainer> {
 public:
  STDMETHODIMP Add(LONG a, LONG b, LONG* sum) override {
    if (!sum) return E_POINTER;
    *sum = a + b;
    return S_OK;
  }
  STDMETHODIMP Fire(LONG value) override {
    // The lambda drops what OnValue returns, so a failing sink does not change the result of Fire.
    sinks_.ForEach<ITestSink>([value](ITestSink* s) { s->OnValue(value); });
    return S_OK;
  }
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** cp) override {
    return points_.Find(iid, cp);
  }
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** e) override {
    return points_.Enum(e);
  }

  HRESULT FinalConstruct() { return AggregateFreeThreadedMarshaler(); }

 private:
  // Members are constructed in declaration order, so sinks_ exists before points_ takes its
  // address, and points_ is destroyed first.
  zep::com::ConnectionPoint sinks_{this, IID_ITestSink};
  zep::com::ConnectionPointList points_{&sinks_};
};

const zep::com::ClassEntry kClasses[] = {
    {&CLSID_TestAdder, zep::com::CreateObject<TestAdder>},
};

}  // namespace

ZEP_CLASS_OBJECT_EXPORTS(kClasses)

ZEP_EXPORT HRESULT DllRegisterServer() {
  using namespace zep::com;
  std::string clsid = zep::GuidToString(CLSID_TestAdder);
  // The steps run left to right and stop at the first failure. What earlier steps wrote stays in
  // the registry.
  if (FAILED(Module::RegisterServer(CLSID_TestAdder, kTestServerName, "Both")) ||
      SetStringValue(HKEY_CLASSES_ROOT, ("CLSID\\" + clsid + "\\ProgID").c_str(), nullptr,
                     kTestServerProgId) != ERROR_SUCCESS ||
      SetStringValue(HKEY_CLASSES_ROOT, (std::string(kTestServerProgId) + "\\CLSID").c_str(),
                     nullptr, clsid.c_str()) != ERROR_SUCCESS ||
      FAILED(RegisterDiscovery(kPluginsKey, CLSID_TestAdder, nullptr,
                               {{"Type", 0x2}, {"NativeType", 0x80000001u}})))
    return SELFREG_E_CLASS;
  return S_OK;
}

ZEP_EXPORT HRESULT DllUnregisterServer() {
  using namespace zep::com;
  // Undoes the registration in reverse order, with the class itself last. A failing step keeps the
  // later ones from running.
  if (FAILED(UnregisterDiscovery(kPluginsKey, CLSID_TestAdder)) ||
      DeleteKeyTree(HKEY_CLASSES_ROOT, kTestServerProgId) != ERROR_SUCCESS ||
      FAILED(UnregisterServer(CLSID_TestAdder)))
    return SELFREG_E_CLASS;
  return S_OK;
}
