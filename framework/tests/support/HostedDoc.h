// A plug-in document connected to a fresh small host, for tests that need a song behind a
// document: Open makes both and connects them, Close disconnects and lets both go.
#pragma once

#include <gtest/gtest.h>

#include "framework/doc/PlugSysDoc.h"
#include "framework/tests/support/FakeHost.h"

namespace zep::fwtest {

struct HostedDoc {
  FakeHost* host = nullptr;
  CPlugSysDoc* doc = nullptr;
  IMPClient* client = nullptr;

  // Takes doc (the last COM reference deletes it).
  ::testing::AssertionResult Open(CPlugSysDoc* document) {
    host = NewFakeHost();
    doc = document;
    client = static_cast<IMPClient*>(doc->GetIdentity());
    client->AddRef();
    DWORD occasions = 0;
    const HRESULT hr = client->Connect(host->Identity(), nullptr, 1, 0, &occasions);
    if (hr != S_OK) return ::testing::AssertionFailure() << "connect answered " << hr;
    return ::testing::AssertionSuccess();
  }
  void Close() {
    if (client) {
      client->Disconnect();
      client->Release();
    }
    if (host) host->Release();
    client = nullptr;
    host = nullptr;
    doc = nullptr;
  }
};

}  // namespace zep::fwtest
