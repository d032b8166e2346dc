// Interfaces and class identifiers of the test server module (comtestserver.so).
#pragma once

#include "platform/com/ConnectionPoint.h"
#include "platform/com/Persist.h"

ZEP_IID(ITestAdder, 0x5E0C1A01, 0x7B3D, 0x4C11, 0x9A, 0x42, 0x10, 0x22, 0x33, 0x44, 0x55, 0x01);
ZEP_IID(ITestSink, 0x5E0C1A02, 0x7B3D, 0x4C11, 0x9A, 0x42, 0x10, 0x22, 0x33, 0x44, 0x55, 0x02);
DEFINE_GUID(CLSID_TestAdder, 0x5E0C1A10, 0x7B3D, 0x4C11, 0x9A, 0x42, 0x10, 0x22, 0x33, 0x44, 0x55,
            0x10);

inline constexpr char kTestServerName[] = "Zep Test Adder";
inline constexpr char kTestServerProgId[] = "ZepTest.Adder";

struct ITestAdder : public IUnknown {
  STDMETHOD(Add)(LONG a, LONG b, LONG* sum) = 0;
  // Calls ITestSink::OnValue of every advised sink with value.
  STDMETHOD(Fire)(LONG value) = 0;
};

struct ITestSink : public IUnknown {
  STDMETHOD(OnValue)(LONG value) = 0;
};
