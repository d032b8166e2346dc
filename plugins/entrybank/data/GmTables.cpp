/*
 * Builds the built-in General MIDI voice trees and drum kit lists and hands out pointers into
 * them. A voice lookup goes from the root through one MSB entry and the LSB entries down to 128
 * programs, while a kit points at an array of keys, and each sounding key at its parameter blocks.
 * The tables are linked by raw pointers and live in function-local statics, built on first use, so
 * callers share them read-only and must not free them.
 */
#include "plugins/entrybank/data/GmTables.h"

#include <array>
#include <vector>

namespace entrybank {
namespace {

// The General MIDI sound set, 8 characters at most.
constexpr const char* kGm1Names[128] = {
    "GrandPno", "BritePno", "El.Grand", "HnkyTonk", "E.Piano1", "E.Piano2", "Harpsi.",  "Clavi",
    "Celesta",  "Glocken",  "MusicBox", "Vibes",    "Marimba",  "Xylophon", "TubulBel", "Dulcimer",
    "DrawOrgn", "PercOrgn", "RockOrgn", "ChrchOrg", "ReedOrgn", "Acordion", "Harmnica", "TangoAcd",
    "NylonGtr", "SteelGtr", "Jazz Gtr", "CleanGtr", "Mute.Gtr", "Ovrdrive", "Dist.Gtr", "GtrHarmo",
    "Aco.Bass", "FngrBass", "PickBass", "Fretless", "SlapBas1", "SlapBas2", "SynBass1", "SynBass2",
    "Violin",   "Viola",    "Cello",    "Contrabs", "Trem.Str", "Pizz.Str", "Harp",     "Timpani",
    "Strings1", "Strings2", "Syn.Str1", "Syn.Str2", "ChoirAah", "VoiceOoh", "SynVoice", "Orch.Hit",
    "Trumpet",  "Trombone", "Tuba",     "Mute.Trp", "Fr.Horn",  "BrasSect", "SynBras1", "SynBras2",
    "SprnoSax", "Alto Sax", "TenorSax", "Bari.Sax", "Oboe",     "Eng.Horn", "Bassoon",  "Clarinet",
    "Piccolo",  "Flute",    "Recorder", "PanFlute", "Bottle",   "Shakhchi", "Whistle",  "Ocarina",
    "SquareLd", "Saw.Lead", "CaliopLd", "ChiffLd",  "CharanLd", "Voice Ld", "Fifth Ld", "Bass&Ld",
    "NewAgePd", "Warm Pad", "PolySyPd", "ChoirPad", "BowedPad", "MetalPad", "Halo Pad", "SweepPad",
    "Rain",     "SoundTrk", "Crystal",  "Atmosphr", "Bright",   "Goblin",   "Echoes",   "Sci-Fi",
    "Sitar",    "Banjo",    "Shamisen", "Koto",     "Kalimba",  "Bagpipe",  "Fiddle",   "Shanai",
    "TnklBell", "Agogo",    "SteelDrm", "WoodBlok", "TaikoDrm", "MelodTom", "Syn.Drum", "RevCymbl",
    "FretNoiz", "BrthNoiz", "Seashore", "Tweet",    "Telphone", "Helicptr", "Applause", "Gunshot",
};

// One name that replaces a Level 1 name in the Level 2 tree, placed at index lsb * 128 + program.
// {4, 3, "60sEPno"} lands at 3 * 128 + 4 = 388; program 4 has no row for LSB 5, so index 644 keeps
// "E.Piano1".
struct Variation {
  BYTE program, lsb;
  const char* name;
};

// The Level 2 variations; a program without one at an LSB repeats its LSB 0 name there.
constexpr Variation kGm2Variations[] = {
    {0, 1, "WideGrnd"},  {0, 2, "DarkGrnd"},  {1, 1, "WideBrit"},  {2, 1, "WideElGr"},
    {3, 1, "WideHnky"},  {4, 1, "Det.EP1"},   {4, 2, "EP1VelMx"},  {4, 3, "60sEPno"},
    {5, 1, "Det.EP2"},   {5, 2, "EP2VelMx"},  {5, 3, "EPLegend"},  {5, 4, "EP Phase"},
    {6, 1, "HrpsOct"},   {6, 2, "WideHrps"},  {6, 3, "HrpsKOff"},  {7, 1, "PlsClavi"},
    {11, 1, "WetVibes"}, {12, 1, "WideMrmb"}, {14, 1, "ChrchBel"}, {14, 2, "Carillon"},
    {16, 1, "DetDrOrg"}, {16, 2, "60sOrgan"}, {16, 3, "DrawOrg2"}, {17, 1, "DetPcOrg"},
    {17, 2, "PercOrg2"}, {19, 1, "ChOrgOct"}, {19, 2, "DetChOrg"}, {20, 1, "PuffOrgn"},
    {21, 1, "Acordn 2"}, {24, 1, "Ukulele"},  {24, 2, "NylnKOff"}, {24, 3, "NylonGt2"},
    {25, 1, "12StrGtr"}, {25, 2, "Mandolin"}, {25, 3, "SteelBdy"}, {26, 1, "PdlSteel"},
    {27, 1, "DetClnGt"}, {27, 2, "MidTonGt"}, {28, 1, "Funk Gtr"}, {28, 2, "FunkGtr2"},
    {28, 3, "Jazz Man"}, {29, 1, "GtPinch"},  {30, 1, "DistFdbk"}, {30, 2, "DistRhyt"},
    {31, 1, "GtFeedbk"}, {33, 1, "FngrSlap"}, {38, 1, "SynBs101"}, {38, 2, "SynBass3"},
    {38, 3, "ClaviBas"}, {38, 4, "Hammer"},   {39, 1, "SynBass4"}, {39, 2, "RubberBs"},
    {39, 3, "AtkPulse"}, {40, 1, "SlowVln"},  {46, 1, "Yang Qin"}, {48, 1, "Str&Bras"},
    {48, 2, "60sStrng"}, {50, 1, "Syn.Str3"}, {52, 1, "ChoirAh2"}, {53, 1, "Humming"},
    {54, 1, "AnlgVoic"}, {55, 1, "BassHit"},  {55, 2, "6th Hit"},  {55, 3, "Euro Hit"},
    {56, 1, "DarkTrp"},  {57, 1, "Trmbone2"}, {57, 2, "BritTrmb"}, {59, 1, "MuteTrp2"},
    {60, 1, "FrHorn2"},  {61, 1, "BrasSec2"}, {62, 1, "SynBras3"}, {62, 2, "AnlgBrs1"},
    {62, 3, "JumpBras"}, {63, 1, "SynBras4"}, {63, 2, "AnlgBrs2"}, {80, 1, "SquareWv"},
    {80, 2, "Sine Wav"}, {81, 1, "Saw Wave"}, {81, 2, "DocSolo"},  {81, 3, "NatLead"},
    {81, 4, "SeqSaw"},   {87, 1, "Soft Wrl"}, {89, 1, "Sine Pad"}, {91, 1, "Itopia"},
    {98, 1, "SynMalet"}, {102, 1, "EchoBell"}, {102, 2, "Echo Pan"}, {104, 1, "Sitar 2"},
    {107, 1, "TaishoKt"}, {115, 1, "Castanet"}, {116, 1, "ConcBD"},  {117, 1, "MelTom2"},
    {118, 1, "RhyBxTom"}, {118, 2, "ElecDrum"}, {120, 1, "GtCutNz"}, {120, 2, "BsSlap"},
    {121, 1, "FlKeyClk"}, {122, 1, "Rain"},    {122, 2, "Thunder"}, {122, 3, "Wind"},
    {122, 4, "Stream"},  {122, 5, "Bubble"},  {123, 1, "Dog"},     {123, 2, "HorseGlp"},
    {123, 3, "Bird 2"},  {124, 1, "Telphon2"}, {124, 2, "DoorCrek"}, {124, 3, "Door"},
    {124, 4, "Scratch"}, {124, 5, "WindChim"}, {125, 1, "CarEngin"}, {125, 2, "Car Stop"},
    {125, 3, "Car Pass"}, {125, 4, "CarCrash"}, {125, 5, "Siren"},  {125, 6, "Train"},
    {125, 7, "Jetplane"}, {125, 8, "Starship"}, {125, 9, "BrstNoiz"}, {126, 1, "Laughing"},
    {126, 2, "Scream"},  {126, 3, "Punch"},   {126, 4, "HeartBt"}, {126, 5, "Footstep"},
    {127, 1, "MachnGun"}, {127, 2, "Lasergun"}, {127, 3, "Explosn"},
};

// Indexed by LSB, so these ten names also limit how many LSB levels a VoiceTree can have.
constexpr const char* kLsbNames[10] = {"Lsb0", "Lsb1", "Lsb2", "Lsb3", "Lsb4",
                                       "Lsb5", "Lsb6", "Lsb7", "Lsb8", "Lsb9"};

// Keys 27 to 88 of the percussion set, 12 characters at most; key 88 has no sound.
constexpr const char* kDrumKeyNames[62] = {
    "Hi Q",         "Slap",         "Scratch Push", "Scratch Pull", "Sticks",       "Square Click",
    "Metro Click",  "Metro Bell",   "Kick Tight",   "Kick",         "Side Stick",   "Snare",
    "Hand Clap",    "Snare Elec",   "Floor Tom L",  "Hi-Hat Close", "Floor Tom H",  "Hi-Hat Pedal",
    "Low Tom",      "Hi-Hat Open",  "Mid Tom L",    "Mid Tom H",    "Crash Cymbl1", "High Tom",
    "Ride Cymbl1",  "China Cymbal", "Ride Bell",    "Tambourine",   "Splash Cymbl", "Cowbell",
    "Crash Cymbl2", "Vibraslap",    "Ride Cymbl2",  "Bongo H",      "Bongo L",      "Conga H Mute",
    "Conga H Open", "Conga L",      "Timbale H",    "Timbale L",    "Agogo H",      "Agogo L",
    "Cabasa",       "Maracas",      "Whistle S",    "Whistle L",    "Guiro S",      "Guiro L",
    "Claves",       "Wood Block H", "Wood Block L", "Cuica Mute",   "Cuica Open",   "Triangle M",
    "Triangle O",   "Shaker",       "Jingle Bell",  "Bell Tree",    "Castanets",    "Surdo Mute",
    "Surdo Open",   "",
};

// Keys 39 to 88 of the sound-effect kit; 85 to 88 have no sound.
constexpr const char* kSfxKeyNames[50] = {
    "Hi Q",         "Slap",         "Scratch Push", "Scratch Pull", "Sticks",       "Square Click",
    "Metro Click",  "Metro Bell",   "Gt Fret Nz",   "Gt Cut Up",    "Gt Cut Down",  "Bass Slap",
    "Fl Key Click", "Laughing",     "Scream",       "Punch",        "Heart Beat",   "Footsteps 1",
    "Footsteps 2",  "Applause",     "Door Creak",   "Door",         "Scratch",      "Wind Chimes",
    "Car Engine",   "Car Stop",     "Car Pass",     "Car Crash",    "Siren",        "Train",
    "Jetplane",     "Helicopter",   "Starship",     "Gun Shot",     "Machine Gun",  "Lasergun",
    "Explosion",    "Dog",          "Horse Gallop", "Birds",        "Rain",         "Thunder",
    "Wind",         "Seashore",     "Stream",       "Bubble",       "",             "",
    "",             "",
};

// The default parameters of a sounding key: level, pan, reverb and chorus sends.
constexpr BYTE kBlockData[4] = {0x7F, 0x40, 0x28, 0x00};
// Each block points at its own single byte of kBlockData. The same four blocks serve the sounding
// keys of all the kits, so a change here or in kBlockData shows up in every kit.
const tagKEYPARAMBLOCK kKeyBlocks[4] = {{0x000B30, &kBlockData[0], 1}, {0x000E30, &kBlockData[1], 1},
                                        {0x000F30, &kBlockData[2], 1}, {0x001030, &kBlockData[3], 1}};

// Owns the storage of one voice table together with the nodes that link it. The nodes hold
// addresses of the object's own vectors and members, so a copied tree would still point into the
// one it was copied from; build it in place and leave it there.
struct VoiceTree {
  std::vector<tagVOICEENTRY> programs;  // 128 per LSB
  std::vector<tagVOICENODE> lsbNodes;
  std::vector<tagVOICEENTRY> lsbEntries;
  tagVOICENODE lsbLevel{};
  tagVOICEENTRY msbEntry{};
  tagVOICENODE root{};

