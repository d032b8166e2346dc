// A test fixture with a fake song, a panel double, an editor manager and preferences installed
// as the bridge's context.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelPref.h"
#include "kadel/tests/fake/FakeHost.h"
#include "kadel/tests/fake/TestView.h"

namespace zep::kadel::test {

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host = new FakeHost;
    host->AddRef();
    view = std::make_unique<TestView>(host);
    mgr = std::make_unique<CKadelEditorMgr>(host, host);
    CKadelEditorUtil::SetView(view.get());
    CKadelEditorUtil::SetEditorMgr(mgr.get());
    CKadelEditorUtil::SetPref(&pref);
  }
  void TearDown() override {
    CKadelEditorUtil::SetView(nullptr);
    CKadelEditorUtil::SetEditorMgr(nullptr);
    CKadelEditorUtil::SetPref(nullptr);
    CKadelEditorUtil::SetVeloFilter(0, 0, -1);
    host->Release();
  }

  FakeHost* host = nullptr;
  std::unique_ptr<TestView> view;
  std::unique_ptr<CKadelEditorMgr> mgr;
  CKadelPref pref;
};

}  // namespace zep::kadel::test
