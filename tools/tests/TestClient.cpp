// comtestclient: creates the test server by class identifier and adds two numbers.
// Prints "sum <n>" and exits 0, or prints "hr 0x<code>" and exits 1.
#include <cstdio>

#include "platform/com/Com.h"
#include "platform/com/tests/TestServer.h"

int main() {
  CoInitialize(nullptr);
  ITestAdder* adder = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_TestAdder, nullptr, CLSCTX_INPROC_SERVER, IID_ITestAdder,
                                reinterpret_cast<void**>(&adder));
  LONG sum = 0;
  if (SUCCEEDED(hr)) {
    hr = adder->Add(40, 2, &sum);
    adder->Release();
  }
  CoUninitialize();
  if (FAILED(hr)) {
    std::printf("hr 0x%08X\n", static_cast<unsigned>(hr));
    return 1;
  }
  std::printf("sum %d\n", sum);
  return 0;
}
