// A tone generator's device database as a test stand-in: one object answering the device and
// voice-table interfaces over small fixed tables (two banks, a drum kit, A/D presets, a
// parameter table with an effect block), counting the forwarded calls it gets; and a plug-in database with one
// voice range.
#include <cstring>

#include "interfaces/Database.h"
#include "platform/com/Module.h"

// {5B0E3A51-7C21-4F0B-9E55-2A61C3D4E701}
DEFINE_GUID(CLSID_TestDeviceDatabase, 0x5B0E3A51, 0x7C21, 0x4F0B, 0x9E, 0x55, 0x2A, 0x61, 0xC3, 0xD4, 0xE7, 0x01);

// {5B0E3A52-7C21-4F0B-9E55-2A61C3D4E701}
DEFINE_GUID(CLSID_TestRangeDatabase, 0x5B0E3A52, 0x7C21, 0x4F0B, 0x9E, 0x55, 0x2A, 0x61, 0xC3, 0xD4, 0xE7, 0x01);

namespace {

// Leaf of the voice tree. The tables run from the leaves up to kRoot because each node points at
// the array defined before it. Each node also states its array's length by hand, here 3, so adding
// a program means raising the count in kLsb0 too.
const tagVOICEENTRY kPrograms[] = {{0, {}, "Grand Piano,3", nullptr}, {1, {}, "Rock Piano", nullptr},
                                   {2, {}, "*****", nullptr}};
const tagVOICENODE kLsb0 = {"Lsb0", 0, 0, kPrograms, 3, {}};
const tagVOICEENTRY kLsbs[] = {{0, {}, "Lsb0", &kLsb0}};
const tagVOICENODE kBank0 = {"Bank 0", 0, 0, kLsbs, 1, {}};
// Both banks point at the same kBank0, so MSB 0 and MSB 64 lead to identical programs under LSB 0.
// What sets them apart is their index here, which GetFallbackKind takes as its entry.
const tagVOICEENTRY kMsbs[] = {{0, {}, "Bank 0", &kBank0}, {64, {}, "Bank 64", &kBank0}};
const tagVOICENODE kRoot = {"Device", 0, 0, kMsbs, 2, {}};

// Indexed from the kit's firstKey: with 36, Kick is key 36, the nameless entry key 37 and Snare
// key 38. The empty entry has to stay, or Snare would move down a key.
const tagDRUMKEY kKeys[] = {{"Kick", nullptr, 0}, {"", nullptr, 0}, {"Snare", nullptr, 0}};
// Starts from a zeroed struct, so the fields not set here, the program among them, are 0.
tagDRUMKIT MakeKit() {
  tagDRUMKIT k{};
  k.name = "Studio Kit";
  k.msb = 127;
  k.firstKey = 36;
  k.keys = kKeys;
  k.keyCount = 3;
  return k;
}
const tagDRUMKIT kKit = MakeKit();

const ADPreset kMic[] = {{{}, "Vocal Mic"}, {{}, "Guitar Amp"}};
const ADPreset kLine[] = {{{}, "Line In"}};
const ADPresetGroup kPresets[] = {{0, 1, kMic, 2, "Mic"}, {1, 1, kLine, 1, "Line"}};

// Leaves defaultValue at 0; a parameter that needs another default sets it afterwards, as TypeDef
// does. The unit is an empty string rather than null.
tagPARAMDEF Def(BYTE size, BYTE min, BYTE max, BYTE type, BYTE display, const char* name) {
  tagPARAMDEF d{};
  d.size = size, d.minimum = min, d.maximum = max, d.valueType = type, d.display = display;
  d.name = name, d.unit = "", d.factor = 1;
  return d;
}
const tagPARAMDEF kSystem[] = {Def(1, 0, 127, 0, 1, "Master Level"), Def(1, 0, 127, 0, 1, "Transpose")};
// A reverb block 02 01 00: its type (default Hall) and one parameter that means what the type
// in force says.
tagPARAMDEF TypeDef() {
  // Size 2 makes the type span two addresses, which is why a record of size 0 follows it in
  // kReverb.
  tagPARAMDEF d = Def(2, 0, 127, 2, 1, "Reverb Type MSB");
  // Matches the first number of the Hall entry in kReverbTypes; 2 would select Plate.
  d.defaultValue = 1;
  return d;
}
tagPARAMDEF EffectDef() {
  // The name is only a placeholder: under Hall the parameter is "Reverb Time", under Plate "Plate
  // Level".
  tagPARAMDEF d = Def(1, 0, 127, 0, 7, "Reverb Parameter 1");
  return d;
}
// A record's index is its offset from the block's address. The type takes 02 01 00 and its
// continuation 02 01 01, so the effect parameter lies at 02 01 02. Without the middle record it
// would slide onto the type's second byte.
const tagPARAMDEF kReverb[] = {TypeDef(), Def(0, 0, 127, 0, 0, ""), EffectDef()};
const tagPARAMGROUP kGroups[] = {{0, 0, 0, 0, 0, kSystem, 2}, {2, 2, 1, 1, 0, kReverb, 3}};
tagEFFECTPARAM Param(BYTE usage, BYTE display, INT_PTR offset, DWORD factor, const char* name, const char* unit) {
  tagEFFECTPARAM e{};
  e.maximum = 127, e.usage = usage, e.display = display, e.table = offset, e.factor = factor;
  e.name = name, e.unit = unit;
  return e;
}
const tagEFFECTPARAM kHall[] = {Param(1, 4, 1, 10, "Reverb Time", "s")};
const tagEFFECTPARAM kPlate[] = {Param(0, 1, 0, 1, "Plate Level", "")};
const tagTYPEPARAMS kReverbTypes[] = {{1, 0, 0, "Hall", kHall, 1}, {2, 0, 0, "Plate", kPlate, 1}};

class Device final : public zep::com::Object<IDeviceDatabase, IDeviceVoiceTable> {
 public:
  // Static, so it counts over all instances in the loaded module, and nothing here resets it. A
  // caller interested in one step has to compare the values before and after.
  static inline long forwarded = 0;
  // IDeviceDatabase
  STDMETHODIMP GetTransferParams(SysexTransferParams* out) override {
    // A recognisable non-zero fill, different from the 0x5A that RangeDatabase::GetInfo writes, so
    // the two sources can be told apart.
    std::memset(out->device, 0xA5, sizeof out->device);
    out->timeOut = 500;
    out->reqTime = 40;
    return S_OK;
  }
  // The private calls that end in Forwarded ignore their arguments, add one to the counter and
  // succeed. Methods that return E_NOTIMPL neither count nor write to their output parameters.
  STDMETHODIMP DevicePrivate2(WPARAM, LPARAM) override { return Forwarded(); }
  STDMETHODIMP DevicePrivate3(WPARAM, WPARAM, LPARAM) override { return Forwarded(); }
  STDMETHODIMP DevicePrivate4(WPARAM, LPARAM) override { return Forwarded(); }
  STDMETHODIMP DevicePrivate5(WPARAM, LPARAM) override { return Forwarded(); }
  STDMETHODIMP GetPluginDatabases(PluginDatabaseInfo**, int*) override { return E_NOTIMPL; }
  // Hands out a pointer to the module's own static table. The caller must not free it or use it
  // after the module is unloaded; the other table getters work the same way.
  STDMETHODIMP GetADPresetTable(const ADPresetGroup** table, int* count) override {
    *table = kPresets;
    *count = 2;
    return S_OK;
  }
  STDMETHODIMP DevicePrivate8(WPARAM, LPARAM) override { return Forwarded(); }
  STDMETHODIMP IsVoiceDefined(BYTE, BYTE*, BYTE) override { return E_NOTIMPL; }
  STDMETHODIMP IsDrumVoice(BYTE, BYTE*, const BYTE*) override { return E_NOTIMPL; }
  STDMETHODIMP DevicePrivate11(WPARAM, WPARAM, LPARAM) override { return Forwarded(); }
  STDMETHODIMP DevicePrivate12(WPARAM, WPARAM, LPARAM) override { return Forwarded(); }
  STDMETHODIMP SetSelectedPlugins(const int*, int) override { return E_NOTIMPL; }
  // IDeviceVoiceTable
  STDMETHODIMP DevicePrivate1(WPARAM, LPARAM) override { return E_NOTIMPL; }
  STDMETHODIMP GetParamGroups(const tagPARAMGROUP** groups, int* count) override {
    *groups = kGroups;
    *count = 2;
    return S_OK;
  }
  // Unlike the tables, the name is a fresh allocation that the caller releases with CoTaskMemFree.
  // Only group 0 has one; for group 1, the reverb block, the call fails and leaves *name as it
  // was.
  STDMETHODIMP GetParamGroupName(int group, WCHAR** name) override {
    if (group != 0) return E_FAIL;
    static const char16_t text[] = u"System";
    *name = static_cast<WCHAR*>(CoTaskMemAlloc(sizeof text));
    // The size includes the terminator: six letters and the zero at two bytes each make 14 bytes.
    std::memcpy(*name, text, sizeof text);
    return S_OK;
  }
  STDMETHODIMP GetBulkBlocks(const tagBULKBLOCK**, int*) override { return E_FAIL; }
  STDMETHODIMP GetTypeParams(INT_PTR key, const tagTYPEPARAMS** list, int* count) override {
    // Key 0 is the only one with a type list; any other fails without touching list or count.
    if (key != 0) return E_FAIL;
    *list = kReverbTypes;
    *count = 2;
    return S_OK;
  }
  STDMETHODIMP GetVoiceTree(const tagVOICENODE** root, DWORD* extra) override {
    *root = &kRoot;
    *extra = 0;
    return S_OK;
  }
  STDMETHODIMP GetFallbackKind(int entry, BYTE* kind) override {
    // Entry 0 also returns S_OK but leaves *kind unwritten, so the caller must set a default
    // before the call.
    if (entry == 1) *kind = 2;  // bank 64: an LSB it lacks is silent
    return S_OK;
  }
  STDMETHODIMP GetDrumKits(const tagDRUMKIT** kits, int* count) override {
    *kits = &kKit;
    *count = 1;
    return S_OK;
  }

