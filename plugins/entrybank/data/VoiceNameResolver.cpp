/*
 * Finds a name by asking sources in a fixed order: the device's own tree or kits, then the range
 * databases, then the built-in tables when the GM level is 1 or 2. The first usable name ends the
 * search, and the two placeholder texts count as no name. Drum lookups that succeed only in bank
 * LSB 0 write that 0 through the caller's lsb pointer, so the caller learns which bank answered.
 * The searches from a name back to an address walk the device's own tree and kits only.
 */
#include "plugins/entrybank/data/VoiceNameResolver.h"

#include <cctype>

#include "platform/win32/CodePage.h"
#include "plugins/entrybank/data/GmTables.h"

namespace entrybank {
namespace {

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

bool IsEmptySlot(const std::string& s) { return s.empty() || s == kSilence || s == kNoVoice; }

// Kit names may carry more text after a comma, and only the part before it is used: "Room,2" gives
// "Room". A name without a comma is kept whole.
std::string CutAtComma(const char* s) {
  std::string t = Text(s);
  const size_t comma = t.find(',');
  return comma == std::string::npos ? t : t.substr(0, comma);
}

const tagDRUMKIT* FindKit(const tagDRUMKIT* kits, int count, BYTE msb, BYTE lsb, BYTE program) {
  for (int i = 0; kits && i < count; ++i)
    if (kits[i].msb == msb && kits[i].lsb == lsb && kits[i].program == program) return &kits[i];
  return nullptr;
}

// S_OK for the kit, S_FALSE for its bank without the kit, E_FAIL for neither.
HRESULT TestKitArray(const tagDRUMKIT* kits, int count, BYTE msb, BYTE lsb, BYTE program) {
  if (FindKit(kits, count, msb, lsb, program)) return S_OK;
  for (int i = 0; kits && i < count; ++i)
    if (kits[i].msb == msb && kits[i].lsb == lsb) return S_FALSE;
  return E_FAIL;
}

}  // namespace

CVoiceNameResolver::CVoiceNameResolver(IDeviceVoiceTable* table, BYTE gmLevel,
                                       const std::vector<IZVPluginDatabase*>& ranges)
    : m_table(table), m_gmLevel(gmLevel), m_ranges(ranges) {
  // These references pair with the releases in the destructor. Null pointers stay in the list, so
  // each loop over it has to step over them.
  for (IZVPluginDatabase* r : m_ranges)
    if (r) r->AddRef();
}

CVoiceNameResolver::~CVoiceNameResolver() {
  for (IZVPluginDatabase* r : m_ranges)
    if (r) r->Release();
}

// The first entry with the key wins. An empty result means either that the key is missing or that
// its entry has no name.
std::string CVoiceNameResolver::LevelName(const tagVOICENODE* node, BYTE key) {
  for (int i = 0; node && node->entries && i < node->count; ++i)
    if (node->entries[i].key == key) return Text(node->entries[i].name);
  return {};
}

const tagVOICENODE* CVoiceNameResolver::LevelChild(const tagVOICENODE* node, BYTE key) {
  for (int i = 0; node && node->entries && i < node->count; ++i)
    if (node->entries[i].key == key) return node->entries[i].child;
  return nullptr;
}

// An LSB that the bank lists answers from its own programs; the kind's fallback below is for an
// LSB the bank lacks. Say LSB 5 is missing and LSB 0 names program 10 "Organ": kind 1 then gives
// "Organ" and kind 2 gives "Silence".
std::string CVoiceNameResolver::NameInBank(const tagVOICENODE* node, BYTE lsb, BYTE program, BYTE kind) {
  if (!node) return {};
  if (const tagVOICENODE* child = LevelChild(node, lsb)) {
    std::string name = LevelName(child, program);
    if (!name.empty()) return name;
    // Kind 6 alone replaces a program missing from a listed LSB, with the name of that LSB's
    // program 0.
    if (kind != 6) return {};
    name = LevelName(child, 0);
    return name.empty() ? kNoVoice : name;
  }
  const tagVOICENODE* lsb0 = LevelChild(node, 0);
  const std::string base = lsb0 ? LevelName(lsb0, program) : std::string();
  switch (kind) {
    case 1:
    case 129:
    case 130:
      return base.empty() ? kNoVoice : base;
    case 2:
    case 5:
      return kSilence;
    case 3:
      return base.empty() ? kSilence : base;
    case 4: {
      // Kind 4 takes whichever LSB stands first in the table, which need not be LSB 0.
      const tagVOICENODE* first = node->entries && node->count ? node->entries[0].child : nullptr;
      const std::string name = first ? LevelName(first, program) : std::string();
      return name.empty() ? kSilence : name;
    }
    case 6:
      return kNoVoice;
    default:
      return base;
  }
}

std::string CVoiceNameResolver::MainName(BYTE msb, BYTE* lsb, BYTE program) const {
  // Drum banks are answered from the kits, with their own fallbacks, and never reach the voice
  // tree.
  if (IsDrumBank(msb)) return KitName(msb, lsb, program);
  if (!m_table) return {};
  const tagVOICENODE* root = nullptr;
  DWORD extra = 0;
  if (FAILED(m_table->GetVoiceTree(&root, &extra)) || !root || !root->entries) return {};
  for (int i = 0; i < root->count; ++i) {
    if (root->entries[i].key != msb) continue;
    BYTE kind = 0;
    // The fallback kind is asked for by the entry's position in the root level, not by its MSB
    // value.
    m_table->GetFallbackKind(i, &kind);
    return NameInBank(root->entries[i].child, *lsb, program, kind);
  }
  return {};
}

std::string CVoiceNameResolver::RangeName(BYTE msb, BYTE lsb, BYTE program) const {
  for (IZVPluginDatabase* db : m_ranges) {
    const tagVOICERANGE* ranges = nullptr;
    int count = 0;
    if (!db || FAILED(db->GetVoiceRanges(&ranges, &count)) || !ranges) continue;
    for (int i = 0; i < count; ++i) {
      const tagVOICERANGE& r = ranges[i];
      // Both ends of the MSB range belong to it, as do both ends of the program range below.
      if (msb < r.lowMsb || msb > r.highMsb || !r.programs) continue;
      for (DWORD j = 0; j < r.programCount; ++j) {
        const tagPROGRAMRANGE& p = r.programs[j];
        if (program < p.lowProgram || program > p.highProgram) continue;
        if (p.voices) {
          for (int k = 0; k < p.count; ++k)
            if (p.voices[k].lsb == lsb && p.voices[k].program == program) return Text(p.voices[k].name);
        } else if (program == p.lowProgram && lsb == p.count) {
          // Without a voice list the range describes a single voice, and count holds its LSB
          // instead of a number of voices: lowProgram 5 with count 3 answers only program 5 at LSB
          // 3.
          return Text(p.name);
        }
      }
    }
  }
  return {};
}

const tagDRUMKIT* CVoiceNameResolver::MainKits(int* count) const {
  *count = 0;
  const tagDRUMKIT* kits = nullptr;
  // Count and pointer are reset together, so a caller never gets a count without kits behind it.
  if (!m_table || FAILED(m_table->GetDrumKits(&kits, count)) || !kits) {
    *count = 0;
    return nullptr;
  }
  return kits;
}

// Looks at exactly this address, with no step to LSB 0; KitName adds that. A device kit whose name
// is empty before the comma does not end the search.
std::string CVoiceNameResolver::KitNameAt(BYTE msb, BYTE lsb, BYTE program) const {
  int count = 0;
  const tagDRUMKIT* kits = MainKits(&count);
  if (const tagDRUMKIT* k = FindKit(kits, count, msb, lsb, program)) {
    std::string name = CutAtComma(k->name);
    if (!name.empty()) return name;
  }
  std::string name = RangeName(msb, lsb, program);
  if (!name.empty()) return name;
  if (m_gmLevel == 1 || m_gmLevel == 2) {
    kits = BuiltInDrumKits(m_gmLevel, &count);
    if (const tagDRUMKIT* k = FindKit(kits, count, msb, lsb, program)) return CutAtComma(k->name);
  }
  return {};
}

std::string CVoiceNameResolver::KitName(BYTE msb, BYTE* lsb, BYTE program) const {
  std::string name = KitNameAt(msb, *lsb, program);
  if (name.empty() && *lsb != 0) {
    name = KitNameAt(msb, 0, program);
    // Changed only after a name was found, so a failed lookup leaves the caller's LSB as it was.
    if (!name.empty()) *lsb = 0;
  }
  return name;
}

std::string CVoiceNameResolver::VoiceName(BYTE msb, BYTE* lsb, BYTE program) const {
  const std::string main = MainName(msb, lsb, program);
  if (!IsEmptySlot(main)) return main;
  std::string name = RangeName(msb, *lsb, program);
  if (!name.empty()) return name;
  if (m_gmLevel == 1 || m_gmLevel == 2) {
    // The built-in voices are read from MSB 121 whatever bank was asked for. Kind 0 then gives a
    // missing LSB the name that LSB 0 has for the program.
    const tagVOICENODE* lsbLevel = LevelChild(BuiltInVoiceTable(m_gmLevel), 121);
    name = NameInBank(lsbLevel, *lsb, program, 0);
    if (!name.empty()) return name;
  }
  // Hands back the placeholder rather than an empty text, so "Silence" and "*****" can still be
  // shown.
  return main;
}

// The LSB is a copy here, so a move to LSB 0 during the lookup is not reported to the caller.
HRESULT CVoiceNameResolver::IsVoiceDefined(BYTE msb, BYTE lsb, BYTE program) const {
  return IsEmptySlot(VoiceName(msb, &lsb, program)) ? S_FALSE : S_OK;
}

HRESULT CVoiceNameResolver::TestKits(BYTE msb, BYTE lsb, BYTE program) const {
  if (m_table) {
    int count = 0;
    const tagDRUMKIT* kits = MainKits(&count);
    const HRESULT hr = TestKitArray(kits, count, msb, lsb, program);
    // S_FALSE passes this test too: a bank the device knows without the kit settles the question
    // before the range databases are asked.
    if (hr >= 0) return hr;
  }
  if (!RangeName(msb, lsb, program).empty()) return S_OK;
  if (m_gmLevel == 1 || m_gmLevel == 2) {
    int count = 0;
    const tagDRUMKIT* kits = BuiltInDrumKits(m_gmLevel, &count);
    const HRESULT hr = TestKitArray(kits, count, msb, lsb, program);
    if (hr >= 0) return hr;
  }
  return E_FAIL;
}

HRESULT CVoiceNameResolver::IsDrumVoice(BYTE msb, BYTE* lsb, BYTE program) const {
  HRESULT hr = TestKits(msb, *lsb, program);
  if (hr >= 0) return hr;
  if (*lsb != 0) {
    *lsb = 0;
    // Unlike in KitName, the caller's LSB is already 0 here, even when this second test fails as
    // well.
    hr = TestKits(msb, 0, program);
    if (hr >= 0) return hr;
  }
  return E_FAIL;
}

std::string CVoiceNameResolver::DrumKeyName(BYTE msb, BYTE* lsb, BYTE program, BYTE key) const {
  int count = 0;
  const tagDRUMKIT* kits = MainKits(&count);
  // The first pass uses the LSB asked for, the second LSB 0; the second is skipped when both are
  // the same.
  for (int pass = 0; pass < 2; ++pass) {
    const BYTE l = pass == 0 ? *lsb : 0;
    if (pass == 1 && *lsb == 0) break;
    for (int i = 0; kits && i < count; ++i) {
      const tagDRUMKIT& k = kits[i];
      if (k.msb != msb || k.lsb != l || k.program != program || !k.keys) continue;
      // The names start at firstKey: with firstKey 35 and keyCount 47 the kit covers keys 35 to
      // 81, and key 38 reads index 3.
      if (key < k.firstKey || key >= k.firstKey + k.keyCount) continue;
      std::string name = Text(k.keys[key - k.firstKey].name);
      if (pass == 1 && !name.empty()) *lsb = 0;
      // The first kit that covers the key ends the search, even when the key has no name there.
      return name;
    }
  }
  return {};
}

bool CVoiceNameResolver::SameName(const std::string& a, const std::string& b) {
  // Letter case is ignored in single-byte characters only: a double-byte character's second
  // byte may look like a Latin letter.
  auto squeeze = [](const std::string& s) {
    std::string t;
    for (size_t i = 0; i < s.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      // Both bytes are copied together, so the second is never dropped as a blank either. A lead
      // byte at the very end has no partner and takes the single-byte branch, which keeps it
      // unchanged.
      if (IsDBCSLeadByte(c) && i + 1 < s.size()) {
        t += s[i];
        t += s[++i];
      } else if (c != ' ' && c != '\t') {
        t += static_cast<char>(c < 0x80 ? std::toupper(c) : c);
      }
    }
    return t;
  };
  return squeeze(a) == squeeze(b);
}

// The first match in table order wins, and voices are searched before kits, so a kit that shares a
// voice's name is not reached. The output is left untouched when nothing matches.
bool CVoiceNameResolver::FindVoiceByName(const std::string& name, VoiceKey* out) const {
  if (!m_table) return false;
  const tagVOICENODE* root = nullptr;
  DWORD extra = 0;
  if (SUCCEEDED(m_table->GetVoiceTree(&root, &extra)) && root && root->entries) {
    for (int i = 0; i < root->count; ++i) {
      const tagVOICENODE* lsbs = root->entries[i].child;
      for (int j = 0; lsbs && lsbs->entries && j < lsbs->count; ++j) {
        const tagVOICENODE* programs = lsbs->entries[j].child;
        for (int k = 0; programs && programs->entries && k < programs->count; ++k) {
          if (!SameName(Text(programs->entries[k].name), name)) continue;
          *out = {root->entries[i].key, lsbs->entries[j].key, programs->entries[k].key, 0};
          return true;
        }
      }
    }
  }
  int count = 0;
  const tagDRUMKIT* kits = MainKits(&count);
  for (int i = 0; kits && i < count; ++i) {
    if (!SameName(CutAtComma(kits[i].name), name)) continue;
    *out = {kits[i].msb, kits[i].lsb, kits[i].program, 0};
    return true;
  }
  return false;
}

bool CVoiceNameResolver::FindDrumKeyByName(const std::string& name, VoiceKey* out) const {
  int count = 0;
  const tagDRUMKIT* kits = MainKits(&count);
  for (int i = 0; kits && i < count; ++i) {
    // A name found at index k belongs to key firstKey + k: firstKey 35 and index 3 give key 38.
    for (int k = 0; kits[i].keys && k < kits[i].keyCount; ++k) {
      if (!SameName(Text(kits[i].keys[k].name), name)) continue;
      *out = {kits[i].msb, kits[i].lsb, kits[i].program, static_cast<BYTE>(kits[i].firstKey + k)};
      return true;
    }
  }
  return false;
}

}  // namespace entrybank
