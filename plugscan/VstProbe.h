// Plug-in modules are opened in a helper process (zepvstprobe) so that a module that crashes or
// hangs while it is opened takes only the helper with it. One helper serves a whole scan; a
// failed one is replaced for the next module.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/vst/Aeffect.h"

// What the scanner learns of a plug-in when it is opened.
struct VstFacts {
  int32_t numInputs = 0;
  int32_t numOutputs = 0;
  int32_t flags = 0;
  int32_t realQualities = 0;
  int32_t offQualities = 0;
  int32_t uniqueID = 0;
};

enum class ProbeOutcome {
  Opened,   // facts read
  Refused,     // the module did not load, or gave no effect or not a plug-in: dropped quietly
  NotAPlugin,  // the module loads but has no plug-in entry point: dropped quietly
  Failed,   // the module crashed or did not answer in time
};

class CVstProbeClient {
 public:
  CVstProbeClient(std::string helperPath, int timeoutMs);
  CVstProbeClient(const CVstProbeClient&) = delete;
  CVstProbeClient& operator=(const CVstProbeClient&) = delete;
  ~CVstProbeClient();

  ProbeOutcome Probe(const std::string& modulePath, VstFacts* facts);

 private:
  bool Start();
  void Stop(bool kill);

  std::string m_helper;
  int m_timeoutMs;
  pid_t m_pid = -1;
  int m_socket = -1;
  std::string m_pending;  // bytes read past the last answer
};

// The host callback a plug-in is given while the scanner opens it: the host's version, vendor
// and product, and the module's folder (ending with two separators) while it is being opened
// from a path shorter than 259 characters; 0 for anything else.
zep::vst::VstIntPtr VstScanHostCallback(zep::vst::AEffect* effect, int32_t opcode, int32_t index,
                                        zep::vst::VstIntPtr value, void* ptr, float opt);

// The helper's side: answers every path line read from `fd` until the peer closes it.
int RunVstProbeHelper(int fd);
