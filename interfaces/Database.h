// The data-entry database: the manager the song document creates (names of voices, drum keys,
// controllers, A/D presets and system exclusive messages; controller lists; the page that edits
// an event), the device databases attached to it and the records their tables are made of.
// Records keep the field order of the 32-bit protocol; pointers are full width, and the records
// marked packed have no gaps (their offsets are checked in interfaces/tests).
#pragma once

#include <cstdint>

#include "interfaces/MPTypes.h"
#include "platform/com/Unknown.h"

ZEP_IID(IDatabaseManager, 0x1EB48FE0, 0x884F, 0x48E2, 0xAF, 0xCD, 0xE6, 0x9A, 0x83, 0x39, 0x9B, 0x91);
ZEP_IID(IDatabaseRecordEnum, 0xEB2384F4, 0xEA97, 0x4D6F, 0x9B, 0x2B, 0x28, 0xEB, 0xE3, 0x7F, 0xF4, 0xF0);
ZEP_IID(IParameterRangeInfo, 0xC73C3697, 0x6F15, 0x49B0, 0x88, 0x45, 0x6D, 0xB6, 0x6E, 0x0C, 0x7D, 0x50);
ZEP_IID(IDatabasePageLink, 0xAC6D5F1B, 0x455D, 0x49B9, 0xB7, 0x04, 0x06, 0x8F, 0xBA, 0x76, 0x63, 0x63);
ZEP_IID(IDeviceDatabase, 0x762F9F0A, 0x2CCB, 0x458F, 0xB4, 0xCC, 0xA1, 0xA2, 0x45, 0x51, 0x39, 0x01);
ZEP_IID(IDeviceDatabaseSelect, 0x1ED5D497, 0x81DC, 0x4841, 0x9E, 0x1D, 0x94, 0x47, 0xBB, 0x8E, 0x2F, 0x1D);
ZEP_IID(IDeviceVoiceTable, 0x3F7BC3DA, 0xE391, 0x482D, 0xA8, 0x95, 0xDA, 0x07, 0x36, 0xBA, 0x02, 0xF1);
ZEP_IID(IZVPluginDatabase, 0x77C811C0, 0x7A15, 0x11D5, 0x9A, 0x32, 0x00, 0x90, 0xCC, 0x00, 0xAE, 0x80);
ZEP_IID(IDatabaseData, 0xD75B62B2, 0x2234, 0x4878, 0xB5, 0x0C, 0xCD, 0xA2, 0x01, 0x36, 0x3C, 0x1C);

// Registration key of the database manager classes (HKEY_LOCAL_MACHINE; subkey names are CLSIDs).
inline constexpr const char* kDatabaseManagerKey = "Software\\Veltra\\DatabaseManager";
// Plug-in databases (HKEY_LOCAL_MACHINE; subkey names are CLSIDs).
inline constexpr const char* kPluginDatabaseKey = "Software\\Veltra\\ZVPluginDatabase";

