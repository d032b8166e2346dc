// The articulation generators behind the score data's articulation seam: the kind of one
// notation symbol, the record update from the symbols and stored setups, and the generation
// steps that turn an articulation group's symbols into its performance events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/String.h"
#include "plugins/score/data/ArtSettings.h"
#include "plugins/score/data/Art.h"
#include "plugins/score/data/PosList1.h"

namespace zep::score {

// The setup of one kind shown to the user: the record the item holds in, the confirmed
// record out, empty when cancelled; the document converts the dialogs' positions.
// The group holds the item, for a setup that looks at the item's neighbours.
using SetupEntry =
    std::function<CString(BYTE kind, CScoreItem* item, const CString& record, CScoreDoc* doc, const CArt* group)>;

// The length rule of the staccato family: lengths up to a beat keep `rate` percent, longer
// ones lose what a beat would.
class CNoteLength {
 public:
  explicit CNoteLength(LONG resolution) : m_resolution(resolution) {}
  // The unit of the rule for the meter record's third word: four quarter notes divided by the
  // word (a quarter-note meter's word 2 gives two quarters), 0 for word 0.
  LONG GetBeatLength(DWORD meterWord) const;
  DWORD Shorten(DWORD length, DWORD meterWord) const;
  LONG m_rate = 80;
  LONG m_resolution;
};

// One note of a run: its time (from the group time), key, velocity, length and channel.
struct RunNote {
  LONG m_time = 0;
  DWORD m_channel = 0;
  BYTE m_bytes[2] = {};
  DWORD m_duration = 0;
};

class CArtGenerators : public CArtSettings {
 public:
  explicit CArtGenerators(LONG ticksPerQuarter) : CArtSettings(ticksPerQuarter) {}

  int Generate(const ArtRequest& request, CString* params, CString* technique, CScoreDoc* doc) override;
  int Apply(CArt* successor, const ArtRequest& request, const CString& params, const CString& technique,
            CScoreDoc* doc) override;
  int Rebuild(POSITION track, POSITION block, CArt* group, CScoreDoc* doc) override;

  // The articulation kind (1 .. 71) the request names on the item; FALSE for none.
  static BOOL ResolveKind(const CScoreItem* item, const ArtRequest& request, BYTE* kind);
  // The profile key of a kind; null for the kinds without one.
  static const char* KindKey(BYTE kind);
  // Whether the kind's setup writes the technique record (else the parameter record).
  static bool WritesTechnique(BYTE kind);

  static bool IsDynamicsEntry(const CArt* group);
  static bool IsMetronomeEntry(const CArt* group);
  static bool IsTempoChangeEntry(const CArt* group);
  static bool IsSingleGraceEntry(const CArt* group);
  static bool IsPedalEntry(const CArt* group);
  static bool HasArticulation(const CScoreItem* item);
  // The velocity a note sounds with: its first performance note's, else its own; 0 for marks.
  static int GetNoteVelocity(const CScoreItem* item);

  // The records brought up to date with the items' current symbols: a section whose kind
  // differs from the symbol is made anew from the built-in defaults and the stored setup.
  int UpdateRecords(CArt* group);
  // The stored setup of a key (client level 2 and up); FALSE when there is none usable.
  BOOL LoadSetupValue(const char* key, CString* record) const;
  static void SaveSetupValue(BYTE kind, const CString& record);

  int PrepareBlocks(CArt* group);
  int DropEmptyBlocks(CArt* group);
  // The plain note event of a note at its time offset.
  int GenerateNoteEvents(LONG groupTime, CScoreItem* item);
  int ApplyStaccato(LONG groupTime, CScoreItem* item);
  int GenerateAccent(CScoreItem* item);
  int GenerateMetronomeTempo(CArt* group);
  // Dynamics: a level's one expression controller, a hairpin's ramp.
  int GenerateDynamics(CArt* group);
  // The sustain pedal down (and up after the mark's length) or its release.
  int GeneratePedal(CArt* group);
  int AddExpression(CMark* mark);
  int GenerateHairpin(CMark* mark);
  static void DynamicsDefaults(BYTE symbol, BYTE* start, BYTE* end, LONG* curve, LONG* interval);
  int GenerateMarkPlaceholder(CArt* group);

