// Opening a JACK client without meeting another process's client of the same name.
//
// A JACK client's notification socket lies in one folder for every server of the user, named by
// the client alone: two processes that open clients of one name at the same moment, each on a
// server of its own, take each other's socket, and one of the opens fails (or joins the other's
// server). So an open of a name waits for any other open of that name on this machine: a lock
// file per name, among the user's JACK clients, held while jack_client_open runs. The folder is
// the one the JACK server names of the tests are locked in ($TMPDIR or /tmp, zep-jack-<uid>).
#pragma once

#include <fcntl.h>
#include <jack/jack.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace media {

inline jack_client_t* OpenJackClient(const char* name, jack_options_t options, jack_status_t* status) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/zep-jack-" + std::to_string(getuid());
  mkdir(folder.c_str(), 0700);
  // Without the lock (a folder we may not write) the open goes ahead as it would alone.
  const int lock = open((folder + "/client-" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock >= 0) {
    while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  jack_client_t* client = jack_client_open(name, options, status);
  if (lock >= 0) close(lock);
  return client;
}

}  // namespace media