// The manager class and its data-entry pages (GetPageClass answers one of the page classes).
DEFINE_GUID(CLSID_DatabaseManager, 0x9815CF9D, 0xB24E, 0x40E8, 0x84, 0x50, 0x9B, 0x63, 0xE8, 0xBF, 0x9C, 0x89);
DEFINE_GUID(CLSID_VoicePage, 0x909CE05E, 0xC221, 0x4636, 0x8F, 0x73, 0x21, 0x9D, 0xC7, 0x5D, 0x7E, 0xA5);
DEFINE_GUID(CLSID_SysexTemplatePage, 0x7A738FDD, 0x19F5, 0x4B6B, 0xB6, 0xCD, 0xF8, 0x6B, 0xCF, 0x60, 0x76, 0x1C);
DEFINE_GUID(CLSID_ControllerPage, 0x99E3076F, 0xF320, 0x4807, 0xBA, 0x5A, 0xF7, 0x88, 0xA8, 0x69, 0x48, 0x64);
DEFINE_GUID(CLSID_SysexDataPage, 0xE24C07DE, 0xE08C, 0x4D69, 0xBB, 0xF2, 0x45, 0x2C, 0x45, 0x01, 0x7A, 0x5F);
DEFINE_GUID(CLSID_ADPresetPage, 0xD1D05E68, 0xAFFC, 0x475B, 0x87, 0xE8, 0x9A, 0xB4, 0xDF, 0xE2, 0xE3, 0x92);
DEFINE_GUID(CLSID_LetterPage, 0xC47AAFA0, 0xEA62, 0x4523, 0xA0, 0xC4, 0xA2, 0x23, 0xDC, 0x17, 0xB1, 0xCD);
DEFINE_GUID(CLSID_BitmapPage, 0x1014E03B, 0xAC60, 0x428E, 0x82, 0x8A, 0x4C, 0x61, 0x70, 0xFB, 0x3B, 0xFB);
DEFINE_GUID(CLSID_UnivNonRealPage, 0xC34B32BC, 0xBDDF, 0x474A, 0x9E, 0x8B, 0x0D, 0xA0, 0xA0, 0x08, 0x67, 0x11);
DEFINE_GUID(CLSID_UnivRealCDSPage, 0x4A517764, 0x3349, 0x4CA5, 0x8A, 0x6C, 0x75, 0xAA, 0x39, 0x2A, 0xD3, 0x79);
DEFINE_GUID(CLSID_UnivRealGPCPage, 0xC472AE04, 0xFB2E, 0x4E4D, 0x95, 0x8E, 0x09, 0x40, 0x20, 0x1D, 0x7A, 0x89);
DEFINE_GUID(CLSID_UnivRealKBICPage, 0xF6E62FF8, 0xCFE8, 0x4C8D, 0xA9, 0x0A, 0xA6, 0x24, 0xEF, 0xA3, 0x8E, 0x1E);

// Keys of IDatabasePageLink::GetPath.
DEFINE_GUID(DBPATH_PRESETFILE, 0x6896F77E, 0x456F, 0x4C4C, 0x9E, 0xED, 0x0C, 0x53, 0x07, 0x11, 0xEB, 0x5B);
DEFINE_GUID(DBPATH_USERVOICE, 0xAF73A5BB, 0x588A, 0x4F5A, 0xBA, 0x4B, 0x0D, 0xD5, 0xEA, 0x2B, 0x2E, 0x1A);
DEFINE_GUID(DBPATH_PRESETINI, 0x4D4B3D55, 0xB6BF, 0x4579, 0xB2, 0x50, 0x39, 0x87, 0xDD, 0x2B, 0xAA, 0x83);
DEFINE_GUID(DBPATH_VOICEDEF, 0x6EBD8A53, 0x3606, 0x495D, 0xA5, 0x64, 0x7A, 0x08, 0x35, 0x63, 0x16, 0xA6);
DEFINE_GUID(DBPATH_DEVICEINI, 0xB8657F1C, 0x883A, 0x4200, 0x9D, 0xBA, 0xA7, 0xEA, 0x2B, 0xBF, 0x74, 0x8F);
DEFINE_GUID(DBPATH_PATCHINI, 0xB7C4C08D, 0xFD84, 0x4A7B, 0x82, 0xF1, 0x47, 0x9E, 0x38, 0x1F, 0x22, 0x6F);
DEFINE_GUID(DBPATH_SYSEXTEMPLATE, 0x6428B391, 0xA8CA, 0x4570, 0x85, 0x8C, 0x45, 0x02, 0x5E, 0x10, 0xD6, 0xBB);