 private:
  static HRESULT Forwarded() {
    ++forwarded;
    return S_OK;
  }
};

// A plug-in database with one range: bank 64, program 5 at LSB 2 is "Range Voice".
const tagRANGEVOICE kRangeVoices[] = {{2, {}, "Range Voice", 5, {}}};
// The voice's program 5 lies within this range's 0 to 9. The device table has MSB 64 as well, but
// only with LSB 0, so the voice at LSB 2 is found in this database alone.
const tagPROGRAMRANGE kProgramRanges[] = {{0, 9, {}, "Programs", kRangeVoices, 1, {}}};
const tagVOICERANGE kRanges[] = {{64, 64, {}, "Range Bank", kProgramRanges, 1}};

class RangeDatabase final : public zep::com::Object<IZVPluginDatabase> {
 public:
  STDMETHODIMP DevicePrivate1(WPARAM, LPARAM) override { return E_NOTIMPL; }
  STDMETHODIMP DevicePrivate2(WPARAM, LPARAM) override { return E_NOTIMPL; }
  STDMETHODIMP GetInfo(PluginDatabaseInfo* out) override {
    std::memset(out->data, 0x5A, sizeof out->data);
    return S_OK;
  }
  STDMETHODIMP GetVoiceRanges(const tagVOICERANGE** ranges, int* count) override {
    *ranges = kRanges;
    *count = 1;
    return S_OK;
  }
};

// Pairs each class id with the function that creates its object; a new test class needs an entry
// here to be served by the exports below.
const zep::com::ClassEntry kClasses[] = {{&CLSID_TestDeviceDatabase, zep::com::CreateObject<Device>},
                                         {&CLSID_TestRangeDatabase, zep::com::CreateObject<RangeDatabase>}};

}  // namespace

ZEP_CLASS_OBJECT_EXPORTS(kClasses)

ZEP_EXPORT long TestDeviceForwardedCalls() { return Device::forwarded; }
