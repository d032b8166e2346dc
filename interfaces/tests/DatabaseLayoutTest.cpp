// Layout of the data-entry database records on 64-bit targets: the field order of the 32-bit
// protocol with full-width pointers, packed records without gaps, and the interface slots.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "interfaces/Database.h"
#include "interfaces/tests/Slots.h"

namespace {

// A 32-bit build stops here. With four-byte pointers the offsets behind a pointer would move, and
// the tables below would fail row after row although no record had changed: ADGROUP.count, for
// one, would sit at 6 instead of 10.
static_assert(sizeof(void*) == 8, "the pinned offsets are those of 64-bit targets");

// A size is a multiple of its type's alignment, so an odd size such as 21 holds only while the
// record is packed. The last byte is bulk, pinned at offset 20 below.
static_assert(sizeof(SysexTransferParams) == 21);  // no pointers: the 32-bit Windows size
// 20 is no multiple of eight: a member that brought eight-byte alignment into this record would
// round the size up to 24 and break the build here.
static_assert(sizeof(PluginDatabaseInfo) == 20);

// One row of the layout table. The measured and the pinned number are both size_t, the type
// offsetof and sizeof yield, so offsets and whole sizes can share the table.
struct FieldCase {
  // Printed when the row fails, and the only hint which field moved, so it has to name record and
  // field.
  const char* name;
  size_t actual;
  size_t expected;
};

// An offset row pins the total width of what stands before the field, and a size row pins the
// tail, padding included. A field added, widened or repacked therefore shows at the next pinned
// row of its record. When a record changes on purpose, whatever exchanges it has to be rebuilt
// with the same layout before the numbers here are changed.
TEST(DatabaseLayout, RecordOffsetsArePinned) {
  // Both kinds of record are mixed here. ADGROUP is packed: presets starts at 2, its eight bytes
  // end at 10 where count follows, name starts at 12 and ends the record at 20; natural alignment
  // would have put presets at 8. VENTRY has its pointers on multiples of eight (8 and 16) and ends
  // at 24. For fields inside the embedded event two offsets are added: event at 48 plus length at
  // 48 within tagMPEVENT gives 96.
  const FieldCase cases[] = {
      {"REQ.flags", offsetof(DatabaseRequest, flags), 16},
      {"REQ.id", offsetof(DatabaseRequest, id), 24},
      {"REQ.event", offsetof(DatabaseRequest, event), 48},
      {"REQ.event.length", offsetof(DatabaseRequest, event) + offsetof(tagMPEVENT, length), 96},
      {"REQ.event.bytes", offsetof(DatabaseRequest, event) + offsetof(tagMPEVENT, bytes), 104},
      {"REQ.key", offsetof(DatabaseRequest, key), 128},
      {"REQ.name", offsetof(DatabaseRequest, name), 136},
      {"REQ.icon", offsetof(DatabaseRequest, icon), 144},
      {"REQ size", sizeof(DatabaseRequest), 152},
      {"DESC.device", offsetof(DeviceDatabaseDescriptor, device), 48},
      {"DESC.deviceIni", offsetof(DeviceDatabaseDescriptor, deviceIni), 64},
      {"DESC.voiceDefinition", offsetof(DeviceDatabaseDescriptor, voiceDefinition), 72},
      {"DESC.userVoiceFile", offsetof(DeviceDatabaseDescriptor, userVoiceFile), 80},
      {"DESC.gmLevel", offsetof(DeviceDatabaseDescriptor, gmLevel), 88},
      {"DESC.pluginSelection", offsetof(DeviceDatabaseDescriptor, pluginSelection), 89},
      {"DESC size", sizeof(DeviceDatabaseDescriptor), 96},
      {"XFER.gmLevel", offsetof(SysexTransferParams, gmLevel), 8},
      {"XFER.timeOut", offsetof(SysexTransferParams, timeOut), 10},
      {"XFER.reqTime", offsetof(SysexTransferParams, reqTime), 14},
      {"XFER.dumpInterval", offsetof(SysexTransferParams, dumpInterval), 18},
      {"XFER.bulk", offsetof(SysexTransferParams, bulk), 20},
      {"ADPRESET.name", offsetof(ADPreset, name), 10},
      {"ADPRESET size", sizeof(ADPreset), 18},
      {"ADGROUP.firstKey", offsetof(ADPresetGroup, firstKey), 1},
      {"ADGROUP.presets", offsetof(ADPresetGroup, presets), 2},
      {"ADGROUP.count", offsetof(ADPresetGroup, count), 10},
      {"ADGROUP.name", offsetof(ADPresetGroup, name), 12},
      {"ADGROUP size", sizeof(ADPresetGroup), 20},
      {"VENTRY.name", offsetof(tagVOICEENTRY, name), 8},
      {"VENTRY.child", offsetof(tagVOICEENTRY, child), 16},
      {"VENTRY size", sizeof(tagVOICEENTRY), 24},
      {"VNODE.entries", offsetof(tagVOICENODE, entries), 16},
      {"VNODE.count", offsetof(tagVOICENODE, count), 24},
      {"VNODE size", sizeof(tagVOICENODE), 32},
      {"KEYBLOCK.data", offsetof(tagKEYPARAMBLOCK, data), 4},
      {"KEYBLOCK.count", offsetof(tagKEYPARAMBLOCK, count), 12},
      {"KEYBLOCK size", sizeof(tagKEYPARAMBLOCK), 13},
      {"DRUMKEY.blocks", offsetof(tagDRUMKEY, blocks), 8},
      {"DRUMKEY size", sizeof(tagDRUMKEY), 17},
      {"DRUMKIT.msb", offsetof(tagDRUMKIT, msb), 8},
      {"DRUMKIT.firstKey", offsetof(tagDRUMKIT, firstKey), 11},
      {"DRUMKIT.keys", offsetof(tagDRUMKIT, keys), 12},
      {"DRUMKIT.keyCount", offsetof(tagDRUMKIT, keyCount), 20},
      {"DRUMKIT size", sizeof(tagDRUMKIT), 21},
      {"RVOICE.name", offsetof(tagRANGEVOICE, name), 8},
      {"RVOICE.program", offsetof(tagRANGEVOICE, program), 16},
      {"RVOICE size", sizeof(tagRANGEVOICE), 24},
      {"PRANGE.name", offsetof(tagPROGRAMRANGE, name), 8},
      {"PRANGE.voices", offsetof(tagPROGRAMRANGE, voices), 16},
      {"PRANGE.count", offsetof(tagPROGRAMRANGE, count), 24},
      {"PRANGE size", sizeof(tagPROGRAMRANGE), 32},
      {"VRANGE.name", offsetof(tagVOICERANGE, name), 8},
      {"VRANGE.programs", offsetof(tagVOICERANGE, programs), 16},
      {"VRANGE.programCount", offsetof(tagVOICERANGE, programCount), 24},
      {"VRANGE size", sizeof(tagVOICERANGE), 32},
      {"PARAMDEF.display", offsetof(tagPARAMDEF, display), 5},
      {"PARAMDEF.table", offsetof(tagPARAMDEF, table), 6},
      {"PARAMDEF.factor", offsetof(tagPARAMDEF, factor), 14},
      {"PARAMDEF.defaultValue", offsetof(tagPARAMDEF, defaultValue), 19},
      {"PARAMDEF.name", offsetof(tagPARAMDEF, name), 23},
      {"PARAMDEF.unit", offsetof(tagPARAMDEF, unit), 31},
      {"PARAMDEF size", sizeof(tagPARAMDEF), 39},
      {"PARAMGROUP.defs", offsetof(tagPARAMGROUP, defs), 5},
      {"PARAMGROUP.count", offsetof(tagPARAMGROUP, count), 13},
      {"PARAMGROUP size", sizeof(tagPARAMGROUP), 15},
      {"EFFECTPARAM.table", offsetof(tagEFFECTPARAM, table), 6},
      {"EFFECTPARAM.factor", offsetof(tagEFFECTPARAM, factor), 14},
      {"EFFECTPARAM.name", offsetof(tagEFFECTPARAM, name), 20},
      {"EFFECTPARAM.unit", offsetof(tagEFFECTPARAM, unit), 28},
      {"EFFECTPARAM size", sizeof(tagEFFECTPARAM), 36},
      {"TYPEPARAMS.name", offsetof(tagTYPEPARAMS, name), 3},
      {"TYPEPARAMS.params", offsetof(tagTYPEPARAMS, params), 11},
      {"TYPEPARAMS.count", offsetof(tagTYPEPARAMS, count), 19},
      {"TYPEPARAMS size", sizeof(tagTYPEPARAMS), 20},
      {"BULK.addresses", offsetof(tagBULKBLOCK, addresses), 6},
      {"BULK.count", offsetof(tagBULKBLOCK, count), 14},
      {"BULK size", sizeof(tagBULKBLOCK), 16},
      {"SETUPFILE.path", offsetof(DatabaseSetupFile, path), 16},
      {"SETUPFILE.extension", offsetof(DatabaseSetupFile, extension), 24},
      {"SETUPFILE size", sizeof(DatabaseSetupFile), 32},
      {"MAXIMUM.maximum", offsetof(DatabaseMaximum, maximum), 16},
      {"MAXIMUM size", sizeof(DatabaseMaximum), 17},
      {"DETAILLIST.count", offsetof(DatabaseDetailList, count), 8},
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run lists all the moved
  // fields of a record and the first of them points to the change.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// Callers built apart reach a COM method by its position in the virtual table, not by its name, so
// a reordered declaration would still compile and then call the wrong method. Slots 0 to 2 belong
// to IUnknown, hence 3 for the first method of an interface. The rows are samples: a method
// inserted ahead of GetADPresetTable moves it from 9 to 10 and is caught, while one appended
// behind the last listed method leaves the numbers alone.
TEST(DatabaseLayout, InterfaceSlotsKeepTheirOrder) {
  const struct {
    // The bare method name without its interface, which is enough while no two rows share a name.
    const char* name;
    size_t actual;
    size_t expected;
  } cases[] = {
      {"Connect", Slot(&IDatabaseManager::Connect), 3},
      {"GetName", Slot(&IDatabaseManager::GetName), 5},
      {"GetPageClass", Slot(&IDatabaseManager::GetPageClass), 6},
      {"NotifyChange", Slot(&IDatabaseManager::NotifyChange), 7},
      {"GetCurrentEvent", Slot(&IDatabaseManager::GetCurrentEvent), 8},
      {"EnumControllers", Slot(&IDatabaseManager::EnumControllers), 9},
      {"GetHeadPosition", Slot(&IDatabaseRecordEnum::GetHeadPosition), 3},
      {"GetAt", Slot(&IDatabaseRecordEnum::GetAt), 6},
      {"GetUseDataLsb", Slot(&IParameterRangeInfo::GetUseDataLsb), 4},
      {"GetTransferParams", Slot(&IDeviceDatabase::GetTransferParams), 3},
      {"GetPluginDatabases", Slot(&IDeviceDatabase::GetPluginDatabases), 8},
      {"GetADPresetTable", Slot(&IDeviceDatabase::GetADPresetTable), 9},
      {"IsVoiceDefined", Slot(&IDeviceDatabase::IsVoiceDefined), 11},
      {"IsDrumVoice", Slot(&IDeviceDatabase::IsDrumVoice), 12},
      {"SetSelectedPlugins", Slot(&IDeviceDatabase::SetSelectedPlugins), 15},
      {"SelectDatabase", Slot(&IDeviceDatabaseSelect::SelectDatabase), 3},
      {"RegisterWindow", Slot(&IDatabasePageLink::RegisterWindow), 3},
      {"GetPath", Slot(&IDatabasePageLink::GetPath), 6},
      {"GetStoredEvent", Slot(&IDatabasePageLink::GetStoredEvent), 9},
      {"GetSelectedPlugins", Slot(&IDatabasePageLink::GetSelectedPlugins), 10},
      {"GetParamGroups", Slot(&IDeviceVoiceTable::GetParamGroups), 5},
      {"GetTypeParams", Slot(&IDeviceVoiceTable::GetTypeParams), 8},
      {"GetVoiceTree", Slot(&IDeviceVoiceTable::GetVoiceTree), 9},
      {"GetFallbackKind", Slot(&IDeviceVoiceTable::GetFallbackKind), 10},
      {"GetDrumKits", Slot(&IDeviceVoiceTable::GetDrumKits), 11},
      {"GetInfo", Slot(&IZVPluginDatabase::GetInfo), 5},
      {"GetVoiceRanges", Slot(&IZVPluginDatabase::GetVoiceRanges), 6},
      {"GetData", Slot(&IDatabaseData::GetData), 3},
      {"SetData", Slot(&IDatabaseData::SetData), 4},
  };
  // An inserted method shows as a run of failures within one interface, each one slot too high,
  // beginning at the first listed method behind it.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// Writes a GUID in the registry's form, with braces and capital digits. The first three fields are
// printed as numbers and Data4 byte by byte, its first two bytes forming the fourth group. The
// fixed widths keep leading zeros, as in the 06 that opens the last group of
// IID_IDatabasePageLink.
std::string Text(const GUID& g) {
  // The text takes 38 characters (32 digits, four hyphens, two braces) and the terminating null
  // makes 39, so 40 is enough.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                g.Data4[5], g.Data4[6], g.Data4[7]);
  // The conversion to std::string copies the characters, so the result outlives the local buffer.
  return buf;
}

// An identifier is declared as eleven separate numbers, where a slip is hard to see; compared as
// text, the whole value is checked in the form the registry shows. The DBPATH_ identifiers are
// held to the same rule as the classes and interfaces.
TEST(DatabaseLayout, ClassAndInterfaceIdsMatchTheirRegistryText) {
  // The rows hold references to the constants themselves, not copies. The expected text needs
  // capital hex digits and the braces, because the comparison is exact as to case.
  const struct { const GUID& id; const char* text; } cases[] = {
      {IID_IDatabaseRecordEnum, "{EB2384F4-EA97-4D6F-9B2B-28EBE37FF4F0}"},
      {IID_IParameterRangeInfo, "{C73C3697-6F15-49B0-8845-6DB66E0C7D50}"},
      {IID_IDatabasePageLink, "{AC6D5F1B-455D-49B9-B704-068FBA766363}"},
      {IID_IDeviceDatabase, "{762F9F0A-2CCB-458F-B4CC-A1A245513901}"},
      {IID_IDeviceDatabaseSelect, "{1ED5D497-81DC-4841-9E1D-9447BB8E2F1D}"},
      {IID_IDeviceVoiceTable, "{3F7BC3DA-E391-482D-A895-DA0736BA02F1}"},
      {IID_IZVPluginDatabase, "{77C811C0-7A15-11D5-9A32-0090CC00AE80}"},
      {CLSID_DatabaseManager, "{9815CF9D-B24E-40E8-8450-9B63E8BF9C89}"},
      {CLSID_VoicePage, "{909CE05E-C221-4636-8F73-219DC75D7EA5}"},
      {CLSID_SysexTemplatePage, "{7A738FDD-19F5-4B6B-B6CD-F86BCF60761C}"},
      {CLSID_ControllerPage, "{99E3076F-F320-4807-BA5A-F788A8694864}"},
      {CLSID_SysexDataPage, "{E24C07DE-E08C-4D69-BBF2-452C45017A5F}"},
      {CLSID_ADPresetPage, "{D1D05E68-AFFC-475B-87E8-9AB4DFE2E392}"},
      {CLSID_LetterPage, "{C47AAFA0-EA62-4523-A0C4-A223DC17B1CD}"},
      {CLSID_BitmapPage, "{1014E03B-AC60-428E-828A-4C6170FB3BFB}"},
      {CLSID_UnivNonRealPage, "{C34B32BC-BDDF-474A-9E8B-0DA0A0086711}"},
      {CLSID_UnivRealCDSPage, "{4A517764-3349-4CA5-8A6C-75AA392AD379}"},
      {CLSID_UnivRealGPCPage, "{C472AE04-FB2E-4E4D-958E-0940201D7A89}"},
      {CLSID_UnivRealKBICPage, "{F6E62FF8-CFE8-4C8D-A90A-A624EFA38E1E}"},
      {DBPATH_PRESETFILE, "{6896F77E-456F-4C4C-9EED-0C530711EB5B}"},
      {DBPATH_USERVOICE, "{AF73A5BB-588A-4F5A-BA4B-0DD5EA2B2E1A}"},
      {DBPATH_PRESETINI, "{4D4B3D55-B6BF-4579-B250-3987DD2BAA83}"},
      {DBPATH_VOICEDEF, "{6EBD8A53-3606-495D-A564-7A08356316A6}"},
      {DBPATH_DEVICEINI, "{B8657F1C-883A-4200-9DBA-A7EA2BBF748F}"},
      {DBPATH_PATCHINI, "{B7C4C08D-FD84-4A7B-82F1-479E381F226F}"},
      {DBPATH_SYSEXTEMPLATE, "{6428B391-A8CA-4570-858C-45025E10D6BB}"},
  };
  // Text returns a std::string, so this compares characters and not addresses. No label is needed:
  // a failure prints both texts, and the expected one leads back to its row.
  for (const auto& c : cases) EXPECT_EQ(Text(c.id), c.text);
}

}  // namespace
