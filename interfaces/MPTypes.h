// Records, event kinds, time formats, filter bits and result codes that cross between the host
// and its plug-ins. On 64-bit the records keep their field order; handle, pointer and interface
// fields are pointer-sized, so offsets after the first such field follow from natural alignment
// (HostLayoutTest pins them down).
#pragma once

#include "platform/com/Unknown.h"

// Opaque handle of a song object (track, block or event) or of a list node; the same type as
// the framework's list POSITION (platform/afx/List.h).
struct ZepPosition;
using POSITION = ZepPosition*;

// Time formats of the host interfaces.
using _MPTIME_FORMAT = DWORD;
inline constexpr DWORD MPTIME_REALTIME = 1;  // 64-bit count of 100-ns units from the song start
inline constexpr DWORD MPTIME_TICKS = 2;     // 960 to the quarter note
inline constexpr DWORD MPTIME_SAMPLES = 4;   // sample frames; not convertible by the time services

// Object levels of MPOBJECTID and notifications.
inline constexpr int MPLEVEL_TRACK = 1;
inline constexpr int MPLEVEL_BLOCK = 2;
inline constexpr int MPLEVEL_EVENT = 3;

// Event kinds: one bit each.
inline constexpr DWORD MPEVENT_EMPTY = 0x1;
inline constexpr DWORD MPEVENT_NRPN = 0x2;
inline constexpr DWORD MPEVENT_RPN = 0x4;
inline constexpr DWORD MPEVENT_VOICE = 0x8;
inline constexpr DWORD MPEVENT_CHANNEL16 = 0x10;
inline constexpr DWORD MPEVENT_NOTEOFF = 0x20;
inline constexpr DWORD MPEVENT_NOTE = 0x40;
inline constexpr DWORD MPEVENT_POLYPRESSURE = 0x80;
inline constexpr DWORD MPEVENT_CONTROL = 0x100;
inline constexpr DWORD MPEVENT_PROGRAM = 0x200;
inline constexpr DWORD MPEVENT_CHANPRESSURE = 0x400;
inline constexpr DWORD MPEVENT_PITCHBEND = 0x800;
inline constexpr DWORD MPEVENT_SYSEX = 0x10000;
inline constexpr DWORD MPEVENT_SYSEXCONT = 0x20000;
inline constexpr DWORD MPEVENT_MCI = 0x40000;
inline constexpr DWORD MPEVENT_SEQDATA = 0x80000;
inline constexpr DWORD MPEVENT_META = 0x100000;
inline constexpr DWORD MPEVENT_AUDIO = 0x200000;
// The maker byte after 0x7F that opens this system's own meta events (conductor marks, score
// markers, song texts).
inline constexpr BYTE SEQSPEC_MAKER_ID = 0x43;

// Filter and mask words of IMPEventList.
inline constexpr DWORD MPFILTER_ALLKINDS = 0x3F0FFF;
inline constexpr DWORD MPFILTER_ALLTYPES = 0x1F;
inline constexpr DWORD MPFILTER_NAME = 0x10000000;
inline constexpr DWORD MPFILTER_ATTACH = 0x20000000;
inline constexpr DWORD MPFILTER_SELECTED = 0x80000000;
inline constexpr DWORD MPMASK_ATTACHED = 0x2;
inline constexpr DWORD MPMASK_SELECTION = 0x8000;

// Occasion bits of IMPClient::Connect and EventRange.
inline constexpr DWORD MPOCCASION_PLAYBACK = 0x01;
inline constexpr DWORD MPOCCASION_AUDIOBLOCK = 0x02;
inline constexpr DWORD MPOCCASION_REALTIME = 0x04;
inline constexpr DWORD MPOCCASION_UNUSED = 0x10;
inline constexpr DWORD MPOCCASION_INPUT1 = 0x20;
inline constexpr DWORD MPOCCASION_INPUT2 = 0x40;
inline constexpr DWORD MPOCCASION_LOCALRUN = 0x80;
// Playback markers: the slice at the start tick, at the stop tick, and a jump from end back to
// start (a loop or a locate while playing); each comes with MPOCCASION_PLAYBACK.
inline constexpr DWORD MPOCCASION_START = 0x10000;
inline constexpr DWORD MPOCCASION_STOP = 0x20000;
inline constexpr DWORD MPOCCASION_JUMP = 0x40000;

