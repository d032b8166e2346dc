// The tone-generator models the installed databases describe, and each model's detail set-up
// (its set-up file and how many of it may sound at once), kept for the user across songs.
#pragma once

#include <string>
#include <vector>

#include "interfaces/Database.h"

namespace entrybank {

struct ToneGeneratorModel {
  std::string name;
  GUID id{};  // the four values a port keeps per channel
  std::string key;  // its key below HKEY_LOCAL_MACHINE
};

// Every database registered under HKEY_LOCAL_MACHINE "Software\Veltra\CustomDB" names the
// models it describes as subkeys of its class key, each with its identity in "DeviceID" and,
// for a model with a detail set-up, the extension of its set-up files in "Extension" and the
// installed set-up file in "SetupFile"; entries without a readable identity are left out.
std::vector<ToneGeneratorModel> ReadToneGeneratorModels();

// The detail records of IDatabaseData for any identity; HKEY_CURRENT_USER keeps them.
HRESULT GetDetailRecord(const GUID& key, DWORD size, void* record);
HRESULT SetDetailRecord(const GUID& key, DWORD size, const void* record);

}  // namespace entrybank