// Keys of IDatabaseData: a tone generator's set-up file, how many of it may sound at once, and
// the list of tone generators that have such a set-up.
DEFINE_GUID(DBDATA_SETUPFILE, 0xD4BFF01A, 0xA77C, 0x4298, 0x8F, 0xFD, 0x4D, 0xB7, 0xA3, 0x2E, 0x33, 0x65);
DEFINE_GUID(DBDATA_MAXIMUM, 0x9F7F598D, 0x4C8E, 0x4ECC, 0x8D, 0xCA, 0xE3, 0x8C, 0x06, 0x2D, 0x10, 0x6B);
DEFINE_GUID(DBDATA_DETAILLIST, 0x17DCB669, 0x34FA, 0x437F, 0x8F, 0xC8, 0x1A, 0xF6, 0xA1, 0x64, 0xC3, 0x95);

// Request flags of DatabaseRequest.
inline constexpr DWORD DBREQ_ICON = 0x02;          // also load the voice's or drum key's icon
inline constexpr DWORD DBREQ_DRUMKEY = 0x04;       // the key field holds a drum key's note number
inline constexpr DWORD DBREQ_STEPUP = 0x08;        // step the event's value up (system exclusive)
inline constexpr DWORD DBREQ_STEPDOWN = 0x10;      // and down; the stepped bytes go into the event
inline constexpr DWORD DBREQ_REVERSE = 0x20;       // the name field holds a name to turn into values
inline constexpr DWORD DBREQ_TONEGENERATORS = 0x100;  // EnumControllers: the tone-generator models
inline constexpr DWORD DBREQ_VOICE = 0x200;
inline constexpr DWORD DBREQ_CONTROLLER = 0x400;   // control change, RPN, NRPN
inline constexpr DWORD DBREQ_SYSEXTEMPLATE = 0x800;
inline constexpr DWORD DBREQ_SYSEXDATA = 0x1000;
inline constexpr DWORD DBREQ_ADPRESET = 0x2000;

// Success code of a look-up that found nothing: the name field then holds a default text.
inline constexpr HRESULT DB_S_NOTFOUND = 0x40064;

// lParam of WM_USER+100 to registered page windows when the manager is told of a change.
inline constexpr LPARAM DBHINT_VOICE = 4097, DBHINT_CONTROLLER = 4098, DBHINT_SYSEX = 4099,
                        DBHINT_ADPRESET = 4100;

// The record of every IDatabaseManager call. event.bytes[0..3] are the channel message bytes
// (program change: bank MSB, bank LSB, program; controllers: number or MSB, LSB).
struct DatabaseRequest {
  GUID device;          // the tone generator (IMPClientServices2::GetPortChannelInfo)
  DWORD flags;          // DBREQ_*
  MPOBJECTID id;        // the event in the song
  tagMPEVENT event;
  DWORD key;            // drum key note number (DBREQ_DRUMKEY)
  WCHAR* name;          // task memory: set by the look-ups; input with DBREQ_REVERSE
  HICON icon;           // DBREQ_ICON; the caller destroys it
};

// A tone-generator model listed by EnumControllers with DBREQ_TONEGENERATORS: its identity in
// `device`, its name in `name`, and with event.kind DBENTRY_GROUPTEXT its maker's group text in
// event.data (one leading byte, then the text with its terminating zero; event.length counts all).
inline constexpr DWORD DBENTRY_GROUPTEXT = 0x100000;

struct IDatabaseRecordEnum;

struct IDatabaseManager : public IUnknown {
  STDMETHOD(Connect)(IUnknown* host) = 0;  // the host's IUnknown
  STDMETHOD(Disconnect)() = 0;             // before the last Release
  STDMETHOD(GetName)(DatabaseRequest* request) = 0;
  // The page class that edits the request's kind and the manager's IDatabasePageLink to give it.
  STDMETHOD(GetPageClass)(DatabaseRequest* request, GUID* pageClsid, IUnknown** link) = 0;
  STDMETHOD(NotifyChange)(DatabaseRequest* request) = 0;
  STDMETHOD(GetCurrentEvent)(DatabaseRequest* request) = 0;
  STDMETHOD(EnumControllers)(DatabaseRequest* request, IDatabaseRecordEnum** out) = 0;
};

