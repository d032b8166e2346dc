// Blocks on the clipboard and in drag and drop: the sub-storage "BrevanoBlock Transform File"
// of the "Brevano Clip Format" storage, with a header, and per block its record, its events and
// an extension. The streams are written and read here for any editor over its document; which
// blocks are written, their events and the extension are the editor's (the track window writes
// the song's selected blocks and their colours; the arranger writes none).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/MPTypes.h"
#include "platform/com/StorageInterfaces.h"

class CArchive;
class CEventTransform;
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
  explicit CBlockTransform(CPlugSysDoc* doc) : m_doc(doc) {}
  virtual ~CBlockTransform() = default;
  CBlockTransform(const CBlockTransform&) = delete;
  CBlockTransform& operator=(const CBlockTransform&) = delete;

  // Writes the blocks the editor names, in its order; the header counts the blocks written.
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
  struct BlockToWrite {
    POSITION track;
    POSITION block;
    int start, end;
    std::string name;
    int trackIndex;
  };
  // The blocks to write: none here.
  virtual std::vector<BlockToWrite> BlocksToWrite() { return {}; }
  // Writes the block's events through `events`; the count written, and the audio region's
  // length in *duration when the block holds audio.
  virtual int WriteBlockEvents(CArchive& ar, CEventTransform& events, const BlockToWrite& b, int64_t* duration) {
    (void)ar; (void)events; (void)b; (void)duration;
    return 0;
  }
  // The extension of one block: nothing here.
  virtual void SerializeExtension(CArchive& ar, POSITION track, POSITION block) {
    (void)ar; (void)track; (void)block;
  }
  CPlugSysDoc* m_doc;
};

inline constexpr const char16_t* kBlockTransformName = u"BrevanoBlock Transform File";
