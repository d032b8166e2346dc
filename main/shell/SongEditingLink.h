// What the editing dialogs ask of a song (main/dialogs/editing/SongEditing.h), served on one
// song through its edit guards.
#pragma once

#include "main/dialogs/editing/SongEditing.h"

class CBrevanoDoc;

class CSongEditingLink : public ISongEditing {
 public:
  explicit CSongEditingLink(CBrevanoDoc* song) : m_song(song) {}
  int InsertMeasures(int from, int numerator, int power, int count) override;
  int DeleteMeasures(int from, int to) override;
  bool ReadHistory(std::vector<std::string>* names, int* current) override;
  int GoToHistoryStep(int step) override;
  int ClearHistory() override;
  ITimeFields* CreateTimeFields() override;

 private:
  CBrevanoDoc* m_song;
};
