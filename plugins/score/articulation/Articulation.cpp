/*
 * Turns the articulation symbols of a group of score items into playback events, kept in each
 * item's event block and control block. Rebuild and Apply share one path: blank records are made,
 * sections whose symbol changed are refilled, and the first item decides which generator runs.
 * Groups of notes go through NoteSteps, whose order matters because later steps read and change
 * the events of earlier ones. Generate instead finds the kind asked for, runs the setup callback
 * and hands back records. The entry points set m_doc first, since tempo, meter and key lookups go
 * through it.
 */
#include "plugins/score/articulation/Articulation.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/win32/Registry.h"
#include "plugins/score/articulation/ArtParam.h"
#include "plugins/score/articulation/ArtRamps.h"
#include "plugins/score/articulation/ArtRecords.h"
#include "plugins/score/articulation/Placement.h"
#include "plugins/score/articulation/TemplateReader.h"
#include "plugins/score/data/PosList1.h"
#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/ScoreModule.h"

namespace zep::score {

namespace {

// The index is the kind that ResolveKind delivers, and the string is the name of the registry
// value that holds the kind's setup. The spellings are therefore part of the stored data: changing
// one would cut users off from the setup saved under it. A null entry means that the kind has no
// stored setup.
constexpr const char* kKeys[72] = {
    nullptr,         "cresc str",     "cresc",        "decresc str", "decresc",     "dim",          "ppppp",
    "pppp",          "ppp",           "pp",           "p",           "mp",          "mf",           "f",
    "ff",            "fff",           "ffff",         "fffff",       "gliss",       "port",         "tremolo8 c",
    "tremolo16 c",   "tremolo32 c",   "arpeggeo",     "arpeggeo d",  "tremolo8",    "tremolo16",    "tremolo32",
    "staccato",      "tenuto",        "stacatissimo", "mezzostaccato", "fermata",   "acc1",         "acc2",
    "acc3",          "sfz",           "fz",           "rfz",         "sff",         "sffz",         "sfp",
    "fp",            "pf",            "turn",         "tenkaiturn",  "mordent",     "fukumordent",  "pralltril",
    "fukupralltril", "tril",          "tempo change", "qu",          "hu",          "1u",           "1hu",
    "2u",            "2hu",           "guitar tril",  "vib",         "cnct tril",   "cho",          "ho",
    "ho",            nullptr,         nullptr,        nullptr,       "slide",       "gl",           "arm",
    "rh",            "chovib"};

constexpr const char kSetupSection[] = "ScoreSetup";

// One shared accessor is enough, because the record is passed into every call and the object's own
// version field keeps its default, which Place and Query demand.
const CArtParam kParam;

CNote* AsNote(CScoreItem* item) { return item && IsNoteOrGrace(item) ? static_cast<CNote*>(item) : nullptr; }

// Null covers a missing group as well as one that starts with a note. The entry tests build on
// this, and Apply and Rebuild take a null here as the sign of a group of notes.
const CMark* FirstMark(const CArt* group) {
  const CScoreItem* first = group ? group->m_objects.GetHead() : nullptr;
  return first && first->IsKindOf(RUNTIME_CLASS(CMark)) ? static_cast<const CMark*>(first) : nullptr;
}

// The code a table of codes gives, 0 when the code is outside it.
template <size_t N>
BYTE FromTable(const BYTE (&table)[N], DWORD code) {
  // Codes count from 1, so code 1 is the first table entry. Code 0, meaning no symbol, falls out
  // as 0, which ResolveKind reports as no kind.
  return code >= 1 && code <= N ? table[code - 1] : 0;
}

// A control change at a time of the block, after the events of that time.
int AppendControl(CRealBlk* block, LONG time, DWORD channel, BYTE controller, BYTE value) {
  CEvnt* ev = nullptr;
  if (!CRealBlk::NewEvnt(&ev)) return 0;
  ev->m_kind = kEvControl;
  ev->m_time = time;
  ev->m_channel = channel;
  ev->m_bytes[0] = controller;
  ev->m_bytes[1] = value;
  ev->m_length = 0;
  return block->InsertSorted(time, ev);
}

bool HasNoteEvent(const CScoreItem* item) {
  if (!item->m_pRealBlk) return false;
  for (POSITION p = item->m_pRealBlk->GetHeadPosition(); p;)
    if (item->m_pRealBlk->GetNext(p)->m_kind == kEvNote) return true;
  return false;
}

// The caller closes the key with RegCloseKey. Opening for reading does not create anything, so
// before the first save the result is null and the built-in defaults apply.
HKEY SetupKey(bool create) {
  const std::string path = std::string(kProfileKey) + "\\" + kSetupSection;
  HKEY key = nullptr;
  const LSTATUS s = create ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &key, nullptr)
                           : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
  return s == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

// ---- Kinds ----

const char* CArtGenerators::KindKey(BYTE kind) { return kind < 72 ? kKeys[kind] : nullptr; }

// Kind 19 and kinds 52 to 71 keep their settings in the technique record, all others in m_params.
// Generate uses this answer twice, for the record it shows and for the string it fills, so both
// sides stay on the same record.
bool CArtGenerators::WritesTechnique(BYTE kind) { return kind == 19 || (kind >= 52 && kind <= 71); }

// The request's mode picks the source: 0 a symbol on the note itself, 1 a line attached to the
// note, 2 a mark. `kind` is written only when something was found. For example, mode 0 with flags
// 4 on a note of ornament 3 gives 48, whose key is "pralltril".
BOOL CArtGenerators::ResolveKind(const CScoreItem* item, const ArtRequest& request, BYTE* kind) {
  if (!item) return FALSE;
  BYTE k = 0;
  const BYTE mode = request.note.mode;
  if (mode == 0 && IsNoteOrGrace(item)) {
    const auto* n = static_cast<const CNote*>(item);
    // The order follows the note's symbol codes, not the kind numbers. Ornament code 3 is 48 and
    // code 5 is 46, so the entries must not be sorted.
    static constexpr BYTE ornaments[] = {44, 45, 48, 49, 46, 47, 50, 25, 26, 27};
    static constexpr BYTE staccatos[] = {28, 29, 30, 31, 32};
    static constexpr BYTE accents[] = {36, 37, 38, 39, 40, 41, 42, 43, 33, 34, 35};
    static constexpr BYTE bends[] = {52, 53, 54, 55, 56, 57};
    // The flags are compared as a whole: 192 is a case of its own and does not also run the cases
    // for 64 and 128.
    switch (DWORD{request.note.requestFlags}) {
      case 4: k = FromTable(ornaments, n->m_ornament); break;
      case 16: k = FromTable(staccatos, n->m_staccato); break;
      case 32: k = FromTable(accents, n->m_accent); break;
      // The low four bits hold the choke code, so 0x43 and 0x03 both give 54 here; the added
      // vibrato has its own request, 192.
      case 64: k = FromTable(bends, n->m_guitar & 0x0F); break;
      case 128: k = n->m_guitar ? 59 : 0; break;
      case 192: k = n->m_guitar ? 71 : 0; break;
      case 256: k = n->m_guitar ? 58 : 0; break;
      default: break;
    }
  } else if (mode == 1 && IsNoteOrGrace(item)) {
    const auto* n = static_cast<const CNote*>(item);
    const LONG line = request.note.lineId;
    // A request for a line carries the line's number, and the slot in which the note holds that
    // number tells whether it is a tie, a span or a technique line.
    static constexpr BYTE spans[] = {18, 20, 21, 22, 23, 24};
    // Technique code 1 maps to 0 and has no setup. Codes 5 and 6 share kind 62, so they also share
    // one stored setup.
    static constexpr BYTE techniques[] = {0, 19, 60, 61, 62, 62, 67, 68, 69, 70};
    if (line == n->m_lineNumbers[0])
      k = 0;  // a slur or tie has no setup
    else if (line == n->m_lineNumbers[1])
      k = FromTable(spans, n->m_lineCodes[1]);
    else if (line == n->m_lineNumbers[2])
      k = FromTable(techniques, n->m_lineCodes[2]);
  } else if (mode == 2 && item->IsKindOf(RUNTIME_CLASS(CMark))) {
    const BYTE symbol = static_cast<const CMark*>(item)->m_kind;
    // Symbols 0 to 16 are shifted up by one because kind 0 is reserved for none; symbol 44 is the
    // tempo change.
    k = symbol <= 16 ? static_cast<BYTE>(symbol + 1) : symbol == 44 ? 51 : 0;
  }
  if (!k) return FALSE;
  *kind = k;
  return TRUE;
}

// ---- Entry tests ----

bool CArtGenerators::IsDynamicsEntry(const CArt* group) {
  // Covers the hairpins (0 to 4) and the dynamic levels (5 to 16). A recorded mark is left out and
  // ends up with the placeholder instead.
  const CMark* m = FirstMark(group);
  return m && !m->m_recorded && m->m_kind <= 16;
}
bool CArtGenerators::IsMetronomeEntry(const CArt* group) {
  // Recorded marks count here, unlike in the dynamics and pedal tests: GenerateMetronomeTempo
  // deals with them itself by giving them the placeholder.
  const CMark* m = FirstMark(group);
  return m && m->m_kind == 43;
}
bool CArtGenerators::IsTempoChangeEntry(const CArt* group) {
  const CMark* m = FirstMark(group);
  return m && m->m_kind == 44;
}
bool CArtGenerators::IsPedalEntry(const CArt* group) {
  const CMark* m = FirstMark(group);
  return m && !m->m_recorded && (m->m_kind == 26 || m->m_kind == 27);
}
bool CArtGenerators::IsSingleGraceEntry(const CArt* group) {
  return group && group->m_objects.GetCount() == 1 && group->m_objects.GetHead()->IsKindOf(RUNTIME_CLASS(CGrace));
}
// Decides in PrepareBlocks and DropEmptyBlocks whether a note has blocks at all. Only the low byte
// of the accidental counts, and the line codes are tested rather than the line numbers.
bool CArtGenerators::HasArticulation(const CScoreItem* item) {
  if (!item || !IsNoteOrGrace(item)) return false;
  const auto* n = static_cast<const CNote*>(item);
  if ((n->m_accidental & 0xFF) || n->m_ornament || n->m_staccato || n->m_accent || n->m_guitar) return true;
  return std::any_of(std::begin(n->m_lineCodes), std::end(n->m_lineCodes), [](BYTE c) { return c != 0; });
}

// Prefers the first generated note event, so a velocity raised by an accent is what the caller
// sees. Without a note event the note's own velocity is used, and anything but a note gives 0.
int CArtGenerators::GetNoteVelocity(const CScoreItem* item) {
  if (!item || !IsNoteOrGrace(item)) return 0;
  if (item->m_pRealBlk)
    for (POSITION p = item->m_pRealBlk->GetHeadPosition(); p;)
      if (const CEvnt* ev = item->m_pRealBlk->GetNext(p); ev->m_kind == kEvNote) return ev->m_bytes[1];
  return static_cast<const CNote*>(item)->m_velocity;
}

// ---- The three operations ----

int CArtGenerators::Generate(const ArtRequest& request, CString* params, CString* technique, CScoreDoc* doc) {
  m_doc = doc;
  CArt* group = doc ? doc->FindArt(request.art) : nullptr;
  if (!group) return 0;
  // A request for an object the group does not hold leaves nothing to store the records on.
  CScoreItem* item = group->GetItem(request.index);
  if (!item) return 0;
  BYTE kind = 0;
  // An object without a kind to set up is not a failure: both strings stay as the caller passed
  // them and the result is 1.
  if (!ResolveKind(item, request, &kind)) return 1;
  if (kind >= 64 && kind <= 66) return 0;
  // The tempo change dialog opens on the range from the mark's event on.
  if (kind == 51) SetTempoChangeRange(request, group);
  const bool tech = WritesTechnique(kind);
  // Without a setup callback the record comes out empty, the same as a setup that confirmed
  // nothing.
  const CString confirmed =
      m_setup ? m_setup(kind, item, tech ? item->m_technique : item->m_params, doc, group) : CString();
  (tech ? *technique : *params) = confirmed;
  // The string for the other record has not been touched yet, so what the caller passed in it
  // counts in this test too.
  if (params->GetLength() == 0 && technique->GetLength() == 0) return 0;
  // The confirmed record becomes the stored setup of its kind, from which later symbols of that
  // kind take their starting values.
  if (!confirmed.IsEmpty()) SaveSetupValue(kind, confirmed);
  // The record not edited is filled in from the item. Apply assigns both strings, so an empty one
  // would wipe the item's other settings.
  if (params->GetLength() == 0) *params = item->m_params;
  if (technique->GetLength() == 0) *technique = item->m_technique;
  return 1;
}

int CArtGenerators::Apply(CArt* group, const ArtRequest& request, const CString& params, const CString& technique,
                          CScoreDoc* doc) {
  m_doc = doc;
  if (!group) return 0;
  CScoreItem* item = group->GetItem(request.index);
  if (!item) return 0;
  // Both records are replaced as they stand, which is why Generate completes the pair before
  // returning it.
  item->m_params = params;
  item->m_technique = technique;
  m_track = request.track;
  m_block = request.block;
  m_rebuilding = group->m_art;
  m_groupTime = group->m_groupTime;
  // The same record update and branches as a rebuild: a mark keeps its tempo or marker event
  // and an item whose symbol has no record yet starts from its defaults.
  if (!PrepareRecords(group) || !UpdateRecords(group)) return 0;
  // The tests look at the first item only. The more specific marks come first; any mark left over
  // gets the placeholder, and a group without a leading mark is treated as notes.
  if (IsDynamicsEntry(group)) return GenerateDynamics(group);
  if (IsPedalEntry(group)) return GeneratePedal(group);
  if (IsMetronomeEntry(group)) return GenerateMetronomeTempo(group);
  if (IsTempoChangeEntry(group)) return GenerateTempoChange(group);
  if (FirstMark(group)) return GenerateMarkPlaceholder(group);
  // True marks a run after an edit: settings of an edited arpeggio note are copied to its chord,
  // and a lone grace note goes through all the steps.
  return NoteSteps(group, true);
}

int CArtGenerators::Rebuild(POSITION track, POSITION block, CArt* group, CScoreDoc* doc) {
  m_doc = doc;
  m_track = track;
  m_block = block;
  // An empty group has no first item to choose a generator by, so it is refused before anything is
  // changed.
  if (!group || group->m_objects.IsEmpty()) return 0;
  m_rebuilding = group->m_art;
  m_groupTime = group->m_groupTime;
  if (!PrepareRecords(group) || !UpdateRecords(group)) return 0;
  if (IsDynamicsEntry(group)) return GenerateDynamics(group);
  if (IsPedalEntry(group)) return GeneratePedal(group);
  if (IsMetronomeEntry(group)) return GenerateMetronomeTempo(group);
  if (IsTempoChangeEntry(group)) return GenerateTempoChange(group);
  if (FirstMark(group)) return GenerateMarkPlaceholder(group);
  return NoteSteps(group, false);
}

// Each step runs over the whole group before the next begins, because slurs, ties and chains read
// the events of neighbouring notes. A step that answers 0 ends the run at once, leaving the events
// made so far.
int CArtGenerators::NoteSteps(CArt* group, bool applying) {
  if (!PrepareBlocks(group)) return 0;
  // Applies a step to every item that is not a recorded performance; recorded items keep their
  // events.
  auto each = [&](auto&& step) {
    for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
      CScoreItem* item = group->m_objects.GetNext(p);
      if (!item) return 0;
      if (item->m_recorded) continue;
      if (!step(item)) return 0;
    }
    return 1;
  };
  if (!each([&](CScoreItem* i) { return GenerateNoteEvents(group->m_groupTime, i); })) return 0;
  // On a rebuild a lone grace note stops here with its own events. DropEmptyBlocks is not reached,
  // so even a grace note without articulation keeps its block.
  if (!applying && IsSingleGraceEntry(group)) return 1;
  // Staccato comes before slurs. ApplySlurs later stretches a slurred note's last event to the
  // next note, so there the slur wins over the shortening.
  if (!each([&](CScoreItem* i) { return ApplyStaccato(group->m_groupTime, i); })) return 0;
  if (!RunLines(group)) return 0;
  // Bends need the final ends of the note's own events, which staccato and the lines have just
  // set. The resets then move on past tied notes, whose events still stand apart at this point.
  if (!each([&](CScoreItem* i) { return RunNoteBend(i); }) || !MoveResetsPastTies(group)) return 0;
  if (!each([&](CScoreItem* i) { return GenerateAccent(i); })) return 0;
  // Slurs come before ties: a slur sets an event to end at the next note's start, and in the other
  // order it would cut a tied sound back to its first note.
  if (!HasNoLinedNotes(group) && (!ApplySlurs(group) || !ApplyTies(group))) return 0;
  if (!ProcessChains(group)) return 0;
  // The edited note carries mark 2, and GenerateArpeggios starts a chord only from a note with
  // mark 0, so the copy must come first.
  if (applying && !PropagateArpeggioParams(group)) return 0;
  if (!GenerateArpeggios(group)) return 0;
  // Ties and chains silence a joined event by setting its velocity to 0, and later steps still
  // read its time. Such events can therefore go only now, when nothing looks at them any more.
  if (!ClearLoneTremoloNotes(group) || !RemoveSilentNoteEvents(group) || !RemoveRepeatedBends(group)) return 0;
  return DropEmptyBlocks(group);
}

// ---- Blocks ----

int CArtGenerators::PrepareBlocks(CArt* group) {
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    CScoreItem* item = group->m_objects.GetNext(p);
    if (!item) return 0;
    if (item->m_recorded) continue;
    // Without articulation the item loses its blocks; with it both blocks exist afterwards and are
    // empty, so the steps that follow add to a clean start.
    if (!HasArticulation(item)) {
      item->DeleteRealBlk();
      item->DeleteCtrlBlk();
      continue;
    }
    CRealBlk* block = nullptr;
    if (item->m_pRealBlk) item->m_pRealBlk->DeleteAll();
    else if (!item->CreateRealBlk(&block)) return 0;
    if (item->m_pCtrlBlk) item->m_pCtrlBlk->DeleteAll();
    else if (!item->CreateCtrlBlk(&block)) return 0;
  }
  return 1;
}

// Takes away blocks that ended up empty, and all blocks of items without articulation, which had
// one only while the steps ran.
int CArtGenerators::DropEmptyBlocks(CArt* group) {
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    CScoreItem* item = group->m_objects.GetNext(p);
    if (!item) return 0;
    if (item->m_recorded) continue;
    const bool keep = HasArticulation(item);
    if (!keep || item->IsRealBlkEmpty()) item->DeleteRealBlk();
    if (!keep || item->IsCtrlBlkEmpty()) item->DeleteCtrlBlk();
  }
  return 1;
}

// ---- Note events ----

int CArtGenerators::AddNoteEvent(CNote* note) { return AppendPlainNoteEvent(note); }

int CArtGenerators::GenerateNoteEvents(LONG groupTime, CScoreItem* item) {
  CNote* note = AsNote(item);
  // A mark inside a group of notes gives 0 here, which stops NoteSteps.
  if (!note) return 0;
  CRealBlk* block = note->m_pRealBlk;
  // A note without articulation gets a block here again after PrepareBlocks removed it. Its
  // neighbours on a slur or chain can then read its event, and DropEmptyBlocks removes the block
  // at the end.
  if (!block && !note->CreateRealBlk(&block)) return 0;
  block->DeleteAll();
  const BYTE key = note->GetPitch(FALSE);
  BYTE aux = 0;
  // The signature may respell the note, which the placement of ornament templates is told through
  // this key; a plain note does not use it.
  if (!GetAuxiliaryKey(groupTime, note, &aux)) return 0;
  if (note->m_ornament) return ExpandOrnament(key, aux, groupTime, note);
  return AddNoteEvent(note);
}

// ---- Template ornaments ----

namespace {

// Where the templates of an ornament lie: the folder below the template root and the letters its
// file names begin with.
struct TemplateKind {
  const char* folder;
  const char* prefix;
};

const TemplateKind* KindOfOrnament(BYTE type) {
  static constexpr TemplateKind kinds[] = {
      {"Turn", "turn"},         {"TenkaiTurn", "turn"}, {"PrallTriller", "mord"}, {"FukuPrallTriller", "mord"},
      {"Mordent", "mord"},      {"FukuMordent", "mord"}, {"Trill", "tril"},       {"Trml", "trml"},
  };
  // Codes 8, 9 and 10 share the last entry, which the `min` below brings about: all three read
  // from the same folder.
  if (type < 1 || type > 10) return nullptr;
  return &kinds[std::min<int>(type, 8) - 1];
}

// Fills an entry in the form the placers take: key, velocity and auxiliary key in bytes 0 to 2,
// and the note's full length as written, before any staccato.
void DescribeNote(const CNote& note, BYTE key, BYTE aux, CPos1* e) {
  e->m_kind = kEvNote;
  e->m_channel = note.m_channel;
  e->m_bytes[0] = key;
  e->m_bytes[1] = note.m_velocity;
  e->m_bytes[2] = aux;
  e->m_time = note.m_timeOffset;  // events count from the group time
  e->m_duration = note.m_length;
}

}  // namespace

// Tries the exact name first and then compares the folder's entries without regard to case, since
// template files may come with other capitals on a file system that tells them apart. `folder`
// must end in a separator because names are appended to it directly. A folder that cannot be
// opened gives an empty string.
std::string FindNoCase(const std::string& folder, const std::string& name) {
  std::error_code ec;
  if (std::filesystem::exists(folder + name, ec)) return folder + name;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string found = entry.path().filename().string();
    if (found.size() == name.size() && strncasecmp(found.c_str(), name.c_str(), name.size()) == 0)
      return folder + found;
  }
  return {};
}

