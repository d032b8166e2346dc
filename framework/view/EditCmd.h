// The editors' Select commands on the current block: events of the same kind, the same event,
// channel or time as those selected, the inverted selection, everything after or before the
// play position, and overlapping notes. Each reads the block in a read bracket and then
// replaces the block's event selection in one edit; made on the stack for one command.
#pragma once

#include <functional>
#include <vector>

#include "framework/doc/PlugSysDoc.h"
#include "platform/afx/Map.h"

// A data event that stands for a note: kind 0x80000, at least 9 data bytes, the first 0; the
// note number in data byte 1, the duration in data bytes 4 to 7.
BOOL IsTaggedDataEvent(const tagMPEVENT& record);

class CEditCmd {
 public:
  // Takes the document's current track and block (those of a CPlugDoc; none otherwise).
  CEditCmd(CPlugSysDoc* document, DWORD filter);
  virtual ~CEditCmd();
  CEditCmd(const CEditCmd&) = delete;
  CEditCmd& operator=(const CEditCmd&) = delete;

  // Its kind is in the filter and neither its controller nor its meta type is excluded.
  BOOL IsEventWanted(const tagMPEVENT& record);

  void SelectSameType();
  void SelectSameEvent();
  void SelectSameChannel();
  void InvertSelection();
  void SelectByPlayPosition(BOOL before);
  void SelectOverlappingNotes();
  void SelectSameLocation();
  void SelectAllWanted();

  CPlugSysDoc* m_pDoc;
  POSITION m_track = nullptr;
  POSITION m_block = nullptr;
  DWORD m_filter;
  CMap<BYTE, BYTE, BYTE, BYTE> m_ctrlExclusions{10};
  CMap<BYTE, BYTE, BYTE, BYTE> m_metaExclusions{10};

 private:
  using Visit = std::function<bool(POSITION event, const tagMPEVENT& record)>;
  // Walks the block's events with the filter, each record freed after the visit; stops when
  // the visit answers false. FALSE when the first read found no event.
  BOOL Enumerate(const Visit& visit);
  // The block's selected events, each read; stops at the first that cannot be read.
  void ReadSelected(const Visit& visit);
  std::vector<POSITION> SelectedHandles();
  // In an edit: the block's selection becomes the handles, in order.
  void Select(const std::vector<POSITION>& handles);
  // The kinds of the selected, considered events with the keys and values the Same commands
  // compare.
  using KeyValues = CMap<WORD, WORD, WORD, WORD>;
  void CollectSelected(CMap<DWORD, DWORD, KeyValues*, KeyValues*>& kinds);
  void SelectSame(bool sameEvent);
  BOOL MetaExcluded(const tagMPEVENT& record);
};