  // lsbCount has to be 1 or 10. One gives the plain Level 1 names; ten is the number of entries in
  // kLsbNames and covers the highest LSB in kGm2Variations, which is 9.
  VoiceTree(int lsbCount, const char* rootName, const char* msbName) {
    // The vectors get their final size before any address is taken. Growing one later could move
    // its elements and leave the nodes pointing at freed memory.
    programs.resize(128 * lsbCount);
    lsbNodes.resize(lsbCount);
    lsbEntries.resize(lsbCount);
    // Each LSB starts as a full copy of the Level 1 names, which is what gives programs without a
    // variation their fallback name.
    for (int lsb = 0; lsb < lsbCount; ++lsb) {
      for (int p = 0; p < 128; ++p) {
        tagVOICEENTRY& e = programs[lsb * 128 + p];
        e.key = static_cast<BYTE>(p);
        e.name = kGm1Names[p];
      }
      lsbNodes[lsb].name = kLsbNames[lsb];
      lsbNodes[lsb].entries = &programs[lsb * 128];
      lsbNodes[lsb].count = 128;
      lsbEntries[lsb].key = static_cast<BYTE>(lsb);
      lsbEntries[lsb].name = kLsbNames[lsb];
      lsbEntries[lsb].child = &lsbNodes[lsb];
    }
    // Runs after the loop, which would otherwise overwrite these names. The highest row, program
    // 125 at LSB 9, goes to 9 * 128 + 125 = 1277, inside the 1280 entries of a ten-level tree; a
    // one-level tree has no room for variations and skips them.
    if (lsbCount > 1)
      for (const Variation& v : kGm2Variations) programs[v.lsb * 128 + v.program].name = v.name;
    lsbLevel.name = msbName;
    lsbLevel.entries = lsbEntries.data();
    lsbLevel.count = static_cast<BYTE>(lsbCount);
    msbEntry.key = 121;
    msbEntry.name = msbName;
    msbEntry.child = &lsbLevel;
    root.name = rootName;
    root.entries = &msbEntry;
    root.count = 1;
  }
};

// Key arrays shared by the kits. The position in an array gives the key number relative to the
// kit's firstKey: in standard, "Kick" at index 9 is key 27 + 9 = 36.
struct KitKeys {
  std::array<tagDRUMKEY, 62> standard{}, orchestra{};
  std::array<tagDRUMKEY, 50> sfx{};

