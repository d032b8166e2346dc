// A test fixture with a fake song, a panel double, an editor manager and preferences installed
// as the bridge's context.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelPref.h"
#include "kadel/tests/fake/FakeHost.h"
#include "kadel/tests/fake/TestView.h"
#include "platform/com/Com.h"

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

  // Ports 7 and 9 known as addresses 0 and 1 of one device.
  static void NameOneDevicePorts() {
    CStringList names;
    names.AddTail(CString("Synth A"));
    names.AddTail(CString("Synth B"));
    DWORD ids[2] = {7, 9};
    CKadelEditorUtil::ResetPortName(&names, ids, 2);
  }

  // The name of the song's newest undo step, as ASCII.
  std::string UndoName() {
    WCHAR* name = nullptr;
    if (FAILED(host->GetUndoName(&name, FALSE))) return "";
    std::string s;
    for (const WCHAR* c = name; *c; ++c) s += static_cast<char>(*c);
    CoTaskMemFree(name);
    return s;
  }

  FakeHost* host = nullptr;
  std::unique_ptr<TestView> view;
  std::unique_ptr<CKadelEditorMgr> mgr;
  CKadelPref pref;
};

// The plug-in's settings file in a folder of the test's own for as long as this lives.
class ScopedDataHome {
 public:
  explicit ScopedDataHome(const std::string& name) : m_path("/tmp/" + name + "_" + std::to_string(getpid())) {
    setenv("XDG_DATA_HOME", m_path.c_str(), 1);
  }
  ~ScopedDataHome() {
    unsetenv("XDG_DATA_HOME");
    std::system(("rm -rf '" + m_path + "'").c_str());
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace zep::kadel::test
