/*
 * Moves the program's settings between the profile and ProfileSettings, mostly through tables that
 * pair a section and key with a member pointer. Load and LoadStartup each read their share of
 * kIntRows, chosen by the startup flag, and pass the numbers through Adjust; Save walks the same
 * tables to write them back. Values that need more than a row, such as the sample rate and the
 * wave editor list, are handled by hand. LoadStartup has to come before Load, because Load writes
 * remoteMode back and would otherwise store the member's initial value.
 */
#include "main/shell/Profile.h"

#include <algorithm>
#include <strings.h>

#include "platform/afx/ui/App.h"

namespace {

// How a read number becomes the kept one.
enum class Rule {
  Plain,     // any value
  Flag,      // non-zero becomes 1
  AtLeast,   // [lo, hi]: below lo becomes lo; negative or above hi gives the default
  ZeroAbove, // [lo, hi]: outside gives 0
};

// One number in the profile. The bounds lo and hi matter for AtLeast and ZeroAbove; the other
// rules ignore them, and their rows hold 0.
struct IntRow {
  const char* section;
  const char* key;
  int ProfileSettings::*field;
  int def;
  Rule rule;
  int lo, hi;
  bool startup;  // read by LoadStartup, not Load
};

// Upper bound for the buffer sizes, 16777216.
constexpr int kBig = 1 << 24;

// A row here is enough to have a number both read and saved. The default also passes through
// Adjust, so it has to satisfy its own rule.
const IntRow kIntRows[] = {
    {"Settings", "Follow PlayBack", &ProfileSettings::followPlayback, 0, Rule::Flag, 0, 0, false},
    {"Settings", "Click Monitor", &ProfileSettings::clickMonitor, 0, Rule::Plain, 0, 0, false},
    {"Audio Setup", "Adjust Latency Mode", &ProfileSettings::adjustLatencyMode, 1, Rule::Plain, 0, 0, false},
    {"Settings", "Show Track Info", &ProfileSettings::showTrackInfo, 1, Rule::Plain, 0, 0, false},
    {"Settings", "Delete Unused Files", &ProfileSettings::deleteUnusedFiles, 0, Rule::Plain, 0, 0, false},
    {"Audio Setup", "Disk Sample", &ProfileSettings::diskSample, 32768, Rule::AtLeast, 8192, kBig, false},
    {"Audio Setup", "Disk Buffers", &ProfileSettings::diskBuffers, 2, Rule::AtLeast, 2, 256, false},
    {"Audio Setup", "Interpolation", &ProfileSettings::interpolation, 0, Rule::Plain, 0, 0, false},
    {"Audio Setup", "Midi To Audio Delay", &ProfileSettings::midiToAudioDelay, 0, Rule::Plain, 0, 0, false},
    {"Thru", "Enable", &ProfileSettings::thruEnable, 1, Rule::Plain, 0, 0, false},
    {"Thru", "Ch", &ProfileSettings::thruChannel, -1, Rule::Plain, 0, 0, false},
    {"Filter", "Out", &ProfileSettings::filterOut, 0, Rule::Plain, 0, 0, false},
    {"Filter", "In", &ProfileSettings::filterIn, 0, Rule::Plain, 0, 0, false},
    {"Filter", "Thru", &ProfileSettings::filterThru, 0, Rule::Plain, 0, 0, false},
    {"Metronome", "Ch", &ProfileSettings::metronomeChannel, 9, Rule::Plain, 0, 0, false},
    {"Metronome", "AudioClick", &ProfileSettings::audioClick, 0, Rule::Plain, 0, 0, false},
    {"Metronome", "Flags", &ProfileSettings::metronomeFlags, 3, Rule::Plain, 0, 0, false},
    {"RecPlay", "Rec Mode", &ProfileSettings::recMode, 0, Rule::ZeroAbove, 0, 1, false},
    {"RecPlay", "Rec Type", &ProfileSettings::recType, 0, Rule::ZeroAbove, 0, 3, false},
    {"RecPlay", "Precount", &ProfileSettings::precount, 0, Rule::Plain, 0, 0, false},
    {"RecPlay", "Play during precount", &ProfileSettings::playDuringPrecount, 4, Rule::Plain, 0, 0, false},
    {"RecPlay", "Event Chase", &ProfileSettings::eventChase, 0, Rule::Plain, 0, 0, false},
    {"RecPlay", "Keyboard Vel", &ProfileSettings::keyboardVelocity, 0, Rule::Plain, 0, 0, false},
    {"Sync", "Sync Mode", &ProfileSettings::syncMode, 0, Rule::Plain, 0, 0, false},
    {"Sync", "Master Mode", &ProfileSettings::masterMode, 0, Rule::Plain, 0, 0, false},
    {"Audio Setup", "Mode", &ProfileSettings::audioMode, 1, Rule::Plain, 0, 0, true},
    {"SysEx", "In Buffer", &ProfileSettings::sysExInBuffer, 8192, Rule::AtLeast, 8192, kBig, true},
    {"SysEx", "Out Buffer", &ProfileSettings::sysExOutBuffer, 8192, Rule::AtLeast, 512, kBig, true},
    {"SysEx", "Interval", &ProfileSettings::sysExInterval, 100, Rule::Plain, 0, 0, true},
    {"Remote", "Remote Mode", &ProfileSettings::remoteMode, 1, Rule::Plain, 0, 0, true},
};

struct ByteRow {
  const char* key;
  BYTE ProfileSettings::*field;
  int def;
};
const ByteRow kMetronomeBytes[] = {
    {"Hi Note", &ProfileSettings::hiNote, 22},        {"Hi Velocity", &ProfileSettings::hiVelocity, 100},
    {"Lo Note", &ProfileSettings::loNote, 21},        {"Lo Velocity", &ProfileSettings::loVelocity, 80},
    {"AudioClickLv", &ProfileSettings::audioClickLevel, 100},
};

struct TextRow {
  const char* section;
  const char* key;
  std::string ProfileSettings::*field;
};
const TextRow kTextRows[] = {
    {"Settings", "Default File", &ProfileSettings::defaultFile},
    {"Settings", "Default Audio Mixer", &ProfileSettings::defaultAudioMixer},
    {"Metronome", "Driver", &ProfileSettings::metronomeDriver},
    {"RecPlay", "FileName", &ProfileSettings::recordFileName},
    {"Sync", "In Drv", &ProfileSettings::syncInDriver},
    {"Sync", "Out Drv", &ProfileSettings::syncOutDriver},
};

// Disk Buffers (2 to 256, default 2) turns 1 into 2 and 300 into 2. The two cases differ for Out
// Buffer (512 up, default 8192): 100 is raised to 512, while -1 gives 8192. Rec Type (0 to 3)
// turns 5 into 0.
int Adjust(const IntRow& row, int v) {
  switch (row.rule) {
    case Rule::Plain: return v;
    case Rule::Flag: return v ? 1 : 0;
    case Rule::AtLeast: return v < 0 || v > row.hi ? row.def : std::max(v, row.lo);
    case Rule::ZeroAbove: return v < row.lo || v > row.hi ? 0 : v;
  }
  return v;
}

int ReadInt(CWinApp& app, const char* section, const char* key, int def) {
  // The signed result lets negative values through, such as the default -1 of the Thru channel.
  return static_cast<int>(app.GetProfileInt(section, key, def));
}

// A missing key reads as empty text, which Load and Save use to find the end of the wave editor
// list.
std::string ReadText(CWinApp& app, const char* section, const char* key) {
  return app.GetProfileString(section, key, "").str();
}

// Compares the part after the last slash of either kind, ignoring case, so "C:\Tools\NWD.EXE"
// matches "nwd.exe". A path without a slash is compared whole.
bool SameFileName(const std::string& path, const char* name) {
  const size_t slash = path.find_last_of("\\/");
  return strcasecmp(path.c_str() + (slash == std::string::npos ? 0 : slash + 1), name) == 0;
}

}  // namespace

