// Writes the styles that ship in the module's "Style" folder: one category of plain styles,
// each with the sections the auto-arrangement places (intro, two mains, their fills, ending),
// a bass and a chord part written on C major; and the library "sw.ini" beside the folder,
// which recommends both styles for every chord characteristic.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "plugins/arrange/style/StyleWriter.h"

namespace {

using arrange::StyleSectionSpec;

// A section of `bars` bars: the bass on each bar's root and fifth, the chord on every beat
// (busier in the B variation and in fills).
StyleSectionSpec Section(const std::string& name, int bars, bool busy, WORD division) {
  StyleSectionSpec s{name, static_cast<DWORD>(bars * 4 * division), {}, {}};
  const DWORD beat = division;
  for (int bar = 0; bar < bars; ++bar) {
    const DWORD top = static_cast<DWORD>(bar) * 4 * beat;
    s.notes.push_back({top, 2, 36, 100, 2 * beat - 20});
    s.notes.push_back({top + 2 * beat, 2, 43, 90, 2 * beat - 20});
    for (int b = 0; b < 4; ++b)
      for (BYTE key : {60, 64, 67}) {
        const DWORD at = top + static_cast<DWORD>(b) * beat;
        s.notes.push_back({at, 3, key, static_cast<BYTE>(b == 0 ? 90 : 70), beat / 2});
        if (busy) s.notes.push_back({at + beat / 2, 3, key, 60, beat / 2 - 10});
      }
  }
  return s;
}

std::vector<BYTE> Style(const std::string& name, DWORD tempo) {
  arrange::StyleSpec spec;
  spec.division = 480;
  spec.name = name;
  spec.tempo = tempo;
  const WORD d = spec.division;
  // Each Main is followed by its fills into A and into B: a run finds a fill by counting on
  // from its Main.
  spec.sections = {Section("Intro A", 2, false, d),    Section("Main A", 1, false, d),    Section("Fill In AA", 1, true, d),
                   Section("Fill In AB", 1, true, d),  Section("Main B", 1, true, d),     Section("Fill In BA", 1, true, d),
                   Section("Fill In BB", 1, true, d),  Section("Ending A", 2, false, d)};
  std::vector<std::string> names;
  for (const auto& s : spec.sections) names.push_back(s.name);
  // Source 2 plays as the bass part, source 3 as the first rhythmic chord part.
  spec.tables.push_back({names, {arrange::OpenTable(2, 10, 0, 0), arrange::OpenTable(3, 11, 0, 0)}});
  return arrange::WriteStyleFile(spec);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <module folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Style" / "Basic";
  std::filesystem::create_directories(folder);
  for (auto [file, name, tempo] : {std::tuple{"8Beat.sty", "8 Beat", 500000u}, std::tuple{"Ballad.sty", "Ballad", 800000u}}) {
    const std::vector<BYTE> bytes = Style(name, tempo);
    std::ofstream out(folder / file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return 1;
  }
  std::ofstream ini(std::filesystem::path(argv[1]) / "sw.ini");
  ini << "[Category]\nCategory1=Basic\n\n[ChordType]\n";
  for (int k = 1; k <= 8; ++k) ini << "ChordType" << k << "=Basic:1-1:1-2:\n";
  ini << "\n[Category1]\nStyleFile1=Basic:8 Beat:8Beat.sty:120:04/04:\nStyleFile2=Basic:Ballad:Ballad.sty:075:04/04:\n";
  return ini ? 0 : 1;
}
