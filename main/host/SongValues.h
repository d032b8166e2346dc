// The song's time base and global values as plug-ins see them: the time conversions of
// IMPTimeInfo and the GUID-keyed reads and writes of IMPClientInfo. The plug-in manager's
// interface slots call these; what needs the manager's instances or the application goes
// through ISongValueHost.
#pragma once

#include <string>

#include "interfaces/MPGuids.h"
#include "interfaces/MPHost.h"
#include "interfaces/MPTypes.h"

class CBrevanoDoc;

namespace zep::host {

// The sub-keys of MPDATA_MIXERHOST are declared with the other keys (interfaces/MPGuids.h).

// Records of the song values that carry pointers (their size is the 64-bit sizeof).
struct SongValueWindow {
  const WCHAR* classText;  // operation 1
  DWORD operation;         // 1 open, 2 activate, 4 close, 8 move
  POSITION instance;       // in the song manager's list
  RECT* rect;
};
struct SongValueUndoStep {
  DWORD operation;
  const WCHAR* name;
};
struct SongValueRemoteSetup {
  DWORD kind;
  DWORD length;
  void* data;  // task memory
};
// The window layer's message record (window, message, wParam, lParam, time, point).
struct SongValueKeyMessage {
  void* window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  LONG x, y;
};
static_assert(sizeof(SongValueKeyMessage) == 48);

struct SongValueTempo {
  int64_t time;
  DWORD tempo;  // beats per minute x 100
  DWORD unused;
};
struct SongValueMeter {
  int measure;
  DWORD numerator;
  DWORD power;
};
struct SongValueKey {
  int measure;
  DWORD accidentals;
  DWORD major;
};
struct SongValueLoop {
  int64_t start;
  int64_t end;
  DWORD format;
};
struct SongValuePosition {
  int64_t time;
  DWORD format;
  DWORD unused;
};
struct SongValuePortChannel {
  DWORD port;
  DWORD channel;
  DWORD values[4];
};
struct SongValueMixerHost {
  GUID subKey;
  DWORD w[8];  // w4 .. w11
};

// What the services need of the plug-in manager and of the application.
class ISongValueHost {
 public:
  virtual HRESULT GetMixerData(IUnknown** out) = 0;              // no reference added
  virtual HRESULT GetAudioPortInfo(void* out8) = 0;
  virtual HRESULT AudioClientCommand(int value) = 0;
  virtual HRESULT WindowCommand(SongValueWindow* record) = 0;
  // FALSE when a window has captured the mouse or the main frame did not handle the key.
  virtual BOOL TranslateKeyMessage(const SongValueKeyMessage* msg) = 0;
  // FALSE without an application; stores the application's profile copy of the thru words.
  virtual BOOL StoreThruProfile(const DWORD thru[3]) = 0;
  virtual std::string GetApplicationName() = 0;
  virtual std::string GetSongTitle() = 0;
  virtual std::string GetSongPathName() = 0;

 protected:
  ~ISongValueHost() = default;
};

class CSongValues {
 public:
  // Either may be null: no song, no manager.
  CSongValues(CBrevanoDoc* doc, ISongValueHost* host) : m_doc(doc), m_host(host) {}

  // IMPTimeInfo
  HRESULT ConvertTime(int64_t time, DWORD from, DWORD fromExt, int64_t* out, DWORD to, DWORD toExt) const;
  HRESULT TimeToPosition(int64_t time, DWORD format, DWORD ext, int* measure, int* beat, UINT* tick) const;
  HRESULT PositionToTime(int measure, int beat, UINT tick, int64_t* out, DWORD format, DWORD ext) const;
  HRESULT GetTimeBase(int kind, int* out) const;

  // IMPClientInfo
  HRESULT GetHostInfo(WCHAR** appName, DWORD* version) const;
  HRESULT GetSongNames(WCHAR** title, WCHAR** pathName) const;
  HRESULT GetData(REFGUID key, int64_t time, int64_t* nextTime, DWORD size, void* data) const;
  HRESULT SetData(REFGUID key, int64_t time, DWORD size, const void* data);

  // Record size a key takes, or 0 for a key not served.
  static DWORD KeySize(REFGUID key);

 private:
  // `stopAt`: a start's stop tick (0: none).
  HRESULT SetTransport(DWORD flags, int64_t stopAt);
  HRESULT SetMixerHost(const SongValueMixerHost* rec);
  int MeasureStep(int position, bool forward) const;

  CBrevanoDoc* m_doc;
  ISongValueHost* m_host;
};

}  // namespace zep::host

namespace zep::host {

// IMPTimeInfo over the song alone, for lists and callers that have no plug-in manager at hand.
// AddRef and Release count nothing: it lives as long as its owner.
class CSongTimeInfo : public IMPTimeInfo {
 public:
  explicit CSongTimeInfo(CBrevanoDoc* doc) : m_values(doc, nullptr) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP ConvertTime(int64_t time, DWORD from, DWORD fromExt, int64_t* out, DWORD to, DWORD toExt) override {
    return m_values.ConvertTime(time, from, fromExt, out, to, toExt);
  }
  STDMETHODIMP TimeToPosition(int64_t time, DWORD format, DWORD ext, int* measure, int* beat, UINT* tick) override {
    return m_values.TimeToPosition(time, format, ext, measure, beat, tick);
  }
  STDMETHODIMP PositionToTime(int measure, int beat, UINT tick, int64_t* out, DWORD format, DWORD ext) override {
    return m_values.PositionToTime(measure, beat, tick, out, format, ext);
  }
  STDMETHODIMP GetTimeBase(int kind, int* out) override { return m_values.GetTimeBase(kind, out); }

 private:
  CSongValues m_values;
};

}  // namespace zep::host