// The controller definitions of a device; the copies share the enumerator's name strings and
// hand one reference to an attached IParameterRangeInfo.
struct IDatabaseRecordEnum : public IUnknown {
  STDMETHOD(GetHeadPosition)(POSITION* out) = 0;
  STDMETHOD(GetNext)(POSITION* pos, DatabaseRequest* out) = 0;
  STDMETHOD(GetPrev)(POSITION* pos, DatabaseRequest* out) = 0;
  STDMETHOD(GetAt)(POSITION pos, DatabaseRequest* out) = 0;
};

// Records of IDatabaseData, each starting with the tone generator's identity (the four values
// a port keeps per channel). Strings handed out are task memory the caller frees.
struct DatabaseSetupFile {
  DWORD toneGenerator[4];
  WCHAR* path;       // the set-up file's whole path
  WCHAR* extension;  // without a dot; GetData only
};
#pragma pack(push, 1)
struct DatabaseMaximum {
  DWORD toneGenerator[4];
  BYTE maximum;      // 1 to 255
};
#pragma pack(pop)
// DBDATA_DETAILLIST: a task-memory array of identities, four values each.
struct DatabaseDetailList {
  DWORD (*toneGenerators)[4];
  DWORD count;
};

// The data-entry database's keyed records; a negative result is a failure.
struct IDatabaseData : public IUnknown {
  // The caller gives the identity; on success the rest of the record is filled.
  STDMETHOD(GetData)(const GUID* key, DWORD size, void* record) = 0;
  // Stores the record for its identity; the caller keeps its strings.
  STDMETHOD(SetData)(const GUID* key, DWORD size, const void* record) = 0;
};

// Attached to enumerated RPN and NRPN records.
struct IParameterRangeInfo : public IUnknown {
  STDMETHOD(GetRange)(short* minimum, short* maximum, short* defaultValue) = 0;
  STDMETHOD(GetUseDataLsb)(BYTE* flag) = 0;
};

#pragma pack(push, 1)

// Filled by IDeviceDatabase::GetTransferParams.
struct SysexTransferParams {
  BYTE device[8];       // the device database's own
  BYTE gmLevel;
  BYTE pluginSelection;
  int32_t timeOut;
  int32_t reqTime;
  BYTE dumpInterval;
  BYTE wait;
  BYTE bulk;
};

// One preset of the A/D preset table.
struct ADPreset {
  BYTE data[10];
  const char* name;
};

// A group of A/D presets (the device database owns the table).
struct ADPresetGroup {
  BYTE secondKey;
  BYTE firstKey;
  const ADPreset* presets;
  WORD count;
  const char* name;
};

#pragma pack(pop)

// What a plug-in database tells of itself; copied without being read.
struct PluginDatabaseInfo {
  BYTE data[20];
};

// Handed to IDeviceDatabaseSelect::SelectDatabase; the manager takes the three strings.
struct DeviceDatabaseDescriptor {
  CLSID database;            // GUID_NULL: no device database object
  CLSID presetFolder;        // class whose server folder holds the preset files
  CLSID fallbackPresetFolder;
  GUID device;               // the entry's key
  WCHAR* deviceIni;          // task memory
  WCHAR* voiceDefinition;    // task memory
  WCHAR* userVoiceFile;      // task memory
  BYTE gmLevel;              // 1 or 2 select the built-in tables
  BYTE pluginSelection;      // non-zero lets SetSelectedPlugins work
};

struct IDeviceVoiceTable;
struct IZVPluginDatabase;