  // An empty name marks a silent key: it keeps its place, so that later keys do not shift, but
  // gets no blocks and a count of 0. Names must be non-null, because the first character is read,
  // and both arrays need at least count elements.
  static void Fill(tagDRUMKEY* keys, const char* const* names, int count) {
    for (int i = 0; i < count; ++i) {
      keys[i].name = names[i];
      const bool sounds = names[i][0] != '\0';
      keys[i].blocks = sounds ? kKeyBlocks : nullptr;
      keys[i].blockCount = sounds ? 4 : 0;
    }
  }
  KitKeys() {
    Fill(standard.data(), kDrumKeyNames, 62);
    Fill(orchestra.data(), kDrumKeyNames, 62);
    // Index 61 is key 27 + 61 = 88, the one key where the orchestra kit differs from the standard
    // one. Fill has just marked it silent because its name is empty, so the blocks and their count
    // must be set along with the name.
    orchestra[61].name = "Applause";
    orchestra[61].blocks = kKeyBlocks;
    orchestra[61].blockCount = 4;
    Fill(sfx.data(), kSfxKeyNames, 50);
  }
};

// Built once, on the first call. The kits keep pointers into this object, so it has to be a static
// and not a temporary.
const KitKeys& Keys() {
  static const KitKeys keys;
  return keys;
}

// The kit refers to the caller's key array without owning it. count must not exceed that array's
// length, and firstKey must be the key number of its element 0, or names end up on the wrong keys.
tagDRUMKIT Kit(const char* name, BYTE msb, BYTE program, BYTE firstKey, const tagDRUMKEY* keys, BYTE count) {
  tagDRUMKIT k{};
  k.name = name;
  k.msb = msb;
  k.lsb = 0;
  k.program = program;
  k.firstKey = firstKey;
  k.keys = keys;
  k.keyCount = count;
  return k;
}

}  // namespace

// The first call builds both trees, whichever level is asked for; later calls only pick a root.
// Levels other than 1 and 2 give null, which the caller has to check.
const tagVOICENODE* BuiltInVoiceTable(BYTE gmLevel) {
  static const VoiceTree level1(1, "GM", "GM Level 1 Voice");
  static const VoiceTree level2(10, "GM2", "GM Level 2 Voice");
  if (gmLevel == 1) return &level1.root;
  if (gmLevel == 2) return &level2.root;
  return nullptr;
}

// count must be non-null, as it is written on every path; an unknown level sets it to 0 and
// returns null.
const tagDRUMKIT* BuiltInDrumKits(BYTE gmLevel, int* count) {
  const KitKeys& k = Keys();
  static const tagDRUMKIT level1[] = {Kit("GM Standard Kit", 127, 0, 27, k.standard.data(), 62)};
  // Seven kits share the standard keys and differ only in name and program number. The SFX kit
  // starts at key 39 and has 50 keys, so it ends at 88 like the others: 39 + 49.
  static const tagDRUMKIT level2[] = {
      Kit("GM Standard Kit", 120, 0, 27, k.standard.data(), 62),
      Kit("GM Room Kit", 120, 8, 27, k.standard.data(), 62),
      Kit("GM Power Kit", 120, 16, 27, k.standard.data(), 62),
      Kit("GM Electra Kit", 120, 24, 27, k.standard.data(), 62),
      Kit("GM Analog Kit", 120, 25, 27, k.standard.data(), 62),
      Kit("GM Jazz Kit", 120, 32, 27, k.standard.data(), 62),
      Kit("GM Brush Kit", 120, 40, 27, k.standard.data(), 62),
      Kit("GM Orchestra Kit", 120, 48, 27, k.orchestra.data(), 62),
      Kit("GM SFX Kit", 120, 56, 39, k.sfx.data(), 50),
  };
  if (gmLevel == 1) {
    *count = 1;
    return level1;
  }
  // The count is a literal, separate from the array, so adding or removing a kit in level2 means
  // changing this number too.
  if (gmLevel == 2) {
    *count = 9;
    return level2;
  }
  *count = 0;
  return nullptr;
}

}  // namespace entrybank
