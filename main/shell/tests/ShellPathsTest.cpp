// The root of a path and the target of a link.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "main/shell/ShellPaths.h"

namespace {
using zep::shell::GetPathRoot;
using zep::shell::ResolveShellLink;

// Checks GetPathRoot against a table of paths and ResolveShellLink against real symbolic links,
// made in a temporary folder named after the process id and removed at the end.
TEST(ShellPathsTest, TheRootOfNetworkDriveAndPlainPaths) {
  struct Case {
    const char* path;
    const char* root;
  } cases[] = {
      {"\\\\server\\share\\folder\\file.amq", "\\\\server\\share\\"},
      {"//server/share/folder/file.amq", "//server/share/"},
      {"\\\\server\\share", "\\\\server\\share"},  // nothing after the share: all of it
      {"C:\\songs\\a.mid", "C:\\"},
      {"/home/user/a.mid", "/"},
      {"a.mid", "a.mid"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPathRoot(c.path), c.root) << c.path;
}

TEST(ShellPathsTest, ALinkNamesItsTargetAndAFileIsNoLink) {
  const auto dir = std::filesystem::temp_directory_path() / ("zep_links_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "sub");
  std::ofstream(dir / "sub" / "song.mid") << "x";
  // The link stores the text "sub/song.mid", which counts from the link's own folder and not from
  // the working directory.
  std::filesystem::create_symlink("sub/song.mid", dir / "relative");
  std::filesystem::create_symlink(dir / "sub" / "song.mid", dir / "absolute");
  std::string out = "left over";
  EXPECT_TRUE(ResolveShellLink((dir / "relative").string(), &out));
  // Compared in canonical form, since a relative target may come back in another spelling; the
  // absolute one below must match letter for letter.
  EXPECT_EQ(std::filesystem::canonical(out), std::filesystem::canonical(dir / "sub" / "song.mid"));
  EXPECT_TRUE(ResolveShellLink((dir / "absolute").string(), &out));
  EXPECT_EQ(out, (dir / "sub" / "song.mid").string());
  // out still holds the absolute link's target here, so the emptiness check proves that a failed
  // call clears it.
  EXPECT_FALSE(ResolveShellLink((dir / "sub" / "song.mid").string(), &out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(ResolveShellLink((dir / "missing").string(), &out));
  std::filesystem::remove_all(dir);
}

}  // namespace
