// CEffectPresets: the named presets of one effect in the user's preset store "wvblfx.stg", a
// compound file shared with the audio mixer's effect editors, and the effect seen as a program
// list of one program. The file is opened, exclusively, for every operation and closed again.
#pragma once

#include <vector>

#include "platform/afx/List.h"
#include "platform/afx/String.h"
#include "platform/com/Persist.h"

class CPluginManager;

// One edit of the preset list: delete the preset of that name, or save the effect under it.
struct PresetEdit {
  BOOL remove = FALSE;
  CString name;
};

namespace zep::dmohost {
// The master plug-in manager of the application's active song, or null; the shell keeps it
// current. The store is seeded from the folder of the audio mixer plug-in found there.
void SetActiveSongPlugins(CPluginManager* master);
CPluginManager* GetActiveSongPlugins();
// "<first 16>" and "<last 16>" hexadecimal digits of the class identifier's text.
void PresetStorageNames(REFCLSID clsid, CString& first, CString& second);
}  // namespace zep::dmohost

class CEffectPresets {
 public:
  // Keeps a reference to the effect, names the program "Init" and seeds the store.
  CEffectPresets(IPersistStream* effect, REFCLSID clsid);
  CEffectPresets(const CEffectPresets&) = delete;
  CEffectPresets& operator=(const CEffectPresets&) = delete;

  // The program list: one program, index 0.
  virtual int GetProgramCount();
  virtual int GetProgramNames(CStringList& names);
  virtual void SetProgramName(LPCSTR name);
  virtual void GetProgramName(CString& name);
  virtual BOOL SetProgram(int index);
  virtual int GetProgram();
  virtual ~CEffectPresets();

  // Replaces the list with the effect's stored names; leaves it when the store cannot be read.
  void ListPresets(CStringList& names);
  // TRUE when the preset's stream opened (the program then takes its name).
  BOOL LoadPreset(LPCSTR name);
  // Applies the edits in order and returns the name saved last (empty when none was).
  CString SavePresets(const std::vector<PresetEdit>& edits);

  // The store's path; with create, the folders are made as needed. Empty when there is none.
  static CString StorePath(BOOL create);
  // The shipped default store beside the audio mixer plug-in of the active song, or empty.
  static CString SeedSource();

 protected:
  // Puts the compacted copy in place of the store; a failure leaves the store as it was.
  virtual BOOL ReplaceStore(LPCSTR compacted, LPCSTR store);

 private:
  void Seed();
  void Compact(const CString& store);

  IPersistStream* m_effect = nullptr;
  CLSID m_clsid{};
  CString m_programName{"Init"};
  int m_program = 0;
};
