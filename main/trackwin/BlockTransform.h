// Blocks on the clipboard and in drag and drop: the sub-storage "BrevanoBlock Transform File"
// of the "Brevano Clip Format" storage, with a header, and per block its record, its events and
// an extension (the block's colour, written by the track window's transfer).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/MPTypes.h"
#include "platform/com/StorageInterfaces.h"

class CArchive;
class CBrevanoDoc;
class CPlugSysDoc;

// One block read back; its event records own their payloads.
struct CClipBlock {
  CClipBlock() = default;
  ~CClipBlock();
  CClipBlock(const CClipBlock&) = delete;
  CClipBlock& operator=(const CClipBlock&) = delete;
  int relativeStart = 0;
  int length = 0;
  int relativeTrack = 0;
  int64_t audioDuration = -1;
  std::string name;
  std::vector<tagMPEVENT> events;
};

class CBlockTransform {
 public:
  CBlockTransform(CBrevanoDoc* song, CPlugSysDoc* doc) : m_song(song), m_doc(doc) {}
  virtual ~CBlockTransform() = default;
  CBlockTransform(const CBlockTransform&) = delete;
  CBlockTransform& operator=(const CBlockTransform&) = delete;

  // Writes the song's selected blocks in start order; the header counts the blocks written.
  BOOL Write(IStorage* parent);
  // mode bit 0: only whether the sub-storage is there; bit 1: the blocks without events and
  // extensions. A header whose count disagrees with the block streams present is refused.
  BOOL Read(IStorage* parent, DWORD mode);

  int m_baseTime = -1;
  int m_grabOffset = 0;
  int m_anchorTrack = 0;
  int m_blockCount = 0;
  std::vector<std::unique_ptr<CClipBlock>> m_blocks;

 protected:
  // The extension of one block: nothing here.
  virtual void SerializeExtension(CArchive& ar, POSITION track, POSITION block) {
    (void)ar; (void)track; (void)block;
  }
  CBrevanoDoc* m_song;
  CPlugSysDoc* m_doc;
};

// The track window's transfer: the extension carries the block's colour.
class CTrkBlockTransform : public CBlockTransform {
 public:
  using CBlockTransform::CBlockTransform;
  std::vector<DWORD> m_colours;

 protected:
  void SerializeExtension(CArchive& ar, POSITION track, POSITION block) override;
};

inline constexpr const char16_t* kBlockTransformName = u"BrevanoBlock Transform File";
