// The command texts that songs carry in events of kind 0x40000, and the transport's "close
// all": a small command layer that plays WAVE files through the wave output. Only these forms
// run, whatever a song file or the clipboard holds:
//   "open <path>", "play <path>", "stop <path>", "close <path>" of a readable WAVE file,
//   "close all".
// Paths are used as given. Every other text is refused and runs nothing.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/win32/Types.h"

namespace zep::host {

inline constexpr DWORD COMMAND_OK = 0;
inline constexpr DWORD COMMAND_REFUSED = 1;   // not one of the layer's forms
inline constexpr DWORD COMMAND_FAILED = 2;    // a form of ours whose file or device failed

class CCommandText {
 public:
  CCommandText();
  ~CCommandText();
  CCommandText(const CCommandText&) = delete;
  CCommandText& operator=(const CCommandText&) = delete;

  // The program's layer (wave output device 0 unless set).
  static CCommandText& Default();
  void SetDevice(UINT device) { m_device = device; }

  DWORD Send(const std::string& text);
  void CloseAll();
  int OpenCount();
  bool IsPlaying(const std::string& path);
  // Number of played files whose output has run to its end.
  int FinishedCount() const { return m_finished.load(); }

 private:
  struct Sound;
  DWORD Open(const std::string& path, Sound** out);
  static void OnWaveDone(void*, UINT msg, DWORD_PTR instance, DWORD_PTR, DWORD_PTR);
  void CloseSound(Sound* s);

  std::mutex m_lock;
  std::map<std::string, std::unique_ptr<Sound>> m_sounds;
  UINT m_device = 0;
  std::atomic<int> m_finished{0};
};

}  // namespace zep::host
