// Feeds arbitrary bytes to EntryBank's readers: the input as a system exclusive message for the
// describer (described, stepped, typed into, listed), then standing in turn for each file they
// read: the preset editor's ".tpm" (asked to name probe messages), "Sysex.ini" (walked for
// them), the user voice and preset data files (under a fixed description), Patch.ini and the
// device ini (every voice and controller name looked up).
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/support/InputFile.h"
#include "plugins/entrybank/data/ControllerDefs.h"
#include "plugins/entrybank/data/PatchList.h"
#include "plugins/entrybank/data/Profile.h"
#include "plugins/entrybank/data/SysexDescriber.h"
#include "plugins/entrybank/data/SysexNames.h"
#include "plugins/entrybank/data/VoiceFiles.h"

namespace {

const char kDescription[] =
    "[VCE File]\nBankNum=2\n0=U\n1=V\n[U]\nMSB=0\nLSB=0\nVoiceNum=300\nReadStartPos=0\nVoiceDataSize=16\n"
    "NamePos=2\nNameSize=10\n[V]\nMSB=1\nLSB=0\nVoiceNum=70000\nReadStartPos=3\nVoiceDataSize=1\nNamePos=0\n"
    "NameSize=255\n[Preset]\nBankNum=2\n0=P\n1=Q\n[P]\nMSB=0\nLSB=0\nNamePos=1\nNameSize=8\n[Q]\nMSB=0\nLSB=1\n"
    "NamePos=0\nNameSize=4\n";

const std::vector<std::vector<BYTE>> kProbes = {
    {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
    {0x43, 0x00, 0x4C, 0x00, 0x0A, 0x02, 0x01, 0x00, 0xF7},
    {0x7E, 0x7F, 0x09, 0x01, 0xF7},
    {0x00, 0x20, 0x30, 0x40, 0xF7},
    {0xF7},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = zep::fuzz::WriteInput("entrybank", ".ini", data, size);
  if (path.empty()) return 0;
  static const std::string description = [] {
    const std::string p = zep::fuzz::SidePath("entrybank", "-voices.ini");
    if (FILE* f = std::fopen(p.c_str(), "wb")) {
      std::fwrite(kDescription, 1, sizeof kDescription - 1, f);
      std::fclose(f);
    }
    return p;
  }();
  using namespace entrybank;
  for (BYTE level : {1, 2}) {
    CSysexDescriber describer(nullptr, nullptr, level);
    std::vector<BYTE> message(data, data + size);
    for (DWORD flags : {0u, kStepUp, kStepDown}) describer.Describe(message.data(), message.size(), flags);
    describer.PageKind(message.data(), message.size());
    describer.ListValues(message.data(), message.size());
    describer.SetFromText(message.data(), message.size(), std::string(reinterpret_cast<const char*>(data), size));
  }
  CSysexFormatFile tpm(path);
  for (const auto& probe : kProbes) {
    tpm.Name(probe.data(), probe.size());
    SetProfileFile(path);
    SysexIniName(probe.data(), probe.size());
  }
  for (int program : {0, 1, 43, 44, 255}) {
    VoiceFileName(description, path, 0, 0, static_cast<BYTE>(program));
    VoiceFileName(description, path, 1, 0, static_cast<BYTE>(program));
    PresetFileName(description, path, 0, 1, static_cast<BYTE>(program));
    PresetFileName(description, path, 0, 0, static_cast<BYTE>(program));
  }
  CPatchList patches(path);
  for (int msb : {0, 1, 65, 127})
    for (int program : {0, 3, 127}) patches.VoiceName(static_cast<BYTE>(msb), 0, static_cast<BYTE>(program));
  std::vector<ControllerDef> defs;
  ReadControllerDefinitions(path, &defs);
  for (int n : {0, 1, 7, 127}) {
    ControllerName(path, static_cast<BYTE>(n));
    RpnName(path, static_cast<BYTE>(n), 0);
    NrpnName(path, static_cast<BYTE>(n), 255);
  }
  return 0;
}
