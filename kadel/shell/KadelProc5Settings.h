// The plug-in's user settings, kept in its own ini file "KadelProc5.ini" (section
// "Phrasewise") in $XDG_DATA_HOME (else ~/.local/share)/VELTRA/MERLUNE Common/KADEL. These are
// the settings operations of the plug-in document; they touch only the file.
#pragma once

#include "platform/afx/String.h"

class CKadelProc5Settings {
 public:
  virtual ~CKadelProc5Settings() = default;
  // The ini file's path; its folders are made first.
  static CString GetIniFilePath();
  // The folder of the plug-in module's file, ending in a separator (the module sets it when it
  // is loaded; empty before).
  static CString GetModuleFolder();
  static void SetModuleFolder(const CString& folder);
  // Makes every missing folder of a path; the result of the last creation, 0 when none.
  static int MakeFolderPath(const char* path);

  // Texts of at most 260 bytes; a null string does nothing.
  static void GetLoadPath(CString* out);
  static void GetLoadRulPath(CString* out);
  static void GetLoadLibPath(CString* out);
  static void GetReNumberWrkEvnt(int* out);
  static void GetMergeWrkBlk(int* out);
  static void GetConvertVoiceInfo(int* out);
  static void GetCombinateProcPanel(int* out);
  static void GetDefaultVelocity(int* out);
  static void GetVelocityLimit(int* out);
  static void GetVelocity(int* out);
  static void GetInitialSeparateProcess(int* out);
  static void GetBlockEventSelectionPriority(int* out);
  static void SetConvertVoiceInfo(int v);
  static void SetCombinateProcPanel(int v);
  static void SetDefaultVelocity(int v);
  static void SetVelocityLimit(int v);
  static void SetVelocity(int v);
  static void SetInitialSeparateProcess(int v);
  static void SetBlockEventSelectionPriority(int v);
};