void ProfileSettings::LoadStartup(CWinApp& app) {
  for (const IntRow& row : kIntRows)
    if (row.startup) this->*row.field = Adjust(row, ReadInt(app, row.section, row.key, row.def));
}

void ProfileSettings::Load(CWinApp& app, const std::string& installedWaveEditor) {
  static const int kRates[] = {11025, 22050, 44100, 88200, 32000, 48000, 64000, 96000};
  const int rate = ReadInt(app, "Audio Setup", "Sample Rate", 44100);
  // The rate must match a listed one exactly; 22000 is not rounded to 22050 but becomes 44100.
  sampleRate = std::find(std::begin(kRates), std::end(kRates), rate) != std::end(kRates) ? rate : 44100;
  for (const IntRow& row : kIntRows)
    if (!row.startup) this->*row.field = Adjust(row, ReadInt(app, row.section, row.key, row.def));
  // Rounds down to a multiple of 4096, so 10000 becomes 8192. The lower bound of the row is itself
  // such a multiple, so the result cannot fall below it.
  diskSample &= ~0xFFF;
  for (const TextRow& row : kTextRows) this->*row.field = ReadText(app, row.section, row.key);
  for (const ByteRow& row : kMetronomeBytes)
    this->*row.field = static_cast<BYTE>(ReadInt(app, "Metronome", row.key, row.def));
  mtcFrame = AdjustMtcFrame(ReadInt(app, "Sync", "MTC Frame", 3));

  // Wave editors: the numbered list, with the installed editor added once.
  waveEditors.clear();
  bool installedListed = false;
  for (int i = 0;; ++i) {
    const std::string entry = ReadText(app, "Wave Editor", std::to_string(i).c_str());
    // The first empty number ends the list, so entries behind a gap are not read.
    if (entry.empty()) break;
    installedListed = installedListed || strcasecmp(entry.c_str(), installedWaveEditor.c_str()) == 0;
    waveEditors.push_back(entry);
  }
  selectedWaveEditor = ReadInt(app, "Wave Editor", "Select WaveEditor", 0);
  if (!installedWaveEditor.empty() && !installedListed) {
    // Worked out before the installed editor is appended, since appending changes the size. With
    // an empty list and selection 0 the selection is outside, and the installed editor becomes
    // entry 0 and is selected.
    const bool outside = selectedWaveEditor < 0 || selectedWaveEditor >= static_cast<int>(waveEditors.size());
    const bool chosenIsInstalledKind = !outside && SameFileName(waveEditors[selectedWaveEditor], "nwd.exe");
    waveEditors.push_back(installedWaveEditor);
    // A chosen nwd.exe at another path gives way to the installed one, while a different chosen
    // editor keeps its selection. With two entries and entry 0 being nwd.exe, the installed editor
    // is appended as entry 2 and selected.
    if (outside || chosenIsInstalledKind) selectedWaveEditor = static_cast<int>(waveEditors.size()) - 1;
  }

  std::string folder = ReadText(app, "RecPlay", "Rec Folder");
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  // With no folder stored, the value recordFolder already had stays in place.
  if (!folder.empty()) recordFolder = folder;

  // The remote mode is written back at once.
  app.WriteProfileInt("Remote", "Remote Mode", remoteMode);
}