// Transport flags of MPDATA_TRANSPORT.
inline constexpr DWORD MPTRANSPORT_PLAY = 0x1;
inline constexpr DWORD MPTRANSPORT_RECORD = 0x2;
inline constexpr DWORD MPTRANSPORT_NEXTMEASURE = 0x4;
inline constexpr DWORD MPTRANSPORT_PREVMEASURE = 0x8;
inline constexpr DWORD MPTRANSPORT_LOOP = 0x10;
inline constexpr DWORD MPTRANSPORT_CLICK = 0x20;

// The system's own result codes.
inline constexpr HRESULT MP_E_TIMEBASE = ZEP_HR(0x80041100);
inline constexpr HRESULT MP_E_TIMEFORMAT = ZEP_HR(0x80041101);
inline constexpr HRESULT MP_E_TIMECONVERT = ZEP_HR(0x80041103);
inline constexpr HRESULT MP_E_POSITION = ZEP_HR(0x80041200);
inline constexpr HRESULT MP_E_PORTREMOVE = ZEP_HR(0x80041205);
inline constexpr HRESULT MP_E_CONDUCTOR = ZEP_HR(0x80041208);
inline constexpr HRESULT MP_S_NOCOMMIT = ZEP_HR(0x00041206);

// Window messages between the song, the main frame and the plug-in windows.
// (0x0400 is the first private message number.)
inline constexpr UINT WM_SONG_POSITION = 0x0400 + 100;
inline constexpr UINT WM_DOC_NOTIFY = 0x0400 + 105;
inline constexpr UINT WM_DOC_DEFERRED = 0x0400 + 106;
inline constexpr UINT WM_AUDIO_STATUS = 0x0400 + 110;
inline constexpr UINT WM_INSTANCE_COMMANDLINE = 0x0400 + 111;
inline constexpr UINT WM_REMOTE_COMMAND = 0x0400 + 113;
inline constexpr UINT WM_DOC_COMMAND = 0x0400 + 114;
inline constexpr WPARAM DOC_NOTIFY_RECORD = 11;  // WM_DOC_NOTIFY: lParam is a task-memory tagMPNOTIFY

// The address of a song object: track, block and event handles.
struct MPOBJECTID {
  POSITION track;
  POSITION block;
  POSITION event;
};

// Track record of level 1.
struct _MPTRACKINFO {
  DWORD type;          // 2 MIDI, 4 audio
  DWORD flags;         // bit 0, bit 1 switch words; bit 2 current track
  IUnknown* attach;    // IMPInfoAttachment or null
  DWORD port;
  DWORD channel;
  DWORD reserved;
  LONG transpose;
  DWORD index;         // 0 = conductor track
  WCHAR* name;         // task memory or null
};

// Block record of level 2.
struct _MPBLOCKINFO {
  DWORD type;          // 2 normal, 4 link
  DWORD flags;         // bit 1 switch word, bit 2 selected
  IUnknown* attach;    // IMPValueAttachment (colour) or null
  DWORD reserved;
  int64_t start;
  int64_t end;
  _MPTIME_FORMAT format;
  POSITION linkTrack;
  POSITION linkBlock;
  WCHAR* name;         // task memory or null
};

// Event record of level 3 and of the event lists. Owns its data, path and attachment.
struct tagMPEVENT {
  DWORD kind;
  DWORD flags;         // bit 2 selected
  IUnknown* attach;    // IMPScoreAttachment or null
  DWORD port;
  DWORD channel;
  POSITION track;
  int64_t time;
  _MPTIME_FORMAT format;
  DWORD reserved;
  union {
    DWORD duration;    // channel kinds
    DWORD length;      // data kinds
    WCHAR* path;       // audio kind (task memory)
  };
  union {
    BYTE bytes[4];     // channel kinds
    BYTE* data;        // data kinds (task memory)
  };
  DWORD region[4];     // audio kind: the four words of the region
};
using MPEVENT = tagMPEVENT;

// Notification record.
struct tagMPNOTIFY {
  GUID kind;
  int64_t time;
  DWORD reserved[2];
  _MPTIME_FORMAT format;
  DWORD code;          // change code or value
  DWORD value;
  DWORD level;         // MPNOTIFY_CLOSED: the high half of the position whose low half is value
  MPOBJECTID first;
  MPOBJECTID second;
};
using MPNOTIFY = tagMPNOTIFY;

