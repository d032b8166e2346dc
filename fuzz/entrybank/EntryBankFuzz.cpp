// Feeds arbitrary bytes to EntryBank's readers: the input as a system exclusive message for the
// describer (described, stepped, typed into, listed; bare and over a parameter table of every
// value type with an effect block) and as a display picture, then standing in turn for each file they
// read: the preset editor's ".tpm" (asked to name probe messages and read as dump templates),
// "Sysex.ini" (walked for them), "SysexTemplate.ini" (its template tree), the user voice and preset data files (under a fixed description), Patch.ini and the
// device ini (every voice and controller name looked up, the voice tree built).
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/support/InputFile.h"
#include "plugins/entrybank/data/ControllerDefs.h"
#include "plugins/entrybank/data/PatchList.h"
#include "plugins/entrybank/data/Profile.h"
#include "plugins/entrybank/data/SysexDescriber.h"
#include "plugins/entrybank/data/SysexNames.h"
#include "plugins/entrybank/data/SysexTemplates.h"
#include "plugins/entrybank/data/VoiceFiles.h"
#include "plugins/entrybank/pages/BitmapPicture.h"
#include "plugins/entrybank/tests/FakeTables.h"

namespace {

// Two voice banks and two preset banks at opposite extremes: U has 16-byte voices with the name
// inside them, while V pairs one-byte voices with a 255-byte name and a count of 70000, more than
// 16 bits hold. The MSB and LSB pairs here are the ones the file name lookups below ask for, so
// change both together.
const char kDescription[] =
    "[VCE File]\nBankNum=2\n0=U\n1=V\n[U]\nMSB=0\nLSB=0\nVoiceNum=300\nReadStartPos=0\nVoiceDataSize=16\n"
    "NamePos=2\nNameSize=10\n[V]\nMSB=1\nLSB=0\nVoiceNum=70000\nReadStartPos=3\nVoiceDataSize=1\nNamePos=0\n"
    "NameSize=255\n[Preset]\nBankNum=2\n0=P\n1=Q\n[P]\nMSB=0\nLSB=0\nNamePos=1\nNameSize=8\n[Q]\nMSB=0\nLSB=1\n"
    "NamePos=0\nNameSize=4\n";

// Each probe ends in 0xF7, MIDI's end of exclusive, and none carries the leading 0xF0. The last is
// the terminator alone, a message without a body.
const std::vector<std::vector<BYTE>> kProbes = {
    {0x7D, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
    {0x7D, 0x00, 0x4C, 0x00, 0x0A, 0x02, 0x01, 0x00, 0xF7},
    {0x7E, 0x7F, 0x09, 0x01, 0xF7},
    {0x00, 0x20, 0x30, 0x40, 0xF7},
    {0xF7},
};

// Members not set here stay zero through the braces. The table is written as a plain number; rows
// that need a name list get the pointer in Table's constructor.
tagPARAMDEF Def(BYTE size, BYTE min, BYTE max, BYTE type, BYTE display, INT_PTR table, const char* name) {
  tagPARAMDEF d{};
  d.size = size, d.minimum = min, d.maximum = max, d.valueType = type, d.display = display;
  d.table.value = table, d.name = name, d.unit = "u", d.factor = 3;
  return d;
}

// Groups 00 00 (every value type; names where kind 2 asks), 02 01 (an effect block) and 03 00
// (an insertion block), the effect types of both.
struct Table {
  // Holds an empty name and a null one on purpose: "Named" runs from 0 to 3, so its top value
  // lands on the null entry.
  const char* names[4] = {"A", "", "C", nullptr};
  // A row's index counts bytes, so a wide parameter is followed by nameless rows of size 0: "Four"
  // sits at 4 with fillers at 5 to 7, which puts "Indexed" at 8. The constructor patches rows 1
  // and 8 by index, so inserting a row means changing it too.
  tagPARAMDEF system[12] = {Def(1, 0, 127, 0, 1, 0, "One"),     Def(1, 0, 3, 0, 2, 0, "Named"),
                            Def(2, 0, 15, 1, 1, 0, "Nibbles"),  Def(0, 0, 15, 0, 0, 0, ""),
                            Def(4, 0, 15, 3, 1, 0, "Four"),     Def(0, 0, 15, 0, 0, 0, ""),
                            Def(0, 0, 15, 0, 0, 0, ""),         Def(0, 0, 15, 0, 0, 0, ""),
                            Def(3, 0, 2, 5, 2, 0, "Indexed"),   Def(0, 0, 0, 0, 0, 0, ""),
                            Def(0, 0, 9, 0, 0, 0, ""),          Def(8, 0, 127, 0, 1, 0, "DISPLAY LETTER")};
  // Adds value types 2 and 4, which the system rows lack; together they cover 0 to 5.
  tagPARAMDEF reverb[5] = {Def(2, 0, 127, 2, 1, 0, "Type MSB"), Def(0, 0, 127, 0, 0, 0, ""),
                           Def(1, 0, 127, 0, 7, 0, "Parameter 1"), Def(2, 0, 127, 4, 1, 0, "Param 2 MSB"),
                           Def(0, 0, 127, 0, 0, 0, "")};
  // The 3 in every row matches the key of the second entry in typeLists, as the 0 in the reverb
  // rows matches the first.
  tagPARAMDEF insertion[4] = {Def(2, 0, 127, 2, 1, 3, "Type MSB"), Def(0, 0, 127, 0, 0, 3, ""),
                              Def(1, 0, 127, 0, 7, 3, "Parameter 1"), Def(2, 0, 127, 4, 1, 3, "Param 2")};
  tagEFFECTPARAM params[2] = {};
  tagTYPEPARAMS types[2] = {};
  tagPARAMGROUP groups[3] = {};
  // Held by one AddRef for the life of the process, since the one Table is static.
  entrybank::test::FakeVoiceTable* voices = new entrybank::test::FakeVoiceTable;
  Table() {
    // The groups, types and voices all point into this object's own arrays, so a Table must stay
    // where it was built: a copy would still point into the first one.
    system[1].table.names = names, system[1].factor = 3;
    system[8].table.names = names, system[8].factor = 3;
    // The range starts below the first index of names, so -5 to -1 have no entry to show.
    params[0].minimum = -5, params[0].maximum = 3, params[0].usage = 1, params[0].display = 2;  // names 0..3
    params[0].table = reinterpret_cast<INT_PTR>(names), params[0].name = "E", params[0].unit = "";
    // 16000 is 125 * 128, too large for a single 7-bit data byte; the factor of 0 differs from the
    // 3 that Def gives.
    params[1].maximum = 16000, params[1].usage = 2, params[1].display = 4, params[1].factor = 0;
    // The last number is how many of params the type uses: T0 has both, T1 just the first, so the
    // second parameter has no definition under T1.
    types[0] = {0, 0, 0, "T0", params, 2};
    types[1] = {1, 0, 0, "T1", params, 1};
    // The closing counts must equal the lengths of the arrays above.
    groups[0] = {0, 0, 0, 0, 0, system, 12};
    groups[1] = {2, 2, 1, 1, 0, reverb, 5};
    groups[2] = {3, 3, 0, 0, 0, insertion, 4};
    voices->AddRef();
    voices->groups = groups;
    voices->groupCount = 3;
    voices->groupNames = {u"S", u"R", u"I"};
    voices->typeLists = {{0, types, 2}, {3, types, 2}};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = zep::fuzz::WriteInput("entrybank", ".ini", data, size);
  if (path.empty()) return 0;
  // Written once per process, as the text is fixed; the size leaves out the literal's closing
  // zero. The path is returned even if the file could not be opened.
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
    // A copy, because the describer takes a writable pointer and the fuzzer's input must stay
    // unchanged. Whatever one call changes is what the next one gets.
    std::vector<BYTE> message(data, data + size);
    for (DWORD flags : {0u, kStepUp, kStepDown}) describer.Describe(message.data(), message.size(), flags);
    describer.PageKind(message.data(), message.size());
    describer.ListValues(message.data(), message.size());
    // The explicit length keeps zero bytes inside the typed text.
    describer.SetFromText(message.data(), message.size(), std::string(reinterpret_cast<const char*>(data), size));
  }
  static Table table;
  CSysexDescriber withTable(nullptr, table.voices, 2);
  std::vector<BYTE> message(data, data + size);
  for (DWORD flags : {0u, kStepUp, kStepDown}) withTable.Describe(message.data(), message.size(), flags);
  withTable.PageKind(message.data(), message.size());
  withTable.ListValues(message.data(), message.size());
  withTable.SetFromText(message.data(), message.size(), std::string(reinterpret_cast<const char*>(data), size));
  CBitmapPicture picture;
  // Reads the message as the describer calls left it, not the raw input; its length is still the
  // input's.
  picture.Read(message.data(), message.size());
  picture.ReverseAll();
  picture.Write(message.data(), message.size());
  // The last argument runs from 0 to 96: 200 input bytes give 200 % 97 = 6, and a multiple of 97
  // gives 0.
  for (int depth : {1, 16, 24, 32}) picture.FromBits(message, depth, 1, static_cast<int>(size % 97));
  CSysexFormatFile tpm(path);
  for (const auto& probe : kProbes) {
    tpm.Name(probe.data(), probe.size());
    // SysexIniName takes no path, so the profile file is set first; the template reader below
    // needs the same.
    SetProfileFile(path);
    SysexIniName(probe.data(), probe.size());
  }
  TemplateList templates;
  CSysexRequestTemplates().Build(path, &templates);
  SetProfileFile(path);
  // Gets the list that Build has already been given, so the two readers share one result.
  CSysexTemplateFile().Read(&templates);
  for (int program : {0, 1, 43, 44, 255}) {
    // Bank 0 0 is U and 1 0 is V; for presets, 0 1 is Q and 0 0 is P.
    VoiceFileName(description, path, 0, 0, static_cast<BYTE>(program));
    VoiceFileName(description, path, 1, 0, static_cast<BYTE>(program));
    PresetFileName(description, path, 0, 1, static_cast<BYTE>(program));
    PresetFileName(description, path, 0, 0, static_cast<BYTE>(program));
  }
  CPatchList patches(path);
  VoiceItemList tree;
  patches.BuildTree(&tree);
  for (int msb : {0, 1, 65, 127})
    for (int program : {0, 3, 127}) patches.VoiceName(static_cast<BYTE>(msb), 0, static_cast<BYTE>(program));
  std::vector<ControllerDef> defs;
  ReadControllerDefinitions(path, &defs);
  for (int n : {0, 1, 7, 127}) {
    ControllerName(path, static_cast<BYTE>(n));
    RpnName(path, static_cast<BYTE>(n), 0);
    // 255 lies above 127, the largest MIDI data byte.
    NrpnName(path, static_cast<BYTE>(n), 255);
  }
  return 0;
}
