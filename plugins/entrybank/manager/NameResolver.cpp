/*
 * Turns a request's event bytes into a display name, or a name back into bytes, from the sources
 * of the manager's current entry, which may be null. Each look-up tries its sources in turn and
 * leaves through Finish, which puts a task-memory string in the request and chooses the result
 * code. Found voice and drum names pass through NameWithIcon first, which splits off the icon text
 * and may load an icon; a missing icon does not change the result. The icon loader is shared by
 * the whole module and has to be installed before a request can receive an icon.
 */
#include "plugins/entrybank/manager/NameResolver.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/afx/Array.h"
#include "platform/com/Register.h"
#include "platform/win32/CodePage.h"
#include "plugins/entrybank/data/ControllerDefs.h"
#include "plugins/entrybank/data/PatchList.h"
#include "plugins/entrybank/data/Profile.h"
#include "plugins/entrybank/data/SysexDescriber.h"
#include "plugins/entrybank/data/SysexNames.h"
#include "plugins/entrybank/data/VoiceFiles.h"
#include "plugins/entrybank/data/VoiceNameResolver.h"
#include "plugins/entrybank/manager/DataManager.h"

namespace entrybank {
namespace {

// Null until SetIconLoader is called; LoadIcon then returns without touching the request's icon.
IconLoader g_iconLoader = nullptr;

struct ControllerNames {
  const char* names[128] = {};
  constexpr ControllerNames() {
    // Filling with empty strings first leaves no null entry, so ControllerName can build a
    // std::string from whichever one it gets.
    for (const char*& n : names) n = "";
    names[1] = "Modulation", names[5] = "Portamento Time", names[6] = "Data Entry", names[7] = "Main Volume";
    names[8] = "Balance Control", names[10] = "Panpot", names[11] = "Expression", names[64] = "Hold1";
    names[65] = "Portamento", names[66] = "Sostenuto", names[67] = "Soft Pedal", names[69] = "Hold2";
    // Numbers 91 to 95 take the five effect depth names.
    for (int i = 0; i < 5; ++i) names[91 + i] = kEffectDepths[i];
  }
  static constexpr const char* kEffectDepths[5] = {"Effect1 Depth", "Effect2 Depth", "Effect3 Depth",
                                                   "Effect4 Depth", "Effect5 Depth"};
};
constexpr ControllerNames kControllerNames;

// Text beyond 63 characters is cut off. A format with one conversion simply ignores b.
std::string Format(const char* fmt, int a, int b = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

// The first registered manager module's folder and the library file name.
std::string IconLibrary(bool drum) {
  CStringArray keys;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDatabaseManagerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char name[1025];
  DWORD size = sizeof name;
  // Index 0 takes whichever subkey is enumerated first; its name serves as the class id in the
  // path below. A failure at any step gives an empty path, which LoadIcon takes as no icon.
  const LONG r = RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return {};
  std::string server;
  if (!zep::com::ReadString(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + name + "\\InprocServer32").c_str(),
                            nullptr, &server) ||
      server.empty())
    return {};
  return Beside(server, drum ? "DMDrumIcon.lib" : "DMPatchIcon.lib");
}

}  // namespace

void SetIconLoader(IconLoader loader) { g_iconLoader = loader; }

const char* BuiltInControllerName(BYTE number) { return number < 128 ? kControllerNames.names[number] : ""; }

int DrumCategory(const std::string& raw) {
  std::string name;
  // The unsigned char matters: toupper is undefined for negative values, which a plain char above
  // 127 could give.
  for (unsigned char c : raw)
    if (c != '\t') name += static_cast<char>(std::toupper(c));
  // Each pass drops one space of the first double, so a run of three takes two passes and ends as
  // a single space.
  for (size_t at; (at = name.find("  ")) != std::string::npos;) name.erase(at, 1);
  static const struct {
    int category;
    std::vector<const char*> words;
  } groups[] = {
      {1, {"KICK"}},
      {2, {"SNARE", "RIM"}},
      {3, {"CYMBAL"}},
      {5, {"HI-HAT OPEN", "HIHAT OPEN"}},
      {4, {"HI-HAT", "HIHAT", "HI-HAT CLOSE", "HIHAT CLOSE"}},
      {6, {"TOM"}},
      {7, {"SURDO", "HI Q", "WHIP SLAP", "SCRATCH", "METRONOME", "BRUSH", "CASTANET", "STICK", "TAMBOURINE",
           "COWBELL", "BONGO", "CONGA", "TIMBALE", "AGOGO", "CABASA", "MARACAS", "WHISTLE", "GUIRO", "CLAVES",
           "WOOD BLOCK", "CUICA", "TRIANGLE", "SHAKER", "BELL", "VIBRASLAP", "GRAN CASSA"}},
  };
  // The first group with a matching substring wins, so the order of the table counts. "Hi-Hat
  // Open" becomes "HI-HAT OPEN" and gives 5; were group 4 listed before it, its word "HI-HAT"
  // would match first.
  for (const auto& g : groups)
    for (const char* w : g.words)
      if (name.find(w) != std::string::npos) return g.category;
  return 8;
}

WCHAR* TaskText(const std::string& text) {
  const std::u16string wide = zep::ToUtf16(text);
  // The extra element holds the terminator, which the copy below includes. The caller owns the
  // block and releases it with CoTaskMemFree.
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (!out) return nullptr;
  std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return out;
}

std::string RequestText(const WCHAR* name) { return name ? zep::FromUtf16(name) : std::string(); }

// Replaces the name pointer without freeing the one it held. Running out of memory outranks the
// look-up's own result.
HRESULT CNameResolver::Finish(DatabaseRequest* r, const std::string& name, HRESULT found) {
  r->name = TaskText(name);
  return r->name ? found : E_OUTOFMEMORY;
}

// The request's text is read before Finish overwrites the pointer, so the caller gets its own name
// back in a new block, found or not. Event values must already be in place by then.
HRESULT CNameResolver::Reverse(DatabaseRequest* r, bool found) {
  return Finish(r, RequestText(r->name), found ? S_OK : DB_S_NOTFOUND);
}

void CNameResolver::LoadIcon(DatabaseRequest* r, const std::string& iconText, bool drum, const std::string& name) {
  if (!(r->flags & DBREQ_ICON) || !g_iconLoader) return;
  const std::string library = IconLibrary(drum);
  if (library.empty()) return;
  int index;
  char* end = nullptr;
  const long typed = std::strtol(iconText.c_str(), &end, 10);
  // An end pointer that has not moved means no digits were read, and the index is then derived
  // instead. Text after the number is ignored: "12x" gives 12.
  if (!iconText.empty() && end && end != iconText.c_str()) {
    index = static_cast<int>(typed);
  } else if (drum) {
    index = DrumCategory(name);
  } else {
    const BYTE msb = r->event.bytes[0];
    // With MSB 0 each run of eight programs shares an icon, so program 40 gives 5 and program 127
    // gives 15. MSB 126 and 127 share icon 17, and other banks get 16.
    index = msb == 0 ? r->event.bytes[2] / 8 : (msb == 126 || msb == 127) ? 17 : 16;
  }
  r->icon = g_iconLoader(library, index);
}

// A found name may carry its icon text after the first comma.
HRESULT CNameResolver::NameWithIcon(DatabaseRequest* r, std::string name, bool drum) {
  std::string icon;
  // "Piano 1,3" becomes the name "Piano 1" with icon 3. The cut comes before LoadIcon, so a drum
  // category is judged from the bare name.
  if (const size_t comma = name.find(','); comma != std::string::npos) {
    icon = name.substr(comma + 1);
    name.resize(comma);
  }
  LoadIcon(r, icon, drum, name);
  return Finish(r, name, S_OK);
}

HRESULT CNameResolver::VoiceName(DatabaseRequest* r) {
  DeviceDatabaseEntry* entry = m_manager->CurrentEntry();
  std::vector<IZVPluginDatabase*> none;
  const bool drum = (r->flags & DBREQ_DRUMKEY) != 0;
  BYTE* bytes = r->event.bytes;
  if (drum) {
    // Drum keys are looked up with an empty plug-in list; the entry's selected plug-ins take part
    // only in the voice branch below.
    CVoiceNameResolver names(entry ? entry->voiceTable : nullptr, entry ? entry->gmLevel : 0, none);
    if (r->flags & DBREQ_REVERSE) {
      VoiceKey k;
      const bool found = names.FindDrumKeyByName(RequestText(r->name), &k);
      // The event and key are written only on a match, so a failed search leaves them as they
      // were.
      if (found) {
        bytes[0] = k.msb, bytes[1] = k.lsb, bytes[2] = k.program;
        r->key = k.key;
      }
      return Reverse(r, found);
    }
    // The look-up may change the LSB through the pointer, and the result goes back into the
    // request even when no name is found.
    BYTE lsb = bytes[1];
    std::string name = names.DrumKeyName(bytes[0], &lsb, bytes[2], static_cast<BYTE>(r->key));
    bytes[1] = lsb;
    if (name.empty()) return Finish(r, Format("No Drum Key : %d", static_cast<int>(r->key)), DB_S_NOTFOUND);
    return NameWithIcon(r, name, true);
  }
  // Both operands are lvalues of the same type, so this binds to the entry's own list without
  // copying it.
  const std::vector<IZVPluginDatabase*>& ranges = entry ? entry->selected : none;
  CVoiceNameResolver names(entry ? entry->voiceTable : nullptr, entry ? entry->gmLevel : 0, ranges);
  if (r->flags & DBREQ_REVERSE) {
    VoiceKey k;
    const bool found = names.FindVoiceByName(RequestText(r->name), &k);
    if (found) bytes[0] = k.msb, bytes[1] = k.lsb, bytes[2] = k.program;
    return Reverse(r, found);
  }
  std::string name;
  // The user voice file comes before the preset file, and both need the voice definition.
  // Patch.ini and then the voice table are asked only while the name is still empty.
  if (entry && !entry->voiceDefinition.empty()) {
    if (!entry->userVoiceFile.empty())
      name = VoiceFileName(entry->voiceDefinition, entry->userVoiceFile, bytes[0], bytes[1], bytes[2]);
    if (name.empty() && !entry->presetIni.empty())
      name = PresetFileName(entry->voiceDefinition, entry->presetIni, bytes[0], bytes[1], bytes[2]);
  }
  if (name.empty() && entry && !entry->deviceIni.empty()) name = CPatchList(Beside(entry->deviceIni, "Patch.ini")).VoiceName(bytes[0], bytes[1], bytes[2]);
  if (name.empty()) {
    BYTE lsb = bytes[1];
    name = names.VoiceName(bytes[0], &lsb, bytes[2]);
    bytes[1] = lsb;
  }
  if (name.empty()) return Finish(r, kSilence, DB_S_NOTFOUND);
  return NameWithIcon(r, name, false);
}

HRESULT CNameResolver::ControllerName(DatabaseRequest* r) {
  DeviceDatabaseEntry* entry = m_manager->CurrentEntry();
  const DWORD kind = r->event.kind;
  BYTE* bytes = r->event.bytes;
  // Control is tested first, then RPN; a kind with neither flag is treated as NRPN.
  const BYTE type = (kind & MPEVENT_CONTROL) ? ControllerDef::kControl
                    : (kind & MPEVENT_RPN)   ? ControllerDef::kRpn
                                             : ControllerDef::kNrpn;
  if (entry && !entry->deviceIni.empty()) {
    const std::string& ini = entry->deviceIni;
    if (r->flags & DBREQ_REVERSE) return Reverse(r, FindController(ini, type, RequestText(r->name), &bytes[0], &bytes[1]));
    // The qualifier is needed because the member function of the same name hides the free one.
    std::string name = type == ControllerDef::kControl ? entrybank::ControllerName(ini, bytes[0])
                       : type == ControllerDef::kRpn   ? RpnName(ini, bytes[0], bytes[1])
                                                       : NrpnName(ini, bytes[0], bytes[1]);
    // An existing ini file has the last word: a number it does not name returns S_OK with empty
    // text. The default texts below are reached only when the name is empty and the file is
    // absent.
    if (!name.empty() || FileExists(ini)) return Finish(r, name, S_OK);
  }
  // Without a device ini a name cannot be turned back; the built-in names are not searched.
  if (r->flags & DBREQ_REVERSE) return Reverse(r, false);
  // The mask keeps the table index below 128 while the printed number stays whole. Controller 7
  // reads "Main Volume 7", and unnamed 3 reads " 3". Even a built-in name is reported as
  // DB_S_NOTFOUND.
  if (type == ControllerDef::kControl)
    return Finish(r, std::string(BuiltInControllerName(bytes[0] & 0x7F)) + Format(" %d", bytes[0]), DB_S_NOTFOUND);
  if (type == ControllerDef::kRpn) return Finish(r, Format("RPN (MSB:%d,LSB:%d)", bytes[0], bytes[1]), DB_S_NOTFOUND);
  return Finish(r, Format("NRPN (MSB:%d,LSB%d)", bytes[0], bytes[1]), DB_S_NOTFOUND);
}

HRESULT CNameResolver::SysexName(DatabaseRequest* r) {
  const BYTE* data = r->event.data;
  // Null data counts as length zero, which keeps the copy below empty and the range valid.
  const size_t length = data ? r->event.length : 0;
  DeviceDatabaseEntry* entry = m_manager->CurrentEntry();
  CSysexDescriber describer(m_manager->Host(), entry ? entry->voiceTable : nullptr, entry ? entry->gmLevel : 0);
  describer.SetEventId(r->id);
  if (r->flags & DBREQ_REVERSE)
    return Reverse(r, data && describer.SetFromText(r->event.data, length, RequestText(r->name)));
  // Stepping (flags 8, 0x10) writes the stepped value into the request's bytes; naming alone
  // describes a copy and leaves them as they are.
  const DWORD step = r->flags & (kStepUp | kStepDown);
  std::vector<BYTE> copy(data, data + length);
  BYTE* described = step && data ? r->event.data : copy.data();
  // When stepping, data points at the same buffer Describe was given, so the fall-backs below see
  // the bytes as it left them.
  if (std::string text = describer.Describe(described, length, step); !text.empty()) return Finish(r, text, S_OK);
  if (entry) {
    std::string name;
    if (!entry->presetFile.empty()) name = CSysexFormatFile(entry->presetFile).Name(data, length);
    if (name.empty() && !entry->deviceIni.empty()) {
      // SysexIniName is given no path, so the profile file has to be set just before the call.
      SetProfileFile(Beside(entry->deviceIni, "Sysex.ini"));
      name = SysexIniName(data, length);
    }
    if (!name.empty()) return Finish(r, name, S_OK);
  }
  // The last resort is a hex dump: bytes F0 7E 7F read "SysEx: F0 7E 7F", and null data leaves
  // just "SysEx:".
  std::string text = "SysEx:";
  for (DWORD i = 0; data && i < r->event.length; ++i) text += Format(" %02X", data[i]);
  return Finish(r, text, DB_S_NOTFOUND);
}

HRESULT CNameResolver::ADPresetName(DatabaseRequest* r) {
  DeviceDatabaseEntry* entry = m_manager->CurrentEntry();
  const ADPresetGroup* groups = nullptr;
  int count = 0;
  BYTE* bytes = r->event.bytes;
  if (entry && entry->database && SUCCEEDED(entry->database->GetADPresetTable(&groups, &count)) && groups) {
    if (r->flags & DBREQ_REVERSE) {
      const std::string wanted = RequestText(r->name);
      for (int g = 0; g < count; ++g)
        for (int p = 0; groups[g].presets && p < groups[g].count; ++p) {
          const char* name = groups[g].presets[p].name;
          if (!CVoiceNameResolver::SameName(name ? name : "", wanted)) continue;
          // A preset is addressed by its group's two keys and its position in the group. The first
          // match in table order wins.
          bytes[0] = groups[g].firstKey, bytes[1] = groups[g].secondKey, bytes[2] = static_cast<BYTE>(p);
          return Reverse(r, true);
        }
      return Reverse(r, false);
    }
    for (int g = 0; g < count; ++g) {
      const ADPresetGroup& group = groups[g];
      // The count check keeps the index inside the group: with 4 presets, 3 is the last one
      // accepted. A group that fails is passed over and the search goes on.
      if (group.firstKey == bytes[0] && group.secondKey == bytes[1] && group.count > bytes[2] && group.presets) {
        const char* name = group.presets[bytes[2]].name;
        return Finish(r, name ? name : "", S_OK);
      }
    }
  } else if (r->flags & DBREQ_REVERSE) {
    return Reverse(r, false);
  }
  return Finish(r, "---", DB_S_NOTFOUND);
}

}  // namespace entrybank
