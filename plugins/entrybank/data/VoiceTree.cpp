// The voice selection tree from voice tables: MSB items holding a program item per voice of
// LSB 0, each with one child per distinct name among its bank variations; the kits under their
// MSB; the range databases copied level by level.
#include <strings.h>

#include <cstdio>

#include "plugins/entrybank/data/GmTables.h"
#include "plugins/entrybank/data/VoiceNameResolver.h"

namespace entrybank {
namespace {

std::string Trimmed(const char* raw) {
  std::string s = raw ? raw : "";
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  // For "  Piano " the first kept position is 2 and the last 6, so 6 - 2 + 1 = 5 characters are
  // taken.
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

void AddVariation(CVoiceItem* program, const char* raw, BYTE lsb) {
  const std::string name = Trimmed(raw);
  // Letter case is ignored, and the LSB added first keeps the name: when LSB 0 and LSB 3 both call
  // a program "Piano", only the LSB 0 item is made.
  for (const auto& c : program->children())
    if (strcasecmp(c->name().c_str(), name.c_str()) == 0) return;
  program->Append(std::make_unique<CVoiceItem>(CVoiceItem::kLsb, name, lsb));
}

void AddVoiceTree(const tagVOICENODE* root, VoiceItemList* list) {
  if (!root || !root->entries) return;
  for (BYTE m = 0; m < root->count; ++m) {
    const tagVOICEENTRY& msb = root->entries[m];
    // Each MSB gets an item of its own, even when it lists no voices. Nothing already in the list
    // is merged or replaced, so this can run again for a second table.
    CVoiceItem* bank =
        list->emplace_back(std::make_unique<CVoiceItem>(CVoiceItem::kMsb, msb.name ? msb.name : "", msb.key)).get();
    const tagVOICENODE* lsbs = msb.child;
    // LSB 0 has to come before the other LSBs: the program items it adds are what the later ones
    // hang their variations on, and a variation whose position is not filled yet is dropped.
    for (BYTE l = 0; lsbs && lsbs->entries && l < lsbs->count; ++l) {
      const tagVOICEENTRY& lsb = lsbs->entries[l];
      const tagVOICENODE* programs = lsb.child;
      for (BYTE p = 0; programs && programs->entries && p < programs->count; ++p) {
        const tagVOICEENTRY& voice = programs->entries[p];
        // A reference to the bank's live children, so items appended for earlier programs and LSBs
        // are seen here.
        auto& held = bank->children();
        if (msb.key == 48) {
          // The model-exclusive bank: one folder a program, its voices under it.
          CVoiceItem* folder = nullptr;
          for (const auto& c : held)
            if (!folder && c->key()[0] == voice.key) folder = c.get();
          if (!folder) {
            // The label counts from one: program byte 0 becomes "Model Exclusive 001".
            char name[32];
            std::snprintf(name, sizeof name, "Model Exclusive %03d", voice.key + 1);
            folder = bank->Append(std::make_unique<CVoiceItem>(CVoiceItem::kProgram, name, voice.key));
          }
          AddVariation(folder, voice.name, lsb.key);
        } else if (lsb.key == 0) {
          if (!voice.name || !*voice.name) continue;
          CVoiceItem* program = bank->Append(std::make_unique<CVoiceItem>(CVoiceItem::kProgram, voice.name, voice.key));
          // The program's own voice becomes its first variation, so the path down to it writes LSB
          // 0 instead of leaving the record's old LSB.
          AddVariation(program, voice.name, 0);
        } else if (held.size() > voice.key) {
          // LSB 0 lists every program from 0 up: its item is found by position.
          AddVariation(held[voice.key].get(), voice.name, lsb.key);
        }
      }
    }
  }
}

void AddKits(const tagDRUMKIT* kits, int count, VoiceItemList* list) {
  for (int k = 0; kits && k < count; ++k) {
    const tagDRUMKIT& kit = kits[k];
    CVoiceItem* bank = nullptr;
    // Kits join the first item with their MSB, whichever table made it. For a range database's
    // item the compared byte is the low end of its MSB range.
    for (const auto& item : *list)
      if (!bank && item->key()[0] == kit.msb) bank = item.get();
    if (!bank) {
      // These titles are used only when no item has the MSB yet; a kit bank with another MSB gets
      // an empty title.
      const char* name = kit.msb == 120 ? "GM Level2 Drum Kit" : kit.msb == 126 ? "SFX Kit" : kit.msb == 127 ? "Drum Kit" : "";
      bank = list->emplace_back(std::make_unique<CVoiceItem>(CVoiceItem::kMsb, name, kit.msb)).get();
    }
    // A kit item writes LSB and program together, so it is a leaf directly under its MSB.
    bank->Append(std::make_unique<CVoiceItem>(CVoiceItem::kKit, kit.name ? kit.name : "", kit.lsb, kit.program));
  }
}

}  // namespace

void CVoiceNameResolver::BuildSelectionTree(VoiceItemList* list) const {
  if (m_table) {
    const tagVOICENODE* root = nullptr;
    DWORD extra = 0;
    // The tree and the kits are asked for separately, so a device that fails one call can still
    // list the other.
    if (SUCCEEDED(m_table->GetVoiceTree(&root, &extra))) AddVoiceTree(root, list);
    const tagDRUMKIT* kits = nullptr;
    int count = 0;
    if (SUCCEEDED(m_table->GetDrumKits(&kits, &count))) AddKits(kits, count, list);
  }
  for (IZVPluginDatabase* db : m_ranges) {
    const tagVOICERANGE* ranges = nullptr;
    int count = 0;
    if (!db || FAILED(db->GetVoiceRanges(&ranges, &count)) || !ranges) continue;
    for (int r = 0; r < count; ++r) {
      const tagVOICERANGE& range = ranges[r];
      // The high end of the range is kept as the second key byte, but an MSB item writes only its
      // first: choosing a voice in a range from 64 to 67 puts 64 in the record.
      CVoiceItem* bank =
          list->emplace_back(std::make_unique<CVoiceItem>(CVoiceItem::kMsb, range.name ? range.name : "", range.lowMsb,
                                                          range.highMsb))
              .get();
      for (DWORD p = 0; range.programs && p < range.programCount; ++p) {
        const tagPROGRAMRANGE& programs = range.programs[p];
        const char* name = programs.name ? programs.name : "";
        // With no voice list, count is the LSB and lowProgram the program: count 3 and lowProgram
        // 5 make one item for LSB 3, program 5.
        if (!programs.voices) {
          // A range without voices stands for one voice.
          bank->Append(std::make_unique<CVoiceItem>(CVoiceItem::kKit, name, programs.count, programs.lowProgram));
          continue;
        }
        // The folder adds only a level to look at; the voices under it carry the LSB and the
        // program.
        CVoiceItem* folder = bank->Append(std::make_unique<CVoiceItem>(CVoiceItem::kFolder, name));
        for (BYTE v = 0; v < programs.count; ++v)
          folder->Append(std::make_unique<CVoiceItem>(CVoiceItem::kKit, programs.voices[v].name ? programs.voices[v].name : "",
                                                      programs.voices[v].lsb, programs.voices[v].program));
      }
    }
  }
  // The built-in voices come after everything else, but the built-in kits may land under an
  // earlier item that has the same MSB.
  if (m_gmLevel == 1 || m_gmLevel == 2) {
    AddVoiceTree(BuiltInVoiceTable(m_gmLevel), list);
    int count = 0;
    const tagDRUMKIT* kits = BuiltInDrumKits(m_gmLevel, &count);
    AddKits(kits, count, list);
  }
}

}  // namespace entrybank
