// The real engine core with the "Null Audio Driver" chosen as its audio device, for the tests
// that play a song on a driver thread of its own without a sound server.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/CoreMain.h"
#include "engine/tests/TestHost.h"
#include "main/transport/tests/AudioFixture.h"
#include "platform/com/Com.h"
#include "platform/media/asio/Asio.h"

namespace transporttest {

// `frames` is the driver's buffer size. Call with ASSERT_NO_FATAL_FAILURE.
inline void MakeNullDriverCore(const char* frames, IEngineCore** core, IEngineLink** link) {
  setenv("ZEP_NULL_AUDIO_FRAMES", frames, 1);
  ASSERT_EQ(engine::test::RegisterModule("zepasio.so"), S_OK);
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  void* p = nullptr;
  ASSERT_EQ(zep::com::CreateObject<engine::CBrevanoCoreMain>(nullptr, IID_IEngineCore, &p), S_OK);
  *core = static_cast<IEngineCore*>(p);
  void* l = nullptr;
  ASSERT_EQ((*core)->QueryInterface(IID_IEngineLink, &l), S_OK);
  *link = static_cast<IEngineLink*>(l);
  ASSERT_TRUE(SelectAudioDriver(*link, kNullAsioName));
}

}  // namespace transporttest
