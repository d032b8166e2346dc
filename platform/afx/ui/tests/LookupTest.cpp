// A module whose resources are Japanese only shows them under an English interface once it
// names Japanese as its fallback; a resource it has in English still comes first. A bitmap given
// in each language is the interface language's; one given once serves every language. The
// desktop opener's hook sees the targets instead of the desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/String.h"
#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/ShellOpen.h"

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

}  // namespace
