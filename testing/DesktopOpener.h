// The desktop's opener (xdg-open) stood in by a script first on PATH while the object lives:
// each call adds what it was given as a line of a file, which the test reads back. PATH is
// given back at the end. For the tests of the help commands, which hand a page to the opener.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace zep::testing {

class StandInOpener {
 public:
  // `folder`: a folder of the test's own (made when missing); the script and its file lie there.
  // `exitCode`: what the stand-in ends with (the real one ends with 3 when no program, such as a
  // browser, takes the target).
  explicit StandInOpener(const std::string& folder, int exitCode = 0) : m_told(folder + "/opened.txt") {
    std::filesystem::create_directories(folder);
    std::remove(m_told.c_str());
    const std::string script = folder + "/xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << m_told << "'\nexit " << exitCode << "\n";
    ::chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    m_hadPath = path != nullptr;
    m_path = path ? path : "";
    ::setenv("PATH", (folder + ":" + (path ? m_path : std::string("/usr/bin:/bin"))).c_str(), 1);
  }
  ~StandInOpener() {
    if (m_hadPath) ::setenv("PATH", m_path.c_str(), 1);
    else ::unsetenv("PATH");
  }
  StandInOpener(const StandInOpener&) = delete;
  StandInOpener& operator=(const StandInOpener&) = delete;

  // What the calls so far were given, one entry a call (whole lines only: a call still writing
  // is not counted).
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(m_told);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
  // The calls once there are `count` of them, or what there is after `tries` looks; `between`
  // runs before each look (the program's events, or a pause): the opener runs on its own.
  std::vector<std::string> WaitFor(size_t count, const std::function<void()>& between, int tries) const {
    std::vector<std::string> lines;
    for (int i = 0; i < tries && lines.size() < count; ++i) {
      between();
      lines = Lines();
    }
    return lines;
  }

 private:
  std::string m_told, m_path;
  bool m_hadPath = false;
};

}  // namespace zep::testing
