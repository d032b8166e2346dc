// CKadelEditorUtil: the bridge between the song's event list and the work data, static
// operations only. It keeps a module-wide context (editor manager, preferences, processing
// view and the read filter), maps host event kinds to work status bytes, converts single
// events both ways and converts times between host ticks and work ticks (the beat
// multiplier); it also looks up tracks, blocks, ports and conductor values in the song.
#pragma once

#include <cstdint>
#include <functional>

#include "interfaces/MPHost.h"
#include "kadel/shell/KadelCash.h"
#include "kadel/work/KadelWrk.h"

class CKadelEditorMgr;
class CKadelExp;
class CKadelPref;
class CKadelProcView;

class CKadelEditorUtil : public CObject {
 public:
  CKadelEditorUtil() = default;

  // ---- context ----
  static void SetEditorMgr(CKadelEditorMgr* mgr);
  static int GetEditorMgr(CKadelEditorMgr** out);
  static void SetPref(CKadelPref* pref);
  static CKadelPref* GetPref();
  static void SetView(CKadelProcView* view);
  static CKadelProcView* GetView();
  static void SetResetEvnt(int on);
  static int GetResetEvnt();
  // Writes the text into the file, replacing what it held; nothing when it cannot be opened.
  static void DebugTextOut(const char* path, const CString* text);
  // The read filter of one read: flat velocity 64, and notes at or below a threshold dropped.
  static void SetVeloFilter(int flat, int quiet, int threshold);

  // ---- records ----
  static void FreeMemTrk(_MPTRACKINFO& r);
  static void FreeMemBlk(_MPBLOCKINFO& r);
  static void FreeMemEvnt(tagMPEVENT& r);
  static BYTE CheckStatus(DWORD kind);
  // Host event (time relative to a block starting at `blkStart` work ticks) to work event.
  static int ConvEvnt(tagMPEVENT* rec, CKadelWrkEvnt* e, int64_t blkStart);
  // Work event to a host record at its own time.
  static int ConvEvnt(CKadelWrkEvnt* e, tagMPEVENT* rec, DWORD ch, DWORD port);
  // Work event to a host record for the host block (trk, blk); *insert 0 for a voice that
  // must not be written.
  static int preproConvEvnt(CKadelWrkBlk* blk, CKadelWrkEvnt* e, POSITION trk, POSITION hostBlk, tagMPEVENT* rec,
                            DWORD ch, DWORD port, int* insert);
  // 1 when the read takes the event.
  static int IsConvWrkEvnt(tagMPEVENT& rec);
  static int IsConvWrkEvnt(CKadelWrkEvnt* e);

  // ---- times ----
  // Host time to work ticks through the view and the beat multiplier; 1 on success.
  static int TimeConvert(int64_t t, _MPTIME_FORMAT from, DWORD fromExt, int64_t* out, _MPTIME_FORMAT to, DWORD toExt);
  static int TimeConvert(LONG hostTicks, LONG* out);
  static int GetWrkTimeRange(CKadelWrk* wrk, int64_t* first, int64_t* last);

  // ---- tracks, blocks, ports ----
  static POSITION GetTrkID(IMPEventList* list, int trkNo);
  static POSITION GetBlkID(IMPEventList* list, POSITION trk, int index);
  static int GetBlkNum(IMPEventList* list, POSITION trk);
  // The track's last block; null when it has none, kHostFailure when the song refuses a read.
  static POSITION GetTailBlkID(IMPEventList* list, POSITION trk);
  static inline const POSITION kHostFailure = reinterpret_cast<POSITION>(uintptr_t{1});
  static DWORD GetPortFromPortID(IMPClientServices* services, DWORD portId);
  static DWORD GetPortIDFromPort(IMPClientServices* services, DWORD portNo);
  static int GetPortAdrsFromPortNo(IMPClientServices* services, DWORD portNo, DWORD* adrs);
  static int GetPortIDFromPortAdrs(IMPClientServices* services, DWORD adrs, DWORD portId, DWORD* out);
  // The port number of the port at an address of the given port's device.
  static int GetPortNoFromPortAdrs(IMPClientServices* services, DWORD adrs, DWORD portId, DWORD* out);
  static int ResetPortName(CStringList* names, DWORD* ids, int count);
  static int UsedPortCh(IMPEventList* list, IMPClientServices* services, DWORD portNo, DWORD ch);
  static int UsedPortCh2(IMPEventList* list, IMPClientServices* services, DWORD portNo, DWORD ch);
  static int SetTrkSolo(IMPEventList* list, int trkNo, int on);
  static int SetTrkMute(IMPEventList* list, int trkNo, int on);
  // The mute flag of every track the list names but the conductor: 0 when one changed, 1 when
  // none did or the song refused.
  static int SetTrkMute(IMPEventList* list, CKadelPosList* tracks, int on);

