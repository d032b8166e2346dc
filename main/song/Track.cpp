/*
 * Keeps a track's settings and its blocks, and moves both to and from the song archive. Inserting,
 * removing and deleting blocks runs inside WithDocLock on the track's document, and a block's
 * cursor is prepared before it is linked. The track owns its linked blocks and its plug-in
 * manager, and both hold their own document pointer, which has to change along with the track's.
 * Store and Load have to name the same fields in the same order, since the stored form carries no
 * field names.
 */
#include "main/song/Track.h"

#include <mutex>
#include <new>

#include "main/host/PluginManager.h"
#include "main/song/BrevanoDoc.h"
#include "platform/afx/Exception.h"

IMPLEMENT_SERIAL(CTrack, CObject, VERSIONABLE_SCHEMA | 1)

void InitTrackData(TrackData* d) { *d = TrackData(); }

// Differences are OR-ed together: a new type and port give 0x10001 | 0x10010 = 0x10011, solo and
// mute 0x13000. Equal records give 0.
DWORD TrackDataChangeCode(const TrackData& old, const TrackData& now, BOOL all) {
  const struct {
    bool differs;
    DWORD bits;
  } head[] = {{now.type != old.type, 0x10001},         {now.port != old.port, 0x10010},
              {now.channel != old.channel, 0x10020},   {now.audioLevel != old.audioLevel, 0x10040},
              {now.transpose != old.transpose, 0x10080}, {now.solo != old.solo, 0x11000},
              {now.mute != old.mute, 0x12000},         {now.number != old.number, 0x10100},
              {now.name != old.name, 0x10200}};
  DWORD code = 0;
  for (const auto& h : head)
    if (h.differs) code |= h.bits;
  if (all) {
    // Any of these tail changes gives the same single code. The controller number counts only
    // while the new paramKinds includes EVK_CONTROL.
    const bool tail = now.transposeOn != old.transposeOn || now.playOffset != old.playOffset ||
                      now.folder != old.folder || now.paramKinds != old.paramKinds ||
                      now.paramChannel != old.paramChannel || now.record != old.record ||
                      ((now.paramKinds & EVK_CONTROL) && now.paramController != old.paramController);
    if (tail) code |= 0x10002;
  }
  return code;
}

// Archive loading creates tracks through this constructor, so m_doc stays null until SetDocument.
CTrack::CTrack() : m_plugins(new CPluginManager) {}
CTrack::CTrack(CBrevanoDoc* doc) : m_doc(doc), m_plugins(new CPluginManager(doc, 0)) {}

CTrack::~CTrack() {
  DeleteAllBlocks();
  delete m_plugins;
}

void CTrack::SetDocument(CBrevanoDoc* doc) {
  m_doc = doc;
  m_plugins->m_pDoc = doc;
  for (POSITION p = m_blocks.GetHeadPosition(); p;) SongList<CBlock>::GetNext(p)->m_doc = doc;
}

BOOL CTrack::SetData(const TrackData* d, BOOL all) {
  m_data.CopyHead(*d);
  if (all) m_data.CopyTail(*d);
  return TRUE;
}

// SetData itself takes no lock; this is the form for callers that do not hold it.
BOOL CTrack::SetDataLocked(const TrackData* d, BOOL all) {
  return WithDocLock(m_doc, [&] { return SetData(d, all); });
}

// The new block is not linked yet, so the caller owns it until it is inserted. Out of memory gives
// FALSE and a null *block.
BOOL CTrack::CreateBlock(CBlock** block) {
  *block = new (std::nothrow) CBlock(m_doc);
  return *block != nullptr;
}

POSITION CTrack::InsertBlock(CBlock* block) {
  POSITION after = m_blocks.GetTailPosition();
  // Searches back from the tail and stops at the first start that is not later. With starts 0,
  // 480, 960, a new block at 480 lands after the existing 480; if all are later, after ends null
  // and the block becomes the head.
  while (after && SongList<CBlock>::GetAt(after)->m_data.start > block->m_data.start)
    after = SongList<CBlock>::Prev(after);
  return InsertBlockAfter(after, block);
}

POSITION CTrack::InsertBlockAfter(POSITION after, CBlock* block) {
  return WithDocLock(m_doc, [&] {
    if (m_doc) block->PrepareCursor(m_doc->GetLastSentTick());
    return m_blocks.InsertAfter(after, block);
  });
}

