// The remote-control set-ups, one per remote mode: the generic MIDI remote (kind 1, 268 bytes:
// enabled, input port, channel, twelve 16-bit assignments) and the mixing-studio surface (kind 2,
// 56 bytes: four input and four output ports, main index, time-out, its MIDI component's class),
// read from the profile at start-up and written back only when a set-up is stored.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

class CWinApp;
class CMidiPortMap;

inline constexpr int REMOTE_NONE = 0, REMOTE_MIDI = 1, REMOTE_K4D = 2;
inline constexpr int kRemoteMidiLength = 268, kRemoteK4DLength = 56;

struct RemoteSetup {
  int kind = 0;
  int length = 0;
  BYTE* data = nullptr;  // owned by the set-ups
};

class CRemoteSetups {
 public:
  // Reads every kind from the profile; writes nothing, so port names of ports absent now stay.
  void Load(CWinApp& app, const CMidiPortMap* inputs, const CMidiPortMap* outputs);
  // Kind 0: the mode in use. FALSE when none of that kind is stored.
  BOOL Get(RemoteSetup* out, int kind) const;
  // Stores a copy, writes it to the profile and makes its kind the mode in use.
  BOOL Set(CWinApp& app, const RemoteSetup& record, const CMidiPortMap* inputs, const CMidiPortMap* outputs);
  int Mode() const { return m_mode; }

 private:
  void Store(const RemoteSetup& record);
  std::map<int, std::vector<BYTE>> m_setups;
  int m_mode = REMOTE_MIDI;
};

// Whether a stored port name names this port: the same length, letters compared in either case.
bool SamePortName(const std::string& stored, const std::string& port);
// The number of the port of that name in the map, -1 when none; its name, empty when none.
int FindPortByName(const CMidiPortMap* map, const char* name);
std::string PortNameOf(const CMidiPortMap* map, int number);
