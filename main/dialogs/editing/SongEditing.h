// What the editing dialogs ask of the song they were opened for: the program serves it (the
// song's own code stays in the program). Edits answer kEdited, kNotOpened when the undoable edit
// could not be opened (nothing changed) or kFailed when the work failed and was taken back.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Export.h"
#include "platform/win32/Types.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class CWnd;

enum SongEditAnswer : int { kEdited = 0, kNotOpened = 1, kFailed = 2 };

// A measure/beat/tick position over three edit and spin pairs of a dialog.
class ITimeFields {
 public:
  // ids: edit and spin of measure, beat and tick. FALSE (the edits stay plain) without a song.
  virtual BOOL Attach(CWnd* dialog, const UINT ids[6], int tick) = 0;
  virtual int GetTicks() = 0;
  virtual void SetTicks(int tick) = 0;
  virtual void Enable(BOOL enable) = 0;
  virtual ~ITimeFields() = default;
};

class ISongEditing {
 public:
  // ---- Measures ----
  // `count` measures of numerator / 2^power before measure `from`, into the whole song.
  virtual int InsertMeasures(int from, int numerator, int power, int count) = 0;
  // Measures `from` up to `to` (not included) out of the whole song.
  virtual int DeleteMeasures(int from, int to) = 0;

  // ---- Undo history ----
  // The step names oldest first and the current step (-1 for none); false when the song cannot
  // be read now.
  virtual bool ReadHistory(std::vector<std::string>* names, int* current) = 0;
  // Undoes or redoes one step at a time until `step` is the current one.
  virtual int GoToHistoryStep(int step) = 0;
  virtual int ClearHistory() = 0;

  // ---- Positions ----
  // Time fields bound to the song; owned by the caller.
  virtual ITimeFields* CreateTimeFields() = 0;

  virtual ~ISongEditing() = default;
};

ZEP_PUBLIC_END(zep_dialogs)