// The result carries no separator at its end, so callers add one before they look further down.
std::string ArtDataFolder() { return FindNoCase(ModuleFolder(), "ArtData"); }

bool CArtGenerators::GetTemplateFolder(BYTE type, CString* folder) {
  const TemplateKind* kind = KindOfOrnament(type);
  if (!kind) return false;
  *folder = CString(kind->folder) + "/";
  return true;
}

// The folder must exist, but the file need not: when no file matches, the path is built from the
// name as given and the result is still true. Callers that go on to read it test for the file
// themselves.
bool CArtGenerators::GetTemplatePath(BYTE type, const CString& name, CString* path) const {
  const TemplateKind* kind = KindOfOrnament(type);
  if (!kind) return false;
  const std::string root = m_templateRoot.empty() ? ArtDataFolder() : m_templateRoot;
  if (root.empty()) return false;
  const std::string folder = FindNoCase(root + "/", kind->folder);
  if (folder.empty()) return false;
  const std::string file = FindNoCase(folder + "/", std::string(name));
  *path = CString((file.empty() ? folder + "/" + std::string(name) : file).c_str());
  return true;
}

// Adds the test for the file that GetTemplatePath leaves out, so true here means the template is
// on disk.
bool CArtGenerators::TemplateFileAt(const CNote* note, CString* path) const {
  const CString name = GetTemplateFileName(note);
  std::error_code ec;
  return !name.IsEmpty() && GetTemplatePath(note->m_ornament, name, path) &&
         std::filesystem::exists(std::string(*path), ec);
}

// Puts the prefix of the ornament before the record's template number in at least two digits: a
// turn with template 3 gives "turn03.mid". An ornament without templates, or a record that cannot
// be read, gives an empty name.
CString CArtGenerators::GetTemplateFileName(const CNote* note) {
  const TemplateKind* kind = note ? KindOfOrnament(note->m_ornament) : nullptr;
  BYTE number = 0;
  if (!kind || !kParam.GetOrnamentTemplate(note->m_params, &number)) return CString();
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02d", number);
  return CString(kind->prefix) + digits + ".mid";
}

// Two values of 0 to 5 share the byte, one in each half. 0x23 splits into 2 and 3, while 0x26 and
// 0x60 are refused and leave the outputs unset.
bool CArtGenerators::SplitCode(BYTE code, int* high, int* low) {
  if ((code & 0x0F) > 5 || code >= 96) return false;
  *high = code >> 4;
  *low = code & 0x0F;
  return true;
}

// Replaces all of the note's events by the note entries of the list; other kinds of entry are
// dropped. Key, velocity, time and length come from the entry, but the channel is the note's own.
// The block is emptied first, so a failed append leaves a partial result.
int CArtGenerators::ReplaceNoteEvents(const CPosList1& list, CNote* note) {
  CRealBlk* block = note->m_pRealBlk;
  if (!block && !note->CreateRealBlk(&block)) return 0;
  block->DeleteAll();
  for (POSITION p = list.GetHeadPosition(); p;) {
    const CPos1* e = list.GetNext(p);
    if (e->m_kind != kEvNote) continue;
    CEvnt* ev = nullptr;
    if (!block->AddNewEvnt(&ev)) return 0;
    ev->m_kind = kEvNote;
    ev->m_time = e->m_time;
    ev->m_length = e->m_duration;
    ev->m_channel = note->m_channel;
    ev->m_bytes[0] = e->m_bytes[0];
    ev->m_bytes[1] = e->m_bytes[1];
    ev->m_bytes[2] = 64;
  }
  return 1;
}

int CArtGenerators::KeyIndexAt(LONG time) const {
  // These values stand for C major and stay in force where the document does not change them.
  DWORD sig[3] = {1, 0, 1};  // measure, signed count of sharps (flats below 0), major
  if (!m_doc) return 0;
  m_doc->GetKeySig(time, sig);
  // The low byte is read as signed, with flats below zero: 0xFD is -3, three flats, and reaches
  // KeyIndex as 3 with the flat switch on.
  const int count = static_cast<signed char>(sig[1] & 0xFF);
  return KeyIndex(count < 0 ? -count : count, count < 0, sig[2] == 0);
}

// Starts from the note's own pitch and changes it only for four white keys under extreme
// signatures, so `key` is usable after any result of 1.
int CArtGenerators::GetAuxiliaryKey(LONG groupTime, const CNote* note, BYTE* key) const {
  if (!note) return 0;
  const int n = note->m_pitch;
  *key = static_cast<BYTE>(n);
  // An accidental on the note settles its spelling, and the signature has no say.
  if (note->m_accidental & 0xFF) return 1;
  // The signature is looked up at the song time, which is the group time plus the note's offset.
  const int k = KeyIndexAt(groupTime + note->m_timeOffset);
  auto in = [k](std::initializer_list<int> keys) { return std::find(keys.begin(), keys.end(), k) != keys.end(); };
  // A white key that the signature moves onto a black key's neighbour is written on the letter
  // beside it: F as E sharp, B as C flat, E as F flat, C as B sharp.
  switch (n % 12) {
    case 5: if (in({6, 7, 21, 22})) *key = static_cast<BYTE>(n - 1); break;
    case 11: if (in({13, 14, 28, 29})) *key = static_cast<BYTE>(n + 1); break;
    case 4: if (in({14, 29})) *key = static_cast<BYTE>(n + 1); break;
    case 0: if (in({7, 22})) *key = static_cast<BYTE>(n - 1); break;
    default: break;
  }
  return 1;
}

// Chooses the placement rule by ornament code: 1 and 2 scaled, 3 to 6 in key, 7 as a trill, and 8
// to 10 as a tremolo on one note. The block was emptied before this call, so any other code leaves
// the note without events and still counts as success.
int CArtGenerators::ExpandOrnament(BYTE key, BYTE auxKey, LONG groupTime, CNote* note) {
  switch (note->m_ornament) {
    case 1: case 2: return ExpandFromTemplate(key, auxKey, groupTime, note, Fit::kScaled);
    case 3: case 4: case 5: case 6: return ExpandFromTemplate(key, auxKey, groupTime, note, Fit::kInKey);
    case 7: return ExpandFromTemplate(key, auxKey, groupTime, note, Fit::kTrill);
    case 8: case 9: case 10: return ExpandTemplateOrnament(key, note);
    default: return 1;  // no ornament that sounds
  }
}

int CArtGenerators::ExpandFromTemplate(BYTE key, BYTE auxKey, LONG groupTime, CNote* note, Fit fit) {
  int upper = 0, lower = 0;
  // A packed code out of range fails the note, and with it the whole run of NoteSteps.
  if (!SplitCode(note->m_ornament2, &upper, &lower)) return 0;
  CString path;
  const CString name = GetTemplateFileName(note);
  // A missing template also fails the run, unlike an unreadable one, which goes on with an empty
  // list.
  if (!TemplateFileAt(note, &path)) return 0;
  CPosList1 noteList;
  CPos1* entry = nullptr;
  if (!noteList.AddNew(&entry)) return 0;
  DescribeNote(*note, key, auxKey, entry);
  // A file that reads as no template places nothing: the note is left silent.
  CPosList1 tpl;
  CTemplateReader(m_nTicksPerQuarter).Read(path, &tpl);
  // The placement is told two keys, the one the template is written in and the one in force at the
  // note, so the figure can be moved from one to the other.
  const int tplKey = GetTemplateKey(tpl);
  const int noteKey = KeyIndexAt(groupTime + note->m_timeOffset);
  PosListPtr placed;
  switch (fit) {
    case Fit::kScaled:
      placed = CKeyPlacement::PlaceTemplateScaled(tpl, tplKey, *entry, noteKey, upper, lower, m_nTicksPerQuarter);
      break;
    case Fit::kInKey:
      placed = CKeyPlacement(m_nTicksPerQuarter).PlaceInKey(tpl, tplKey, *entry, noteKey, upper, lower);
      break;
    case Fit::kTrill:
      placed = CPhrasePlacer(m_nTicksPerQuarter).FitToLength(tpl, tplKey, *entry, noteKey, upper, lower);
      break;
  }
  // The placers hand back an owned list. Its events take the place of the note's plain sound; a
  // null list counts as failure.
  return placed ? ReplaceNoteEvents(*placed, note) : 0;
}

// Handles the tremolo codes 8 to 10. The record's humanize field serves as a switch here: zero
// computes an even pattern, anything else reads a template. Newly made sections of these codes set
// it to 1, so the template is the usual way.
int CArtGenerators::ExpandTemplateOrnament(BYTE key, CNote* note) {
  CPosList1 noteList;
  CPos1* entry = nullptr;
  if (!noteList.AddNew(&entry)) return 0;
  DescribeNote(*note, key, 0, entry);
  LONG useTemplate = 0;
  if (!kParam.GetOrnamentHumanize(note->m_params, &useTemplate)) return 0;
  CPhrasePlacer placer(m_nTicksPerQuarter);
  PosListPtr placed;
  if (useTemplate) {
    CString path;
    if (!TemplateFileAt(note, &path)) return 0;
    // A file that reads as no template places nothing: the note is left silent.
    CPosList1 tpl;
    CTemplateReader(m_nTicksPerQuarter).Read(path, &tpl);
    placed = placer.PlaceOnNote(tpl, *entry, note->m_ornament);
  } else {
    placed = placer.MakeTremoloPattern(*entry, note->m_ornament);
    // A note of no length has no pattern: it keeps its one plain event.
    if (!placed) return AddNoteEvent(note);
  }
  return placed ? ReplaceNoteEvents(*placed, note) : 0;
}

// ---- Slurs and ties ----

namespace {

// Filters out recorded notes as well as marks, for steps that may change the note.
CNote* LiveNote(CScoreItem* item) {
  CNote* n = AsNote(item);
  return n && !n->m_recorded ? n : nullptr;
}

// First and last go by the order of the block's list, and other kinds of event are skipped. The
// result points into the block and is good only until that event is deleted.
CEvnt* FirstNoteEvent(const CScoreItem* item) {
  if (!item->m_pRealBlk) return nullptr;
  for (POSITION p = item->m_pRealBlk->GetHeadPosition(); p;)
    if (CEvnt* ev = item->m_pRealBlk->GetNext(p); ev->m_kind == kEvNote) return ev;
  return nullptr;
}

CEvnt* LastNoteEvent(const CScoreItem* item) {
  if (!item->m_pRealBlk) return nullptr;
  for (POSITION p = item->m_pRealBlk->GetTailPosition(); p;)
    if (CEvnt* ev = item->m_pRealBlk->GetPrev(p); ev->m_kind == kEvNote) return ev;
  return nullptr;
}

}  // namespace

// Lets NoteSteps skip slurs and ties. A line number of -1 means no line, and a group of one item
// has no neighbour to join.
bool CArtGenerators::HasNoLinedNotes(const CArt* group) {
  if (group->m_objects.GetCount() <= 1) return true;
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    const CNote* n = LiveNote(group->m_objects.GetNext(p));
    if (n && n->m_lineNumbers[0] != -1) return false;
  }
  return true;
}

namespace {

// The neighbour of a note on its slur and tie line, walking the list forward (later notes) or
// backward (earlier ones): a note of the same time met after the note itself wins at once,
// else the nearest time.
CNote* NeighbourOnLine(const CNote* note, const CArt* group, bool forward) {
  if (!note || !group || note->m_lineNumbers[0] == -1) return nullptr;
  const LONG line = note->m_lineNumbers[0];
  const LONG time = note->m_timeOffset;
  bool passed = false;
  CNote* candidate = nullptr;
  for (POSITION p = forward ? group->m_objects.GetHeadPosition() : group->m_objects.GetTailPosition(); p;) {
    CScoreItem* item = forward ? group->m_objects.GetNext(p) : group->m_objects.GetPrev(p);
    if (item == note) {
      passed = true;
      continue;
    }
    CNote* n = AsNote(item);
    if (!n || n->m_lineNumbers[0] != line) continue;
    // Notes at the same time are ordered by their place in the list, so of two such notes only the
    // earlier one finds the other as its next. Without `passed` each would find the other, and a
    // walk along the line would go back and forth between them.
    if (passed && n->m_timeOffset == time) return n;
    const bool beyond = forward ? n->m_timeOffset > time : n->m_timeOffset < time;
    const bool nearer = !candidate || (forward ? n->m_timeOffset < candidate->m_timeOffset
                                               : n->m_timeOffset > candidate->m_timeOffset);
    if (beyond && nearer) candidate = n;
  }
  return candidate;
}

}  // namespace

CNote* CArtGenerators::FindNextOnLine(const CNote* note, const CArt* group) {
  return NeighbourOnLine(note, group, true);
}

CNote* CArtGenerators::FindPrevOnLine(const CNote* note, const CArt* group) {
  return NeighbourOnLine(note, group, false);
}

// Falls back to the note's start when there is no event, so a note without sound counts as having
// no length.
LONG CArtGenerators::GetFirstNoteEnd(const CNote* note) {
  const CEvnt* ev = FirstNoteEvent(note);
  return ev ? ev->m_time + static_cast<LONG>(ev->m_length) : note->m_timeOffset;
}

LONG CArtGenerators::GetLastNoteTime(const CNote* note) {
  const CEvnt* ev = LastNoteEvent(note);
  return ev ? ev->m_time : note->m_timeOffset;
}

// Makes each slurred or tied note sound up to the start of the next one on its line. Only the last
// note event is changed, so an ornament keeps its figure and just its final note is held on.
int CArtGenerators::ApplySlurs(CArt* group) {
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    CNote* n = LiveNote(group->m_objects.GetNext(p));
    if (!n || (n->m_lineCodes[0] != 1 && n->m_lineCodes[0] != 2)) continue;
    if (n->IsRealBlkEmpty() && !AddNoteEvent(n)) return 0;
    CEvnt* last = LastNoteEvent(n);
    if (!last) return 0;
    const int64_t a = GetLastNoteTime(n);
    const CNote* next = FindNextOnLine(n, group);
    // An event at 0 with length 400 and a next note at 480 becomes 480 long. The last note of the
    // line has no next one and keeps its length.
    const int64_t b = next ? next->m_timeOffset : a + last->m_length;
    // The last event starts after the next note does, which cannot be joined and ends the run.
    if (b < a) return 0;
    // A note event must keep some length, so two equal times give 1 tick rather than 0.
    last->m_length = b == a ? 1 : static_cast<DWORD>(b - a);
  }
  return 1;
}

int CArtGenerators::JoinTiedNotes(CNote* prev, CNote* note) {
  // A note with an ornament or a span has a figure of its own to play and is struck anew in spite
  // of the tie.
  if (note->m_ornament || note->m_lineCodes[1]) return 1;
  CEvnt* last = LastNoteEvent(prev);
  CEvnt* first = FirstNoteEvent(note);
  // Only equal keys can be held over; with different keys both events stay as they are.
  if (!last || !first || last->m_bytes[0] != first->m_bytes[0]) return 1;
  const LONG a = GetLastNoteTime(prev), b = GetFirstNoteEnd(note);
  if (b < a) return 1;
  last->m_length = static_cast<DWORD>(b - a);
  // The event stays in the block, silent, because its time and length are still read;
  // RemoveSilentNoteEvents takes it out at the end.
  first->m_bytes[1] = 0;  // held by the note it is tied from
  return 1;
}

// Walking backwards lets a length add up over several ties. With three notes of 480 at 0, 480 and
// 960, the second is first stretched to 960 ticks, and then the first takes over its end and
// becomes 1440 long.
int CArtGenerators::ApplyTies(CArt* group) {
  for (POSITION p = group->m_objects.GetTailPosition(); p;) {
    CScoreItem* item = group->m_objects.GetPrev(p);
    if (!item) return 0;
    CNote* n = LiveNote(item);
    if (!n || (n->m_lineCodes[0] != 1 && n->m_lineCodes[0] != 2)) continue;
    CNote* prev = FindPrevOnLine(n, group);
    // The tie belongs to the earlier note: it is the code on the previous note that must be 2.
    if (prev && prev->m_lineCodes[0] == 2) JoinTiedNotes(prev, n);
  }
  return 1;
}

// ---- Staccato family ----

LONG CNoteLength::GetBeatLength(DWORD meterWord) const {
  // A word of 0 would divide by zero; the length 0 it gives means that Shorten takes nothing off.
  if (meterWord == 0) return 0;
  return static_cast<LONG>(static_cast<int64_t>(m_resolution) * 4 / meterWord);
}

// A note up to one beat long is scaled by the rate. A longer one loses just what a single beat
// would lose, so long notes do not gain long gaps. With a rate of 30 and a beat of 480, a note of
// 480 becomes 144, while one of 960 loses 336 and becomes 624.
DWORD CNoteLength::Shorten(DWORD length, DWORD meterWord) const {
  const int64_t d = length;
  const int64_t b = GetBeatLength(meterWord);
  if (b >= d) return static_cast<DWORD>(d * m_rate / 100);
  const int64_t shortened = d - (100 - m_rate) * b / 100;
  // The clamp keeps a rate above 100 from lengthening a long note.
  return static_cast<DWORD>(std::clamp<int64_t>(shortened, 0, d));
}

DWORD CArtGenerators::GetMeterWord(LONG time) const {
  DWORD meter[3] = {1, 4, 2};
  if (m_doc) m_doc->GetMeter(time, meter);
  return meter[2];
}

int CArtGenerators::ApplyStaccato(LONG groupTime, CScoreItem* item) {
  CNote* note = AsNote(item);
  if (!note) return 0;
  // No staccato is success without change, since this step runs over every note.
  if (!note->m_staccato) return 1;
  if (note->IsRealBlkEmpty() && !AddNoteEvent(note)) return 0;
  if (note->m_staccato == 5) return 1;  // a fermata's rate is kept for its setup only
  LONG rate = 0;
  if (!kParam.GetStaccatoRate(note->m_params, &rate)) return 0;
  CNoteLength rule(m_nTicksPerQuarter);
  rule.m_rate = rate;
  const DWORD meter = GetMeterWord(groupTime + note->m_timeOffset);
  // Each note event is shortened on its own and keeps its start, so an ornament becomes a row of
  // detached notes. The beat is that of the meter at the note's song time.
  for (POSITION p = note->m_pRealBlk->GetHeadPosition(); p;) {
    CEvnt* ev = note->m_pRealBlk->GetNext(p);
    if (ev->m_kind == kEvNote) ev->m_length = rule.Shorten(ev->m_length, meter);
  }
  return 1;
}

// ---- Accents ----

int CArtGenerators::GenerateAccent(CScoreItem* item) {
  CNote* note = AsNote(item);
  if (!note) return 0;
  const BYTE code = note->m_accent;
  // Codes 1 to 5 and 9 to 11 raise the velocity; codes 6 to 8 shape the sound with controller 11
  // instead. Any other code leaves the note alone.
  const bool velocity = (code >= 1 && code <= 5) || (code >= 9 && code <= 11);
  const bool expression = code >= 6 && code <= 8;
  if (!velocity && !expression) return 1;
  BYTE amount = 0, endAmount = 0;
  if (!kParam.GetAccentAmount(note->m_params, &amount)) return 0;
  // Both ways work on an existing note event, so a note without one first gets its plain event.
  if (!HasNoteEvent(note) && !AddNoteEvent(note)) return 0;
  if (velocity) {
    for (POSITION p = note->m_pRealBlk->GetHeadPosition(); p;) {
      CEvnt* ev = note->m_pRealBlk->GetNext(p);
      if (ev->m_kind != kEvNote) continue;
      const int v = ev->m_bytes[1] + amount;
      // An amount of 30 on a velocity of 110 would give 140, which is held at 127.
      ev->m_bytes[1] = static_cast<BYTE>(std::min(v, 127));
      // Only the first note event is accented; the rest of an ornament keeps its velocities.
      return 1;
    }
    return 1;
  }
  if (!kParam.GetAccentEndAmount(note->m_params, &endAmount)) return 0;
  // The expression over the note: the starting value at its first note, a dip to 48 for the
  // forte-piano kinds, the ending value at its end.
  const CEvnt* first = nullptr;
  // The envelope works on entry lists, so the block is copied into one, with the event's length in
  // the duration field.
  CPosList1 events;
  for (POSITION p = note->m_pRealBlk->GetHeadPosition(); p;) {
    const CEvnt* ev = note->m_pRealBlk->GetNext(p);
    if (ev->m_kind == kEvNote && !first) first = ev;
    CPos1* e = NewEntry(&events, ev->m_time, ev->m_kind, ev->m_bytes[0], ev->m_bytes[1]);
    if (!e) return 0;
    e->m_channel = ev->m_channel;
    e->m_duration = ev->m_length;
  }
  if (!first) return 0;
  CRealBlk* ctrl = note->m_pCtrlBlk;
  if (!ctrl && !note->CreateCtrlBlk(&ctrl)) return 0;
  CExprEnvelope envelope(m_nTicksPerQuarter);
  envelope.m_startLevel = amount;
  envelope.m_endLevel = endAmount;
  // Code 8 gets only a start and an end level; codes 6 and 7 also get the dip between them.
  std::unique_ptr<CPosList1> shaped(code == 8 ? envelope.MakeTwoPoint(events) : envelope.MakeThreePoint(events));
  if (!shaped) return 0;
  for (POSITION p = shaped->GetHeadPosition(); p;) {
    const CPos1* e = shaped->GetNext(p);
    // From the shaped list only the controller entries are written, into the control block. The
    // copies of the notes are dropped, since the originals are still in the event block.
    if (e->m_kind == kEvControl && !AppendControl(ctrl, e->m_time, first->m_channel, 11, e->m_bytes[1])) return 0;
  }
  return 1;
}

