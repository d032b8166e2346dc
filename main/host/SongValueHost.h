// The time and song-value interfaces a plug-in manager serves (IMPTimeInfo, IMPClientInfo),
// with what the services need of the manager, its instances' windows and the application.
#pragma once

#include <functional>
#include <string>

#include "main/host/SongValues.h"

class CPluginManager;

namespace zep::host {

// What the application and its main frame lend the services; the shell fills these in.
struct SongValueAppHooks {
  std::string applicationName = "Zep";
  // FALSE without a main frame, when the mouse is captured or the key is not a shortcut.
  std::function<BOOL(const SongValueKeyMessage*)> translateKey;
  // FALSE without an application; stores the profile copy of the thru words.
  std::function<BOOL(const DWORD thru[3])> storeThru;
  std::function<std::string(CBrevanoDoc*)> songTitle;
  std::function<std::string(CBrevanoDoc*)> songPathName;
};
void SetSongValueAppHooks(const SongValueAppHooks& hooks);

// The two interfaces as parts of a manager: their IUnknown is the manager's.
class CSongValueParts final : private ISongValueHost {
 public:
  explicit CSongValueParts(CPluginManager* manager);
  // &IMPTimeInfo or &IMPClientInfo for those identifiers, else null.
  void* Find(REFIID riid);

 private:
  template <class I>
  class Part : public I {
   public:
    explicit Part(CSongValueParts* owner) : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

   protected:
    CSongValueParts* m_owner;
  };
  class TimePart final : public Part<IMPTimeInfo> {
   public:
    using Part::Part;
    STDMETHODIMP ConvertTime(int64_t time, DWORD from, DWORD fromExt, int64_t* out, DWORD to, DWORD toExt) override;
    STDMETHODIMP TimeToPosition(int64_t time, DWORD format, DWORD ext, int* measure, int* beat, UINT* tick) override;
    STDMETHODIMP PositionToTime(int measure, int beat, UINT tick, int64_t* out, DWORD format, DWORD ext) override;
    STDMETHODIMP GetTimeBase(int kind, int* out) override;
  };
  class ClientPart final : public Part<IMPClientInfo> {
   public:
    using Part::Part;
    STDMETHODIMP GetHostInfo(WCHAR** appName, DWORD* version) override;
    STDMETHODIMP GetSongNames(WCHAR** title, WCHAR** pathName) override;
    STDMETHODIMP GetData(REFGUID key, int64_t time, int64_t* nextTime, DWORD size, void* data) override;
    STDMETHODIMP SetData(REFGUID key, int64_t time, DWORD size, const void* data) override;
  };

  CSongValues Values();
  HRESULT GetMixerData(IUnknown** out) override;
  HRESULT GetAudioPortInfo(void* out8) override;
  HRESULT AudioClientCommand(int value) override;
  HRESULT WindowCommand(SongValueWindow* record) override;
  BOOL TranslateKeyMessage(const SongValueKeyMessage* msg) override;
  BOOL StoreThruProfile(const DWORD thru[3]) override;
  std::string GetApplicationName() override;
  std::string GetSongTitle() override;
  std::string GetSongPathName() override;

  CPluginManager* m_manager;
  TimePart m_time{this};
  ClientPart m_client{this};
};

void DeleteSongValueParts(CSongValueParts* parts);

}  // namespace zep::host