  // Slurs and ties: the neighbours on a note's slur and tie line, the slurred notes held to
  // the next one, the tied-to notes silenced while the note they are tied from sounds on.
  static bool HasNoLinedNotes(const CArt* group);
  static CNote* FindNextOnLine(const CNote* note, const CArt* group);
  static CNote* FindPrevOnLine(const CNote* note, const CArt* group);
  static LONG GetFirstNoteEnd(const CNote* note);
  static LONG GetLastNoteTime(const CNote* note);
  int ApplySlurs(CArt* group);
  int ApplyTies(CArt* group);
  static int JoinTiedNotes(CNote* prev, CNote* note);

  // A tempo change mark's range and its tempo events, in two steps or along its curve.
  int GenerateTempoChange(CArt* group);
  int BuildTempoSteps(CArt* group, CScoreItem* mark);
  int BuildTempoCurve(CArt* group, CScoreItem* mark);
  // The ramp's tempo entries as the mark's tempo events, from the record's start time.
  int WriteTempoCurve(const CPosList1& ramp, CScoreItem* mark);
  // Before the setup: the range starts at the host event the request names, and ends no
  // earlier than that (at the next measure's start).
  int SetTempoChangeRange(const ArtRequest& request, CArt* group);
  // The time of the host event the request names and the group's item at its index.
  BOOL GetRequestEventTime(const ArtRequest& request, CArt* group, LONG* time, CScoreItem** item);
  LONG NextMeasureStart(LONG time) const;
  DWORD GetTempoMicrosecondsAt(LONG time) const;

  // Arpeggios: a chord's notes entering one after another over the set length along the curve;
  // an edited chord note's setup copied to its chord first.
  int PropagateArpeggioParams(CArt* group);
  int GenerateArpeggios(CArt* group);
  // The length of the first note to sound of the note's chord in the group (the note alone
  // without a group): how long the setup lets the chord take to enter. FALSE for a note that is
  // no arpeggio's.
  static BOOL GetArpeggioSpan(const CNote* note, const CArt* group, LONG* span);

  // Guitar bends of a note: the sensitivity of 12 semitones, the choke ramp, vibrato or trill
  // in pitch bends, and the centre again after the note (after its plain ties).
  int RunNoteBend(CScoreItem* item);
  int GenerateNoteBend(CNote* note, LONG range, LONG lastRangeTime);
  int AddNoteBendReset(CNote* note);
  int MoveResetsPastTies(CArt* group);
  int GetBendEnd(const CNote* note, LONG* end) const;
  // The choking vibrato (bend flags 0x41 .. 0x46): the bend up to the choke amount over the
  // up curve, then the vibrato on the bent pitch, below it by the depth.
  static bool IsChokeVibrato(const CNote* note);
  int GenerateChokeVibrato(CNote* note, LONG range);
  static int GetBendStart(const CNote* note, LONG* start);
  static int GetVibratoDepthAmount(const CNote* note, LONG range, LONG* amount);
  static int LowerVibrato(const CNote* note, LONG range, CPosList1* list);
  // While the controller block's last two events carry the same value, the last is deleted.
  static int TrimTrailingBends(CNote* note);
  static int GetBendAmount(LONG range, BYTE flags, LONG depth, LONG* amount);
  static const char* BendKey(BYTE flags);

  // The length a note sounds with its staccato-family rate.
  int GetStaccatoLength(const CNote* note, LONG* length) const;

