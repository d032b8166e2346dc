// A module whose resources are Japanese only shows them under an English interface once it
// names Japanese as its fallback; a resource it has in English still comes first. A bitmap given
// in each language is the interface language's; one given once serves every language. The
// desktop opener's hook sees the targets instead of the desktop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

#include "platform/afx/String.h"
#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/ShellOpen.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"
#include "testing/DesktopOpener.h"

namespace {

const int kAnchor = 0;

std::string Load(UINT id) {
  CString s;
  return s.LoadString(id) ? s.str() : "(none)";
}

TEST(Lookup, AModuleFallsBackToItsOwnLanguageSet) {
  AfxSetUILanguage(1033);
  EXPECT_EQ(Load(7001), "both: English");
  EXPECT_EQ(Load(7002), "(none)");
  AfxSetResourceFallbackLanguage(AfxModuleOfAddress(&kAnchor), 1041);
  EXPECT_EQ(Load(7001), "both: English");
  EXPECT_EQ(Load(7002), "Japanese only");
  AfxSetUILanguage(1041);
  EXPECT_EQ(Load(7001), "both: Japanese");
  AfxSetResourceFallbackLanguage(AfxModuleOfAddress(&kAnchor), 0);
  AfxSetUILanguage(1033);
  EXPECT_EQ(Load(7002), "(none)");
}

// The width of a bitmap resource as loaded, 0 when it is not found.
int BitmapWidth(UINT id) {
  CBitmap b;
  return b.LoadBitmap(id) ? b.GetBitmapDimension().cx : 0;
}

TEST(Lookup, ABitmapGivenPerLanguageIsTheInterfaceLanguages) {
  struct Case {
    LANGID lang;
    UINT id;
    int width;
  };
  // greys.bmp is 5 pixels wide, toolbar.bmp 64.
  const Case cases[] = {{1033, 7003, 5}, {1041, 7003, 64}, {1033, 7004, 5}, {1041, 7004, 5}, {1033, 7005, 0}};
  for (const Case& c : cases) {
    AfxSetUILanguage(c.lang);
    EXPECT_EQ(BitmapWidth(c.id), c.width) << c.lang << " " << c.id;
  }
  AfxSetUILanguage(1033);
}

std::vector<std::string> g_opened;
BOOL Record(LPCTSTR target) {
  g_opened.emplace_back(target);
  return TRUE;
}

TEST(Lookup, TheOpenerHookSeesTheTargets) {
  AfxSetDesktopOpenerHook(Record);
  EXPECT_TRUE(AfxOpenWithDesktop("/tmp/help.html"));
  EXPECT_FALSE(AfxOpenWithDesktop(""));
  AfxSetDesktopOpenerHook(nullptr);
  EXPECT_EQ(g_opened, (std::vector<std::string>{"/tmp/help.html"}));
}

std::vector<std::string> g_boxes;
int RecordBox(LPCTSTR text, LPCTSTR, UINT) {
  g_boxes.emplace_back(text ? text : "");
  return IDOK;
}

// A manual page goes to the desktop's opener as an address, with its section after "#" and
// the name's blank escaped; a missing page, or an opener that ends without a program that took
// the page (no browser), is told once in a message box that names the file.
TEST(Lookup, TheManualPageOpensAtItsSectionOrABoxSaysItCouldNot) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zep_manual_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string page = (dir / "My Manual.html").string(), address = "file://" + dir.string() + "/My%20Manual.html";
  std::ofstream(page) << "<html><body><h2 id=\"index\">Index</h2></body></html>";
  AfxSetMessageBoxHook(RecordBox);
  const struct {
    const char* what;
    std::string file;
    const char* anchor;
    int openerExit;
    std::string opened;  // empty: the opener is not started
    bool told;
  } cases[] = {
      {"the index", page, "index", 0, address + "#index", false},
      {"the start", page, nullptr, 0, address, false},
      {"no browser", page, "index", 3, address + "#index", true},
      {"a missing page", (dir / "Gone.html").string(), nullptr, 0, "", true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const zep::testing::StandInOpener opener((dir / ("opener" + std::to_string(n++))).string(), c.openerExit);
    g_boxes.clear();
    EXPECT_EQ(AfxOpenHelpPage(c.file.c_str(), c.anchor), c.opened.empty() ? FALSE : TRUE);
    // The opener runs on its own; what it ended with comes through the event loop.
    std::vector<std::string> lines;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until && (c.told ? g_boxes.empty() : lines.size() < (c.opened.empty() ? 0u : 1u))) {
      AfxProcessEvents(20);
      lines = opener.Lines();
    }
    // Long enough for an opener that ended to be heard of.
    for (const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300); std::chrono::steady_clock::now() < settle;)
      AfxProcessEvents(10);
    EXPECT_EQ(opener.Lines(), c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    ASSERT_EQ(g_boxes.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_NE(g_boxes[0].find("The manual could not be opened"), std::string::npos) << g_boxes[0];
      EXPECT_NE(g_boxes[0].find(c.file), std::string::npos) << g_boxes[0];
    }
  }
  AfxSetMessageBoxHook(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
