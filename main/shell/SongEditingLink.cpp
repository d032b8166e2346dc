/*
 * Serves the editing dialogs' requests on one song: inserting and deleting measures, walking or
 * clearing the undo history, and making time fields. History calls first check the song and then
 * open an edit bracket, giving up if it does not open. Edits answer with one of three codes, so a
 * dialog can tell a refused bracket from a failed operation.
 */
#include "main/shell/SongEditingLink.h"

#include "main/shell/MeasureEdit.h"
#include "main/appstate/SongEdit.h"
#include "main/song/BrevanoDoc.h"
#include "main/trackwin/SongClient.h"
#include "platform/afx/String.h"

namespace {
constexpr UINT IDS_INSERT_MEASURE = 1020, IDS_DELETE_MEASURE = 1021;

int Answer(MeasureEditResult r) {
  switch (r) {
    case MeasureEditResult::kDone: return kEdited;
    case MeasureEditResult::kNotOpened: return kNotOpened;
    // Results other than these two count as failure, including ones added to the enum later.
    default: return kFailed;
  }
}

// The position fields through a plug-in-side client of the active song.
class CSongTimeFields : public ITimeFields {
 public:
  BOOL Attach(CWnd* dialog, const UINT ids[6], int tick) override {
    // The client's group is used only once the edits were added. The methods below test for it, so
    // before Attach reading gives 0 and setting does nothing.
    if (!m_client.AddTimeEdits(dialog, 0, ids)) return FALSE;
    m_client.Group()->SetTicks(0, tick);
    return TRUE;
  }
  int GetTicks() override { return m_client.Group() ? m_client.Group()->GetTicks(0) : 0; }
  void SetTicks(int tick) override {
    if (m_client.Group()) m_client.Group()->SetTicks(0, tick);
  }
  void Enable(BOOL enable) override {
    if (m_client.Group()) m_client.Group()->EnableGroup(0, enable);
  }

 private:
  CSongClient m_client;
};
}  // namespace

int CSongEditingLink::InsertMeasures(int from, int numerator, int power, int count) {
  return Answer(::InsertMeasures(m_song, from, numerator, power, count, MakeUndoNameId(IDS_INSERT_MEASURE)));
}

int CSongEditingLink::DeleteMeasures(int from, int to) {
  return Answer(::DeleteMeasures(m_song, from, to, MakeUndoNameId(IDS_DELETE_MEASURE)));
}

bool CSongEditingLink::ReadHistory(std::vector<std::string>* names, int* current) {
  if (!m_song) return false;
  CSongEdit read(m_song, 0);
  if (!read.IsOpen()) return false;
  // Names are appended, oldest index first, so the caller passes an empty list. On an early return
  // both outputs are untouched.
  for (int i = 0; i < m_song->GetUndoStepCount(); ++i) {
    std::string name;
    m_song->GetUndoStepName(i, &name);
    names->push_back(name);
  }
  *current = m_song->GetUndoIndex();
  return true;
}

int CSongEditingLink::GoToHistoryStep(int step) {
  if (!m_song) return kNotOpened;
  // Read before the bracket: the bracket's own step counts until the first undo or redo.
  const int current = m_song->GetUndoIndex();
  CSongEdit edit(m_song, 1, "");
  if (!edit.IsOpen()) return kNotOpened;
  bool ok = true;
  // At most one of the two loops runs. From step 5 to step 3 the first is skipped and the second
  // undoes twice, for c = 5 and c = 4. The first refused step ends the walk, and steps already
  // taken stay.
  for (int c = current; ok && c < step; ++c) ok = m_song->Redo() != 0;
  for (int c = current; ok && c > step; --c) ok = m_song->Undo() != 0;
  return ok ? kEdited : kFailed;
}

int CSongEditingLink::ClearHistory() {
  if (!m_song) return kNotOpened;
  CSongEdit edit(m_song, 1, "");
  if (!edit.IsOpen()) return kNotOpened;
  m_song->ClearUndoHistory();
  return kEdited;
}

// The link keeps no pointer to the new object, so releasing it is up to the caller.
ITimeFields* CSongEditingLink::CreateTimeFields() { return new CSongTimeFields; }
