// Remote control of the main window by a MIDI controller: the document's host of at most one
// remote, either the generic remote (twelve assignable control changes) or the device remote of
// the K4D surface (fixed note and controller tables, a state word of the surface's modes, lights
// sent back to it). A recognised message is posted to the main window as WM_REMOTE_COMMAND
// (command code, value: 0, or 1 pressed and 2 released).
//
// Threads: input (Command 4) runs on the MIDI input thread; set-up, state and queries on the
// user-interface thread. The state word is atomic; the host's lock keeps a remote that a new
// set-up replaces alive until the input it is handling is done.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "interfaces/EngineCore.h"
#include "platform/win32/Types.h"

class CBrevanoDoc;
class ISongWindow;
struct SongEventData;

namespace zep::transport {

// The records the host and the remotes take; their sizes are checked against these.
struct RemoteSetupRecord {
  DWORD kind = 0;  // 0 none, 1 generic remote, 2 device remote
  DWORD length = 0;
  const void* data = nullptr;
};
struct RemoteInitRecord {
  CBrevanoDoc* doc = nullptr;
  ISongWindow* window = nullptr;
};
struct RemoteStateRecord {
  DWORD value = 0;
  DWORD mask = 0;  // 3 the run state, 0x80000000 the modified state
};
using RemoteInputRecord = MidiEventRecord;

inline constexpr DWORD REMOTE_NONE = 0, REMOTE_GENERIC = 1, REMOTE_DEVICE = 2;

// The generic remote's settings (profile section "Remote"), little-endian.
struct GenericRemoteSettings {
  DWORD enable = 0;   // "Enable": 0 recognises only Ctrl0
  DWORD driver = 0;   // "Driver": the song input port listened to; 0 none
  DWORD channel = 0;  // "Ch"
  WORD ctrl[12] = {};  // "Ctrl0".."Ctrl11": low byte controller number, high byte value
  BYTE unused[232] = {};
};
static_assert(sizeof(GenericRemoteSettings) == 268);

// The device remote's settings (profile section "Remote\K4D").
struct DeviceRemoteSettings {
  DWORD inDriver[4] = {};   // "In Driver%d": song input ports of the surface
  DWORD outDriver[4] = {};  // "Out Driver%d": song output ports of the surface
  DWORD mainIndex = 0;      // "Main Index": which of the four is the main port
  DWORD timeOut = 0;        // "Time Out": kept, not read
  BYTE editor[16] = {};     // "MIDI": kept, not read
};
static_assert(sizeof(DeviceRemoteSettings) == 56);

class RemoteControl {
 public:
  virtual ~RemoteControl() = default;
  virtual int Query(int code, UINT size, void* out);
  virtual int Command(int code, UINT size, const void* data);
  virtual int Init(UINT size, const void* data);
  // Without a window 0; a command 0 posts nothing and answers 1.
  virtual int Post(UINT message, WPARAM wParam, LPARAM lParam);
  // Sends an event unfiltered to a song output port; 1 when it was sent.
  virtual int Send(DWORD port, const SongEventData* event);

 protected:
  CBrevanoDoc* m_doc = nullptr;
  ISongWindow* m_window = nullptr;
};

class GenericRemote final : public RemoteControl {
 public:
  int Command(int code, UINT size, const void* data) override;
  const GenericRemoteSettings& Settings() const { return m_settings; }

 private:
  int Input(const RemoteInputRecord& r);
  GenericRemoteSettings m_settings;
};

class DeviceRemote final : public RemoteControl {
 public:
  DeviceRemote();
  int Query(int code, UINT size, void* out) override;
  int Command(int code, UINT size, const void* data) override;
  DWORD GetState() const { return m_state.load(); }
  const DeviceRemoteSettings& Settings() const { return m_settings; }

  struct Action {
    DWORD command = 0, value = 0;
    DWORD operation = 0;  // bit 0 AND the state with andMask, bit 1 OR it with orMask
    DWORD andMask = 0xFFFFFFFF, orMask = 0;
    DWORD light = 0;  // bits 16-23 a note, bits 8-15 its velocity; 0 none
  };

 private:
  int Input(const RemoteInputRecord& r);
  int State(const RemoteStateRecord& s);
  // The main output port of the surface; FALSE when "Main Index" names none of the four.
  bool MainOutput(DWORD* port) const;
  void Light(BYTE note, BYTE velocity);
  int Handle(BYTE number, BYTE value, const std::map<DWORD, DWORD>& masks, const std::map<DWORD, Action>& actions);

  DeviceRemoteSettings m_settings;
  std::atomic<DWORD> m_state{0x80000000};
  std::map<DWORD, DWORD> m_noteMasks, m_controlMasks;
  std::map<DWORD, Action> m_noteActions, m_controlActions;
};

class RemoteHost {
 public:
  // Code 0 (size of RemoteInitRecord): the document and window; 2 (RemoteSetupRecord): a new
  // remote; 3 (RemoteStateRecord) and 4 (RemoteInputRecord): to the remote, 0 without one.
  int Command(int code, UINT size, const void* data);
  // Code 1 (4 bytes): the kind; code 5 (4 bytes): the device remote's value.
  int Query(int code, UINT size, void* out);
  int SetSetup(UINT size, const RemoteSetupRecord* setup);
  DWORD GetKind() const { return m_kind.load(); }

 private:
  // A new set-up replaces the remote while the input thread may be using it.
  std::mutex m_lock;
  CBrevanoDoc* m_doc = nullptr;
  ISongWindow* m_window = nullptr;
  std::atomic<DWORD> m_kind{REMOTE_NONE};
  std::unique_ptr<RemoteControl> m_remote;
};

}  // namespace zep::transport
