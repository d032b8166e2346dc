// Write batches of the registry (Registry.h): a run of changes written as one rewrite of each
// hive file they touch.
#pragma once

#include "platform/win32/Registry.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_win32)

namespace zep {

// While a batch lives, changes from every thread of the process stay in the process (its own
// reads see them) and no hive file is rewritten; the outermost batch's end (or Commit) writes
// each changed hive once, re-read first so that a change another process made meanwhile stays
// and ours go over it, and leaves a file that already holds the result as it is. Every rewrite, batched or not, reaches the disk before it replaces the
// file: a crash or a power cut leaves the old file or the new one.
class RegistryWriteBatch {
 public:
  RegistryWriteBatch();
  ~RegistryWriteBatch();
  RegistryWriteBatch(const RegistryWriteBatch&) = delete;
  RegistryWriteBatch& operator=(const RegistryWriteBatch&) = delete;
  // Ends this batch now: ERROR_SUCCESS, or the error of a hive that could not be written (its
  // changes stay in the process and go with the next write).
  LSTATUS Commit();

 private:
  bool m_open = true;
};

}  // namespace zep

ZEP_PUBLIC_END(zep_win32)