void ProfileSettings::Save(CWinApp& app) const {
  // The audio mode is left out, so Save does not touch its stored value. The std::string operands
  // make this a comparison of text and not of pointers.
  for (const IntRow& row : kIntRows)
    if (!(row.section == std::string("Audio Setup") && row.key == std::string("Mode")))
      app.WriteProfileInt(row.section, row.key, this->*row.field);
  for (const TextRow& row : kTextRows) app.WriteProfileString(row.section, row.key, (this->*row.field).c_str());
  for (const ByteRow& row : kMetronomeBytes) app.WriteProfileInt("Metronome", row.key, this->*row.field);
  app.WriteProfileInt("Sync", "MTC Frame", mtcFrame);
  app.WriteProfileString("RecPlay", "Rec Folder", recordFolder.c_str());
  app.WriteProfileString("Settings", "VST Plugin Folder", vstFolder.c_str());
  for (size_t i = 0; i < waveEditors.size(); ++i)
    app.WriteProfileString("Wave Editor", std::to_string(i).c_str(), waveEditors[i].c_str());
  // Deletes entries left from a longer list, which Load would otherwise read back. With two
  // editors now and keys 0 to 3 stored, keys 2 and 3 go and the loop ends at 4. A null value
  // removes the key.
  for (size_t i = waveEditors.size();; ++i) {
    const std::string key = std::to_string(i);
    if (ReadText(app, "Wave Editor", key.c_str()).empty()) break;
    app.WriteProfileString("Wave Editor", key.c_str(), nullptr);
  }
  app.WriteProfileInt("Wave Editor", "Select WaveEditor", selectedWaveEditor);
}

int ReadDisplayResolution(CWinApp& app) {
  const int v = ReadInt(app, "Settings", "Display Resolution", 960);
  return v == 480 ? 480 : 960;
}

// The low byte is taken first, so 258 gives 2 and 256 gives 0, while -1 becomes 255 and is then
// limited to 3.
BYTE AdjustMtcFrame(int value) {
  const BYTE b = static_cast<BYTE>(value & 0xFF);
  return b > 3 ? 3 : b;
}