// Answered by a device database object and, forwarding to the current one, by the manager.
// The slots marked device-private mean what the device database makes of them.
struct IDeviceDatabase : public IUnknown {
  STDMETHOD(GetTransferParams)(SysexTransferParams* out) = 0;
  STDMETHOD(DevicePrivate2)(WPARAM a, LPARAM b) = 0;
  STDMETHOD(DevicePrivate3)(WPARAM a, WPARAM b, LPARAM c) = 0;
  STDMETHOD(DevicePrivate4)(WPARAM a, LPARAM b) = 0;
  STDMETHOD(DevicePrivate5)(WPARAM a, LPARAM b) = 0;
  STDMETHOD(GetPluginDatabases)(PluginDatabaseInfo** array, int* count) = 0;  // task memory
  STDMETHOD(GetADPresetTable)(const ADPresetGroup** table, int* count) = 0;
  STDMETHOD(DevicePrivate8)(WPARAM a, LPARAM b) = 0;
  STDMETHOD(IsVoiceDefined)(BYTE msb, BYTE* lsb, BYTE program) = 0;
  STDMETHOD(IsDrumVoice)(BYTE msb, BYTE* lsb, const BYTE* program) = 0;
  STDMETHOD(DevicePrivate11)(WPARAM a, WPARAM b, LPARAM c) = 0;
  STDMETHOD(DevicePrivate12)(WPARAM a, WPARAM b, LPARAM c) = 0;
  STDMETHOD(SetSelectedPlugins)(const int* indices, int count) = 0;
};

struct IDeviceDatabaseSelect : public IUnknown {
  STDMETHOD(SelectDatabase)(DeviceDatabaseDescriptor* descriptor) = 0;
};

// What the manager hands its data-entry pages: the current device's files and stored event.
struct IDatabasePageLink : public IUnknown {
  STDMETHOD(RegisterWindow)(HWND window, BOOL add) = 0;
  STDMETHOD(GetHost)(IUnknown** out) = 0;                   // no added reference
  STDMETHOD(GetVoiceTable)(IDeviceVoiceTable** out) = 0;     // no added reference
  STDMETHOD(GetPath)(const GUID* key, WCHAR** out) = 0;      // DBPATH_*; task memory
  STDMETHOD(GetStoredEventId)(MPOBJECTID* out) = 0;
  STDMETHOD(SetStoredEvent)(const tagMPEVENT* event) = 0;
  STDMETHOD(GetStoredEvent)(tagMPEVENT* out) = 0;            // the caller clears the record
  // A task-memory array of the selected plug-in databases (no added references).
  STDMETHOD(GetSelectedPlugins)(IZVPluginDatabase*** array, int* count) = 0;
};

// Records of the voice tables, produced by the device's database objects (and the built-in
// GM tables). Names are zero-terminated texts in the system's code page.
struct tagVOICENODE;

struct tagVOICEENTRY {
  BYTE key;             // MSB on the first level, LSB on the second, program on the third
  BYTE reserved[3];
  const char* name;
  const tagVOICENODE* child;  // null on the last level
};

struct tagVOICENODE {
  const char* name;
  DWORD reserved1;
  DWORD reserved2;
  const tagVOICEENTRY* entries;
  BYTE count;
  BYTE reserved[3];
};

#pragma pack(push, 1)

// A key's default parameters: address low byte first (three address bytes and 0).
struct tagKEYPARAMBLOCK {
  DWORD address;
  const BYTE* data;
  BYTE count;
};

// Key i of a kit is note firstKey + i; an empty name marks a key without a sound.
struct tagDRUMKEY {
  const char* name;
  const tagKEYPARAMBLOCK* blocks;
  BYTE blockCount;
};

struct tagDRUMKIT {
  const char* name;
  BYTE msb;
  BYTE lsb;
  BYTE program;
  BYTE firstKey;
  const tagDRUMKEY* keys;
  BYTE keyCount;
};

#pragma pack(pop)

// The tables of a plug-in (range) database.
struct tagRANGEVOICE {
  BYTE lsb;
  BYTE reserved[3];
  const char* name;
  BYTE program;
  BYTE reserved2[3];
};