// ---- Tempo and marker events ----

DWORD CArtGenerators::MetronomeMicroseconds(const CScoreItem* item) {
  if (!item || !item->IsKindOf(RUNTIME_CLASS(CMark))) return 0;
  const auto* m = static_cast<const CMark*>(item);
  static constexpr DWORD divisors[] = {1, 2, 3, 4, 6};
  // The low four bits of the mark select a divisor, and codes above 4 have none.
  const DWORD code = m->m_markByte & 0x0F;
  // A metronome of no beats per minute is no metronome.
  if (m->m_kind != 43 || code > 4 || m->m_markWord == 0) return 0;
  // The divisor scales the time of the note value the metronome counts to that of a quarter. With
  // a word of 120, divisor 2 gives 500000 and divisor 1 gives 1000000 microseconds.
  return (60000000u / m->m_markWord) * 2 / divisors[code];
}

LONG CArtGenerators::MicrosecondsToBpm(DWORD microseconds) {
  if (microseconds == 0) return 300;  // no time per beat: the fastest tempo
  // 500000 microseconds give 120. The range 20 to 300 is the same as that of the clamp in
  // GenerateMetronomeTempo.
  return std::clamp<LONG>(static_cast<LONG>(60000000u / microseconds), 20, 300);
}

// Writes a tempo meta event: the type 0x51 and the microseconds per quarter in three bytes,
// highest first. 500000 becomes 07 A1 20. Only 24 bits fit, so a larger value would lose its top
// byte.
int CArtGenerators::AppendTempoEvent(LONG time, DWORD us, CScoreItem* item) {
  CRealBlk* block = item->m_pRealBlk;
  if (!block && !item->CreateRealBlk(&block)) return 0;
  const BYTE data[4] = {0x51, static_cast<BYTE>(us >> 16), static_cast<BYTE>(us >> 8), static_cast<BYTE>(us)};
  CEvnt* ev = nullptr;
  if (!block->AddNewEvnt(&ev)) return 0;
  return ev->SetData(time, kEvData, 4, data);
}

int CArtGenerators::GenerateMetronomeTempo(CArt* group) {
  CScoreItem* mark = group->m_objects.GetHead();
  if (!mark) return 0;
  // The mark's own result is kept in the recorded case, and a failed placeholder does not turn
  // into a failure here.
  if (mark->m_recorded) {
    GenerateMarkPlaceholder(group);
    return 1;
  }
  // A mark without a usable tempo delivers 0, which the clamp raises to 200000, or 300 beats per
  // minute.
  const DWORD us = std::clamp<DWORD>(MetronomeMicroseconds(mark), 200000, 3000000);
  if (mark->m_pRealBlk) mark->m_pRealBlk->DeleteAll();
  // The tempo holds from the mark itself on, so the event's time is 0.
  return AppendTempoEvent(0, us, mark);
}

// Goes through measure, beat and tick, so meter changes are left to the document. The position
// asked for is the first beat of the following measure. Without a document the time comes back
// unchanged.
LONG CArtGenerators::NextMeasureStart(LONG time) const {
  int measure = 0, beat = 0;
  UINT tick = 0;
  int64_t next = time;
  if (!m_doc) return time;
  m_doc->TicksToPosition(time, MPTIME_TICKS, 0, &measure, &beat, &tick);
  m_doc->PositionToTicks(measure + 1, 1, 0, &next, MPTIME_TICKS, 0);
  return static_cast<LONG>(next & 0xFFFFFFFF);
}

DWORD CArtGenerators::GetTempoMicrosecondsAt(LONG time) const {
  const int bpm = m_doc ? m_doc->GetTempoAt(time) : 120;
  // 500000 microseconds, 120 beats per minute, stand in for a tempo that is not positive, which
  // also avoids dividing by zero.
  return bpm <= 0 ? 500000 : 60000000u / static_cast<DWORD>(bpm);
}

int CArtGenerators::GenerateTempoChange(CArt* group) {
  CScoreItem* mark = group ? group->m_objects.GetHead() : nullptr;
  if (!mark) return 0;
  if (mark->m_recorded) {
    GenerateMarkPlaceholder(group);
    return 1;
  }
  // The old events go before the record is read, so a record that cannot be used leaves the mark
  // without tempo events.
  if (mark->m_pRealBlk) mark->m_pRealBlk->DeleteAll();
  LONG start = 0, end = 0, first = 0, last = 0;
  BYTE type = 0;
  // A reference to the mark's own record: the corrections below are saved in the item and seen
  // again by the two builders, which read the record anew.
  CString& r = mark->m_params;
  if (!kParam.GetTempoStartTime(r, &start) || !kParam.GetTempoEndTime(r, &end) || !kParam.GetTempoStart(r, &first) ||
      !kParam.GetTempoEnd(r, &last) || !kParam.GetTempoType(r, &type))
    return 0;
  const LONG t = group->m_groupTime + mark->m_timeOffset;
  // Both times 0 mean a freshly made record. The change then runs from the mark to the start of
  // the next measure.
  if (start == 0 && end == 0) {
    start = t;
    end = NextMeasureStart(start);
    r = kParam.SetTempoEndTime(kParam.SetTempoStartTime(r, start), end);
  }
  if (t != start) {
    // A moved mark drags its range along; its end stays while it still lies after the start.
    start = t;
    r = kParam.SetTempoStartTime(r, start);
    // For example, a range of 480 to 1920 whose mark moves to 960 becomes 960 to 1920; with the
    // mark at 2400 the old end is passed and the next measure start takes its place.
    if (t >= end) {
      end = NextMeasureStart(t);
      r = kParam.SetTempoEndTime(r, end);
    }
  }
  // A tempo of 0 means not set yet. Both are then filled from the song, even if one of them had a
  // value, so the pair always comes from one source.
  if (first == 0 || last == 0) {
    first = MicrosecondsToBpm(GetTempoMicrosecondsAt(start));
    last = MicrosecondsToBpm(GetTempoMicrosecondsAt(end));
    r = kParam.SetTempoEnd(kParam.SetTempoStart(r, first), last);
  }
  if (end < start) return 0;
  // Type 0 jumps to each tempo at the ends of the range; any other type moves along the curve.
  return type == 0 ? BuildTempoSteps(group, mark) : BuildTempoCurve(group, mark);
}

namespace {
// The tempo change record's tempos (non-zero), curve, interval and range of a tempo change mark.
struct TempoRange {
  LONG first = 0, last = 0, curve = 0, interval = 480, start = 0, end = 0;
  // Succeeds only for a tempo change mark whose two tempos are both above 0, so callers can divide
  // by them.
  bool Read(const CScoreItem* mark) {
    if (!mark || !mark->IsKindOf(RUNTIME_CLASS(CMark)) || static_cast<const CMark*>(mark)->m_kind != 44) return false;
    const CString& r = mark->m_params;
    return kParam.GetTempoStart(r, &first) && kParam.GetTempoEnd(r, &last) && kParam.GetTempoCurve(r, &curve) &&
           kParam.GetTempoInterval(r, &interval) && kParam.GetTempoStartTime(r, &start) &&
           kParam.GetTempoEndTime(r, &end) && first > 0 && last > 0;
  }
};
}  // namespace

int CArtGenerators::BuildTempoSteps(CArt* group, CScoreItem* mark) {
  TempoRange range;
  if (!group || !range.Read(mark)) return 0;
  if (range.end < range.start) return 1;
  // Event times of a tempo mark count from the mark, not from the group, so its song time is
  // subtracted.
  const LONG c = group->m_groupTime + mark->m_timeOffset;
  // The range may not begin before the mark.
  if (range.start < c) return 0;
  // When the range has no length, only the tempo at its end is written; two events at one time
  // would contradict each other.
  if (range.start != range.end &&
      !AppendTempoEvent(range.start - c, 60000000u / static_cast<DWORD>(range.first), mark))
    return 0;
  return AppendTempoEvent(range.end - c, 60000000u / static_cast<DWORD>(range.last), mark);
}

int CArtGenerators::BuildTempoCurve(CArt* group, CScoreItem* mark) {
  TempoRange range;
  if (!group || !range.Read(mark)) return 0;
  CArtCurve engine;
  engine.m_curve = range.curve;
  // The ramp works in song time. WriteTempoCurve moves it to the mark's time and the smart pointer
  // frees the list.
  std::unique_ptr<CPosList1> ramp(engine.MakeTempoRamp(range.first, range.start, range.last, range.end,
                                                       range.interval));
  return ramp ? WriteTempoCurve(*ramp, mark) : 1;
}

// Rewrites the mark's block from the ramp's entries. The range start is taken off each time, so
// the first event falls on 0. The entry's duration field carries microseconds per quarter here,
// not a length.
int CArtGenerators::WriteTempoCurve(const CPosList1& ramp, CScoreItem* mark) {
  LONG start = 0;
  if (!mark || !kParam.GetTempoStartTime(mark->m_params, &start)) return 0;
  CRealBlk* block = mark->m_pRealBlk;
  if (!block && !mark->CreateRealBlk(&block)) return 0;
  block->DeleteAll();
  for (POSITION p = ramp.GetHeadPosition(); p;) {
    const CPos1* e = ramp.GetNext(p);
    if (e->m_kind == kEvData && !AppendTempoEvent(e->m_time - start, e->m_duration, mark)) return 0;
  }
  return 1;
}

// Finds the song time of the event a request points at. Events count from their block, so the
// block's start is added. Both outputs are written only once the lookups of event and block have
// succeeded.
BOOL CArtGenerators::GetRequestEventTime(const ArtRequest& request, CArt* group, LONG* time, CScoreItem** item) {
  if (!m_doc || !group || !time || !item) return FALSE;
  tagMPEVENT rec{};
  if (!m_doc->GetEvent(request.track, request.block, request.event, &rec, 0)) return FALSE;
  CScoreDoc::ClearEventRecord(&rec);
  // The song's events count from their block's start; the record's range from the song's.
  _MPBLOCKINFO block{};
  if (!m_doc->GetBlock(request.track, request.block, &block, 31)) return FALSE;
  // The block's name comes back as memory the caller must free, though only the start is wanted.
  CoTaskMemFree(block.name);
  const int64_t at = block.start + rec.time;
  *item = group->GetItem(request.index);
  if (!*item) return FALSE;
  *time = static_cast<LONG>(at & 0xFFFFFFFF);
  return TRUE;
}

int CArtGenerators::SetTempoChangeRange(const ArtRequest& request, CArt* group) {
  LONG start = 0, end = 0;
  CScoreItem* item = nullptr;
  if (!GetRequestEventTime(request, group, &start, &item)) return 0;
  CString& r = item->m_params;
  if (!kParam.GetTempoEndTime(r, &end)) return 0;
  // The event may have moved beyond the old end; the range then runs to the next measure start, as
  // it does for a moved mark in GenerateTempoChange.
  if (end < start) end = NextMeasureStart(start);
  // Changes the item's own record, so the setup that Generate opens next shows the new range.
  r = kParam.SetTempoEndTime(kParam.SetTempoStartTime(r, start), end);
  return 1;
}

int CArtGenerators::GenerateMarkPlaceholder(CArt* group) {
  CScoreItem* mark = group->m_objects.GetHead();
  if (!mark || !mark->IsKindOf(RUNTIME_CLASS(CMark))) return 0;
  // A block that begins with something other than a score marker holds an event worth keeping, and
  // the mark is left as it is. An empty block, or one that begins with a marker, is written anew.
  if (!mark->IsRealBlkEmpty() && !mark->m_pRealBlk->GetHead()->IsScoreMarker()) return 1;
  CRealBlk* block = mark->m_pRealBlk;
  if (!block && !mark->CreateRealBlk(&block)) return 0;
  block->DeleteAll();
  static constexpr BYTE marker[4] = {0x7F, 0x43, 0x00, 0x04};
  CEvnt* ev = nullptr;
  if (!block->AddNewEvnt(&ev) || !ev->SetData(mark->m_timeOffset, kEvData, 4, marker)) return 0;
  ev->m_channel = mark->m_channel;
  return 1;
}

// ---- Records ----

BYTE CArtGenerators::DefaultOrnamentTemplate(BYTE code) {
  // The number goes into the name of the template file, so ornament 2 starts with "turn03.mid" in
  // its folder. The number must therefore exist as a file, or the ornament fails.
  switch (code) {
    case 1: case 3: case 8: case 9: case 10: return 1;
    case 2: case 4: return 3;
    case 5: case 7: return 5;
    case 6: return 6;
    default: return 0;
  }
}

// A percentage for CNoteLength::Shorten: code 1 keeps 30 percent and code 2, at 100, leaves the
// length as it is. The value for code 5 is stored but not applied.
LONG CArtGenerators::DefaultStaccatoRate(BYTE code) {
  static constexpr LONG rates[] = {30, 100, 15, 60, 50};
  return code >= 1 && code <= 5 ? rates[code - 1] : 0;
}

// The meaning follows the accent's way of working in GenerateAccent: for codes 6 to 8 it is the
// starting expression level, for the others an addition to the velocity.
BYTE CArtGenerators::DefaultAccentAmount(BYTE code) {
  if (code >= 1 && code <= 5) return 30;
  if (code == 6 || code == 7) return 127;
  if (code == 8) return 48;
  if (code == 9) return 20;
  if (code == 10 || code == 11) return 15;
  return 0;
}

BYTE CArtGenerators::DefaultAccentEndAmount(BYTE code) { return code >= 6 && code <= 8 ? 96 : 0; }

// Fetches the setup last confirmed under a key and leaves `record` alone when there is none. Only
// the first byte is checked here. The shape is checked later by the getters, so a stored record of
// the wrong length just leaves the defaults in place.
BOOL CArtGenerators::LoadSetupValue(const char* key, CString* record) const {
  // Below client level 2 stored setups are not used and the built-in defaults apply.
  if (!key || !m_doc || m_doc->m_nClientLevel < 2) return FALSE;
  HKEY k = SetupKey(false);
  if (!k) return FALSE;
  BYTE buf[100] = {};
  DWORD size = sizeof buf, type = 0;
  // A value larger than the buffer is reported as an error by the registry, so it is refused
  // rather than cut.
  const LSTATUS s = RegQueryValueExA(k, key, nullptr, &type, buf, &size);
  RegCloseKey(k);
  if (s != ERROR_SUCCESS || size == 0 || buf[0] != CArtParam::kFormat) return FALSE;
  *record = CString(reinterpret_cast<const char*>(buf), static_cast<int>(size));
  return TRUE;
}

void CArtGenerators::SaveSetupValue(BYTE kind, const CString& record) {
  const char* key = KindKey(kind);
  if (!key || (kind >= 64 && kind <= 66)) return;
  BYTE buf[100] = {};
  // The longest record shape has 32 bytes, so the limit of 100 leaves a known record whole.
  const DWORD n = static_cast<DWORD>(std::min(record.GetLength(), 100));
  std::memcpy(buf, static_cast<LPCSTR>(record), n);
  if (HKEY k = SetupKey(true)) {
    RegSetValueExA(k, key, 0, REG_BINARY, buf, n);
    RegCloseKey(k);
  }
}

int CArtGenerators::UpdateRecords(CArt* group) {
  // The kind of update is chosen once from the first item and then applied to the whole group.
  const bool tempo = IsMetronomeEntry(group) || IsTempoChangeEntry(group);
  const CMark* first = FirstMark(group);
  // The pedal marks 26 and 27 use the same record shape as the dynamics and are updated along with
  // them.
  const bool dynamics = IsDynamicsEntry(group) || (first && (first->m_kind == 26 || first->m_kind == 27));
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    CScoreItem* item = group->m_objects.GetNext(p);
    if (!item) return 0;
    if (item->m_recorded) continue;
    const int ok = dynamics ? UpdateDynamicsRecord(item) : tempo ? UpdateTempoRecord(item) : UpdateNoteSections(item);
    if (!ok) return 0;
  }
  return 1;
}

// Symbol 0 gives 80 to 127 at an interval of 480. A level such as symbol 5 has just a start value,
// 16, with the rest 0. A symbol beyond the levels gets a start of 0 and the interval 480.
void CArtGenerators::DynamicsDefaults(BYTE symbol, BYTE* start, BYTE* end, LONG* curve, LONG* interval) {
  *curve = 0;
  *end = 0;
  *interval = 0;
  if (symbol <= 4) {
    const bool rising = symbol <= 1;
    *start = rising ? 80 : 127;
    *end = rising ? 127 : 80;
    *interval = 480;
  } else if (!CArtCurve::GetLevelExpression(symbol, start)) {
    *start = 0;
    *interval = 480;
  }
}

int CArtGenerators::UpdateDynamicsRecord(CScoreItem* item) {
  if (!item->IsKindOf(RUNTIME_CLASS(CMark))) return 1;
  const BYTE symbol = static_cast<CMark*>(item)->m_kind;
  if (symbol == 43 || symbol == 44) return 1;
  BYTE format = 0, kind = 0;
  if (!kParam.GetFormat(item->m_params, &format)) return 0;
  if (format != CArtParam::kFormat) return 1;
  if (!kParam.GetDynKind(item->m_params, &kind)) return 0;
  // The section already belongs to this symbol, so the user's values stay. A blank record holds
  // the character "0", which is 48, in this place. Had it been a zero byte, symbol 0 would look as
  // if it were set up already.
  if (kind == symbol) return 1;
  BYTE start = 0, end = 0;
  LONG curve = 0, interval = 0;
  DynamicsDefaults(symbol, &start, &end, &curve, &interval);
  CString stored;
  // The kind is the symbol plus one, as in ResolveKind. Pedal marks have no key, so they stay with
  // the defaults.
  if (LoadSetupValue(symbol <= 16 ? KindKey(static_cast<BYTE>(symbol + 1)) : nullptr, &stored)) {
    // The results are not checked on purpose of the fallback: a getter that fails leaves the
    // default in its variable.
    kParam.GetDynStart(stored, &start);
    kParam.GetDynEnd(stored, &end);
    kParam.GetDynCurve(stored, &curve);
    kParam.GetDynInterval(stored, &interval);
  }
  // Each setter returns a changed copy, so the results must be passed along; the item gets the
  // record only at the end.
  CString r = kParam.SetDynKind(item->m_params, symbol);
  r = kParam.SetDynStart(r, start);
  r = kParam.SetDynEnd(r, end);
  r = kParam.SetDynCurve(r, curve);
  item->m_params = kParam.SetDynInterval(r, interval);
  return 1;
}

// ---- Dynamics ----

int CArtGenerators::GenerateDynamics(CArt* group) {
  CScoreItem* first = group->m_objects.GetHead();
  if (!first || !first->IsKindOf(RUNTIME_CLASS(CMark))) return 0;
  if (first->m_recorded) return 1;
  auto* mark = static_cast<CMark*>(first);
  // The levels are a single controller value, the hairpins a ramp over the mark's length.
  if (mark->m_kind >= 5 && mark->m_kind <= 16) return AddExpression(mark);
  return GenerateHairpin(mark);
}

int CArtGenerators::GeneratePedal(CArt* group) {
  CScoreItem* first = group->m_objects.GetHead();
  if (!first) return 0;
  if (first->m_recorded) return 1;
  if (!first->IsKindOf(RUNTIME_CLASS(CMark))) return 0;
  auto* mark = static_cast<CMark*>(first);
  if (mark->m_kind != 26 && mark->m_kind != 27) return 0;
  CRealBlk* block = mark->m_pRealBlk;
  if (!block && !mark->CreateRealBlk(&block)) return 0;
  block->DeleteAll();
  auto pedal = [&](LONG time, BYTE value) { return AppendControl(block, time, mark->m_channel, 64, value); };
  // Symbol 27 only lifts the pedal. Symbol 26 presses it and, when the mark has a length, lifts it
  // again at its end.
  if (mark->m_kind == 27) return pedal(mark->m_timeOffset, 0);
  if (!pedal(mark->m_timeOffset, 127)) return 0;
  // Added in 64 bits and held at the largest LONG, so a very long mark cannot wrap to a time
  // before its start.
  const int64_t release = int64_t{mark->m_timeOffset} + mark->m_length;
  return mark->m_length > 0 ? pedal(static_cast<LONG>(std::min<int64_t>(release, INT32_MAX)), 0) : 1;
}

int CArtGenerators::AddExpression(CMark* mark) {
  BYTE value = 0;
  if (!kParam.GetDynStart(mark->m_params, &value)) return 0;
  CRealBlk* block = mark->m_pRealBlk;
  if (!block && !mark->CreateRealBlk(&block)) return 0;
  block->DeleteAll();
  // A level keeps its value in the start field; the other fields of its record are not read here.
  return AppendControl(block, mark->m_timeOffset, mark->m_channel, 11, value);
}

