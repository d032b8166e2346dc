// The track window's plug-in-side document: it connects to the song's plug-in manager like a
// window plug-in, and every read and change of the song the track window makes goes through its
// brackets. It is also the document of the song map, so the program's song edits open on it.
#pragma once

#include <string>

#include "framework/doc/PlugDoc.h"
#include "main/appstate/SongEdit.h"

class CTrkBlkView;

// The view hint that switches the edit tool: the framework's local view kind.
inline const GUID& MPHINT_TOOL = MPNOTIFY_VIEWCODE;

// Tool values sent for the tool indices 0 .. 5 (arrow, pen, eraser, scissors, glue, audition).
inline constexpr BYTE kToolHintValues[6] = {0, 1, 2, 3, 4, 6};
// The tool index a received value selects: 1, 2, 3, 4 and 6 give 1 .. 5, anything else 0.
inline int ToolIndexOfHintValue(DWORD value) {
  switch (value & 0xFF) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    case 6: return 5;
    default: return 0;
  }
}

class CBlkDoc : public CPlugDoc, public ISongEditDoc {
  DECLARE_DYNCREATE(CBlkDoc)
 public:
  CBlkDoc() = default;
  ~CBlkDoc() override = default;

  // Registers the one view; its own document stays the song document.
  void SetView(CTrkBlkView* view);
  CTrkBlkView* GetView() const { return m_view; }
  void OnFinalRelease() override;
  // Sends the tool hint (value & 0xFF) to the views with hint number 2; answers 1.
  int SendToolHint(int value);

  // ---- The song map's brackets ----
  BOOL IsAccessOpen() const override { return CPlugSysDoc::IsAccessOpen(); }
  BOOL IsEditOpen() const override { return CPlugSysDoc::IsEditOpen(); }
  int BeginAccess() override { return CPlugSysDoc::BeginAccess(); }
  int EndAccess() override { return CPlugSysDoc::EndAccess(); }
  int BeginEdit(const std::u16string& undoName) override { return CPlugSysDoc::BeginEdit(undoName.c_str()); }
  int EndEdit() override { return CPlugSysDoc::EndEdit(TRUE); }
  using CPlugSysDoc::BeginEdit;
  using CPlugSysDoc::EndEdit;

 private:
  CTrkBlkView* m_view = nullptr;
};
