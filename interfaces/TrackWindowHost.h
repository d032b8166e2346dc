// What the track window reaches of the program above it. The track window's library sits below
// the shell, so it finds the application object through ITrackWindowApp (a cross-cast of
// AfxGetApp()) and the song behind its views through ISongDocument (a cross-cast of the view's
// document); the shell's CBrevanoApp and CSongDocument answer them. The main frame's pen tracker
// and status line it reaches through IPenTrackerFrame (framework/view/CurveTracker.h); anything
// else it wants of the main frame it asks by the frame's command (WM_COMMAND with the command id).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

// The main frame's command that opens the window plug-in the default-window setting names
// (nothing when none is set); a double click on a MIDI block sends it.
inline constexpr UINT kOpenDefaultWindowCommand = 34200;

class CBrevanoDoc;
class CMidiPortMap;
class CPluginEnumrater;
class CSongRegistry;
class CSystemStore;
struct SongFileState;

// Texts and a progress bar in panes of the active song's status bar, blanked when it goes.
class IStatusProgress {
 public:
  virtual ~IStatusProgress() = default;
  virtual void SetText(int pane, LPCTSTR text) = 0;
  virtual void SetRange(int low, int high) = 0;
  virtual void SetPos(int pane, int position) = 0;
};

class ITrackWindowApp {
 public:
  // The open songs and the active one.
  virtual CSongRegistry* GetSongs() = 0;
  // The application's MIDI output ports, which the tone-generator column names.
  virtual CMidiPortMap* GetOutputPorts() = 0;
  // The user's position of a MIDI device (direction 0 input, 1 output), -1 when it has none;
  // the Port menus list the device ports in that order.
  virtual int GetPortOrder(int direction, int device) const = 0;
  // The registry list of plug-ins that window layouts open from; null before start-up made it.
  virtual CPluginEnumrater* GetRegisteredPlugins() = 0;
  // The system store with the tone maps; null before start-up made it.
  virtual CSystemStore* GetSystemStore() const = 0;
  // The profile's display resolution (ticks per quarter note shown).
  virtual int GetDisplayResolution() = 0;
  // A progress in the active song's status bar (else the main window's).
  virtual std::unique_ptr<IStatusProgress> CreateStatusProgress() = 0;

 protected:
  ~ITrackWindowApp() = default;
};

// A tone-generator model the data-entry database knows: its name, its maker's group (empty:
// "Others") and its identifier, the four values a port keeps per channel.
struct ToneGenModel {
  std::string name;
  std::string group;
  std::array<DWORD, 4> id{};
};

// The set-up files of the models with a detail set-up, as the data-entry database keeps them.
class IToneGenSetupFiles {
 public:
  virtual ~IToneGenSetupFiles() = default;
  // The names of the model's set-up files in its folder, in the file system's order, and the
  // name of its current one.
  virtual std::vector<std::string> List(const std::array<DWORD, 4>& model, std::string* current) = 0;
  // The file of that name in the model's folder becomes its set-up file.
  virtual void Choose(const std::array<DWORD, 4>& model, const std::string& name) = 0;
};

// Where the program keeps the tone-generator models of the active song's data-entry database;
// a tone-generator column asked to follow the program finds it, as the track window finds
// ITrackWindowApp, by a cross-cast of the application object.
class IToneGenSource {
 public:
  // The models in the database's order, those with a detail set-up, and (when `files` is given)
  // where their set-up files are listed.
  virtual void GetToneGenModels(std::vector<ToneGenModel>* models, std::vector<std::array<DWORD, 4>>* details,
                                std::unique_ptr<IToneGenSetupFiles>* files) = 0;

 protected:
  ~IToneGenSource() = default;
};

// What the block area asks of the main frame around it beyond commands.
class ITrackWindowFrame {
 public:
  // The boundary between the parameter pane and the block area moves: the parameter pane gets
  // `pixels` more (fewer when negative), the block area as many fewer.
  virtual void ResizeParamPane(int pixels) = 0;
  // The zoom button `id` (102-105) at the block area's scroll bars is enabled or greyed.
  virtual void EnableSplitterButton(UINT id, BOOL enable) = 0;

 protected:
  ~ITrackWindowFrame() = default;
};

// The window layer's document around one song, with what its file keeps for the windows.
class ISongDocument {
 public:
  virtual CBrevanoDoc& Song() = 0;
  virtual SongFileState& FileState() = 0;

 protected:
  ~ISongDocument() = default;
};