int CArtGenerators::GenerateHairpin(CMark* mark) {
  // A hairpin without length has nothing to move over. It succeeds and leaves the block as it was.
  if (mark->m_length == 0) return 1;
  if (mark->m_kind > 4) return 0;
  BYTE start = 0, end = 0;
  LONG curve = 0, interval = 0;
  if (!kParam.GetDynStart(mark->m_params, &start) || !kParam.GetDynEnd(mark->m_params, &end) ||
      !kParam.GetDynCurve(mark->m_params, &curve) || !kParam.GetDynInterval(mark->m_params, &interval))
    return 0;
  CHairpinRamp hairpin(m_nTicksPerQuarter);
  hairpin.m_curve = curve;
  hairpin.m_interval = interval;
  const LONG from = mark->m_timeOffset;
  const LONG to = static_cast<LONG>(std::min<int64_t>(int64_t{from} + mark->m_length, INT32_MAX));
  // A start or end value of 0 in the record is replaced by the symbol's default inside Build, so a
  // ramp to complete silence comes out as one to the default.
  std::unique_ptr<CPosList1> ramp(hairpin.Build(from, start, to, end, mark->m_kind));
  if (!ramp) return 0;
  CRealBlk* block = mark->m_pRealBlk;
  if (!block && !mark->CreateRealBlk(&block)) return 0;
  block->DeleteAll();
  for (POSITION p = ramp->GetHeadPosition(); p;) {
    const CPos1* e = ramp->GetNext(p);
    // Events count from the group time, as the mark's offset does.
    if (e->m_kind == kEvControl && !AppendControl(block, e->m_time, mark->m_channel, e->m_bytes[0], e->m_bytes[1]))
      return 0;
  }
  return 1;
}

int CArtGenerators::UpdateTempoRecord(CScoreItem* item) {
  if (!item->IsKindOf(RUNTIME_CLASS(CMark)) || static_cast<CMark*>(item)->m_kind != 44) return 1;
  BYTE format = 0, kind = 0;
  if (!kParam.GetFormat(item->m_params, &format)) return 0;
  if (format != CArtParam::kFormat) return 1;
  if (!kParam.GetTempoKind(item->m_params, &kind)) return 0;
  // The section was made for a tempo change before, so its tempos and range are kept.
  if (kind == 44) return 1;
  LONG type = 0, curve = 0, interval = 480;
  CString stored;
  if (LoadSetupValue("tempo change", &stored)) {
    BYTE t = 0;
    if (kParam.GetTempoType(stored, &t)) type = t;
    kParam.GetTempoCurve(stored, &curve);
    kParam.GetTempoInterval(stored, &interval);
  }
  CString r = item->m_params;
  r = kParam.SetTempoKind(r, 44);
  r = kParam.SetTempoReserved(r, 50);
  r = kParam.SetTempoCurve(r, curve);
  r = kParam.SetTempoInterval(r, interval);
  // The four zeros tell GenerateTempoChange to take range and tempos from the song. They must be
  // written, since a blank record's fill reads as 12336 in a two-byte field.
  r = kParam.SetTempoStart(r, 0);
  r = kParam.SetTempoEnd(r, 0);
  r = kParam.SetTempoStartTime(r, 0);
  r = kParam.SetTempoEndTime(r, 0);
  r = kParam.SetTempoType(r, type);
  item->m_params = r;
  return 1;
}

int CArtGenerators::UpdateNoteSections(CScoreItem* item) {
  CNote* note = AsNote(item);
  if (!note) return 1;
  // A section is made anew only when the symbol it was made for has changed.
  auto section = [&](BYTE code, auto getKind, auto&& remake) {
    // A symbol that was taken away leaves its section behind, so putting the same symbol back
    // later finds its old settings.
    if (!code) return 1;
    BYTE format = 0, kind = 0;
    if (!kParam.GetFormat(note->m_params, &format)) return 0;
    // A record of another format is left alone and does not count as a failure.
    if (format != CArtParam::kFormat) return 1;
    if (!(kParam.*getKind)(note->m_params, &kind)) return 0;
    if (kind == code) return 1;
    // The remake callbacks also write the kind, which marks the section as done for the next run.
    remake(code);
    return 1;
  };
  static const char* const ornamentKeys[] = {"turn", "tenkaiturn", "pralltril", "fukupralltril", "mordent",
                                             "fukumordent", "tril", "tremolo8", "tremolo16", "tremolo32"};
  static const char* const staccatoKeys[] = {"staccato", "tenuto", "stacatissimo", "mezzostaccato", "fermata"};
  static const char* const accentKeys[] = {"sfz", "fz", "rfz", "sff", "sffz", "sfp",
                                           "fp",  "pf", "acc1", "acc2", "acc3"};
  auto keyOf = [](const char* const* keys, size_t n, BYTE code) { return code >= 1 && code <= n ? keys[code - 1] : nullptr; };
  auto ornament = [&] {
    return section(note->m_ornament, &CArtParam::GetOrnamentKind, [&](BYTE code) {
      BYTE tmpl = DefaultOrnamentTemplate(code);
      CString stored;
      // Of the stored setup only the template number is taken over for an ornament; the other
      // fields get their values below.
      if (LoadSetupValue(keyOf(ornamentKeys, 10, code), &stored)) kParam.GetOrnamentTemplate(stored, &tmpl);
      CString r = kParam.SetOrnamentKind(note->m_params, code);
      r = kParam.SetOrnamentTemplate(r, tmpl);
      if (code == 7) r = kParam.SetOrnamentHumanize(r, 120);
      // For codes 8 to 10 this field is the switch that ExpandTemplateOrnament reads, so a new
      // tremolo starts with its template.
      if (code >= 8 && code <= 10) r = kParam.SetOrnamentHumanize(r, 1);
      note->m_params = r;
    });
  };
  auto staccato = [&] {
    return section(note->m_staccato, &CArtParam::GetStaccatoKind, [&](BYTE code) {
      LONG rate = DefaultStaccatoRate(code);
      CString stored;
      // The stored rate is read over the default, so a failed read leaves the default.
      if (LoadSetupValue(keyOf(staccatoKeys, 5, code), &stored)) kParam.GetStaccatoRate(stored, &rate);
      note->m_params = kParam.SetStaccatoRate(kParam.SetStaccatoKind(note->m_params, code), rate);
    });
  };
  auto accent = [&] {
    return section(note->m_accent, &CArtParam::GetAccentKind, [&](BYTE code) {
      BYTE amount = DefaultAccentAmount(code), end = DefaultAccentEndAmount(code);
      CString stored;
      if (LoadSetupValue(keyOf(accentKeys, 11, code), &stored)) {
        kParam.GetAccentAmount(stored, &amount);
        kParam.GetAccentEndAmount(stored, &end);
      }
      CString r = kParam.SetAccentKind(note->m_params, code);
      r = kParam.SetAccentAmount(r, amount);
      // The end amount matters only to codes 6 to 8, but it is written for each accent, so no
      // filler remains in the section.
      note->m_params = kParam.SetAccentEndAmount(r, end);
    });
  };
  static const char* const spanKeys[] = {"gliss", "tremolo8 c", "tremolo16 c", "tremolo32 c", "arpeggeo", "arpeggeo d"};
  auto span = [&] {
    return section(note->m_lineCodes[1], &CArtParam::GetSpanKind, [&](BYTE code) {
      const bool arpeggio = code == 5 || code == 6;
      // An arpeggio spreads over 120 ticks at 480 per quarter, scaled to the resolution in use: at
      // 960 it is 240.
      LONG curve = 0, length = arpeggio ? 120 * m_nTicksPerQuarter / 480 : 0;
      // Mode 1 is the template way for glissandos and tremolos; mode 0 computes the notes instead.
      BYTE mode = 1, mark = 0;
      CString stored;
      if (LoadSetupValue(keyOf(spanKeys, 6, code), &stored)) {
        kParam.GetSpanMode(stored, &mode);
        kParam.GetSpanCurve(stored, &curve);
        kParam.GetSpanLength(stored, &length);
        kParam.GetSpanMark(stored, &mark);
      }
      CString r = kParam.SetSpanKind(note->m_params, code);
      // The template number depends on the code alone and is not taken from the stored setup,
      // unlike the mode, curve and length.
      r = kParam.SetSpanTemplate(r, code >= 2 && code <= 4 ? 3 : 1);
      r = kParam.SetSpanMode(r, mode);
      r = kParam.SetSpanCurve(r, curve);
      r = kParam.SetSpanLength(r, length);
      note->m_params = kParam.SetSpanMark(r, mark);
    });
  };
  // The sections in their order: the first that fails ends the update.
  return ornament() && UpdateLinkSection(note) && staccato() && accent() && UpdateBendSection(note) && span();
}

namespace {

using LongGetter = BOOL (CArtParam::*)(const CString&, LONG*) const;
using ByteGetter = BOOL (CArtParam::*)(const CString&, BYTE*) const;
using Setter = CString (CArtParam::*)(const CString&, LONG) const;

// The stored setup's values over the defaults: the values first, then the switches.
template <size_t N, size_t M>
void ReadSection(const CString& stored, const LongGetter (&values)[N], const ByteGetter (&switches)[M], LONG* v) {
  // `v` holds the values first and the switches right behind them. A getter that fails leaves its
  // entry, so `v` must be filled with defaults before.
  for (size_t i = 0; i < N; ++i) (kParam.*values[i])(stored, &v[i]);
  for (size_t i = 0; i < M; ++i)
    if (BYTE b = 0; (kParam.*switches[i])(stored, &b)) v[N + i] = b;
}

template <size_t N>
CString WriteSection(CString r, const Setter (&setters)[N], const LONG* v) {
  // The setters must be listed in the order of `v`, values before switches, since the two arrays
  // are matched by index alone.
  for (size_t i = 0; i < N; ++i) r = (kParam.*setters[i])(r, v[i]);
  return r;
}

}  // namespace

// Fills the technique record's link section when the note's technique code has changed. The
// defaults by code come first, then the stored setup over them, then the whole section is written
// in one go.
int CArtGenerators::UpdateLinkSection(CNote* note) {
  const BYTE code = note->m_lineCodes[2];
  if (!code) return 1;
  BYTE format = 0, kind = 0;
  if (!kParam.GetFormat(note->m_technique, &format)) return 0;
  if (format != CArtParam::kFormat) return 1;
  if (!kParam.GetLinkKind(note->m_technique, &kind)) return 0;
  if (kind == code) return 1;
  // Built-in defaults by technique: curve, interval, start delay, end advance, reset delay and
  // the three switches.
  const LONG t10 = 10 * m_nTicksPerQuarter / 480, t15 = 15 * m_nTicksPerQuarter / 480;
  // Times are given for 480 ticks per quarter and scaled with whole numbers, so at 120 ticks they
  // become 2, 3 and 5.
  const LONG t20 = 20 * m_nTicksPerQuarter / 480;
  // The list starts at code 2, hence the index code - 2. Codes 5 and 6 share the key "ho", and
  // code 1 has neither defaults nor a key.
  static const char* const keys[] = {"port", "cnct tril", "cho", "ho", "ho", "slide", "gl", "arm", "rh"};
  LONG v[8] = {};
  switch (code) {
    // The delays are stored with their switches mostly off. In this row and the following ones
    // only the last switch is on, so out of the box just the reset delay takes effect.
    case 2: { const LONG d[8] = {-3, 120, t10, t20, t15, 0, 0, 1}; std::copy(d, d + 8, v); break; }
    // For this code the first two fields are not a curve and an interval: GenerateConnectedTrill
    // reads them as the starting side and the speed, here four periods per quarter.
    case 3: { const LONG d[8] = {0, 4, t10, 0, 0, 0, 0, 1}; std::copy(d, d + 8, v); break; }
    case 4: { const LONG d[8] = {-3, 120, t10, 0, t15, 0, 0, 1}; std::copy(d, d + 8, v); break; }
    case 5: case 6: case 10: { const LONG d[8] = {0, 0, t10, 0, t15, 0, 0, 1}; std::copy(d, d + 8, v); break; }
    case 7: { const LONG d[8] = {5, 120, t10, 0, t15, 0, 0, 1}; std::copy(d, d + 8, v); break; }
    case 8: { const LONG d[8] = {0, 60, t10, 0, t15, 0, 0, 1}; std::copy(d, d + 8, v); break; }
    case 9: { const LONG d[8] = {-7, 120, t10, 0, t15, 0, 0, 1}; std::copy(d, d + 8, v); break; }
    default: break;
  }
  static constexpr LongGetter kValues[] = {&CArtParam::GetLinkCurve, &CArtParam::GetLinkInterval,
                                           &CArtParam::GetLinkStartDelay, &CArtParam::GetLinkEndAdvance,
                                           &CArtParam::GetLinkResetDelay};
  static constexpr ByteGetter kSwitches[] = {&CArtParam::GetLinkStartDelayOn, &CArtParam::GetLinkEndAdvanceOn,
                                             &CArtParam::GetLinkResetDelayOn};
  static constexpr Setter kSetters[] = {&CArtParam::SetLinkCurve,        &CArtParam::SetLinkInterval,
                                        &CArtParam::SetLinkStartDelay,   &CArtParam::SetLinkEndAdvance,
                                        &CArtParam::SetLinkResetDelay,   &CArtParam::SetLinkStartDelayOn,
                                        &CArtParam::SetLinkEndAdvanceOn, &CArtParam::SetLinkResetDelayOn};
  CString stored;
  if (code >= 2 && code <= 10 && LoadSetupValue(keys[code - 2], &stored)) ReadSection(stored, kValues, kSwitches, v);
  note->m_technique = WriteSection(kParam.SetLinkKind(note->m_technique, code), kSetters, v);
  return 1;
}

// Finds the setup key for a bend byte. With a choke code in the low half, the vibrato bit turns
// any of the six into "chovib": 0x43 gives that, 0x03 gives "1u". Without one, the trill bit is
// tested before the vibrato bit.
const char* CArtGenerators::BendKey(BYTE flags) {
  static const char* const chokes[] = {"qu", "hu", "1u", "1hu", "2u", "2hu"};
  const BYTE low = flags & 0x0F;
  if (low == 0) return flags & 0x80 ? "guitar tril" : flags & 0x40 ? "vib" : nullptr;
  if (low > 6) return nullptr;
  return flags & 0x40 ? "chovib" : chokes[low - 1];
}

int CArtGenerators::UpdateBendSection(CNote* note) {
  const BYTE flags = note->m_guitar;
  if (!flags) return 1;
  BYTE format = 0, kind = 0;
  if (!kParam.GetFormat(note->m_technique, &format)) return 0;
  if (format != CArtParam::kFormat) return 1;
  if (!kParam.GetBendKind(note->m_technique, &kind)) return 0;
  // The whole byte is compared, so adding vibrato to a choke makes the section anew with the
  // defaults for both.
  if (kind == flags) return 1;
  // Built-in defaults by the kind of bend: chokes, vibrato, trill, choking vibrato.
  const BYTE low = flags & 0x0F;
  const LONG tick10 = 10 * m_nTicksPerQuarter / 480;
  // The order must match the getter and setter tables below, since entries are moved by index.
  LONG v[11] = {};  // up curve, interval, speed, start delay, end advance, reset delay, down curve, depth, 3 switches
  if (flags == 0x40) {
    // Depth counts in hundredths of a semitone and speed in periods per quarter, so this is a
    // swing of 30 hundredths four times a quarter.
    const LONG d[11] = {-3, 60, 4, 0, 0, tick10, 3, 30, 0, 0, 1};
    std::copy(d, d + 11, v);
  } else if (flags == 0x80) {
    const LONG d[11] = {3, 5, 4, 0, 0, tick10, 0, 200, 0, 0, 1};
    std::copy(d, d + 11, v);
  } else if ((flags & 0xF0) == 0x40 && low >= 1) {
    // The curve of -16 is the steepest at the start, so the choke reaches its pitch early and
    // leaves room for the vibrato behind it.
    const LONG d[11] = {-16, 60, 4, 0, 0, tick10, 3, 50, 0, 0, 1};
    std::copy(d, d + 11, v);
  } else if (flags >= 1 && flags <= 6) {
    // The smaller chokes, up to a semitone, get an interval of 240 ticks and the larger ones 120,
    // which gives a wide bend more points.
    const LONG d[11] = {-3, flags <= 2 ? 240 : 120, 0, 0, 0, tick10, 0, 0, 0, 0, 1};
    std::copy(d, d + 11, v);
  }
  static constexpr LongGetter kValues[] = {&CArtParam::GetBendUpCurve,    &CArtParam::GetBendInterval,
                                           &CArtParam::GetBendSpeed,      &CArtParam::GetBendStartDelay,
                                           &CArtParam::GetBendEndAdvance, &CArtParam::GetBendResetDelay,
                                           &CArtParam::GetBendDownCurve,  &CArtParam::GetBendDepth};
  static constexpr ByteGetter kSwitches[] = {&CArtParam::GetBendStartDelayOn, &CArtParam::GetBendEndAdvanceOn,
                                             &CArtParam::GetBendResetDelayOn};
  static constexpr Setter kSetters[] = {
      &CArtParam::SetBendUpCurve,    &CArtParam::SetBendInterval,     &CArtParam::SetBendSpeed,
      &CArtParam::SetBendStartDelay, &CArtParam::SetBendEndAdvance,   &CArtParam::SetBendResetDelay,
      &CArtParam::SetBendDownCurve,  &CArtParam::SetBendDepth,        &CArtParam::SetBendStartDelayOn,
      &CArtParam::SetBendEndAdvanceOn, &CArtParam::SetBendResetDelayOn};
  CString stored;
  if (LoadSetupValue(BendKey(flags), &stored)) ReadSection(stored, kValues, kSwitches, v);
  note->m_technique = WriteSection(kParam.SetBendKind(note->m_technique, flags), kSetters, v);
  return 1;
}

// ---- Lines between notes: glissandos ----

bool CArtGenerators::HasNoLines(const CArt* group) {
  // Lets RunLines return early. The answer is careful: an item that is recorded or is no note
  // counts as if there were lines, and RunLines then sorts it out note by note.
  if (group->m_objects.GetCount() <= 1) return true;
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    const CScoreItem* item = group->m_objects.GetNext(p);
    if (!IsNoteOrGrace(item) || item->m_recorded) return false;
    const auto* n = static_cast<const CNote*>(item);
    for (int slot : {0, 1, 2, 4})
      if (n->m_lineNumbers[slot] != -1) return false;
  }
  return true;
}

namespace {

// The nearest note `linked` to `note` by `key`, walking the list forward or backward: one with the
// note's own key met after the note at once, else the nearest key beyond the note's (below it
// when `lower`), the first met among equals.
template <typename Linked, typename Key>
CNote* FindNearest(const CNote* note, const CArt* group, bool forward, bool lower, Linked linked, Key key) {
  bool passed = false;
  CNote* candidate = nullptr;
  for (POSITION p = forward ? group->m_objects.GetHeadPosition() : group->m_objects.GetTailPosition(); p;) {
    CScoreItem* item = forward ? group->m_objects.GetNext(p) : group->m_objects.GetPrev(p);
    if (item == note) {
      passed = true;
      continue;
    }
    CNote* n = AsNote(item);
    if (!n || !linked(n)) continue;
    // As in NeighbourOnLine, equal keys are taken only after the note itself was passed, so two
    // equal notes do not point at each other.
    if (passed && key(n) == key(note)) return n;
    const bool beyond = lower ? key(n) < key(note) : key(n) > key(note);
    const bool nearer = !candidate || (lower ? key(n) > key(candidate) : key(n) < key(candidate));
    if (beyond && nearer) candidate = n;
  }
  return candidate;
}

LONG TimeOf(const CNote* n) { return n->m_timeOffset; }

}  // namespace

CNote* CArtGenerators::FindLinePartner(const CNote* note, const CArt* group) {
  const BYTE code = note->m_lineCodes[1];
  const LONG line = note->m_lineNumbers[1];
  // Outside codes 1 to 6 there is no span, and so no partner to look for.
  if (code < 1 || code > 6 || line == -1) return nullptr;
  // Lines to the next note pair by time; arpeggios by pitch, up or down.
  return FindNearest(
      note, group, true, code == 6, [line](const CNote* n) { return n->m_lineNumbers[1] == line; },
      [code](const CNote* n) -> LONG { return code <= 4 ? n->m_timeOffset : n->GetPitch(FALSE); });
}

namespace {

// What a note sounds: the given event, or the note itself.
RunNote SoundOf(const CNote* n, const CEvnt* ev) {
  RunNote e;
  e.m_channel = n->m_channel;
  e.m_bytes[0] = ev ? ev->m_bytes[0] : n->GetPitch(FALSE);
  e.m_bytes[1] = ev ? ev->m_bytes[1] : n->m_velocity;
  e.m_time = ev ? ev->m_time : n->m_timeOffset;
  e.m_duration = ev ? ev->m_length : n->m_length;
  return e;
}

}  // namespace

// The chromatic run from one note to the other: one note per semitone, the time shared out
// evenly, stopping a semitone before the note it reaches.
std::vector<RunNote> CArtGenerators::ChromaticRun(const RunNote& from, const RunNote& to) {
  std::vector<RunNote> run;
  const int interval = std::abs(int{to.m_bytes[0]} - int{from.m_bytes[0]});
  const int64_t span = int64_t{to.m_time} - from.m_time;
  // Neighbouring or equal keys have no notes between them, and a time of one tick or less has no
  // room. The empty run makes the glissando fail.
  if (interval <= 1 || span <= 0 || span == 1) return run;
  const int64_t step = std::max<int64_t>(span / interval, 1);
  const int64_t rest = span % interval;
  const int direction = to.m_bytes[0] > from.m_bytes[0] ? 1 : -1;
  for (int i = 0; i < interval; ++i) {
    RunNote e;
    e.m_channel = from.m_channel;
    e.m_bytes[0] = static_cast<BYTE>(from.m_bytes[0] + direction * i);
    e.m_bytes[1] = from.m_bytes[1];
    e.m_duration = static_cast<DWORD>(step);
    // Spreads the ticks left over by the division among the first notes. Over 10 ticks and 4
    // semitones the step is 2 with 2 left, so the notes start at 0, 3, 6 and 8.
    const int64_t offset = step == 1 ? i : rest == 0 ? i * step : i <= rest ? i * (step + 1) : rest + i * step;
    e.m_time = static_cast<LONG>(from.m_time + offset);
    run.push_back(e);
  }
  return run;
}

