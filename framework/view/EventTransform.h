// Events moving between editors as a structured storage: on the clipboard and in drag and drop
// under "Brevano Clip Format". CEventTransform writes and reads the events of one track,
// CCondTrackTransform those of the conductor track; a storage written by one editor is read by
// any other. Stream contents from outside are untrusted: every count and length is bounded by
// the bytes present, and a damaged stream fails without touching the song.
#pragma once

#include <functional>

#include "framework/doc/PlugSysDoc.h"
#include "platform/afx/Archive.h"
#include "platform/afx/List.h"
#include "platform/afx/ui/Ole.h"
#include "platform/com/StorageInterfaces.h"

class CTransformBase {
 public:
  virtual ~CTransformBase() = default;
  int m_baseTime = 0;    // ticks taken off every event time written from a list
  int m_grabOffset = 0;  // ticks from a dragged event to where the drag began
};

class CEventTransform : public CTransformBase {
 public:
  explicit CEventTransform(CPlugSysDoc* document);
  ~CEventTransform() override;
  virtual const OLECHAR* GetName() const;

  void RemoveAll();
  BOOL OpenSubStorage(IStorage* root, IStorage** storage);
  BOOL OpenStream(IStorage* storage, IStream** stream);
  // flags bit 0: the selected events of the target block instead of the transform's own list.
  BOOL WriteToStorage(IStorage* root, DWORD flags);
  BOOL WriteEventStream(IStorage* storage, CPtrList* selected);
  // flags bit 0: only whether the element is there.
  BOOL LoadFromStorage(IStorage* root, DWORD flags);
  BOOL ReadEventStream(IStorage* storage);
  // Throws the archive's exceptions on a short or damaged stream, and a CArchiveException when
  // the selected events cannot be read (nothing is then worth writing).
  void Serialize(CArchive& ar, CPtrList* selected);
  void SerializeEvent(CArchive& ar, tagMPEVENT& record);
  BOOL ReadHeader(IStorage* root, int* grabOffset, int* editorValue);
  // Inserts the element's events at time into the target block; inside an edit bracket. Each
  // record placed in the block goes through `adjust` before it is inserted.
  BOOL PasteFromStorage(IStorage* root, int time, const std::function<void(tagMPEVENT&)>& adjust = {});
  void PopEvent(POSITION& position, tagMPEVENT* record);
  void SetDragEvent(const tagMPEVENT& record);
  BOOL LoadDragEvent(IStorage* root);
  BOOL SaveDragEvent(IStorage* root);
  static void ClearEventRecord(tagMPEVENT& record);

  CPlugSysDoc* m_doc;
  CList<tagMPEVENT*, tagMPEVENT*> m_events{10};
  int m_editorValue = 0;
  int m_origin = 0;
  POSITION m_track = nullptr;
  POSITION m_block = nullptr;
  tagMPEVENT m_dragEvent{};
};

class CCondTrackTransform : public CEventTransform {
 public:
  explicit CCondTrackTransform(CPlugSysDoc* document);
  const OLECHAR* GetName() const override;
};

class CClipFormat {
 public:
  CClipFormat();
  // A holder of another storage format (the arranger's "StyleWeaver").
  explicit CClipFormat(LPCTSTR formatName);
  ~CClipFormat();
  CClipFormat(const CClipFormat&) = delete;
  CClipFormat& operator=(const CClipFormat&) = delete;
  // The storage the data object offers under the format, kept until replaced; null without.
  IStorage* GetStorage(COleDataObject* dataObject);
  // A data source that owns storage from then on; null (and storage released) on failure.
  COleDataSource* CreateDataSource(IStorage* storage);

  CLIPFORMAT m_format = 0;
  IStorage* m_storage = nullptr;
};

// An empty compound file in memory; null on failure.
IStorage* CreateMemoryStorage();
// Runs `body` over an archive on the stream (CArchive::load or store); FALSE when the body or
// the archive threw (the archive is then aborted).
BOOL ArchiveOverStream(IStream* stream, UINT mode, const std::function<void(CArchive&)>& body);
