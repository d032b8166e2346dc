// A measurement against a JACK server, made again when the server was disturbed while it ran: a
// cycle it missed (an xrun) or began late, on a loaded machine, proves nothing about the times.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

namespace media::test {

// What one run found wrong: `wrong` whatever the server did (a silent recording is never a
// time), `wrongTimes` only where its cycles ran undisturbed; `disturbed` says how they were not.
struct Verdict {
  std::string wrong, wrongTimes, disturbed;
};

// The window of a measurement on `server` (Xruns, MaxLag in ns, ResetLag): disturbed when the
// server missed a cycle in it or began one more than `maxLagNs` late.
template <typename Server>
class XrunWindow {
 public:
  XrunWindow(Server& server, int64_t maxLagNs) : server_(server), maxLagNs_(maxLagNs) { Open(); }
  void Open() {
    xruns_ = server_.Xruns();
    server_.ResetLag();
  }
  // Empty when undisturbed, else how.
  std::string Close() const {
    const int xruns = server_.Xruns() - xruns_;
    if (xruns == 0 && server_.MaxLag() <= maxLagNs_) return "";
    std::ostringstream how;
    how << xruns << " xruns, a cycle " << static_cast<double>(server_.MaxLag()) / 1e6 << " ms late";
    return how.str();
  }

 private:
  Server& server_;
  int64_t maxLagNs_;
  int xruns_ = 0;
};

// Runs `trial()` (a Verdict) up to `tries` times, until one run is undisturbed. The result holds
// what is wrong: an undisturbed run's faults with their figures, or, when every run was
// disturbed, the last run's faults but its times, and says so. `runs` tells how many were made.
template <typename Trial>
std::string UntilUndisturbed(int tries, Trial trial, int* runs = nullptr) {
  Verdict last;
  for (int n = 0; n < tries; ++n) {
    if (runs) *runs = n + 1;
    last = trial();
    if (last.disturbed.empty()) return last.wrong + last.wrongTimes;
    std::printf("run %d disturbed: %s\n", n + 1, last.disturbed.c_str());
  }
  std::printf("the server's cycles were disturbed in every run: times not checked\n");
  return last.wrong;
}

}  // namespace media::test