namespace {

bool IsWhiteKey(int key) {
  static constexpr bool kWhite[12] = {true, false, true, false, true, true, false, true, false, true, false, true};
  return kWhite[key % 12];
}

}  // namespace

// The keyboard run from one note to the other: the keys of the from key's colour between the
// two, in the rhythm and dynamics of the template's notes, fitted into the time between them.
bool CArtGenerators::TemplateRun(const CPosList1& tpl, const RunNote& from, const RunNote& to, std::vector<RunNote>* out) {
  std::vector<RunNote>& run = *out;
  run.clear();
  const int a = from.m_bytes[0], b = to.m_bytes[0];
  // Needs time between the two notes and at least one key between them; the caller tells the case
  // of equal times from a real failure.
  if (from.m_time >= to.m_time || std::abs(b - a) <= 1) return false;
  const bool white = IsWhiteKey(a);
  const int direction = b > a ? 1 : -1;
  // Starts on the first note's key and stops short of the target, which sounds by itself. From 60
  // to 67 the white keys are 60, 62, 64 and 65.
  std::vector<int> keys = {a};
  for (int i = 1, k = a + direction; i < std::abs(b - a) && k < 128; ++i, k += direction)
    if (IsWhiteKey(k) == white) keys.push_back(k);
  const auto count = static_cast<int>(keys.size());
  std::vector<RunNote> notes;
  for (POSITION p = tpl.GetHeadPosition(); p;) {
    const CPos1* e = tpl.GetNext(p);
    if (e->m_kind != kEvNote) continue;
    RunNote n;
    n.m_time = e->m_time;
    n.m_bytes[0] = e->m_bytes[0];
    n.m_bytes[1] = e->m_bytes[1];
    n.m_duration = e->m_duration;
    notes.push_back(n);
  }
  // The template has fewer notes than there are keys, so its closing rhythm is repeated until it
  // has enough.
  if (static_cast<int>(notes.size()) < count) {
    // Lengthened by its last seven notes, each time one gap after the last note.
    if (notes.size() < 2) return false;
    const std::vector<RunNote> block(notes.end() - std::min<ptrdiff_t>(7, static_cast<ptrdiff_t>(notes.size())), notes.end());
    LONG earliest = block.front().m_time;
    for (const RunNote& n : block) earliest = std::min(earliest, n.m_time);
    // With 12 keys and 8 notes one round is enough: it makes 15, and the surplus is cut off
    // further down.
    const int times = (count - static_cast<int>(notes.size())) / 7 + 1;
    for (int t = 0; t < times; ++t) {
      // The distance between the last two notes is kept at the seam. With a last note at 700, a
      // gap of 100 and a block starting at 100, the shift is 700 and the repeat begins at 800.
      const LONG last = notes.back().m_time, gap = last - notes[notes.size() - 2].m_time;
      const int64_t shift = int64_t{last} + gap - earliest;
      // A shift that does not move forward would pile the repeats onto one place.
      if (shift <= 0) return false;
      for (RunNote n : block) {
        n.m_time = static_cast<LONG>(n.m_time + shift);
        notes.push_back(n);
      }
    }
  }
  // With only the starting key in the run there is nothing to add: from 70 to 72 the one key
  // between is of the other colour. The run stays empty, which the caller takes as done.
  if (count <= 1) return true;
  notes.resize(std::min<size_t>(notes.size(), static_cast<size_t>(count)));
  const int64_t length = int64_t{notes.back().m_time} + notes.back().m_duration;
  const int64_t span = int64_t{to.m_time} - from.m_time;
  if (length <= 0) return false;  // a template of notes without length fits nowhere
  for (RunNote n : notes) {
    // Scales the template so that its last note ends where the target begins. A template of 960
    // ticks in a span of 480 puts a note from 480 at 240 after the start.
    n.m_time = static_cast<LONG>(from.m_time + n.m_time * span / length);
    n.m_duration = static_cast<DWORD>(n.m_duration * span / length);
    n.m_channel = from.m_channel;
    run.push_back(n);
  }
  if (static_cast<int>(run.size()) != count) return true;
  // The template's loudness is shifted as a whole so that its first note matches the note played.
  // With 80 in the template and 100 in the note, each gets 20 more, within 0 to 127.
  const int offset = from.m_bytes[1] - run.front().m_bytes[1];
  for (int i = 0; i < count; ++i) {
    run[i].m_bytes[1] = static_cast<BYTE>(std::clamp(run[i].m_bytes[1] + offset, 0, 127));
    run[i].m_bytes[0] = static_cast<BYTE>(keys[i]);
  }
  return true;
}

bool CArtGenerators::GetGlissTemplatePath(BYTE number, CString* path) const {
  const std::string root = m_templateRoot.empty() ? ArtDataFolder() : m_templateRoot;
  const std::string folder = root.empty() ? std::string() : FindNoCase(root + "/", "Gliss");
  if (folder.empty()) return false;
  char name[16];
  std::snprintf(name, sizeof name, "Gls%02d.mid", number);
  const std::string file = FindNoCase(folder + "/", name);
  // Unlike GetTemplatePath, a missing file is a failure here, so a true result names a file that
  // was found.
  if (file.empty()) return false;
  *path = file.c_str();
  return true;
}

int CArtGenerators::GenerateGlissando(CNote* note, const CNote* partner) {
  if (note->m_recorded) return 1;
  // What the note sounds at the partner's time, and the partner's first sound.
  const CEvnt* at = nullptr;
  if (!note->IsRealBlkEmpty()) {
    const LONG t = partner->m_timeOffset;
    bool after = false;
    // Matters when the partner enters while this note still sounds. If the note has events later
    // than that moment, the run starts from the latest one at or before it; otherwise it starts
    // from the last event.
    if (t < note->m_timeOffset + static_cast<LONG>(note->m_length))
      for (POSITION p = note->m_pRealBlk->GetHeadPosition(); p && !after;) {
        const CEvnt* ev = note->m_pRealBlk->GetNext(p);
        after = ev->m_kind == kEvNote && ev->m_time > t;
      }
    if (after) {
      for (POSITION p = note->m_pRealBlk->GetHeadPosition(); p;)
        if (const CEvnt* ev = note->m_pRealBlk->GetNext(p); ev->m_kind == kEvNote && ev->m_time <= t) at = ev;
    } else {
      at = LastNoteEvent(note);
    }
    if (!at) return 0;
  }
  if (partner->m_lineNumbers[1] == -1) return 0;
  const CEvnt* first = FirstNoteEvent(partner);
  // The partner has events but none is a note, so there is no key to run to.
  if (!partner->IsRealBlkEmpty() && !first) return 0;
  BYTE mode = 0;
  if (!kParam.GetSpanMode(note->m_params, &mode)) return 0;
  const RunNote from = SoundOf(note, at), to = SoundOf(partner, first);
  std::vector<RunNote> run;
  if (mode) {
    // The keyboard type: from the template the record names, which must be on disk.
    BYTE number = 1;
    if (!kParam.GetSpanTemplate(note->m_params, &number)) number = 1;
    CString path;
    if (!GetGlissTemplatePath(number, &path)) return 0;
    CPosList1 tpl;
    CTemplateReader(m_nTicksPerQuarter).Read(path, &tpl);
    // Equal start times leave no room for a run and count as done; any other refusal ends the
    // step.
    if (!TemplateRun(tpl, from, to, &run)) return from.m_time == to.m_time;
  } else {
    if (from.m_time == to.m_time) return 1;
    run = ChromaticRun(from, to);
    if (run.empty()) return 0;
  }
  CRealBlk* block = note->m_pRealBlk;
  if (!block && !note->CreateRealBlk(&block)) return 0;
  if (run.empty()) return 1;
  size_t i = 0;
  // The note already sounds the key the run begins with, so that event is cut to the first step
  // and the run goes on from the second. Adding the first as well would strike the key twice.
  if (!block->IsEmpty()) {
    CEvnt* last = LastNoteEvent(note);
    if (!last || last->m_bytes[0] != run[0].m_bytes[0]) return 0;
    last->m_length = run[0].m_duration;
    i = 1;
  }
  for (; i < run.size(); ++i) {
    CEvnt* ev = nullptr;
    if (!block->AddNewEvnt(&ev)) return 0;
    ev->m_kind = kEvNote;
    ev->m_time = run[i].m_time;
    ev->m_channel = run[i].m_channel;
    ev->m_bytes[0] = run[i].m_bytes[0];
    ev->m_bytes[1] = run[i].m_bytes[1];
    // The block's later readers go by the list order, and the run is appended in rising time.
    ev->m_bytes[2] = 64;
    ev->m_length = run[i].m_duration;
  }
  return 1;
}

// Handles code 1, the glissando, and codes 2 to 4, the tremolos between two notes. Codes 5 and 6
// are arpeggios and wait for GenerateArpeggios. A note without a partner is passed over.
int CArtGenerators::RunLines(CArt* group) {
  if (HasNoLines(group)) return 1;
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    CNote* n = LiveNote(group->m_objects.GetNext(p));
    if (!n) continue;
    const CNote* partner = FindLinePartner(n, group);
    if (!partner) continue;
    const BYTE code = n->m_lineCodes[1];
    if (code == 1 && !GenerateGlissando(n, partner)) return 0;
    if (code >= 2 && code <= 4) {
      BYTE mode = 0;
      if (!kParam.GetSpanMode(n->m_params, &mode)) return 0;
      if (!(mode ? GenerateTremoloBetweenFromTemplate(n, partner, code) : GenerateTremoloBetween(n, partner, code)))
        return 0;
    }
  }
  return 1;
}

// What a note contributes to one half of the alternation, with times counted from the note's
// start. A note that has generated events gives those that begin within `length`; any other gives
// one plain event with its written key.
std::unique_ptr<CPosList1> CArtGenerators::GetTremoloPattern(LONG length, const CNote* note) {
  auto out = std::make_unique<CPosList1>();
  if (!note->m_recorded && !note->IsRealBlkEmpty()) {
    for (POSITION p = note->m_pRealBlk->GetHeadPosition(); p;) {
      const CEvnt* ev = note->m_pRealBlk->GetNext(p);
      if (ev->m_kind != kEvNote) continue;
      const int64_t at = static_cast<int64_t>(ev->m_time) - note->m_timeOffset;
      // Stopping at the first late event relies on the block's events being in order of time.
      if (at >= length) break;
      CPos1* e = NewEntry(out.get(), static_cast<LONG>(at), kEvNote, ev->m_bytes[0], ev->m_bytes[1]);
      if (!e) return out;
      e->m_channel = ev->m_channel;
      // An event that would reach past the half is cut at its end, so it does not sound into the
      // other note's turn.
      e->m_duration = static_cast<DWORD>(std::min<int64_t>(ev->m_length, length - at));
    }
    return out;
  }
  CPos1* e = NewEntry(out.get(), 0, kEvNote, note->GetPitch(FALSE), note->m_velocity);
  if (e) {
    e->m_channel = note->m_channel;
    e->m_duration = std::min<DWORD>(static_cast<DWORD>(std::max<LONG>(length, 0)), note->m_length);
  }
  return out;
}

// Lays the two patterns out in turn, `a` first and `b` half a period later. From 0 to 480 with a
// half of 120, `a` starts at 0 and 240 and `b` at 120 and 360.
std::unique_ptr<CPosList1> CArtGenerators::AlternatePatterns(LONG start, LONG end, LONG half, const CPosList1& a,
                                                             const CPosList1& b) {
  auto out = std::make_unique<CPosList1>();
  if (half <= 0) return out;  // no period to alternate by
  // Appends one pattern at `at`; false once an entry would start after the end.
  auto place = [&](const CPosList1& pattern, int64_t at) {
    for (POSITION p = pattern.GetHeadPosition(); p;) {
      const CPos1* src = pattern.GetNext(p);
      // An entry exactly at the end is still allowed; the first one beyond it stops the whole
      // alternation.
      if (at + src->m_time > end) return false;
      CPos1* e = NewEntry(out.get(), static_cast<LONG>(at + src->m_time), src->m_kind, src->m_bytes[0], src->m_bytes[1]);
      if (!e) return false;
      e->m_channel = src->m_channel;
      e->m_duration = src->m_duration;
    }
    return true;
  };
  for (int64_t at = start; at < end; at += 2 * static_cast<int64_t>(half)) {
    if (!place(a, at) || at + half > end || !place(b, at + half)) break;
  }
  return out;
}

// Gives the template placer both notes as written, in the order a, b, with their own times and
// lengths.
std::unique_ptr<CPosList1> CArtGenerators::DescribeTremoloPair(const CNote* a, const CNote* b) {
  if (!a || !b) return nullptr;
  auto out = std::make_unique<CPosList1>();
  for (const CNote* n : {a, b}) {
    CPos1* e = NewEntry(out.get(), n->m_timeOffset, kEvNote, n->GetPitch(FALSE), n->m_velocity);
    if (!e) return nullptr;
    e->m_channel = n->m_channel;
    e->m_duration = n->m_length;
  }
  return out;
}

int CArtGenerators::GenerateTremoloBetween(CNote* a, const CNote* b, BYTE code) {
  if (!a || !b) return 0;
  if (a->m_recorded) return 1;
  const LONG unit = CPhrasePlacer(m_nTicksPerQuarter).GetUnit(code);
  if (unit <= 0) return 0;
  const LONG half = CPhrasePlacer::FitUnit(static_cast<LONG>(a->m_length), unit);
  const auto patternA = GetTremoloPattern(half, a);
  const auto patternB = GetTremoloPattern(half, b);
  // The run covers the first note's time and is stored in that note alone; the partner keeps its
  // own block.
  const auto run = AlternatePatterns(a->m_timeOffset, a->m_timeOffset + static_cast<LONG>(a->m_length), half,
                                     *patternA, *patternB);
  // A run without entries is a failure, so the note is not emptied for nothing.
  return !run->IsEmpty() && ReplaceNoteEvents(*run, a);
}

int CArtGenerators::GenerateTremoloBetweenFromTemplate(CNote* a, const CNote* b, BYTE code) {
  if (!a || !b) return 0;
  if (a->m_recorded) return 1;
  BYTE number = 0;
  if (!kParam.GetSpanTemplate(a->m_params, &number)) return 0;
  char name[16];
  std::snprintf(name, sizeof name, "Trml%02d.mid", number);
  CString path;
  // GetTemplatePath may name a file that is not there, so it is looked up before reading. Type 8
  // selects the tremolo folder, and template 3 becomes "Trml03.mid".
  if (!GetTemplatePath(8, name, &path) || !std::filesystem::exists(std::string(path))) return 0;
  CPosList1 tpl;
  CTemplateReader(m_nTicksPerQuarter).Read(path, &tpl);
  const auto pair = DescribeTremoloPair(a, b);
  if (!pair) return 0;
  const PosListPtr placed = CPhrasePlacer(m_nTicksPerQuarter).PlaceBetweenNotes(tpl, *pair, code);
  return placed && !placed->IsEmpty() && ReplaceNoteEvents(*placed, a);
}

// ---- Guitar bends on a note ----

namespace {

// The 14-bit pitch bend value for no bend, stored as low byte 0 and high byte 64.
constexpr DWORD kCentre = 8192;

// `value` is unsigned and only limited from above: a negative number passed in would turn into the
// highest bend. Callers therefore clamp to 0 first where a value may fall below it.
int AppendBend(CRealBlk* block, LONG time, DWORD channel, DWORD value) {
  CEvnt* ev = nullptr;
  if (!CRealBlk::NewEvnt(&ev)) return 0;
  ev->m_kind = kEvPitchBend;
  ev->m_time = time;
  ev->m_channel = channel;
  CArtCurve::Split14(static_cast<LONG>(std::min<DWORD>(value, 0x3FFF)), &ev->m_bytes[0], &ev->m_bytes[1]);
  ev->m_length = 0;
  return block->InsertSorted(time, ev);
}

struct BendPoint {
  LONG time, value;
};

// The bend section's data interval, up and down curve, depth and speed.
bool ReadBendShape(const CNote* note, LONG* interval, LONG* up, LONG* down, LONG* depth, LONG* speed) {
  const CString& r = note->m_technique;
  return kParam.GetBendInterval(r, interval) && kParam.GetBendUpCurve(r, up) && kParam.GetBendDownCurve(r, down) &&
         kParam.GetBendDepth(r, depth) && kParam.GetBendSpeed(r, speed);
}

// A tied note with nothing else on it, over which a bend can simply go on sounding.
bool IsPlainTie(const CNote* n) {
  return n->m_lineCodes[0] == 2 && !n->m_ornament && !n->m_lineCodes[1] && !n->m_lineCodes[2] && !n->m_lineCodes[3] &&
         !n->m_lineCodes[4];
}

LONG SoundingEnd(const CNote* n) {
  // A note without events is taken at its written length; otherwise the end of the block's last
  // event counts.
  if (n->IsRealBlkEmpty()) return n->m_timeOffset + static_cast<LONG>(n->m_length);
  const CEvnt* last = n->m_pRealBlk->GetTail();
  return last->m_time + static_cast<LONG>(last->m_length);
}

}  // namespace

// The vibrato between two values from one time to another: half periods rising with the up
// curve and falling with the down curve, one point per data interval, none before `first` but
// a segment's last.
bool VibratoPoints(LONG low, LONG high, LONG from, LONG to, LONG half, LONG up, LONG down, LONG interval, LONG first,
                   std::vector<BendPoint>* points) {
  CArtCurve engine;
  bool rising = true;
  // `half` must be above 0, which the callers check, or this loop would not advance. The last
  // segment is cut at `to`, and there the curve still runs its full way in the shorter time.
  for (LONG l = from; l < to; l += half, rising = !rising) {
    const LONG segEnd = std::min(l + half, to);
    engine.m_curve = rising ? up : down;
    std::unique_ptr<CPosList1> seg(engine.MakeBendRamp(rising ? low : high, l, rising ? high : low, segEnd, interval));
    if (!seg) return false;
    for (POSITION p = seg->GetHeadPosition(); p;) {
      const CPos1* e = seg->GetNext(p);
      // Each segment begins with the value the one before ended on, at the same tick, so its first
      // point is dropped except in the first segment.
      if (l != from && e == seg->GetHead()) continue;  // repeats the previous segment's end
      // `p` is null once the segment's last entry has been taken, so that entry is kept even when
      // it comes too early.
      if (e->m_time < first && p) continue;           // before the sensitivity is set
      points->push_back({e->m_time, static_cast<LONG>(e->m_duration)});
    }
  }
  return true;
}

// Turns a bend kind into the distance from the centre under a sensitivity of `range` semitones.
// With 12, one semitone is 8191 / 12 = 682. Kind 1 is half of that, 341, and kind 4 is three times
// it, 2046. Vibrato and trill use the depth in hundredths, so 50 gives 341. Combined kinds must be
// split first and are refused here.
int CArtGenerators::GetBendAmount(LONG range, BYTE flags, LONG depth, LONG* amount) {
  const LONG u = range ? 8191 / range : 0;
  switch (flags) {
    case 1: *amount = u / 2; return 1;
    case 2: *amount = u; return 1;
    case 3: *amount = 2 * u; return 1;
    case 4: *amount = 2 * u + u; return 1;
    case 5: *amount = 4 * u; return 1;
    case 6: *amount = 4 * u + u; return 1;
    case 0x40: case 0x80: *amount = depth ? (depth / 100) * u + u * (depth % 100) / 100 : 0; return 1;
    default: return 0;
  }
}

// Repeats the rule of ApplyStaccato on the written length, so a bend can be timed to the shortened
// note without looking at its events. A fermata shortens nothing in either place.
int CArtGenerators::GetStaccatoLength(const CNote* note, LONG* length) const {
  *length = static_cast<LONG>(note->m_length);
  if (!note->m_staccato || note->m_staccato == 5) return 1;
  LONG rate = 0;
  if (!kParam.GetStaccatoRate(note->m_params, &rate)) return 0;
  CNoteLength rule(m_nTicksPerQuarter);
  rule.m_rate = rate;
  *length = static_cast<LONG>(rule.Shorten(note->m_length, GetMeterWord(m_groupTime + note->m_timeOffset)));
  return 1;
}

// Gives the bend's end counted from the note's start. A positive advance ends it earlier; a
// negative one lets it run on past the note, though not up to the reset. With a length of 480 and
// a reset delay of 20, an advance of -10 gives 490 and one of -30 gives 499.
int CArtGenerators::GetBendEnd(const CNote* note, LONG* end) const {
  BYTE on = 0, resetOn = 0;
  LONG advance = 0, reset = 0;
  if (!kParam.GetBendEndAdvanceOn(note->m_technique, &on)) return 0;
  LONG length = 0;
  if (!GetStaccatoLength(note, &length)) return 0;
  if (!on) {
    *end = length;
    return 1;
  }
  if (!kParam.GetBendEndAdvance(note->m_technique, &advance)) return 0;
  // An end of 0 makes the callers find no room between start and end, so they write no bend.
  if (advance > length) {
    *end = 0;
  } else if (advance < 0) {
    if (!kParam.GetBendResetDelayOn(note->m_technique, &resetOn) || !kParam.GetBendResetDelay(note->m_technique, &reset))
      return 0;
    // Without a reset delay, or with a technique line that continues the sound, there is no time
    // after the note to use.
    if (note->m_lineCodes[2] || !resetOn) *end = length;
    else if (-advance < reset) *end = length - advance;
    else *end = length + reset > 0 ? length + reset - 1 : length;
  } else {
    *end = advance == length ? length : length - advance;  // an advance of the whole note is none
  }
  return 1;
}

