// The registration tool run as a subprocess on the test server module; the registered class
// is then created by a separate client process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/com/tests/TestServer.h"

namespace {

// Both the tools and the modules are looked up below this directory. Without the variable it is
// the current directory, so paths built from it may be relative.
std::string BinDir() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? dir : ".";
}
std::string Server() { return BinDir() + "/testmodules/comtestserver.so"; }

struct Result {
  int status;  // exit code, or -1 when the program did not exit normally
  std::string output;
};

// Runs a command line in the shell, collecting stdout and stderr.
Result Run(const std::string& command) {
  // The status starts at -1, so a pipe that can't be opened and a program ended by a signal look
  // the same to the caller.
  Result r{-1, {}};
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) r.output.append(buf, n);
  // Reading to end of file comes first: closing earlier could cut off a program that is still
  // writing. The result is a wait status, not an exit code, hence the decoding below.
  int status = pclose(p);
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  return r;
}

// The arguments are pasted into a shell line as they stand, so callers put their own quotes around
// each path.
Result RegSvr(const std::string& args) { return Run("'" + BinDir() + "/zepregsvr' " + args); }
Result Client() { return Run("'" + BinDir() + "/comtestclient'"); }

std::string ClassKey() { return "CLSID\\" + zep::GuidToString(CLSID_TestAdder); }

bool ReadDword(HKEY root, const std::string& sub, const char* name, DWORD* out) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = sizeof(*out);
  // size goes in as the room in *out and comes back as the bytes stored. The type is checked as
  // well, so a value of another kind counts as not read.
  LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(out), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_DWORD;
}

TEST(RegSvr, RegisterCreateInAnotherProcessUnregister) {
  ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
  Result reg = RegSvr("'" + Server() + "'");
  ASSERT_EQ(reg.status, 0) << reg.output;
  EXPECT_NE(reg.output.find("DllRegisterServer"), std::string::npos) << reg.output;
  EXPECT_NE(reg.output.find("succeeded"), std::string::npos) << reg.output;

  // What the module wrote about itself.
  std::string text;
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, ClassKey().c_str(), nullptr, &text));
  EXPECT_EQ(text, kTestServerName);
  // A null value name reads the key's default value, here the module's path.
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, (ClassKey() + "\\InprocServer32").c_str(),
                                   nullptr, &text));
  char full[4096];
  // The tool resolves its argument before loading the module, so the expected path must be
  // resolved too: with "." as the directory the plain strings would differ.
  ASSERT_NE(realpath(Server().c_str(), full), nullptr);
  EXPECT_EQ(text, full);
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, (ClassKey() + "\\InprocServer32").c_str(),
                                   "ThreadingModel", &text));
  EXPECT_EQ(text, "Both");
  std::string plugin = std::string(zep::com::kPluginsKey) + "\\" +
                       zep::GuidToString(CLSID_TestAdder);
  DWORD type = 0, native = 0;
  EXPECT_TRUE(ReadDword(HKEY_LOCAL_MACHINE, plugin, "Type", &type));
  EXPECT_TRUE(ReadDword(HKEY_LOCAL_MACHINE, plugin, "NativeType", &native));
  EXPECT_EQ(type, 0x2u);
  EXPECT_EQ(native, 0x80000001u);

  // ProgID lookups both ways.
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(u"ZepTest.Adder", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_TestAdder);
  // Cleared so that the second lookup can't pass on the first one's result.
  clsid = {};
  EXPECT_EQ(CLSIDFromString(u"ZepTest.Adder", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_TestAdder);
  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(CLSID_TestAdder, &progId), S_OK);
  EXPECT_EQ(std::u16string(progId), u"ZepTest.Adder");
  // The string was allocated for the caller, who must free it.
  CoTaskMemFree(progId);

  // The client is a new process and shares nothing with this one but the stored registration. It
  // adds 40 and 2, hence 42.
  Result created = Client();
  EXPECT_EQ(created.status, 0) << created.output;
  EXPECT_EQ(created.output, "sum 42\n");

  // Run merges stderr into the output, so the empty text below shows that neither stream was
  // written.
  Result unreg = RegSvr("-s -u '" + Server() + "'");
  EXPECT_EQ(unreg.status, 0) << unreg.output;
  EXPECT_EQ(unreg.output, "");  // silent

  Result gone = Client();
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.output, "hr 0x80040154\n");  // REGDB_E_CLASSNOTREG
  EXPECT_FALSE(zep::com::ReadString(HKEY_CLASSES_ROOT, ClassKey().c_str(), nullptr, &text));
  EXPECT_FALSE(ReadDword(HKEY_LOCAL_MACHINE, plugin, "Type", &type));
  EXPECT_EQ(CLSIDFromProgID(u"ZepTest.Adder", &clsid), CO_E_CLASSSTRING);

  // Unregistering what is not registered fails in the module.
  Result again = RegSvr("-u '" + Server() + "'");
  // Exit code 4 means the module loaded and its entry point was found, but the call returned a
  // failure, whose code the tool prints.
  EXPECT_EQ(again.status, 4) << again.output;
  EXPECT_NE(again.output.find("0x80040201"), std::string::npos) << again.output;
}