  // ---- conductor values (first block of the conductor, work ticks) ----
  static int GetCurBeat(IMPEventList* list, DWORD time, BYTE* num, BYTE* den);
  static int GetCurTempo(IMPEventList* list, DWORD time, WORD* tempo);
  static int GetCurTempo(IMPEventList* list, DWORD time, WORD* tempo, DWORD* tempoTime);
  static int GetCurKey(IMPEventList* list, DWORD time, BYTE* key, BYTE* mode);
  static int GetCurChord(IMPEventList* list, DWORD time, BYTE* root, BYTE* type, BYTE* bassRoot, BYTE* bassType);
  static int GetTimeFromMeter(IMPEventList* list, int64_t time, int64_t* out);
  // The same from the song's meter map (host ticks): the time since the start of the measure
  // of the latest meter change at or before `time`.
  static int GetTimeFromMeter(IMPTimeInfo* timeInfo, IMPClientInfo* clientInfo, int64_t time, int64_t* out);
  static int IsOutCondTrack();

  // ---- reading the selection into work data ----
  // Track 0 the conductor, then one track per pair of the editor manager's used pairs.
  static int ConvWrk_ch(IMPEventList* list, IMPClientServices* services, CKadelPosList* positions, int convertAll,
                        int voices, int flatVelo, int quietNotes, int threshold, CKadelWrk* wrk);
  static int CreateWrkBlk(CKadelWrk* wrk);
  // Gathers each pair's voice set-up into its work track (the first one also the song's other
  // set-up events) through the editor manager.
  static int ProcVceSet(CKadelWrk* wrk);
  static int FindEvnt(CKadelPosList* list, POSITION trk, POSITION blk, POSITION ev);
  static int SearchEvnt(IMPEventList* list, CKadelPosList* sel, CKadelPosList* out);
  // One host event into `blk` (read as the selection read takes it, or always with `all`); the
  // key of `port` and `ch` (-1: the event's own) finds its fingering string in `pairs`. With
  // `noStart` the event lands at the no-time marker.
  static int ConvWrkEvnt(IMPEventList* list, POSITION trk, POSITION hostBlk, POSITION ev, int all, CKadelWrk* wrk,
                         CKadelWrkBlk* blk, DWORD ch, DWORD port, CKadelArrayCh* pairs, int64_t blockStart,
                         int noStart);
  // The bank and program in force at `time` (work ticks) for the pair of track `trk`, from the
  // song's unmuted tracks; the outputs stay 0 without any.
  static int GetProNum(IMPEventList* list, IMPClientServices* services, POSITION trk, POSITION hostBlk, int64_t time,
                       BYTE* msb, BYTE* lsb, BYTE* program);
  // The empty expression tree of the work data: one expression track and block for each.
  static int CreExpFromWrk(CKadelWrk* wrk, CKadelExp* exp);