// Writes three groups into the control block in order: the sensitivity, the bend itself, and the
// return to the centre. They go in by time, and the synthesiser must know the sensitivity before
// the first bend value means anything.
int CArtGenerators::RunNoteBend(CScoreItem* item) {
  if (!item) return 0;
  CNote* note = AsNote(item);
  if (!note || !note->m_guitar) return 1;
  int notes = 0;
  if (note->m_pRealBlk)
    for (POSITION p = note->m_pRealBlk->GetHeadPosition(); p;) notes += note->m_pRealBlk->GetNext(p)->m_kind == kEvNote;
  if (notes >= 2) return 1;  // an ornament's notes are not bent
  CRealBlk* ctrl = note->m_pCtrlBlk;
  if (!ctrl && !note->CreateCtrlBlk(&ctrl)) return 0;
  // The pitch bend sensitivity of 12 semitones just before the bend.
  LONG interval = 0;
  if (!kParam.GetBendInterval(note->m_technique, &interval)) return 0;
  // The three controllers need two gaps before the bend can start, so a gap is at most 5 ticks,
  // the data interval, or a third of the note. A note of 9 ticks has them at 0, 3 and 6.
  const LONG step = std::min<LONG>({interval > 4 ? 5 : interval, std::min<LONG>(static_cast<LONG>(note->m_length) / 3, 5)});
  const LONG t0 = note->m_timeOffset;
  // Controllers 101 and 100 select the parameter, here 0 and 0 for pitch bend sensitivity, and
  // controller 6 sets its value. In any other order the value would go to whatever parameter was
  // selected before.
  if (!AppendControl(ctrl, t0, note->m_channel, 101, 0) || !AppendControl(ctrl, t0 + step, note->m_channel, 100, 0) ||
      !AppendControl(ctrl, t0 + 2 * step, note->m_channel, 6, 12))
    return 0;
  const int bent = IsChokeVibrato(note) ? GenerateChokeVibrato(note, 12) : GenerateNoteBend(note, 12, t0 + 2 * step);
  if (!bent) return 0;
  return AddNoteBendReset(note);
}

// Writes the bend of a single note and chooses among trill, vibrato and a plain rise by the note's
// bend byte. `lastRangeTime` is when the sensitivity was set; nothing is written before it.
int CArtGenerators::GenerateNoteBend(CNote* note, LONG range, LONG lastRangeTime) {
  LONG start = 0, end = 0;
  if (!GetBendStart(note, &start) || !GetBendEnd(note, &end)) return 0;
  // No room for a bend is not a failure; the note keeps its pitch.
  if (start >= end) return 1;
  LONG interval = 0, up = 0, down = 0, depth = 0, speed = 0, amount = 0;
  if (!ReadBendShape(note, &interval, &up, &down, &depth, &speed)) return 0;
  if (!GetBendAmount(range, note->m_guitar, depth, &amount)) return 0;
  const LONG bent = static_cast<LONG>(kCentre) + amount;
  const LONG t0 = note->m_timeOffset;
  LONG first = lastRangeTime;
  // When the sensitivity comes after the bend's start, the first bend waits for half the overrun
  // more. Set at 10 for a start at 0, it makes 15 the first time.
  if (first > t0 + start) first += (first - (t0 + start)) / 2;
  CRealBlk* ctrl = note->m_pCtrlBlk;
  auto emit = [&](LONG time, LONG value) {
    // Times before `first` are moved up to it rather than dropped.
    return AppendBend(ctrl, std::max(time, first), note->m_channel, static_cast<DWORD>(std::clamp<LONG>(value, 0, 0x3FFF)));
  };
  const LONG from = t0 + start, to = t0 + end;
  if (note->m_guitar == 0x80) {
    // The trill alternates the note with the bent note, a half period each, in the walk of a
    // trill between two notes: a point that would repeat the one before it at its tick is left
    // out. The down curve's byte says whether it starts on the bent note.
    const std::unique_ptr<CPosList1> trill = MakeLinkTrill(kCentre, from, bent, to, first, speed, down != 0);
    for (POSITION p = trill->GetHeadPosition(); p;) {
      const CPos1* e = trill->GetNext(p);
      if (!emit(e->m_time, static_cast<LONG>(e->m_duration))) return 0;
    }
    return 1;
  }
  CArtCurve engine;
  if (note->m_guitar == 0x40) {
    // The vibrato swings between the note and the bent note, a half period each way.
    if (speed <= 0) return 1;
    // The speed counts full periods per quarter, so 480 ticks at speed 4 give a half of 60.
    const LONG half = m_nTicksPerQuarter / (speed * 2);
    // A half of 0 would never advance, and a note too short for one rise gets no vibrato.
    if (half <= 0 || from + half > to) return 1;
    std::vector<BendPoint> points;
    if (!VibratoPoints(kCentre, bent, from, to, half, up, down, interval, first, &points)) return 0;
    for (const BendPoint& b : points)
      if (!emit(b.time, b.value)) return 0;
    return 1;
  }
  engine.m_curve = up;
  // Nothing before the sensitivity is set; the end always comes.
  std::unique_ptr<CPosList1> ramp(engine.MakePitchBendRamp(kCentre, from, bent, to, 0, first, interval));
  if (!ramp) return 1;
  for (POSITION p = ramp->GetHeadPosition(); p;) {
    const CPos1* e = ramp->GetNext(p);
    if (!emit(e->m_time, CArtCurve::Join14(e->m_bytes[0], e->m_bytes[1]))) return 0;
  }
  return 1;
}

// The vibrato bit together with one of the six choke codes, that is 0x41 to 0x46.
bool CArtGenerators::IsChokeVibrato(const CNote* note) { return note->m_guitar >= 0x41 && note->m_guitar <= 0x46; }

// Counts from the note's start and lies between 0 and the note's length. With the switch off it is
// 0, whatever delay the record holds.
int CArtGenerators::GetBendStart(const CNote* note, LONG* start) {
  BYTE on = 0;
  *start = 0;
  if (!kParam.GetBendStartDelayOn(note->m_technique, &on)) return 0;
  if (!on) return 1;
  if (!kParam.GetBendStartDelay(note->m_technique, start)) return 0;
  *start = std::clamp<LONG>(*start, 0, static_cast<LONG>(note->m_length));
  return 1;
}

// Covers vibrato with or without a choke: the choke bits are left out when the amount is worked
// out, so only the depth counts.
int CArtGenerators::GetVibratoDepthAmount(const CNote* note, LONG range, LONG* amount) {
  LONG depth = 0;
  if ((note->m_guitar & 0xF0) != 0x40 || range == 0 || !kParam.GetBendDepth(note->m_technique, &depth)) return 0;
  return GetBendAmount(range, 0x40, depth, amount);
}

// Shifts the vibrato down by its own depth, so that it swings up to the choked pitch instead of
// above it. The last entry takes the first entry's lowered value, which ends the swing where it
// began.
int CArtGenerators::LowerVibrato(const CNote* note, LONG range, CPosList1* list) {
  if (range == 0) return 0;
  LONG amount = 0;
  if (!GetVibratoDepthAmount(note, range, &amount)) return 1;
  // Lowered values are clamped to 0 or more, so -1 cannot be mistaken for one.
  LONG firstValue = -1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CPos1* e = list->GetNext(p);
    const bool last = !p;
    if (last && firstValue < 0) break;  // a single entry stays
    const LONG value = last ? firstValue : std::clamp<LONG>(static_cast<LONG>(e->m_duration) - amount, 0, 0x3FFF);
    if (firstValue < 0) firstValue = value;
    e->m_duration = static_cast<DWORD>(value);
  }
  return 1;
}

// Removes repeats of one value from the end of the control block, leaving the earliest. The tail's
// time then tells when the bend first reached its final value, which is where GenerateChokeVibrato
// lets the vibrato begin.
int CArtGenerators::TrimTrailingBends(CNote* note) {
  CRealBlk* ctrl = note->m_pCtrlBlk;
  while (ctrl && ctrl->GetCount() >= 2) {
    const POSITION last = ctrl->GetTailPosition();
    POSITION p = last;
    const CEvnt* a = ctrl->GetPrev(p);
    const CEvnt* b = ctrl->GetPrev(p);
    if (a->m_bytes[0] != b->m_bytes[0] || a->m_bytes[1] != b->m_bytes[1]) break;
    ctrl->DeleteAt(last);
  }
  return 1;
}

// First bends up to the choke's pitch, then fills the time left with vibrato. The steps depend on
// each other: the ramp ends on the target, trimming finds when that was reached, and the swing
// starts from there.
int CArtGenerators::GenerateChokeVibrato(CNote* note, LONG range) {
  if (!IsChokeVibrato(note)) return 0;
  LONG start = 0, end = 0;
  if (!GetBendStart(note, &start) || !GetBendEnd(note, &end)) return 0;
  if (start >= end) return 1;
  LONG interval = 0, up = 0, down = 0, depth = 0, speed = 0, amount = 0;
  if (!ReadBendShape(note, &interval, &up, &down, &depth, &speed)) return 0;
  // Only the low half of the byte is passed, since GetBendAmount refuses the combined codes; the
  // vibrato's depth is worked out separately below.
  if (!GetBendAmount(range, static_cast<BYTE>(note->m_guitar & 0x0F), 0, &amount)) return 0;
  const LONG target = static_cast<LONG>(kCentre) + amount;
  CRealBlk* ctrl = note->m_pCtrlBlk;
  if (!ctrl && !note->CreateCtrlBlk(&ctrl)) return 0;
  // Times here count from the note's start; the block's from the group time.
  const LONG t0 = note->m_timeOffset;
  LONG settle = 0;
  for (POSITION p = ctrl->GetHeadPosition(); p;) {
    const CEvnt* ev = ctrl->GetNext(p);
    // Ends up as the time of the last sensitivity controller, counted from the note, before which
    // no bend may come.
    if (ev->m_kind == kEvControl && (ev->m_bytes[0] == 6 || ev->m_bytes[0] == 100 || ev->m_bytes[0] == 101))
      settle = ev->m_time - t0;
  }
  if (settle > start) settle += (settle - start) / 2;
  auto add = [&](LONG time, LONG value) {
    return AppendBend(ctrl, t0 + time, note->m_channel, static_cast<DWORD>(std::clamp<LONG>(value, 0, 0x3FFF)));
  };
  CArtCurve engine;
  engine.m_curve = up;
  std::unique_ptr<CPosList1> ramp(engine.MakePitchBendRamp(kCentre, start, target, end, 0, settle, interval));
  if (ramp) {
    for (POSITION p = ramp->GetHeadPosition(); p;) {
      const CPos1* e = ramp->GetNext(p);
      if (!add(e->m_time, CArtCurve::Join14(e->m_bytes[0], e->m_bytes[1]))) return 0;
    }
  }
  const CEvnt* last = ctrl->GetTail();
  // Clamping and rounding may leave the ramp short of its goal, so the target is written at the
  // end unless it is already there.
  if (!last || last->m_kind != kEvPitchBend || last->m_time != t0 + end ||
      CArtCurve::Join14(last->m_bytes[0], last->m_bytes[1]) != target)
    if (!add(end, target)) return 0;
  TrimTrailingBends(note);
  last = ctrl->GetTail();
  const LONG value = CArtCurve::Join14(last->m_bytes[0], last->m_bytes[1]), at = last->m_time - t0;
  // The bend took all the time, or the speed is 0, so no vibrato follows.
  if (at >= end || speed <= 0) return 1;
  LONG swing = 0;
  const LONG half = m_nTicksPerQuarter / (2 * speed);
  if (!GetVibratoDepthAmount(note, range, &swing) || half <= 0) return 1;
  if (at + half > end) return 1;  // not even one rise fits
  std::vector<BendPoint> points;
  // The points are built from the reached value upwards and then moved down by the same depth in
  // LowerVibrato.
  if (!VibratoPoints(value, value + swing, at, end, half, up, down, interval, settle, &points)) return 0;
  // The vibrato starts one tick after the bend it follows reached its value, so the two never
  // give one tick two bends.
  if (!points.empty()) ++points.front().time;
  CPosList1 vibrato;
  for (const BendPoint& b : points) {
    CPos1* e = nullptr;
    if (!vibrato.AddNew(&e)) return 0;
    e->m_kind = kEvPitchBend;
    e->m_time = b.time;
    e->m_duration = static_cast<DWORD>(b.value);
  }
  if (!LowerVibrato(note, range, &vibrato)) return 0;
  for (POSITION p = vibrato.GetHeadPosition(); p;) {
    const CPos1* e = vibrato.GetNext(p);
    if (!add(e->m_time, static_cast<LONG>(e->m_duration))) return 0;
  }
  return 1;
}

// Brings the pitch back to the centre after the note's last event, so the following notes on the
// channel are not out of tune. The control block and a note event are made if they are missing.
int CArtGenerators::AddNoteBendReset(CNote* note) {
  if (!note->m_guitar) return 0;
  if (!note->m_pCtrlBlk) {
    CRealBlk* ctrl = nullptr;
    if (!note->CreateCtrlBlk(&ctrl)) return 0;
  }
  const CEvnt* last = LastNoteEvent(note);
  if (!last) {
    if (!AddNoteEvent(note)) return 0;
    last = LastNoteEvent(note);
  }
  int64_t at = int64_t{last->m_time} + last->m_length;
  BYTE on = 0;
  LONG delay = 0;
  if (!kParam.GetBendResetDelayOn(note->m_technique, &on) || !kParam.GetBendResetDelay(note->m_technique, &delay))
    return 0;
  // The delay is limited so that the reset cannot fall before time 0.
  if (on) at += std::max<int64_t>(delay, -at);
  return AppendBend(note->m_pCtrlBlk, static_cast<LONG>(std::min<int64_t>(at, INT32_MAX)), note->m_channel, kCentre);
}

// A bent note may be held on by plain ties. The reset would then come in the middle of the sound,
// so it is moved to the end of the last tied note.
int CArtGenerators::MoveResetsPastTies(CArt* group) {
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    CNote* n = LiveNote(group->m_objects.GetNext(p));
    if (!n || !n->m_guitar || !IsPlainTie(n)) continue;
    CNote* end = n;
    // The count of items bounds the walk, so it ends even if the line led back to itself.
    for (INT_PTR i = 0; i < group->m_objects.GetCount(); ++i) {
      CNote* next = FindNextOnLine(end, group);
      // Stops at a note that is more than a tie or has a bend of its own, since that note needs
      // the pitch wheel for itself.
      if (!next || !IsPlainTie(next) || next->m_guitar) break;
      end = next;
    }
    if (end == n || !n->m_pCtrlBlk) continue;
    CEvnt* reset = nullptr;
    for (POSITION q = n->m_pCtrlBlk->GetTailPosition(); q && !reset;) {
      CEvnt* ev = n->m_pCtrlBlk->GetPrev(q);
      if (ev->m_kind != kEvPitchBend) continue;
      // The last bend must be the centre value, low 0 and high 64. Anything else is part of the
      // bend, and the note then has no reset to move.
      if (ev->m_bytes[0] != 0 || ev->m_bytes[1] != 64) break;
      reset = ev;
    }
    const LONG sounding = SoundingEnd(end);
    // Moved only to a later time: for a note of 480 tied to another of 480, a reset at 490 goes to
    // 960.
    if (reset && reset->m_time < sounding) reset->m_time = sounding;
  }
  return 1;
}

// ---- Arpeggios ----

namespace {

bool IsArpeggio(const CNote* n) {
  return n && (n->m_lineCodes[1] == 5 || n->m_lineCodes[1] == 6) && n->m_lineNumbers[1] != -1;
}

// The notes of the note's chord: itself first, then the others of its span line in list order.
template <class Note>
std::vector<Note*> ChordOf(Note* note, const CArt* group) {
  std::vector<Note*> chord;
  if (!IsArpeggio(note)) return chord;
  chord.push_back(note);
  if (!group) return chord;
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    CNote* n = AsNote(group->m_objects.GetNext(p));
    if (n && n != note && n->m_lineCodes[1] == note->m_lineCodes[1] && n->m_lineNumbers[1] == note->m_lineNumbers[1])
      chord.push_back(n);
  }
  return chord;
}

// The chord in the order its notes enter: from the lowest up, or from the highest down for a
// downward arpeggio; equal pitches in list order.
template <class Note>
void SortChord(std::vector<Note*>* chord, bool down) {
  std::stable_sort(chord->begin(), chord->end(), [down](const CNote* a, const CNote* b) {
    return down ? a->GetPitch(FALSE) > b->GetPitch(FALSE) : a->GetPitch(FALSE) < b->GetPitch(FALSE);
  });
}

// Moves the note's events onto start .. end, each keeping its place within the events' span.
int StretchEvents(CNote* note, LONG start, LONG end) {
  CRealBlk* block = note->m_pRealBlk;
  const CEvnt* first = FirstNoteEvent(note);
  if (!block || !first) return 0;
  // The first note event sets the origin, and the latest end of any event in the block closes the
  // span.
  const int64_t base = first->m_time;
  int64_t last = base;
  for (POSITION p = block->GetHeadPosition(); p;) {
    const CEvnt* ev = block->GetNext(p);
    last = std::max<int64_t>(last, int64_t{ev->m_time} + ev->m_length);
  }
  const int64_t length = last - base, span = int64_t{end} - start;
  // Events without any length, or a target without time, cannot be scaled.
  if (length <= 0 || span <= 0) return 0;
  for (POSITION p = block->GetHeadPosition(); p;) {
    CEvnt* ev = block->GetNext(p);
    // Moving 0 to 480 onto 120 to 480 puts an event from 240 at 120 + 360 * 240 / 480 = 300 and
    // makes 240 ticks of length 180.
    ev->m_time = static_cast<LONG>(start + span * (ev->m_time - base) / length);
    ev->m_length = static_cast<DWORD>(span * ev->m_length / length);
  }
  return 1;
}

}  // namespace

// Copies the settings of the note whose setup was edited to its whole chord. Mark 2 tells which
// note that is, and the copy carries mark 0, so that GenerateArpeggios picks the chord up.
int CArtGenerators::PropagateArpeggioParams(CArt* group) {
  CNote* edited = nullptr;
  for (POSITION p = group->m_objects.GetHeadPosition(); p && !edited;) {
    CNote* n = AsNote(group->m_objects.GetNext(p));
    if (!n || (n->m_lineCodes[1] != 5 && n->m_lineCodes[1] != 6)) continue;
    BYTE state = 0;
    if (!kParam.GetSpanMark(n->m_params, &state)) return 1;
    if (state == 2) edited = n;
  }
  if (!edited) return 1;
  const CString record = kParam.SetSpanMark(edited->m_params, 0);
  // The complete parameter record is copied, not only the span section, so the other notes of the
  // chord take over the edited note's remaining sections as well.
  for (CNote* n : ChordOf(edited, group)) n->m_params = record;
  return 1;
}

// The length of the note that enters first, the lowest or, in a downward arpeggio, the highest.
BOOL CArtGenerators::GetArpeggioSpan(const CNote* note, const CArt* group, LONG* span) {
  std::vector<const CNote*> chord = ChordOf(note, group);
  if (chord.empty()) return FALSE;
  SortChord(&chord, note->m_lineCodes[1] == 6);
  *span = static_cast<LONG>(chord.front()->m_length);
  return TRUE;
}

// Delays the notes of each chord one after another and keeps their ends, going through the group
// once. The span mark guides it: 0 is pending, 1 done in this run, 2 edited.
int CArtGenerators::GenerateArpeggios(CArt* group) {
  std::vector<const CNote*> done;
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    CNote* n = AsNote(group->m_objects.GetNext(p));
    if (!n || n->m_recorded || (n->m_lineCodes[1] != 5 && n->m_lineCodes[1] != 6)) continue;
    // A chord is handled as a whole at its first note, so its other notes are skipped when the
    // walk reaches them.
    if (std::find(done.begin(), done.end(), n) != done.end()) continue;
    // Only a pending chord note starts its chord: one whose setup was edited and not yet copied
    // to the chord, or whose state cannot be read, does not.
    BYTE state = 0;
    if (!kParam.GetSpanMark(n->m_params, &state) || state != 0) continue;
    std::vector<CNote*> chord = ChordOf(n, group);
    if (chord.empty()) return 0;
    SortChord(&chord, n->m_lineCodes[1] == 6);
    LONG length = 0, curve = 0;
    if (!kParam.GetSpanLength(n->m_params, &length) || !kParam.GetSpanCurve(n->m_params, &curve)) return 0;
    const auto count = static_cast<LONG>(chord.size());
    CArtCurve engine;
    engine.m_curve = curve;
    // Sets the scale for Interpolate: the notes are numbered from 0, so the last one is step count
    // - 1.
    engine.m_steps = count - 1;
    for (LONG i = 0; i < count; ++i) {
      CNote* member = chord[i];
      done.push_back(member);
      if (member->IsRealBlkEmpty() && !AddNoteEvent(member)) return 0;
      // The first note waits for nothing and the last for the full length. With four notes, 120
      // ticks and a straight line the offsets are 0, 39, 79 and 120.
      const LONG offset = count == 1 ? 0 : i == 0 ? 0 : i == count - 1 ? length : engine.Interpolate(0, length, i);
      const CEvnt* first = FirstNoteEvent(member);
      if (!first) return 0;
      const LONG start = member->m_timeOffset + offset;
      const LONG oldEnd = first->m_time + static_cast<LONG>(first->m_length);
      // The end stays where it was, so the chord still stops together. A note whose delay reaches
      // its old end keeps one tick.
      if (!StretchEvents(member, start, oldEnd > start ? oldEnd : start + 1)) return 0;
      member->m_params = kParam.SetSpanMark(member->m_params, 1);  // done in this run
    }
  }
  // Every chord is pending again for the next run, also one that was edited and not copied.
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    CNote* n = AsNote(group->m_objects.GetNext(p));
    if (n && !n->m_recorded && (n->m_lineCodes[1] == 5 || n->m_lineCodes[1] == 6))
      n->m_params = kParam.SetSpanMark(n->m_params, 0);
  }
  return 1;
}