  // Chains of notes linked by guitar technique lines (and the slurs and ties among them): one
  // sounding note on the chain's lowest pitch, bent from note to note, with the bend range the
  // chain needs and the centre again at its end.
  int ProcessChains(CArt* group);
  int RemoveSilentNoteEvents(CArt* group);
  // A tremolo note at the end of its line, played plainly: its event goes; a linked note's
  // bends that repeat the previous note's go too.
  static bool IsLoneTremoloNote(const CNote* note, const CArt* group);
  static int ClearLoneTremoloNotes(CArt* group);
  static int RemoveRepeatedBends(CArt* group);
  static bool HasNoTechniqueLines(const CArt* group);
  static bool IsLinked(const CNote* a, const CNote* b);
  static bool IsLinkCandidate(const CNote* note);
  static CNote* FindNextLinked(const CNote* note, const CArt* group);
  static CNote* FindPrevLinked(const CNote* note, const CArt* group);
  static CNote* FindPrevOnTechniqueLine(const CNote* note, const CArt* group);
  static bool HasSoundingNote(const CNote* note);
  int EnsureNoteEvent(CNote* note);
  // The pitch a choke of the note reaches.
  static int GetChokeTargetPitch(const CNote* note);
  // The bend range the note's controller block sets and the time it sets it at.
  static int FindNoteBendRange(const CNote* note, LONG* range, LONG* time);
  // The range in force at a time: the latest set at or before it (of equal times the later in
  // the list); 0 when none is.
  static LONG GetBendRangeAt(LONG time, const CArt* group);
  static int GetLastRangeEventTime(const CNote* note, LONG* time);
  // The bend for the interval from one key to another at a range; false for range 0.
  static bool BendForInterval(int from, int to, LONG range, LONG* value);
  // The range an interval needs, from the range in force.
  static LONG BendRangeForInterval(int from, int to, LONG range);
  int SetBendRange(CNote* note, const CArt* group);
  static int AddBendEvent(CNote* note, int base, int target, LONG range, LONG time);
  static int AddChainBend(CNote* note, const CArt* group, int key, LONG range);
  static int AddPitchCorrection(CNote* note, LONG range);
  static int GetLastBend(const CNote* note, LONG* time, LONG* value);
  static int GetLastSoundingStart(const CNote* note, LONG* time);
  static int AddBendReset(CNote* note, const CArt* group);
  // Even steps in place of runs of equal bends over a span of 128 data intervals or more.
  static int RefineBendSteps(CNote* note, LONG start, LONG end);
  // When a technique line's bend reaches the next note, after its end advance.
  static int GetLinkArrival(const CNote* member, LONG start, LONG end, const CNote* next, bool useLinkDelay, LONG* time);
  int GetPortamentoSpan(const CNote* a, const CNote* b, LONG* fromKey, LONG* from, LONG* toKey, LONG* to);
  // The bend entries of a list into the note's controller block, none before `first` but the last.
  static int AddControllerEvents(const CPosList1& list, LONG first, CNote* note);
  int AddChainBends(CNote* note, const CArt* group);
  int AdjustRangeTiming(CNote* note);
  // The technique bends from a note to the next linked one, bent from the chain's key: a ramp
  // (choke, slide, glissando line, arm, portamento), a step (hammer-on, pull-off, tapping) or a
  // trill between the two.
  static bool IsTechniqueCode(BYTE code);
  int GenerateTechniqueBend(CNote* n, const CNote* m, int key, LONG range);
  int GenerateSweepLink(CNote* n, const CNote* m, int key, LONG range);
  int GenerateStepLink(CNote* n, const CNote* m, int key, LONG range);
  int GenerateConnectedTrill(CNote* n, const CNote* m, int key, LONG range);
  static bool IsPlainLinkTarget(const CNote* note);
  static int GetConnectedTrillSpan(const CNote* n, const CNote* m, LONG* fromKey, LONG* from, LONG* toKey, LONG* to);
  std::unique_ptr<CPosList1> MakeLinkTrill(LONG a, LONG start, LONG b, LONG end, LONG first, LONG speed,
                                           bool upperFirst) const;

  // Lines between notes: the partner a span line reaches and the glissando run to it.
  static bool HasNoLines(const CArt* group);
  static CNote* FindLinePartner(const CNote* note, const CArt* group);
  static std::vector<RunNote> ChromaticRun(const RunNote& from, const RunNote& to);
  // False when there is no run: the keys a semitone or less apart, the times not in order, a
  // template too short to lengthen.
  static bool TemplateRun(const CPosList1& tpl, const RunNote& from, const RunNote& to, std::vector<RunNote>* run);
  // The keyboard glissando template of a number, found without regard to case; false when
  // there is none.
  bool GetGlissTemplatePath(BYTE number, CString* path) const;
  int GenerateGlissando(CNote* note, const CNote* partner);
  int RunLines(CArt* group);
  // Tremolos between two notes: the two notes' patterns in turn over the first note's length,
  // built in by the strokes or laid from a tremolo template onto the pair.
  static std::unique_ptr<CPosList1> GetTremoloPattern(LONG length, const CNote* note);
  static std::unique_ptr<CPosList1> AlternatePatterns(LONG start, LONG end, LONG half, const CPosList1& a,
                                                      const CPosList1& b);
  static std::unique_ptr<CPosList1> DescribeTremoloPair(const CNote* a, const CNote* b);
  int GenerateTremoloBetween(CNote* a, const CNote* b, BYTE code);
  int GenerateTremoloBetweenFromTemplate(CNote* a, const CNote* b, BYTE code);