// Only unlinks: the block stays alive and belongs to the caller, who needs a pointer to it to
// delete it.
BOOL CTrack::RemoveBlock(POSITION pos) {
  if (!pos) return FALSE;
  WithDocLock(m_doc, [&] { m_blocks.RemoveAt(pos); });
  return TRUE;
}

void CTrack::DeleteAllBlocks() {
  WithDocLock(m_doc, [this] { m_blocks.DeleteAll(); });
}

void CTrack::PrepareBlockCursors() {
  if (!m_doc) return;
  for (POSITION p = m_blocks.GetHeadPosition(); p;)
    SongList<CBlock>::GetNext(p)->PrepareCursor(m_doc->GetLastSentTick());
}

void CTrack::Serialize(CArchive& ar) { SerializeThrough(*this, ar); }

void CTrack::Store(SongArchiveWriter& ar) const {
  const TrackData& d = m_data;
  ar.WriteDword(d.type);
  DWORD port = d.port;
  // A MIDI track whose port is not enabled, or that has no document, is stored with port 0. Only
  // the local copy changes, so the track in memory keeps its port.
  if (d.type == TRACK_MIDI && !(m_doc && m_doc->IsOutputPortEnabled(d.port))) port = 0;
  ar.WriteDword(port);
  ar.WriteDword(d.channel);
  ar.WriteDword(d.audioLevel);
  // Signed values travel as their 32-bit pattern: -12 is written as 0xFFFFFFF4 and cast back to
  // -12 in Load.
  ar.WriteDword(static_cast<DWORD>(d.transpose));
  ar.WriteDword(d.solo);
  ar.WriteDword(d.mute);
  ar.WriteDword(d.number);
  ar.WriteString(d.name);
  ar.WriteDword(d.transposeOn);
  ar.WriteDword(static_cast<DWORD>(d.playOffset));
  ar.WriteDword(d.record);
  ar.WriteDword(d.folder);
  ar.WriteDword(d.groupKind);
  ar.WriteDword(d.groupValue);
  ar.WriteString(d.secondString);
  ar.WriteDword(d.groupWord);
  ar.WriteBytes(d.partChannels, 8);
  ar.WriteBytes(d.partValues, 8);
  ar.WriteDword(d.paramKinds);
  ar.WriteDword(d.paramChannel);
  ar.WriteByte(d.paramController);
  ar.WriteBytes(d.extraH, 3);
  ar.WriteCount(static_cast<DWORD>(m_blocks.GetCount()));
  for (POSITION p = m_blocks.GetHeadPosition(); p;) ar.WriteObject(SongList<CBlock>::GetNext(p));
}

void CTrack::Load(SongArchiveReader& ar) {
  // Without this, loading into a track already in use would append to its old blocks.
  DeleteAllBlocks();
  TrackData& d = m_data;
  d.type = ar.ReadDword();
  d.port = ar.ReadDword();
  d.channel = ar.ReadDword();
  d.audioLevel = ar.ReadDword();
  d.transpose = static_cast<int>(ar.ReadDword());
  d.solo = ar.ReadDword();
  d.mute = ar.ReadDword();
  d.number = ar.ReadDword();
  d.name = ar.ReadString();
  d.transposeOn = ar.ReadDword();
  d.playOffset = static_cast<int>(ar.ReadDword());
  d.record = ar.ReadDword();
  d.folder = ar.ReadDword();
  d.groupKind = ar.ReadDword();
  d.groupValue = ar.ReadDword();
  d.secondString = ar.ReadString();
  d.groupWord = ar.ReadDword();
  ar.ReadBytes(d.partChannels, 8);
  ar.ReadBytes(d.partValues, 8);
  d.paramKinds = ar.ReadDword();
  d.paramChannel = ar.ReadDword();
  d.paramController = ar.ReadByte();
  ar.ReadBytes(d.extraH, 3);
  DWORD n = ar.ReadCount();
  for (DWORD i = 0; i < n; ++i) {
    // The unique_ptr owns the block until AddTail links it. A null object ends the load with an
    // exception, and blocks linked before it stay in the track.
    std::unique_ptr<CBlock> b = ar.ReadObject<CBlock>(RUNTIME_CLASS(CBlock));
    if (!b) AfxThrowArchiveException(CArchiveException::badClass);
    b->m_doc = m_doc;
    // Blocks keep their stored order and are not sorted again, so the start order rests on what
    // Store wrote.
    m_blocks.AddTail(b.release());
  }
}