// Without voices the range is one voice: program lowProgram, LSB count.
struct tagPROGRAMRANGE {
  BYTE lowProgram;
  BYTE highProgram;
  BYTE reserved[2];
  const char* name;
  const tagRANGEVOICE* voices;
  BYTE count;
  BYTE reserved2[3];
};

struct tagVOICERANGE {
  BYTE lowMsb;
  BYTE highMsb;
  BYTE reserved[6];
  const char* name;  // the bank's name in the voice selection tree
  const tagPROGRAMRANGE* programs;
  DWORD programCount;
};

#pragma pack(push, 1)

// The parameter table of a device (parameter changes 43 1n 4C and bulk dumps 43 0n 4C).
struct tagPARAMDEF {
  BYTE size;            // data bytes; 0: the range of a further byte of the parameter before
  BYTE minimum;
  BYTE maximum;
  BYTE valueType;       // 0 .. 5
  BYTE unused1;
  BYTE display;         // 1 .. 5, 7; 0 no parameter of its own
  union {
    const char* const* names;  // display kind 2
    INT_PTR value;             // offset, value-list key or effect block number
  } table;
  DWORD factor;         // divisor or multiplier; the number of names
  BYTE unused2;
  BYTE defaultValue;
  BYTE unused3[3];
  const char* name;
  const char* unit;
};

// Definition i of a group has the low address lowLow + i.
struct tagPARAMGROUP {
  BYTE lowHigh;
  BYTE highHigh;
  BYTE lowMiddle;
  BYTE highMiddle;
  BYTE lowLow;
  const tagPARAMDEF* defs;
  WORD count;
};

// A parameter of one effect type.
struct tagEFFECTPARAM {
  int16_t minimum;
  int16_t maximum;
  BYTE usage;
  BYTE display;
  INT_PTR table;        // names (display kind 2) or offset
  DWORD factor;
  BYTE unused[2];
  const char* name;
  const char* unit;
};

// An entry of a value list (effect types).
struct tagTYPEPARAMS {
  BYTE msb;
  BYTE lsb;
  BYTE unused;
  const char* name;
  const tagEFFECTPARAM* params;
  BYTE count;
};

// Addresses are low byte, middle byte, high byte, 0.
struct tagBULKBLOCK {
  BYTE highCount;
  BYTE middleCount;
  BYTE unused[4];
  const DWORD* addresses;
  WORD count;
};

#pragma pack(pop)

// A device's voice and parameter tables; a negative result means the table has none.
struct IDeviceVoiceTable : public IUnknown {
  STDMETHOD(DevicePrivate1)(WPARAM a, LPARAM b) = 0;
  STDMETHOD(DevicePrivate2)(WPARAM a, LPARAM b) = 0;
  STDMETHOD(GetParamGroups)(const tagPARAMGROUP** groups, int* count) = 0;
  STDMETHOD(GetParamGroupName)(int group, WCHAR** name) = 0;  // task memory
  STDMETHOD(GetBulkBlocks)(const tagBULKBLOCK** blocks, int* count) = 0;
  STDMETHOD(GetTypeParams)(INT_PTR key, const tagTYPEPARAMS** list, int* count) = 0;
  STDMETHOD(GetVoiceTree)(const tagVOICENODE** root, DWORD* extra) = 0;
  // The caller presets *kind to 0.
  STDMETHOD(GetFallbackKind)(int entry, BYTE* kind) = 0;
  STDMETHOD(GetDrumKits)(const tagDRUMKIT** kits, int* count) = 0;
};

struct IZVPluginDatabase : public IUnknown {
  STDMETHOD(DevicePrivate1)(WPARAM a, LPARAM b) = 0;
  STDMETHOD(DevicePrivate2)(WPARAM a, LPARAM b) = 0;
  STDMETHOD(GetInfo)(PluginDatabaseInfo* out) = 0;
  STDMETHOD(GetVoiceRanges)(const tagVOICERANGE** ranges, int* count) = 0;
};