// ---- Notes linked by guitar technique lines ----
//
// Event times of the blocks count from the group time, as the notes' own times do, so a note's
// start and its events' times are compared directly.

namespace {

int CountNoteEvents(const CScoreItem* item) {
  int notes = 0;
  if (item->m_pRealBlk)
    for (POSITION p = item->m_pRealBlk->GetHeadPosition(); p;) notes += item->m_pRealBlk->GetNext(p)->m_kind == kEvNote;
  return notes;
}

LONG Joined(const CEvnt* ev) { return CArtCurve::Join14(ev->m_bytes[0], ev->m_bytes[1]); }

void SetBendValue(CEvnt* ev, LONG value) {
  CArtCurve::Split14(std::clamp<LONG>(value, 0, 0x3FFF), &ev->m_bytes[0], &ev->m_bytes[1]);
}

bool HasPitchBend(const CScoreItem* item) {
  if (item && item->m_pCtrlBlk)
    for (POSITION p = item->m_pCtrlBlk->GetHeadPosition(); p;)
      if (item->m_pCtrlBlk->GetNext(p)->m_kind == kEvPitchBend) return true;
  return false;
}

// The three controllers that set the bend sensitivity; their times tell when bends may begin.
bool IsRegisteredParameter(const CEvnt* ev) {
  return ev->m_kind == kEvControl && (ev->m_bytes[0] == 6 || ev->m_bytes[0] == 100 || ev->m_bytes[0] == 101);
}

}  // namespace

// Notes belong together through a shared technique line or a shared slur or tie line. Numbers
// below 0 mean no line and match nothing.
bool CArtGenerators::IsLinked(const CNote* a, const CNote* b) {
  return (a->m_lineNumbers[2] >= 0 && a->m_lineNumbers[2] == b->m_lineNumbers[2]) ||
         (a->m_lineNumbers[0] >= 0 && a->m_lineNumbers[0] == b->m_lineNumbers[0]);
}

bool CArtGenerators::IsLinkCandidate(const CNote* note) {
  return note->m_lineCodes[2] != 0 || note->m_lineCodes[0] == 1 || note->m_lineCodes[0] == 2;
}

// Chains are worked out only where at least one live note has a technique line; slurs and ties by
// themselves were finished by the earlier steps.
bool CArtGenerators::HasNoTechniqueLines(const CArt* group) {
  if (group->m_objects.GetCount() <= 1) return true;
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    const CNote* n = AsNote(group->m_objects.GetNext(p));
    if (n && !n->m_recorded && n->m_lineNumbers[2] >= 0) return false;
  }
  return true;
}

CNote* CArtGenerators::FindNextLinked(const CNote* note, const CArt* group) {
  // With neither line there is no chain to follow.
  if (note->m_lineNumbers[2] < 0 && note->m_lineNumbers[0] < 0) return nullptr;
  return FindNearest(note, group, true, false, [note](const CNote* n) { return IsLinked(note, n); }, TimeOf);
}

CNote* CArtGenerators::FindPrevLinked(const CNote* note, const CArt* group) {
  if (note->m_lineNumbers[2] < 0 && note->m_lineNumbers[0] < 0) return nullptr;
  return FindNearest(note, group, false, true, [note](const CNote* n) { return IsLinked(note, n); }, TimeOf);
}

// Looks at technique lines alone, where FindPrevLinked also follows slurs and ties.
CNote* CArtGenerators::FindPrevOnTechniqueLine(const CNote* note, const CArt* group) {
  if (note->m_lineNumbers[2] < 0) return nullptr;
  return FindNearest(
      note, group, false, true, [note](const CNote* n) { return n->m_lineNumbers[2] == note->m_lineNumbers[2]; },
      TimeOf);
}

// A velocity of 0 marks a note whose sound was joined to an earlier one. This is how the chain
// steps tell the note that is struck from the members that only bend it.
bool CArtGenerators::HasSoundingNote(const CNote* note) {
  const CEvnt* last = LastNoteEvent(note);
  return last && last->m_bytes[1] > 0;
}

int CArtGenerators::EnsureNoteEvent(CNote* note) { return note->IsRealBlkEmpty() ? AddNoteEvent(note) : 1; }

// The highest key a note's bend needs, in whole semitones, so that the sensitivity can be chosen
// wide enough. A quarter-tone choke counts as 1, and a vibrato as at least 1. For 0x45 with a
// depth of 50 the result is the pitch plus 1 plus 4.
int CArtGenerators::GetChokeTargetPitch(const CNote* note) {
  static constexpr int kRaise[] = {0, 1, 1, 2, 3, 4, 5};
  const int pitch = note->GetPitch(FALSE);
  const BYTE flags = note->m_guitar;
  if (flags <= 6) return pitch + kRaise[flags];
  LONG depth = 0;
  if (!kParam.GetBendDepth(note->m_technique, &depth)) return pitch;
  int raised = pitch + std::max<int>(static_cast<int>(depth / 100), 1);
  if (IsChokeVibrato(note)) raised += kRaise[flags & 0x0F];
  return raised;
}

// Reads back a sensitivity written as controllers 101, 100 and 6. The time is that of 101, the
// value that of the first 6; a block of fewer than three events cannot hold the set.
int CArtGenerators::FindNoteBendRange(const CNote* note, LONG* range, LONG* time) {
  const CRealBlk* ctrl = note->m_pCtrlBlk;
  if (!ctrl || ctrl->GetCount() < 3) return 0;
  for (POSITION p = ctrl->GetHeadPosition(); p;) {
    const CEvnt* ev = ctrl->GetNext(p);
    if (ev->m_kind != kEvControl) continue;
    if (ev->m_bytes[0] == 101) *time = ev->m_time;
    if (ev->m_bytes[0] == 6) {
      *range = ev->m_bytes[1] & 0x7F;
      return 1;
    }
  }
  return 0;
}

// The sensitivity in force on the channel at a time: the latest one set at or before it by any
// note of the group, and the later in the list when times are equal. 0 means none was set.
LONG CArtGenerators::GetBendRangeAt(LONG time, const CArt* group) {
  LONG range = 0, best = 0;
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    const CNote* n = AsNote(group->m_objects.GetNext(p));
    LONG r = 0, t = 0;
    if (!n || !FindNoteBendRange(n, &r, &t)) continue;
    if (t <= time && t >= best) {
      range = r;
      best = t;
    }
  }
  return range;
}

// The time is 0 when the block exists but holds no such controller, and the result is 0 only when
// there is no block.
int CArtGenerators::GetLastRangeEventTime(const CNote* note, LONG* time) {
  if (!note->m_pCtrlBlk) return 0;
  *time = 0;
  for (POSITION p = note->m_pCtrlBlk->GetHeadPosition(); p;)
    if (const CEvnt* ev = note->m_pCtrlBlk->GetNext(p); IsRegisteredParameter(ev)) *time = ev->m_time;
  return 1;
}

// Turns an interval in semitones into a bend value. Upwards it scales by 8191 and downwards by
// 8192, since the centre is not the exact middle of 0 to 16383. With a range of 12, two semitones
// up give 9557 and two down 6827.
bool CArtGenerators::BendForInterval(int from, int to, LONG range, LONG* value) {
  if (range == 0) return false;
  const LONG d = (to & 0xFF) - (from & 0xFF);
  *value = std::clamp<LONG>((d < 0 ? d * 8192 : d * 8191) / range + 8192, 0, 0x3FFF);
  return true;
}

// Keeps the present range while it reaches far enough, and otherwise takes 12, or the interval
// itself when that is wider, up to 24. From 60 to 64 a range of 2 becomes 12, and from 60 to 75 it
// becomes 15.
LONG CArtGenerators::BendRangeForInterval(int from, int to, LONG range) {
  LONG r = range == 0 || range > 12 ? 12 : range;
  if (to > from + r) r = to - from > 12 ? to - from : 12;
  if (from > to + r) r = from - to > 12 ? from - to : 12;
  return std::min<LONG>(r, 24);
}

// Chooses the sensitivity for a chain at the note that sounds it. The members in between are
// silent by now, so the whole stretch up to the next struck note has to fit in one range.
int CArtGenerators::SetBendRange(CNote* note, const CArt* group) {
  if (note->m_recorded || !IsLinkCandidate(note) || !HasSoundingNote(note)) return 1;
  const int key = LastNoteEvent(note)->m_bytes[0];
  const LONG at = GetLastNoteTime(note);
  const LONG r0 = GetBendRangeAt(at, group);
  int highest = std::min(GetChokeTargetPitch(note), 127);
  const CNote* n = note;
  for (INT_PTR i = 0; i < group->m_objects.GetCount(); ++i) {
    n = FindNextLinked(n, group);
    if (!n) break;
    // The next struck note counts with its written pitch, since the last bend leads to it, and it
    // ends the search.
    if (HasSoundingNote(n)) {
      highest = std::max<int>(highest, n->GetPitch(FALSE));
      break;
    }
    highest = std::max(highest, GetChokeTargetPitch(n));
  }
  const LONG r1 = BendRangeForInterval(key, highest, r0);  // from the note's key to the chain's top
  const CNote* next = FindNextLinked(note, group);
  // A range already in force is not sent again, and without a following note there is nothing to
  // bend to.
  if (r1 == r0 || !next || next->m_timeOffset < at) return 1;
  // Spreads the three controllers over at most 10 ticks and less when the next note is near, so
  // they are through before it begins.
  const LONG c = std::min<LONG>((next->m_timeOffset - at) / 3, 5);
  CRealBlk* ctrl = note->m_pCtrlBlk;
  if (!ctrl && !note->CreateCtrlBlk(&ctrl)) return 0;
  return AppendControl(ctrl, at, note->m_channel, 101, 0) && AppendControl(ctrl, at + c, note->m_channel, 100, 0) &&
         AppendControl(ctrl, at + 2 * c, note->m_channel, 6, static_cast<BYTE>(r1));
}

int CArtGenerators::AddBendEvent(CNote* note, int base, int target, LONG range, LONG time) {
  LONG value = 0;
  if (!note->m_pCtrlBlk || !BendForInterval(base, target, range, &value)) return 0;
  return AppendBend(note->m_pCtrlBlk, time, note->m_channel, static_cast<DWORD>(value));
}

// Used where two notes are joined by a plain slur. A bend already in this note or in the one
// before it on the technique line has set the pitch, and another would disturb it.
int CArtGenerators::AddChainBend(CNote* note, const CArt* group, int key, LONG range) {
  if (HasPitchBend(note) || HasPitchBend(FindPrevOnTechniqueLine(note, group))) return 1;
  CRealBlk* ctrl = note->m_pCtrlBlk;
  if (!ctrl && !note->CreateCtrlBlk(&ctrl)) return 0;
  return AddBendEvent(note, key, note->GetPitch(FALSE), range, GetLastNoteTime(note));
}

int CArtGenerators::AddPitchCorrection(CNote* note, LONG range) {
  if (note->m_recorded || !IsLinkCandidate(note) || !HasSoundingNote(note)) return 1;
  const CEvnt* last = LastNoteEvent(note);
  // The event carries the chain's lowest key. When that differs from the written pitch, a bend
  // must make up the difference.
  if (last->m_bytes[0] == note->GetPitch(FALSE)) return 1;
  if (!note->m_pCtrlBlk) return 0;
  const LONG at = note->m_pCtrlBlk->IsEmpty() ? last->m_time : note->m_pCtrlBlk->GetTail()->m_time;
  return AddBendEvent(note, last->m_bytes[0], note->GetPitch(FALSE), range, at);
}

int CArtGenerators::GetLastBend(const CNote* note, LONG* time, LONG* value) {
  if (!note->m_pCtrlBlk) return 0;
  for (POSITION p = note->m_pCtrlBlk->GetTailPosition(); p;) {
    const CEvnt* ev = note->m_pCtrlBlk->GetPrev(p);
    if (ev->m_kind != kEvPitchBend) continue;
    *time = ev->m_time;
    *value = Joined(ev);
    return 1;
  }
  return 0;
}

int CArtGenerators::GetLastSoundingStart(const CNote* note, LONG* time) {
  const CEvnt* last = LastNoteEvent(note);
  if (!last || last->m_bytes[1] == 0) return 0;
  *time = last->m_time;
  return 1;
}

// Returns the pitch to the centre after the chain's held sound. It runs only for the struck note,
// whose last event was stretched over its members and so ends with them.
int CArtGenerators::AddBendReset(CNote* note, const CArt* group) {
  if (!IsLinkCandidate(note) || !HasSoundingNote(note)) return 1;
  const CNote* end = note;
  const CNote* walk = note;
  for (INT_PTR i = 0; i < group->m_objects.GetCount(); ++i) {
    const CNote* next = FindNextLinked(walk, group);
    if (!next || HasSoundingNote(next)) break;
    // Moves through the silent members to find the one whose link section supplies the reset
    // delay.
    if (next->m_lineCodes[2] && !next->m_lineCodes[0]) end = walk;
    walk = next;
  }
  BYTE on = 0;
  LONG delay = 0;
  if (!kParam.GetLinkResetDelayOn(end->m_technique, &on)) return 0;
  if (on == 1 && !kParam.GetLinkResetDelay(end->m_technique, &delay)) return 0;
  if (on != 1) delay = 0;
  const CEvnt* last = LastNoteEvent(note);
  CRealBlk* ctrl = note->m_pCtrlBlk;
  if (!last || !ctrl) return 1;
  const CNote* next = FindNextLinked(note, group);
  if (next && next->m_pCtrlBlk && !next->m_pCtrlBlk->IsEmpty()) {
    // The next note of the chain has controls of its own, so centre bends at the tail are taken
    // off before the new reset is added; otherwise they would stand there twice.
    while (!ctrl->IsEmpty()) {
      const CEvnt* tail = ctrl->GetTail();
      if (tail->m_kind != kEvPitchBend || Joined(tail) != static_cast<LONG>(kCentre)) break;
      ctrl->DeleteAt(ctrl->GetTailPosition());
    }
  }
  const int64_t at = int64_t{last->m_time} + last->m_length + delay;
  return AppendBend(ctrl, static_cast<LONG>(std::clamp<int64_t>(at, INT32_MIN, INT32_MAX)), note->m_channel, kCentre);
}

// Over a long span the ramp has more entries than different positions, so neighbours repeat a
// value. Such a run is turned into small steps towards the next value: 8192 three times before
// 8195 becomes 8192, 8193, 8194.
int CArtGenerators::RefineBendSteps(CNote* note, LONG start, LONG end) {
  if (!note->m_pCtrlBlk || note->m_pCtrlBlk->IsEmpty()) return 1;
  LONG interval = 0;
  // The interval is that of the note's link section, the one the ramp was built with.
  if (start >= end || !kParam.GetLinkInterval(note->m_technique, &interval)) return 0;
  if (interval <= 0 || !CArtCurve::IsFineEnough(start, end, interval)) return 1;  // nothing to refine
  std::vector<CEvnt*> bends;
  for (POSITION p = note->m_pCtrlBlk->GetHeadPosition(); p;)
    if (CEvnt* ev = note->m_pCtrlBlk->GetNext(p); ev->m_kind == kEvPitchBend) bends.push_back(ev);
  for (size_t i = 0; i < bends.size();) {
    const LONG d = Joined(bends[i]);
    size_t j = i + 1;
    while (j < bends.size() && Joined(bends[j]) == d) ++j;
    if (j == bends.size()) break;  // the run reaches the end: nothing changes
    const auto k = static_cast<LONG>(j - i);
    const LONG step = (Joined(bends[j]) - d) / k;
    for (size_t m = i + 1; m < j; ++m) SetBendValue(bends[m], d + static_cast<LONG>(m - i) * step);
    i = j;
  }
  return 1;
}

// Works out when a link reaches the next pitch, `start` being the normal moment. A positive
// advance comes earlier. A negative one comes later, but not past the point where the next note's
// own bend, its next link or the reset begins. A member with a guitar bend ignores the advance.
int CArtGenerators::GetLinkArrival(const CNote* member, LONG start, LONG end, const CNote* next, bool useLinkDelay,
                                   LONG* time) {
  *time = start;
  BYTE on = 0;
  if (member->m_guitar) return 1;
  if (!kParam.GetLinkEndAdvanceOn(member->m_technique, &on)) return 0;
  if (!on) return 1;
  LONG advance = 0;
  if (!kParam.GetLinkEndAdvance(member->m_technique, &advance)) return 0;
  if (advance >= 0) {
    // An advance that would lead before time 0 is ignored.
    if (start >= advance) *time = start - advance;
    return 1;
  }
  BYTE delayOn = 0;
  LONG delay = 0;
  if (next && next->m_guitar) {
    if (!kParam.GetBendStartDelayOn(next->m_technique, &delayOn)) return 0;
    if (delayOn == 1) {
      // The two delays compete and the shorter one wins: at 480, an advance of -30 against a delay
      // of 20 gives 500.
      if (!kParam.GetBendStartDelay(next->m_technique, &delay)) return 0;
      *time = -advance < delay ? start - advance : start + delay;
    }
    return 1;
  }
  if (useLinkDelay && next) {
    if (!kParam.GetLinkStartDelayOn(next->m_technique, &delayOn)) return 0;
    if (delayOn) {
      if (!kParam.GetLinkStartDelay(next->m_technique, &delay)) return 0;
      *time = -advance < delay ? start - advance : start + delay;
      return 1;
    }
  }
  BYTE resetOn = 0;
  LONG reset = 0;
  if (!kParam.GetLinkResetDelayOn(member->m_technique, &resetOn)) return 0;
  if (resetOn && !kParam.GetLinkResetDelay(member->m_technique, &reset)) return 0;
  const LONG limit = end + (resetOn ? reset : 0);
  // Stays one tick in front of the reset, so the arrival is not wiped out at the same moment.
  if (start - advance < limit) *time = start - advance;
  else if (limit > 0) *time = limit - 1;
  return 1;
}

// Finds between which keys and times a link moves. It leaves from the last event of `a` that
// starts no later than `b`, and arrives at the first event of `b`. The start delay and end advance
// of `a` then shift both ends.
int CArtGenerators::GetPortamentoSpan(const CNote* a, const CNote* b, LONG* fromKey, LONG* from, LONG* toKey, LONG* to) {
  const CEvnt* at = nullptr;
  if (a->m_pRealBlk)
    for (POSITION p = a->m_pRealBlk->GetHeadPosition(); p;)
      if (const CEvnt* ev = a->m_pRealBlk->GetNext(p); ev->m_kind == kEvNote && ev->m_time <= b->m_timeOffset) at = ev;
  *from = at ? at->m_time : a->m_timeOffset;
  *fromKey = a->GetPitch(FALSE);
  const CEvnt* first = FirstNoteEvent(b);
  *to = first ? first->m_time : b->m_timeOffset;
  *toKey = first ? first->m_bytes[0] : b->GetPitch(FALSE);
  BYTE on = 0;
  LONG delay = 0, length = 0;
  if (!kParam.GetLinkStartDelayOn(a->m_technique, &on)) return 0;
  // Code 10 steps without a start delay, whatever its record says.
  if (on == 1 && a->m_lineCodes[2] != 10) {
    if (!kParam.GetLinkStartDelay(a->m_technique, &delay)) return 0;
    *from += delay;
  }
  if (!GetStaccatoLength(b, &length)) return 0;
  return GetLinkArrival(a, *to, b->m_timeOffset + length, b, false, to);
}

int CArtGenerators::AddControllerEvents(const CPosList1& list, LONG first, CNote* note) {
  CRealBlk* ctrl = note->m_pCtrlBlk;
  if (!ctrl) return 0;
  for (POSITION p = list.GetHeadPosition(); p;) {
    const CPos1* e = list.GetNext(p);
    if (e->m_time < first && p) continue;  // before the range is set; the end always comes
    if (!AppendBend(ctrl, e->m_time, note->m_channel, e->m_duration)) return 0;
  }
  return 1;
}

namespace {

// The first time a link may bend at: after the note's last registered parameter, moved on by
// half its distance past the start.
bool FirstEmittedTime(const CNote* note, LONG from, LONG* first) {
  if (!CArtGenerators::GetLastRangeEventTime(note, first)) return false;
  // The same wait as in GenerateNoteBend: half the overrun is added when the sensitivity comes
  // after the start.
  if (*first > from) *first += (*first - from) / 2;
  return true;
}

}  // namespace

// Settles where a link starts. A bend the note already has is carried on from its value and not
// before its time, so the pitch does not jump; otherwise the value follows from the first key.
int CArtGenerators::LinkStart(CNote* n, int key, LONG fromKey, LONG range, LONG first, LONG* from, LONG* value,
                              LONG until) {
  LONG time = 0, last = 0;
  if (GetLastBend(n, &time, &last)) {
    *value = last;
    *from = std::max(*from, time);
  } else if (!BendForInterval(key, static_cast<int>(fromKey), range, value)) {
    return 0;
  }
  // The lead-in: the first key sounds bent from the chain's key while the note sounds.
  LONG sounding = 0;
  // The struck event sounds the chain's lowest key, so until the link starts the note would be too
  // low. A bend at its beginning puts it right, unless a guitar bend already takes care of the
  // pitch.
  if (*from < until && fromKey != key && !n->m_guitar && GetLastSoundingStart(n, &sounding) && sounding < *from)
    return AddBendEvent(n, key, static_cast<int>(fromKey), range, std::max(sounding, first));
  return 1;
}

