// The host-side object the user interface works with for one loaded VST 2 effect: parameters
// and their texts, programs and their names, the plug-in's editor, the requests the module
// passes on, and program and bank files. Reaches the effect only through its module.
#pragma once

#include <cstdint>
#include <vector>

#include "main/host/vst/VstModule.h"
#include "platform/afx/List.h"
#include "platform/afx/String.h"
#include "platform/afx/ui/Messages.h"
#include "platform/vst/Aeffect.h"
#include "platform/win32/Error.h"
#include "platform/win32/Types.h"

namespace zep::vsthost {
class PresetWriter;
class PresetReader;
}  // namespace zep::vsthost

// Posted to the owner window when the program or its name changed; sent (wParam width,
// lParam height) when the plug-in asks to resize its editor.
inline constexpr UINT WM_VST_PARAMSCHANGED = WM_USER + 15;
inline constexpr UINT WM_VST_SIZEWINDOW = WM_USER + 16;

struct VstPresetHeader {
  int32_t chunkMagic;
  int32_t byteSize;
  int32_t fxMagic;
  int32_t version;
  int32_t fxID;
  int32_t fxVersion;
};

class CVstPlugin : public CVstModuleOwner {
 public:
  using PresetWriter = zep::vsthost::PresetWriter;
  using PresetReader = zep::vsthost::PresetReader;

  CVstPlugin() = default;
  CVstPlugin(const CVstPlugin&) = delete;
  CVstPlugin& operator=(const CVstPlugin&) = delete;

  virtual ~CVstPlugin();
  virtual void Attach(CVstModule* module);
  virtual HRESULT SetMains(BOOL on);
  virtual BOOL IsMainsOn() const;
  virtual BOOL HasEditor();
  virtual HRESULT SetKnobMode(int32_t mode);
  virtual int32_t GetInitialDelay();
  virtual void Reserved1() {}
  virtual void Reserved2() {}
  virtual BOOL NeedsIdle();
  virtual void EditIdle();
  virtual HRESULT EditOpen(void* parentWindow);
  virtual HRESULT EditClose();
  virtual HRESULT EditGetRect(zep::vst::ERect** rectOut);
  virtual BOOL KeysRequired();
  virtual BOOL EditKeyDown(const zep::vst::VstKeyCode* key);
  virtual BOOL EditKeyUp(const zep::vst::VstKeyCode* key);
  virtual int32_t GetNumPrograms();
  virtual int32_t GetProgramNames(CStringList& list);
  virtual void SetProgramNameAt(int32_t index, LPCSTR name);
  virtual void GetProgramNameAt(int32_t index, CString& nameOut);
  virtual void SetCurrentProgramName(LPCSTR name);
  virtual void GetCurrentProgramName(CString& nameOut);
  virtual void SetProgram(int32_t index);
  virtual int32_t GetProgram();
  virtual int32_t GetNumParams();
  virtual HRESULT SetParameter(int32_t index, float value);
  virtual float GetParameter(int32_t index);
  virtual CString GetParamName(int32_t index);
  virtual CString GetParamDisplay(int32_t index);
  virtual CString GetParamLabel(int32_t index);
  // Both report their outcome; a failed save leaves the old file as it was.
  virtual HRESULT SaveFile(LPCSTR path, BOOL isBank);
  virtual HRESULT LoadFile(LPCSTR path, BOOL isBank);
  HRESULT HostCallback(int32_t opcode, int32_t index, intptr_t value, void* ptr, float floatValue,
                       intptr_t* out) override;
  virtual BOOL RefreshProgramNames(BOOL quick);
  virtual void SetCachedProgramName(int32_t index, LPCSTR name);
  virtual void PostParamsChanged();
  virtual zep::vst::AEffect* GetEffect();
  virtual int32_t GetUniqueId();
  virtual BOOL HasProgramChunks();

