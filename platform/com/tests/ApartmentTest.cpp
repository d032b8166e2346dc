#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/com/Com.h"

namespace {

enum Op { STA, MTA, UNINIT };

struct Step {
  Op op;
  HRESULT expected;  // for UNINIT: unused
};

struct ApartmentCase {
  const char* name;
  std::vector<Step> steps;
};

// Each case runs on a fresh thread, which starts uninitialised.
const ApartmentCase kCases[] = {
    {"first call", {{STA, S_OK}, {UNINIT, 0}}},
    {"multithreaded first call", {{MTA, S_OK}, {UNINIT, 0}}},
    {"same mode again", {{STA, S_OK}, {STA, S_FALSE}, {UNINIT, 0}, {UNINIT, 0}}},
    {"other mode", {{STA, S_OK}, {MTA, RPC_E_CHANGED_MODE}, {UNINIT, 0}}},
    {"other mode, multithreaded first", {{MTA, S_OK}, {STA, RPC_E_CHANGED_MODE}, {UNINIT, 0}}},
    {"new mode after the last uninit", {{STA, S_OK}, {UNINIT, 0}, {MTA, S_OK}, {UNINIT, 0}}},
    {"counts nest", {{MTA, S_OK}, {MTA, S_FALSE}, {UNINIT, 0}, {STA, RPC_E_CHANGED_MODE},
                     {UNINIT, 0}, {STA, S_OK}, {UNINIT, 0}}},
    {"uninit without init is harmless", {{UNINIT, 0}, {STA, S_OK}, {UNINIT, 0}}},
};

TEST(Apartment, InitialisationModesPerThread) {
  for (const ApartmentCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<HRESULT> got;
    std::thread t([&] {
      for (const Step& s : c.steps) {
        if (s.op == UNINIT)
          CoUninitialize();
        else if (s.op == STA)
          got.push_back(CoInitialize(nullptr));
        else
          got.push_back(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
      }
    });
    t.join();
    std::vector<HRESULT> want;
    for (const Step& s : c.steps)
      if (s.op != UNINIT) want.push_back(s.expected);
    EXPECT_EQ(got, want);
  }
}

TEST(Apartment, ReservedArgumentMustBeNull) {
  int reserved = 0;
  EXPECT_EQ(CoInitializeEx(&reserved, COINIT_MULTITHREADED), E_INVALIDARG);
  EXPECT_EQ(CoInitialize(&reserved), E_INVALIDARG);
  // Nothing was counted: the first real call still answers S_OK.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  CoUninitialize();
}

TEST(Apartment, ThreadsAreIndependent) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  HRESULT other = E_FAIL;
  std::thread t([&] {
    other = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CoUninitialize();
  });
  t.join();
  EXPECT_EQ(other, S_OK);
  CoUninitialize();
}

}  // namespace