struct MPPORTINFO {
  DWORD port;
  GUID owner;
  WCHAR* name;         // task memory
};

struct MPPORTLIST {
  DWORD count;
  MPPORTINFO* entries; // one task-memory block
};

// Time slice handed to IMPClientMode::ProcessEvents.
struct EventRange {
  int64_t start;
  int64_t end;
  _MPTIME_FORMAT format;
  DWORD extension;
  DWORD occasions;
  DWORD value;
};

// A list of 32-bit values for IMPEventListLocal::SetFilter.
struct INTLIST {
  DWORD count;
  const int* values;
};

// ---- Song-value records that carry pointers: their size is their sizeof on this target. ----

// MPDATA_MIXERHOST: the sub-key, then eight words (w4 ... w11).
struct MPMIXERHOSTREC {
  GUID subKey;
  DWORD words[8];
};

// MPDATA_WINDOW: operation on a plug-in window of the song's manager.
struct MPWINDOWREC {
  const WCHAR* clsid;  // class-identifier text (registry form)
  DWORD operation;
  POSITION instance;   // in the song manager's list
  RECT* rect;          // null, or filled with the window's screen rectangle
};

// MPDATA_UNDOSTEP and MPDATA_UNDOSTEP2.
struct MPUNDOSTEPREC {
  DWORD operation;
  const WCHAR* name;
};

// MPDATA_REMOTESETUP: a task-memory copy of the remote-control set-up.
struct MPREMOTESETUPREC {
  DWORD kind;
  DWORD length;
  BYTE* data;
};

// MPDATA_KEYMESSAGE: a window message, field by field as the window layer's MSG.
struct MPKEYMESSAGEREC {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// Audio port summary of IMPMixerHost::GetPrimaryAudioPorts / GetSecondaryAudioPorts.
struct MPAUDIOPORTSUMMARY {
  DWORD one;           // 1
  WCHAR* name;         // task memory: the first port's name, or null
  DWORD three;         // 3
  DWORD count;
};

// Effect description of IMPMixerHost::GetEffectInfo.
struct MPEFFECTINFO {
  DWORD values[4];
  WCHAR* name;         // task memory, only when asked for
  DWORD fifth;
};

// One entry per audio port of MPAUDIOPORTBLOCK::ports, indexed by the port's number.
struct MPAUDIOPORTENTRY {
  DWORD ready;         // 1 when the port has both device strings
  DWORD number;
};

// The task-memory block of IMPAudioHost::GetAudioPortInfo and MPDATA_AUDIOPORTS.
struct MPAUDIOPORTBLOCK {
  DWORD one;           // 1
  WCHAR* name;         // the first primary port's name (task memory), or null
  DWORD three;         // 3
  DWORD count;
  DWORD sampleRate;
  DWORD audioWord;
  MPAUDIOPORTENTRY* ports;  // task memory, `count` entries
};

struct MPAUDIOPORTINFO {
  DWORD one;           // 1
  MPAUDIOPORTBLOCK* block;  // task memory
};

// Sizes of the song values whose records hold pointers.
inline constexpr DWORD MPDATA_NOTIFY_SIZE = sizeof(tagMPNOTIFY);
inline constexpr DWORD MPDATA_WINDOW_SIZE = sizeof(MPWINDOWREC);
inline constexpr DWORD MPDATA_UNDOSTEP_SIZE = sizeof(MPUNDOSTEPREC);
inline constexpr DWORD MPDATA_REMOTESETUP_SIZE = sizeof(MPREMOTESETUPREC);
inline constexpr DWORD MPDATA_KEYMESSAGE_SIZE = sizeof(MPKEYMESSAGEREC);
inline constexpr DWORD MPDATA_AUDIOPORTS_SIZE = sizeof(MPAUDIOPORTINFO);
inline constexpr DWORD MPDATA_MIXERDATA_SIZE = sizeof(void*);
inline constexpr DWORD MPDATA_PLUGSCAN_SIZE = sizeof(void*);
inline constexpr DWORD MPDATA_MIXERHOST_SIZE = sizeof(MPMIXERHOSTREC);
