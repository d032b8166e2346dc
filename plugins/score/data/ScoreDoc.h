// The score-data object of one song: connected to the host as a MIDI plug-in, it reads and
// writes the song through the host interfaces and announces its changes on two connection
// points.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "interfaces/MPClient.h"
#include "interfaces/ScoreData.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Module.h"
#include "plugins/score/data/PlugSysDoc.h"

#include "plugins/score/data/Art.h"
#include "plugins/score/data/EditTarget.h"

namespace zep::score {
class CTrack;
}

class CScoreDoc : public zep::com::Object<IMPClient, IMPNotifySink, IScoreDataObject, IConnectionPointContainer>,
                  public zep::score::CPlugSysDoc {
 public:
  CScoreDoc();
  ~CScoreDoc() override;

  // IMPClient
  STDMETHODIMP Connect(IUnknown* host, IMPClientSite* site, DWORD mode, DWORD reserved, DWORD* flags) override;
  STDMETHODIMP Disconnect() override;
  // IMPNotifySink
  STDMETHODIMP OnNotify(const tagMPNOTIFY* record) override;
  // IScoreDataObject
  STDMETHODIMP GetScoreDoc(void** out) override;
  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

  // Calls every advised sink of the matching point, in advise order, with a copy of the record.
  void FireScoreEvent(ScoreEventRecord record);
  void FireScoreEvent2(ScoreEventRecord2 record);

  // ---- Host access: 1 for success, 0 for failure ----
  int InsertHostEvent(POSITION track, POSITION block, const tagMPEVENT* record, POSITION* outEvent,
                      BOOL relative);
  int DeleteHostEvent(POSITION track, POSITION block, POSITION event);
  int BeginHostEdit(const WCHAR* undoName);
  int EndHostEdit(BOOL commit);
  int BeginAccess();
  int EndAccess();
  // Conversions and song values: always 1; without a host they leave the outputs alone.
  int TicksToPosition(int64_t time, _MPTIME_FORMAT format, DWORD ext, int* measure, int* beat, UINT* tick);
  int PositionToTicks(int measure, int beat, UINT tick, int64_t* out, _MPTIME_FORMAT format, DWORD ext);
  int GetTimeValue(int kind, int* out);
  int GetSongMode(DWORD* out);
  int GetSongNames(WCHAR** title, WCHAR** path);
  int GetMeter(LONG time, DWORD out[3]);
  int GetKeySig(LONG time, DWORD out[3]);
  // Beats per minute of the conductor track's last tempo at or before `time`; 120 when there
  // is none or the song cannot be read.
  int GetTempoAt(LONG time);
  // 1 and the 24 attachment bytes when the record carries a score attachment.
  int ReadScoreAttachment(const tagMPEVENT* record, BYTE out[24]);
  // Frees the record's data and attachment and leaves it empty (kind 1).
  static void ClearEventRecord(tagMPEVENT* record);

  zep::score::CArt* FindArt(LONG art) const { return m_mapArt.Lookup(art); }
  zep::score::CArtMap& ArtMap() { return m_mapArt; }
  // A new live group of the block with the next art number; null on a memory failure. Numbers
  // freed by a save are taken oldest first, but not while connected: the host's undo may
  // still bring back events that carry them.
  zep::score::CArt* NewArt(POSITION track, POSITION block);

  // ---- Score tracks ----
  zep::score::CTrack* FindTrack(POSITION track) const;
  int AddTrack(POSITION track);
  BOOL DeleteTracks();
  void InitFromHost();

  BOOL IsModified() const { return m_bModified; }
  void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

  BOOL accessOpen = FALSE;
  BOOL editOpen = FALSE;
  LONG m_nNextArt = 0;
  CList<LONG, LONG> m_freeArt;
  zep::score::CEditTargetList m_targets;
  LONG m_bClientEdit = 0;
  LONG m_nTicksPerQuarter = 480;
  LONG m_bInHostCall = 0;
  LONG m_nClientLevel = 1;
  LONG m_bUserChange = 1;
  std::u16string m_songTitle, m_songPath;

 private:
  IUnknown* m_pHost = nullptr;
  IMPClientInfo* m_pClientInfo = nullptr;
  DWORD m_dwCookie = 0;
  BOOL m_bModified = FALSE;
  std::map<POSITION, zep::score::CTrack*> m_mapTrack;
  zep::score::CArtMap m_mapArt;
  zep::com::ConnectionPoint m_sinkPoint{this, IID_IScoreDataSink};
  zep::com::ConnectionPoint m_sink2Point{this, IID_IScoreDataSink2};
  zep::com::ConnectionPointList m_points{&m_sinkPoint, &m_sink2Point};
};

// Scoped read session: opens one only when neither a read session nor an edit is open.
class CHostAccess {
 public:
  explicit CHostAccess(CScoreDoc* doc);
  ~CHostAccess() { Close(); }
  CHostAccess(const CHostAccess&) = delete;
  CHostAccess& operator=(const CHostAccess&) = delete;
  BOOL IsOpen() const { return m_doc->accessOpen || m_doc->editOpen; }
  void Close();

 private:
  CScoreDoc* m_doc;
  bool m_opened = false;
};
