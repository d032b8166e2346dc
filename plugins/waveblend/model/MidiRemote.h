// The mixer played from MIDI controllers: every assignable parameter of every strip may be bound
// to one control change (input port, channel, controller) and switched on. CMidiRemote holds the
// assignments of the mixer's strips, keeps them in the remote library "wvblrc.stg" (the last set
// and any number of named sets, each with the names of the input ports it was made with), turns
// the switched-on ones into a lookup table and applies incoming control changes to the mixer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/MPHost.h"
#include "platform/com/StorageInterfaces.h"
#include "plugins/waveblend/model/MixerTypes.h"

namespace zep::mixer {

class CMixer;

// What the remote needs of its document.
class RemoteSite {
 public:
  virtual ~RemoteSite() = default;
  // The host's remote mode (1 MIDI controllers); false when the host does not tell.
  virtual bool RemoteMode(int* mode) = 0;
  // The current MIDI input ports: id and name.
  virtual std::vector<std::pair<int, std::string>> BuildMidiPortList() = 0;
  // The library's file ("" when there is none).
  virtual std::string RemoteLibraryPath() = 0;
  virtual void SuspendUpdates() {}
  virtual void ResumeUpdates() {}
};

struct CMidiRemoteAssign {
  int32_t port = 0;  // input port id, 0 none
  uint8_t channel = 0;
  uint8_t controller = 0;
  int32_t on = 0;
  uint32_t code = 0;
  int32_t send = 0;
};

struct CMidiRemoteUnit {
  std::vector<CMidiRemoteAssign> params;
};

struct CMidiRemoteKind {
  MixerUnitAddress address{};
  int row = 0;
  std::vector<CMidiRemoteUnit> units;
  std::vector<CMidiRemoteUnit> surplus;  // read from the library beyond the strips there are
  std::string Tag() const;
};

// The elements of a stored set as the library held them: its streams and storages by name.
struct StoredTree;

class CMidiRemote {
 public:
  CMidiRemote(CMixer* mixer, RemoteSite* site);
  ~CMidiRemote();
  CMidiRemote(const CMidiRemote&) = delete;
  CMidiRemote& operator=(const CMidiRemote&) = delete;

  void Reload(bool all);
  void SetEnabled(int mode) { m_enabled = mode == 1; }
  bool Enabled() const { return m_enabled; }
  void BuildDefaults();
  void CopyFrom(const CMidiRemote* source);
  void Clear();
  int BuildLookup();
  HRESULT ProcessInput(IMPEventListLocal* events);

  int GetKindCount() const { return static_cast<int>(m_kinds.size()); }
  bool GetAssignment(int kind, int strip, int param, CMidiRemoteAssign* copy) const;
  bool SetAssignment(int kind, int strip, int param, const CMidiRemoteAssign& value);
  const std::vector<CMidiRemoteKind>& Kinds() const { return m_kinds; }
  // The strip's name as the mixer shows it ("" when there is none).
  std::string GetStripName(int kind, int strip) const;
  // The string id of a parameter's name: an EFF return's sends to itself and to the returns
  // before it read kNoParamName; 0 when the parameter does not exist.
  UINT GetParamNameId(int kind, int strip, int param) const;
  static constexpr UINT kNoParamName = 32933;
  const std::string& SetName() const { return m_setName; }
  void SetSetName(const std::string& name) { m_setName = name; }

  // The library.
  bool LoadLatest(bool all);
  bool SaveLatest(bool all);
  std::vector<std::string> ListSets() const;
  void LoadSet(const std::string& name);
  struct ListEdit {
    bool remove;
    std::string name;
  };
  std::string ApplyListEdits(const std::vector<ListEdit>& edits);
  bool Compact();

  // The defaults of a kind's parameters: {code, send, controller}.
  struct ParamDefault {
    uint32_t code;
    int send;
    uint8_t controller;
  };
  static const std::vector<ParamDefault>& Row(int row);

 private:
  void BuildDefaultsLocked();
  CMidiRemoteUnit DefaultUnit(int row, int strip) const;
  void ReadSet(const StoredTree& set, bool all);
  HRESULT WriteSet(IStorage* parent, const std::string& name, bool all);
  // The last set and its name as the library file holds them, read again only when the file
  // changed since (null when it does not open); a write of ours forgets the copy.
  struct LibraryCopy;
  const LibraryCopy* ReadLibrary(const std::string& path);
  void ForgetLibrary();

  std::recursive_mutex m_lock;
  CMixer* m_mixer;
  RemoteSite* m_site;
  bool m_enabled = false;
  std::vector<CMidiRemoteKind> m_kinds;
  struct Target {
    MixerUnitAddress address;
    uint32_t code;
    int send;
  };
  std::map<uint64_t, std::vector<Target>> m_lookup;
  std::unique_ptr<LibraryCopy> m_library;
  std::string m_setName = "----------";
};

}  // namespace zep::mixer