int CArtGenerators::GenerateSweepLink(CNote* n, const CNote* m, int key, LONG range) {
  LONG fromKey = 0, from = 0, toKey = 0, to = 0, first = 0, start = 0, end = 0;
  if (!GetPortamentoSpan(n, m, &fromKey, &from, &toKey, &to) || !FirstEmittedTime(n, from, &first)) return 0;
  if (!LinkStart(n, key, fromKey, range, first, &from, &start)) return 0;
  // Without time for a sweep the note is corrected to its own pitch and then jumps to the next.
  if (from >= to) return AddPitchCorrection(n, range) && AddBendEvent(n, key, static_cast<int>(toKey), range, to);
  LONG curve = 0, interval = 0;
  if (!BendForInterval(key, static_cast<int>(toKey), range, &end) || !kParam.GetLinkCurve(n->m_technique, &curve) ||
      !kParam.GetLinkInterval(n->m_technique, &interval))
    return 0;
  CArtCurve engine;
  engine.m_curve = curve;
  std::unique_ptr<CPosList1> ramp(engine.MakeBendRamp(start, from, end, to, interval));
  if (!ramp) return 1;
  // Refining comes after writing, since it works on the bends in the block.
  return AddControllerEvents(*ramp, first, n) && RefineBendSteps(n, from, to);
}

int CArtGenerators::GenerateStepLink(CNote* n, const CNote* m, int key, LONG range) {
  LONG fromKey = 0, from = 0, toKey = 0, to = 0, first = 0, time = 0, value = 0;
  if (!GetPortamentoSpan(n, m, &fromKey, &from, &toKey, &to) || !FirstEmittedTime(n, from, &first)) return 0;
  // A bend already written after the planned start pushes the start on. In the other case the
  // interval is only tested: a range of 0 fails here.
  if (GetLastBend(n, &time, &value) && time > from) from = time;
  else if (!BendForInterval(key, static_cast<int>(fromKey), range, &value)) return 0;
  if (!n->m_guitar) {
    LONG at = from;
    // The first key is set where the sound begins, but not before the sensitivity is known.
    if (GetLastSoundingStart(n, &time)) at = std::max(std::min(from, time), first);
    if (!AddBendEvent(n, key, static_cast<int>(fromKey), range, at)) return 0;
  }
  if (to < from) return 1;
  return AddBendEvent(n, key, static_cast<int>(toKey), range, to);  // the pitch jumps to the next key
}

// The next note carries nothing of its own that would need the pitch, so a trill between the two
// may run on to that note's end instead of stopping at its start.
bool CArtGenerators::IsPlainLinkTarget(const CNote* note) {
  return !note->m_ornament && !note->m_guitar && !note->m_lineCodes[1] && !note->m_lineCodes[0] &&
         (note->m_lineCodes[2] == 0 || note->m_lineCodes[2] == 3);
}

int CArtGenerators::GetConnectedTrillSpan(const CNote* n, const CNote* m, LONG* fromKey, LONG* from, LONG* toKey,
                                          LONG* to) {
  *from = n->m_timeOffset;
  if (n->m_pRealBlk)
    for (POSITION p = n->m_pRealBlk->GetHeadPosition(); p;)
      if (const CEvnt* ev = n->m_pRealBlk->GetNext(p); ev->m_kind == kEvNote && ev->m_time <= m->m_timeOffset)
        *from = ev->m_time;
  *fromKey = n->GetPitch(FALSE);
  *toKey = m->GetPitch(FALSE);
  *to = m->m_timeOffset + (IsPlainLinkTarget(m) ? static_cast<LONG>(m->m_length) : 0);
  BYTE startOn = 0, endOn = 0;
  LONG delay = 0, advance = 0;
  if (!kParam.GetLinkStartDelayOn(n->m_technique, &startOn) || !kParam.GetLinkEndAdvanceOn(n->m_technique, &endOn))
    return 0;
  // Both switches shift the trill's ends directly, without the limits GetLinkArrival puts on other
  // links.
  if (startOn == 1) {
    if (!kParam.GetLinkStartDelay(n->m_technique, &delay)) return 0;
    *from += delay;
  }
  if (endOn == 1) {
    if (!kParam.GetLinkEndAdvance(n->m_technique, &advance)) return 0;
    *to -= advance;
  }
  return 1;
}

// Switches between two bend values without any curve. The speed is in periods per quarter: 480
// ticks at speed 4 give a period of 120 and a change every 60, so from 0 to 240 the entries lie at
// 0, 60, 120, 180 and 240.
std::unique_ptr<CPosList1> CArtGenerators::MakeLinkTrill(LONG a, LONG start, LONG b, LONG end, LONG first, LONG speed,
                                                         bool upperFirst) const {
  auto list = std::make_unique<CPosList1>();
  if (speed <= 0 || start >= end) return list;
  const LONG period = m_nTicksPerQuarter / speed, half = period / 2;
  if (period <= 0) return list;  // faster than one tick
  const LONG one = upperFirst ? b : a, two = upperFirst ? a : b;
  auto add = [&](LONG time, LONG value) {
    CPos1* e = nullptr;
    if (!list->AddNew(&e)) return false;
    e->m_kind = kEvPitchBend;
    e->m_time = time;
    e->m_duration = static_cast<DWORD>(value);
    return true;
  };
  auto lastAt = [&](LONG time) { return !list->IsEmpty() && list->GetTail()->m_time == time; };
  LONG t = start;
  for (; t <= end - half; t += period) {
    // Entries before `first` are moved up to it. Several may then fall on one tick, and `lastAt`
    // keeps only the first of them.
    const LONG t1 = std::max(t, first), t2 = std::max(t + half, first);
    if (lastAt(t1)) continue;
    if (!add(t1, one)) return list;
    if (!lastAt(t2) && !add(t2, two)) return list;
  }
  // If a whole step still fits, the trill closes on the value it began with.
  if (t <= end) add(std::max(t, first), one);
  return list;
}

int CArtGenerators::GenerateConnectedTrill(CNote* n, const CNote* m, int key, LONG range) {
  LONG fromKey = 0, from = 0, toKey = 0, to = 0, first = 0;
  if (!GetConnectedTrillSpan(n, m, &fromKey, &from, &toKey, &to) || !FirstEmittedTime(n, from, &first)) return 0;
  LONG start = 0, end = 0, order = 0, speed = 0;
  // A bend the note already has moves the start on; a start at or past the end only jumps.
  if (!LinkStart(n, key, fromKey, range, first, &from, &start, to)) return 0;
  if (from >= to) return AddBendEvent(n, key, static_cast<int>(toKey), range, to);
  // The link section's curve and interval fields have another meaning here: a curve other than 0
  // starts on the second value, and the interval is the speed.
  if (!BendForInterval(key, static_cast<int>(toKey), range, &end) || !kParam.GetLinkCurve(n->m_technique, &order) ||
      !kParam.GetLinkInterval(n->m_technique, &speed))
    return 0;
  const std::unique_ptr<CPosList1> trill = MakeLinkTrill(start, from, end, to, first, speed, order != 0);
  // The entries have already been moved past the sensitivity, so the filter by first time is
  // switched off with the lowest value.
  return trill->IsEmpty() || AddControllerEvents(*trill, INT32_MIN, n);
}

bool CArtGenerators::IsTechniqueCode(BYTE code) { return code >= 3 && code <= 10; }

int CArtGenerators::GenerateTechniqueBend(CNote* n, const CNote* m, int key, LONG range) {
  // Code 3 alternates between the pitches, 4 and 7 to 9 glide, and 1, 5, 6 and 10 jump. Code 2
  // glides too but is sent there directly by AddChainBends.
  switch (n->m_lineCodes[2]) {
    case 3: return GenerateConnectedTrill(n, m, key, range);
    case 4: case 7: case 8: case 9: return GenerateSweepLink(n, m, key, range);
    case 1: case 5: case 6: case 10: return GenerateStepLink(n, m, key, range);
    default: return 1;
  }
}

// Writes the bends that lead from one member of a chain to the next. Everything is measured from
// the key that actually sounds, which for a joined note belongs to an earlier member.
int CArtGenerators::AddChainBends(CNote* n, const CArt* group) {
  CNote* next = FindNextLinked(n, group);
  // The key sounding at the note: its own, or that of the chain's note sounding then.
  LONG at = GetLastNoteTime(n);
  int key = -1;
  if (HasSoundingNote(n)) {
    key = LastNoteEvent(n)->m_bytes[0];
  } else {
    LONG best = INT32_MIN, earliest = INT32_MAX;
    int earliestKey = -1;
    for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
      const CNote* o = AsNote(group->m_objects.GetNext(p));
      if (!o || !HasSoundingNote(o)) continue;
      const CEvnt* last = LastNoteEvent(o);
      // Takes the latest struck note at or before this one. If there is none, the earliest struck
      // note of the group serves instead.
      if (last->m_time <= at && last->m_time >= best) {
        best = last->m_time;
        key = last->m_bytes[0];
      }
      if (last->m_time < earliest) {
        earliest = last->m_time;
        earliestKey = last->m_bytes[0];
      }
    }
    if (key < 0) key = earliestKey;
    if (key < 0) return 0;
  }
  const LONG range = GetBendRangeAt(at, group);
  // No further member starts during this note, so its own choke or vibrato can play out. The bends
  // made earlier start from the centre, which fits the written key, so they are made again in the
  // chain's range.
  if (!next || next->m_timeOffset >= n->m_timeOffset + static_cast<LONG>(n->m_length)) {
    if (n->m_guitar && CountNoteEvents(n) < 2) {
      // The note's own choke, bent from the chain's key.
      LONG shift = 0;
      // Here `shift` is the bend value of the note's pitch over the chain's key. The rebuilt bends
      // count from 8192, so the difference is added to each: for 2 semitones in a range of 12 that
      // is 1365.
      if (!n->m_pCtrlBlk || !BendForInterval(key, n->GetPitch(FALSE), range, &shift)) return 0;
      for (POSITION p = n->m_pCtrlBlk->GetHeadPosition(); p;) {
        const POSITION here = p;
        if (n->m_pCtrlBlk->GetNext(p)->m_kind == kEvPitchBend) n->m_pCtrlBlk->DeleteAt(here);
      }
      const int made = IsChokeVibrato(n) ? GenerateChokeVibrato(n, range) : GenerateNoteBend(n, range, at);
      if (!made) return 0;
      for (POSITION p = n->m_pCtrlBlk->GetHeadPosition(); p;)
        if (CEvnt* ev = n->m_pCtrlBlk->GetNext(p); ev->m_kind == kEvPitchBend) SetBendValue(ev, Joined(ev) + shift - 8192);
    }
  }
  const CNote* prev = FindPrevOnTechniqueLine(n, group);
  if (n->m_guitar == 0x40 && prev && prev->GetPitch(FALSE) < n->GetPitch(FALSE)) {
    // A vibrato after a rise swings below the risen pitch.
    LONG depth = 0;
    if (range == 0 || !n->m_pCtrlBlk) return 0;
    if (GetVibratoDepthAmount(n, range, &depth)) {
      std::vector<CEvnt*> bends;
      for (POSITION p = n->m_pCtrlBlk->GetHeadPosition(); p;)
        if (CEvnt* ev = n->m_pCtrlBlk->GetNext(p); ev->m_kind == kEvPitchBend) bends.push_back(ev);
      // All but the last are lowered by the depth. The last one then takes the first one's value,
      // so the swing closes where it began, as in LowerVibrato.
      for (size_t i = 0; i + 1 < bends.size(); ++i) SetBendValue(bends[i], Joined(bends[i]) - depth);
      if (bends.size() > 1) SetBendValue(bends.back(), Joined(bends.front()));
    }
  }
  if (!next) return 1;
  const CNote* after = FindNextLinked(next, group);
  // One of the two has no technique code, so a slur or tie joins them: the pitch is set once at
  // the note and does not glide.
  if (!n->m_lineCodes[2] || !next->m_lineCodes[2]) {
    if (!AddChainBend(n, group, key, range)) return 0;
    // More members follow and will be handled in their own turn. For the last pair the final note
    // is bent here too, and a centre bend, from the key to itself, closes it at its written end.
    if (after) return 1;
    auto* last = const_cast<CNote*>(next);
    return AddChainBend(last, group, key, range) &&
           AddBendEvent(last, key, key, range, last->m_timeOffset + static_cast<LONG>(last->m_length));
  }
  if (n->m_lineCodes[2] == 2) return GenerateSweepLink(n, next, key, range);  // the portamento
  return IsTechniqueCode(n->m_lineCodes[2]) ? GenerateTechniqueBend(n, next, key, range) : 1;
}

// Handles a struck note whose key was lowered to the chain's. If the sensitivity is set no earlier
// than the note begins, the note would sound at the wrong pitch for a moment. The controllers are
// spaced one tick apart, the correcting bend follows, and the note starts with it.
int CArtGenerators::AdjustRangeTiming(CNote* note) {
  if (note->m_recorded || !IsLinkCandidate(note) || !HasSoundingNote(note) || !note->m_pCtrlBlk) return 1;
  CEvnt* sounding = LastNoteEvent(note);
  if (sounding->m_bytes[0] == note->GetPitch(FALSE)) return 1;
  CRealBlk* ctrl = note->m_pCtrlBlk;
  int registered = 0;
  POSITION last101 = nullptr;
  for (POSITION p = ctrl->GetHeadPosition(); p;) {
    const POSITION here = p;
    const CEvnt* ev = ctrl->GetNext(p);
    if (ev->m_kind != kEvControl) continue;
    if (ev->m_bytes[0] == 6) break;
    if (ev->m_bytes[0] == 101 || ev->m_bytes[0] == 100) ++registered;
    if (ev->m_bytes[0] == 101) last101 = here;
  }
  // The set must be complete and plain, one 101 and one 100 before the 6, or nothing is moved.
  if (registered != 2 || !last101) return 1;
  CEvnt* rpn = nullptr;
  ctrl->GetAt(last101, &rpn);
  const LONG t = rpn->m_time;
  // The sensitivity is in place before the note starts, so there is no need to delay it.
  if (t < sounding->m_time) return 1;
  LONG range = 12;
  bool movedLsb = false;
  for (POSITION p = last101; p;) {
    CEvnt* ev = ctrl->GetNext(p);
    if (ev->m_kind != kEvControl) continue;
    if (!movedLsb && ev->m_bytes[0] == 100) {
      ev->m_time = t + 1;
      movedLsb = true;
    } else if (ev->m_bytes[0] == 6) {
      ev->m_time = t + 2;
      range = ev->m_bytes[1];
      break;
    }
  }
  LONG value = 0;
  if (!BendForInterval(sounding->m_bytes[0], note->GetPitch(FALSE), range, &value)) return 0;
  if (!AppendBend(ctrl, t + 3, note->m_channel, static_cast<DWORD>(value))) return 0;
  // For a set at tick t the controllers lie at t, t + 1 and t + 2, and bend and note both at t +
  // 3.
  sounding->m_time = t + 3;
  return 1;
}

// Turns linked notes into one held sound with bends. Each pass goes over all members before the
// next starts: sounds are joined, the lowest key is chosen, sensitivities are set, bends are
// written, resets are added, and late starts are put right. Bend values depend on key and
// sensitivity, so those come first.
int CArtGenerators::ProcessChains(CArt* group) {
  if (HasNoTechniqueLines(group)) return 1;
  std::vector<CNote*> members;
  for (POSITION p = group->m_objects.GetHeadPosition(); p;)
    if (CNote* n = AsNote(group->m_objects.GetNext(p))) members.push_back(n);
  // Notes with a technique line start without controls; what RunNoteBend wrote for them is made
  // again, measured from the chain's key.
  for (CNote* n : members)
    if (n->m_lineCodes[2] && n->m_pCtrlBlk) n->m_pCtrlBlk->DeleteAll();
  // A linked note's sound joins the previous note's, from the last to the first.
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    CNote* n = *it;
    if (n->m_recorded || !IsLinkCandidate(n)) continue;
    CNote* prev = FindPrevLinked(n, group);
    if (!prev || prev->m_recorded) continue;
    if (!EnsureNoteEvent(n) || !EnsureNoteEvent(prev)) return 0;
    CEvnt* held = LastNoteEvent(prev);
    CEvnt* joined = FirstNoteEvent(n);
    const LONG end = GetFirstNoteEnd(n);
    // Going from the last note to the first adds the lengths up, as in ApplyTies, so the struck
    // note ends up covering the whole chain.
    if (end >= held->m_time) held->m_length = static_cast<DWORD>(end - held->m_time);
    joined->m_bytes[1] = 0;
  }
  // A chain sounds its lowest pitch and bends up from it.
  for (CNote* n : members) {
    if (n->m_recorded || !IsLinkCandidate(n) || !HasSoundingNote(n) || !FindNextLinked(n, group)) continue;
    int lowest = std::min<int>(n->GetPitch(FALSE), 127);
    const CNote* walk = n;
    for (size_t i = 0; i < members.size(); ++i) {
      walk = FindNextLinked(walk, group);
      if (!walk) break;
      lowest = std::min<int>(lowest, walk->GetPitch(FALSE));
      // The pitch of the next struck note still counts, since the last bend of this chain leads to
      // it.
      if (HasSoundingNote(walk)) break;
    }
    // Changes the event only. The note's written pitch stays, and the difference between the two
    // is what the later passes correct by bending.
    LastNoteEvent(n)->m_bytes[0] = static_cast<BYTE>(lowest);
  }
  for (CNote* n : members)
    if (!n->m_recorded && !SetBendRange(n, group)) return 0;
  for (CNote* n : members)
    if (!n->m_recorded && IsLinkCandidate(n) && !AddChainBends(n, group)) return 0;
  for (CNote* n : members)
    if (!n->m_recorded && !AddBendReset(n, group)) return 0;
  for (CNote* n : members)
    if (!AdjustRangeTiming(n)) return 0;
  return 1;
}

// Takes out the events silenced by ties and chains. A note that was joined may be left with an
// empty block, which DropEmptyBlocks then removes.
int CArtGenerators::RemoveSilentNoteEvents(CArt* group) {
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    CNote* n = AsNote(group->m_objects.GetNext(p));
    if (!n || n->m_recorded || !n->m_pRealBlk) continue;
    for (POSITION q = n->m_pRealBlk->GetHeadPosition(); q;) {
      // The position is remembered before GetNext moves on, so the entry can be deleted without
      // losing the place in the list.
      const POSITION here = q;
      const CEvnt* ev = n->m_pRealBlk->GetNext(q);
      if (ev->m_kind == kEvNote && ev->m_bytes[1] == 0) n->m_pRealBlk->DeleteAt(here);
    }
  }
  return 1;
}

// ---- Clean-up after the note steps ----

bool CArtGenerators::IsLoneTremoloNote(const CNote* note, const CArt* group) {
  // A tremolo between two notes whose second note is missing, and which has nothing but its plain
  // event.
  if (FindLinePartner(note, group) || note->m_lineCodes[1] < 2 || note->m_lineCodes[1] > 4) return false;
  if (!note->m_pRealBlk || note->m_pRealBlk->GetCount() != 1) return false;
  if (note->m_pCtrlBlk && !note->m_pCtrlBlk->IsEmpty()) return false;
  const CEvnt* last = LastNoteEvent(note);
  return last && last->m_bytes[0] == note->GetPitch(FALSE);
}

int CArtGenerators::ClearLoneTremoloNotes(CArt* group) {
  for (POSITION p = group->m_objects.GetHeadPosition(); p;) {
    CNote* n = LiveNote(group->m_objects.GetNext(p));
    // With the block emptied here, DropEmptyBlocks deletes it, and no generated events remain on
    // the note.
    if (n && IsLoneTremoloNote(n, group)) n->m_pRealBlk->DeleteAll();
  }
  return 1;
}

// Two linked notes may both hold the same bend at the same tick, for instance where one link ends
// and the next begins. The copy in the later note is deleted and the earlier note keeps its own.
int CArtGenerators::RemoveRepeatedBends(CArt* group) {
  for (POSITION p = group->m_objects.GetTailPosition(); p;) {
    CScoreItem* item = group->m_objects.GetPrev(p);
    if (!item) return 0;
    CNote* n = AsNote(item);
    const CNote* prev = n ? FindPrevLinked(n, group) : nullptr;
    if (!prev || !n->m_pCtrlBlk || !prev->m_pCtrlBlk) continue;
    for (POSITION q = prev->m_pCtrlBlk->GetHeadPosition(); q;) {
      const CEvnt* bend = prev->m_pCtrlBlk->GetNext(q);
      if (bend->m_kind != kEvPitchBend) continue;
      for (POSITION r = n->m_pCtrlBlk->GetHeadPosition(); r;) {
        const POSITION here = r;
        const CEvnt* ev = n->m_pCtrlBlk->GetNext(r);
        if (ev->m_kind == kEvPitchBend && ev->m_time == bend->m_time && ev->m_bytes[0] == bend->m_bytes[0] &&
            ev->m_bytes[1] == bend->m_bytes[1])
          n->m_pCtrlBlk->DeleteAt(here);
      }
    }
  }
  return 1;
}

// The caller owns the generator and uses it through the settings interface it is returned as.
std::unique_ptr<CArtSettings> MakeArtGenerators(LONG ticksPerQuarter) {
  return std::make_unique<CArtGenerators>(ticksPerQuarter);
}

}  // namespace zep::score