// A module that starts the window toolkit when it loads (the staff adds its music fonts) is
// registered without any display, as on a build machine.
TEST(RegSvr, RegistersAModuleThatStartsTheToolkitWithoutADisplay) {
  const std::string staff = "'" + BinDir() + "/staff/Staff.so'";
  const std::string bare = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
  // RegSvr puts the tool's path first, leaving no room for the env prefix, so the line is built
  // here. The tool sets the toolkit's platform itself before it loads a module.
  Result reg = ::Run(bare + "'" + BinDir() + "/zepregsvr' " + staff);
  EXPECT_EQ(reg.status, 0) << reg.output;
  EXPECT_NE(reg.output.find("DllRegisterServer"), std::string::npos) << reg.output;
  EXPECT_NE(reg.output.find("succeeded"), std::string::npos) << reg.output;
  Result unreg = ::Run(bare + "'" + BinDir() + "/zepregsvr' -u " + staff);
  EXPECT_EQ(unreg.status, 0) << unreg.output;
}

TEST(RegSvr, FailuresExitNonZero) {
  struct Case {
    const char* name;
    std::string args;
    int status;
    const char* says;  // part of the message when not silent
  };
  // The codes follow the tool's stages: 1 for bad arguments, before anything is loaded, 2 when
  // loading fails, 3 when the module loads but lacks the entry point asked for.
  const Case cases[] = {
      {"no module", "", 1, "usage"},
      {"unknown option", "-x '" + Server() + "'", 1, "usage"},
      {"file missing", "'" + BinDir() + "/no-such-module.so'", 2, "cannot load"},
      {"not a module", "'" + BinDir() + "/zepregsvr'", 2, "cannot load"},
      {"no entry point", "'" + BinDir() + "/libzep_com.so'", 3, "no entry point DllRegisterServer"},
      {"no unregister entry point", "-u '" + BinDir() + "/libzep_com.so'", 3,
       "no entry point DllUnregisterServer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = RegSvr(c.args);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    // The usage text is printed even with -s, so cases ending in 1 have no silent form to check.
    if (!c.args.empty() && c.status != 1) {
      Result quiet = RegSvr("-s " + c.args);
      EXPECT_EQ(quiet.status, c.status);
      EXPECT_EQ(quiet.output, "");
    }
  }
}

TEST(RegSvr, EveryModuleIsTriedAndOneFailureFailsTheRun) {
  // The bad module comes first: the run must go on to the second and still return the first
  // failure's code, 2.
  Result r = RegSvr("'" + BinDir() + "/no-such-module.so' '" + Server() + "'");
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("succeeded"), std::string::npos) << r.output;
  // The good module's keys were written in spite of the failure beside it, since another process
  // can create the class.
  EXPECT_EQ(Client().output, "sum 42\n");
  // Takes the class out again, so the registration doesn't outlast this test.
  EXPECT_EQ(RegSvr("-s -u '" + Server() + "'").status, 0);
}

}  // namespace