  // ---- writing work data back (one undoable edit "Phrasewise") ----
  // The whole write into `*trk`: a new block when `blk` is 0, else into that block. What the
  // previous write added is removed first; a write that fails takes its own edit back.
  static int ConvAllEvntRep(CKadelWrk* wrk, IMPEventList* list, IMPClientServices* services, CKadelPref* pref,
                            CKadelPosList* selection, CKadelPosList* conductor, POSITION* trk, POSITION blk, int* unused);
  static int ConvTrkRep(CKadelWrk* wrk, IMPEventList* list, IMPClientServices* services, CKadelPosList* positions,
                        POSITION outTrk, POSITION outBlk, int record);
  static int CreateBlk(CKadelWrkTrk* wrkTrk, IMPEventList* list, CKadelPosList* positions, POSITION trk,
                       POSITION* newBlk, int64_t first, int64_t last);
  // One work block into a host block; with `record` the new events are remembered.
  static int ConvEvnt(CKadelWrkBlk* blk, IMPEventList* list, POSITION trk, POSITION hostBlk, int record);
  static void SetOutTrkBlkID(POSITION trk, POSITION blk);
  static void GetOutTrkBlkID(POSITION* trk, POSITION* blk);
  static int DeleteOutBlk(IMPEventList* list);
  static void ClearOutEvntList();
  static void AddOutEvnt(POSITION trk, POSITION blk, POSITION evnt);
  static int DeleteOutEvnt(IMPEventList* list);
  // The first track but the conductor without blocks whose channel suits `ch` (0x0A: the drums).
  static int GetEmptyTrk(IMPEventList* list, DWORD ch, POSITION* trk, int* trkNo);

  // ---- the conductor track (inside the caller's edit) ----
  static void InitMeasTempoInfo();
  static int CheckBlk(CKadelWrkTrk* wrkTrk, IMPEventList* list, POSITION trk);
  static int CheckEvnt(IMPEventList* list, POSITION trk, POSITION blk, int64_t blockStart);
  static int ClearBlk(IMPEventList* list, POSITION trk);
  static int DeleteEvnt(IMPEventList* list, POSITION trk, POSITION blk);
  static int ConvBlk(CKadelWrkTrk* wrkTrk, IMPEventList* list, int trkNo, int, int);
  static int ConvEvnt(CKadelWrkBlk* blk, IMPEventList* list, int trkNo, int blkNo);
  static int LoadCondTrack(IMPEventList* list, CKadelPosList* out);
  static int StoreCondTrack(IMPEventList* list, CKadelPosList* stored);
  static int ClearCondTrack(IMPEventList* list);
  // The recorded start meter and tempo become 4/4 and 120.
  static int InitMeasTempo(IMPEventList* list);
  static int DeleteBlk(IMPEventList* list, POSITION trk);
  // Every track but the conductor loses its blocks; the conductor keeps 4/4 and 120 at 0.
  static int DeleteTrk(IMPEventList* list);
  static int DeleteAll(IMPEventList* list);
  // The conductor modes of a write: which events are deleted (output) and written (filter),
  // 1 all but tempo, 2 tempo only, 3 all.
  static void SetCondModes(int output, int filter);
  static int GetCondOutMode();
  static int GetCondFilterMode();

  // The first pair that `used` refuses not, trying `*port` first, then ports 0 to portCount - 1,
  // channels 0 to 15 without the drum channel 9; 1 found (written out), 0 none.
  static int FindFreePair(int portCount, DWORD* port, DWORD* ch, const std::function<bool(DWORD, DWORD)>& used);

  // ---- position lists ----
  static void ClearPosList(CKadelPosList* list);
  static void CopyPosList(CKadelPosList* from, CKadelPosList* to);
  static int IsTrk(CKadelPosList* list, POSITION trk);
  // The first host position the work block was made from: 1 when both are set, else 0 and nulls.
  static int GetFirstSelectBlk(CKadelWrkBlk* blk, POSITION& trk, POSITION& hostBlk);
  // 1 when the work block was made from that host block.
  static int IsSelectBlk(CKadelWrkBlk* blk, POSITION trk, POSITION hostBlk);
  // The first-block list, which exists only while a write runs: made (or emptied) when it
  // starts, deleted when it ends. Queries need both positions and the list, else 0.
  static void NewFirstBlkList();
  static void DeleteFirstBlkList();
  static int IsFirstBlk(POSITION trk, POSITION blk);
  static int IsFirstTrk(POSITION trk, POSITION blk);
  static void AddFirstBlk(POSITION trk, POSITION blk);
  // Empties `positions` (with both given): nothing is read from the song.
  static void GetBlkSelect(IMPEventList* list, CKadelPosList* positions);
  // No track is counted as selected: 0.
  static int GetSelTrkNum(IMPEventList* list);

 protected:
  static int ConvWrk_ch(IMPEventList* list, IMPClientServices* services, CKadelPosList* positions, int convertAll,
                        int voices, CKadelWrk* wrk);
};