  virtual HRESULT SaveBank(PresetWriter& ar);
  virtual HRESULT SaveBankChunk(PresetWriter& ar);
  virtual HRESULT SaveBankRegular(PresetWriter& ar);
  virtual HRESULT SaveProgram(PresetWriter& ar, int32_t index);
  virtual HRESULT SaveProgramChunk(PresetWriter& ar, int32_t index);
  virtual HRESULT SaveProgramRegular(PresetWriter& ar, int32_t index);
  virtual HRESULT LoadAny(PresetReader& ar);
  virtual HRESULT LoadBankChunk(PresetReader& ar, BOOL readHeader);
  virtual HRESULT LoadBankRegular(PresetReader& ar, BOOL readHeader);
  virtual HRESULT LoadProgramChunk(PresetReader& ar, int32_t program, BOOL readHeader);
  virtual HRESULT LoadProgramRegular(PresetReader& ar, int32_t program, BOOL readHeader);
  virtual void WriteHeader(PresetWriter& ar, const VstPresetHeader& header);
  virtual BOOL ReadHeader(PresetReader& ar, VstPresetHeader& header);

  virtual intptr_t OnGetTime() { return 0; }
  virtual intptr_t OnProcessEvents(void*) { return 0; }
  virtual void OnIdle() { EditIdle(); }
  virtual void OnNeedIdle() {}
  virtual intptr_t SizeWindow(int32_t width, int32_t height);
  virtual intptr_t OnInputLatency() { return 0; }
  virtual intptr_t OnOutputLatency() { return 0; }
  virtual intptr_t CanDo(const char* text);
  virtual void OnUpdateDisplay() { GetProgram(); }

  void SetOwnerWindow(HWND window) { m_ownerWindow = window; }
  CVstModule* GetModule() const { return m_module; }

 private:
  HRESULT Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt, intptr_t* out);
  intptr_t Ask(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
  bool HasModule() const;
  HRESULT ReadChecked(PresetReader& ar, int32_t fxMagic, BOOL readHeader);

  CVstModule* m_module = nullptr;
  HWND m_ownerWindow = nullptr;
  int32_t m_currentProgram = 0;
  CStringList m_programNames{10};
  int32_t m_id = 0;
  BOOL m_mainsOn = FALSE;
  bool m_inEditIdle = false;
};

namespace zep::vsthost {

// Bytes of a preset file in the making; big-endian fields.
class PresetWriter {
 public:
  void Int(int32_t v);
  void Float(float v);
  void Bytes(const void* data, size_t size);
  void Zeros(size_t size);
  const std::vector<uint8_t>& Data() const { return m_data; }

 private:
  std::vector<uint8_t> m_data;
};

// Bytes of a preset file being read; every read fails past the end instead of reading on.
class PresetReader {
 public:
  PresetReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Int(int32_t& v);
  bool Float(float& v);
  bool Bytes(void* out, size_t size);
  bool Skip(size_t size);
  size_t Left() const { return m_size - m_pos; }
  const uint8_t* Here() const { return m_data + m_pos; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

inline constexpr int32_t kCcnK = zep::vst::FourCC('C', 'c', 'n', 'K');
inline constexpr int32_t kFxCk = zep::vst::FourCC('F', 'x', 'C', 'k');
inline constexpr int32_t kFPCh = zep::vst::FourCC('F', 'P', 'C', 'h');
inline constexpr int32_t kFxBk = zep::vst::FourCC('F', 'x', 'B', 'k');
inline constexpr int32_t kFBCh = zep::vst::FourCC('F', 'B', 'C', 'h');

// Walks a whole preset file without touching the plug-in: S_OK when every record, count and
// chunk size fits the bytes and the file belongs to uniqueId; kPresetEndsEarly when the bytes end
// before the records they announce, E_FAIL for a foreign or damaged record.
inline constexpr HRESULT kPresetEndsEarly = HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
HRESULT CheckPresetFile(const uint8_t* data, size_t size, int32_t uniqueId);

// Writes the bytes beside `path` and renames them over it once complete, with the old file's
// mode: a failure leaves the old file as it was.
enum class ReplaceResult { kDone, kCannotCreate, kWriteFailed };
ReplaceResult WriteFileReplacing(const char* path, const std::vector<uint8_t>& bytes);
// A whole preset file (256 MB at most); false when it cannot be read.
bool ReadPresetBytes(const char* path, std::vector<uint8_t>* bytes);

}  // namespace zep::vsthost
