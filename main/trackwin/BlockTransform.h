// The track window's blocks on the clipboard and in drag and drop: the framework's block
// transfer over the song's selected blocks, their events, and the block's colour as the
// extension.
#pragma once

#include <vector>

#include "framework/view/BlockTransform.h"

class CBrevanoDoc;

class CTrkBlockTransform : public CBlockTransform {
 public:
  CTrkBlockTransform(CBrevanoDoc* song, CPlugSysDoc* doc) : CBlockTransform(doc), m_song(song) {}
  std::vector<DWORD> m_colours;

 protected:
  std::vector<BlockToWrite> BlocksToWrite() override;
  int WriteBlockEvents(CArchive& ar, CEventTransform& events, const BlockToWrite& b, int64_t* duration) override;
  void SerializeExtension(CArchive& ar, POSITION track, POSITION block) override;
  CBrevanoDoc* m_song;
};
