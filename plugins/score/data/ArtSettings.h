// The articulation object the score data hands a group to when its performance must be made:
// it works out a symbol's articulation kind, shows its setup and fills the objects' performance
// and controller blocks. The score operations reach articulation only through these calls; the
// document makes the object through its factory, which tests replace.
#pragma once

#include <functional>
#include <memory>

#include "interfaces/ScoreData.h"
#include "platform/afx/String.h"

class CScoreDoc;

namespace zep::score {

class CArt;
class CNote;

// Appends the note's plain note event (its sounding pitch, velocity, length and channel at its
// time offset) to its performance block, made when missing; 0 on a memory failure.
int AppendPlainNoteEvent(CNote* note);

// One articulation request of the staff window: the target's handles and its note data.
#pragma pack(push, 1)
struct ArtRequest {
  POSITION track;
  POSITION block;
  POSITION event;
  LONG art;
  LONG index;
  NOTEDATA note;
};
#pragma pack(pop)

class CArtSettings {
 public:
  explicit CArtSettings(LONG ticksPerQuarter) : m_nTicksPerQuarter(ticksPerQuarter) {}
  virtual ~CArtSettings() = default;

  // Shows the setup of the requested symbol; 1 with the confirmed records, 0 when there is
  // nothing to apply (no such group or object, cancelled).
  virtual int Generate(const ArtRequest& request, CString* params, CString* technique, CScoreDoc* doc);
  // Stores the records on the requested object of the successor and generates its blocks.
  virtual int Apply(CArt* successor, const ArtRequest& request, const CString& params, const CString& technique,
                    CScoreDoc* doc);
  // Refills the blocks of every object of the group that is not a recorded performance.
  virtual int Rebuild(POSITION track, POSITION block, CArt* group, CScoreDoc* doc);

  LONG m_nTicksPerQuarter;
};

using ArtSettingsFactory = std::function<std::unique_ptr<CArtSettings>(LONG ticksPerQuarter)>;
// The module's articulation object: made by the installed factory, else one of plain
// performance.
std::unique_ptr<CArtSettings> MakeArtSettings(LONG ticksPerQuarter);
// Installed once by the module that links the articulation generators.
void InstallArtSettings(ArtSettingsFactory factory);

}  // namespace zep::score