  // Ornaments played from template files: the subfolder of an ornament type below ArtData,
  // the file a note's record names, found without regard to case.
  static bool GetTemplateFolder(BYTE type, CString* folder);
  bool GetTemplatePath(BYTE type, const CString& name, CString* path) const;
  static CString GetTemplateFileName(const CNote* note);
  // The path of the note's template file when the file is there.
  bool TemplateFileAt(const CNote* note, CString* path) const;
  // The upper and lower accidental codes (0 .. 5) of an ornament's code byte.
  static bool SplitCode(BYTE code, int* high, int* low);
  // The note's performance events made anew from the list's note entries.
  static int ReplaceNoteEvents(const CPosList1& list, CNote* note);
  // The key index (0 .. 29) of the signature in force at a song time.
  int KeyIndexAt(LONG time) const;
  int GetAuxiliaryKey(LONG groupTime, const CNote* note, BYTE* key) const;
  int ExpandOrnament(BYTE key, BYTE auxKey, LONG groupTime, CNote* note);
  int ExpandTemplateOrnament(BYTE key, CNote* note);
  // The folder holding the template subfolders; the module's "ArtData" when empty.
  std::string m_templateRoot;

  static DWORD MetronomeMicroseconds(const CScoreItem* item);
  static LONG MicrosecondsToBpm(DWORD microseconds);
  // The meter's denominator exponent at a song time (2 for quarter-note meters).
  DWORD GetMeterWord(LONG time) const;

  // Built-in defaults of the sections, at this generator's resolution.
  static BYTE DefaultOrnamentTemplate(BYTE code);
  static LONG DefaultStaccatoRate(BYTE code);
  static BYTE DefaultAccentAmount(BYTE code);
  static BYTE DefaultAccentEndAmount(BYTE code);

  // The kind's setup, the dialogs' seam; none shown when empty (a cancelled setup).
  SetupEntry m_setup;

 private:
  int NoteSteps(CArt* group, bool applying);
  int UpdateNoteSections(CScoreItem* item);
  int UpdateBendSection(CNote* note);
  int UpdateLinkSection(CNote* note);
  int UpdateTempoRecord(CScoreItem* item);
  int UpdateDynamicsRecord(CScoreItem* item);
  int AppendTempoEvent(LONG time, DWORD microseconds, CScoreItem* item);
  int AddNoteEvent(CNote* note);
  enum class Fit { kScaled, kInKey, kTrill };
  int ExpandFromTemplate(BYTE key, BYTE auxKey, LONG groupTime, CNote* note, Fit fit);
  // A link's start value (the note's last bend, else the bend to its key) and its lead-in, made
  // only while the start is before `until`.
  static int LinkStart(CNote* n, int key, LONG fromKey, LONG range, LONG first, LONG* from, LONG* value,
                       LONG until = INT32_MAX);

  CScoreDoc* m_doc = nullptr;
  POSITION m_track = nullptr;
  POSITION m_block = nullptr;
  LONG m_rebuilding = -1;
  // The song time of the group being built, which its objects' times count from.
  LONG m_groupTime = 0;
};

// The entry of a folder (given with its closing "/") whose name equals `name` but for case;
// empty when none does.
std::string FindNoCase(const std::string& folder, const std::string& name);
// The template folder beside the module ("ArtData"); empty when there is none.
std::string ArtDataFolder();

// The module's articulation object factory.
std::unique_ptr<CArtSettings> MakeArtGenerators(LONG ticksPerQuarter);

}  // namespace zep::score
