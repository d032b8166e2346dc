// The DMO side of the scanner: the system's own effects under the effects key, then every media
// object of the audio-effect category, each probed once for the channel layouts it takes.
#pragma once

#include "plugscan/ScanEntry.h"
#include "platform/dmo/MediaObject.h"

// Where each of the system's own effects registers its class id and display name.
inline constexpr char kMakerEffectsKey[] = "Software\\VELTRA\\FX";

class CDmoScanner {
 public:
  CDmoScanner() = default;
  CDmoScanner(const CDmoScanner&) = delete;
  CDmoScanner& operator=(const CDmoScanner&) = delete;
  virtual ~CDmoScanner() = default;

  virtual HRESULT Enumerate();
  // `other` must be 0: the only list is the DMO effects.
  virtual HRESULT GetCount(BOOL other, LONG* count);
  virtual HRESULT GetInfo(BOOL other, LONG index, tagAUDIOPLUGINFO* info, DWORD fields);
  virtual HRESULT ReadMakerEffects();
  virtual HRESULT EnumerateDmos();
  // Sets the entry's layout bits; FALSE when it takes none (the entry is then dropped).
  virtual BOOL ProbeEffect(CScanEntry* entry);
  virtual HRESULT TestMediaType(BOOL input, IMediaObject* object, DMO_MEDIA_TYPE* type, WORD formatTag,
                                WORD channels, BOOL testOnly);

 private:
  CScanEntryList m_list;
};
