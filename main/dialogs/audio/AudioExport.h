// File > Export Audio and File > Mixdown: the dialogs, the writing of the WAVE file and the MP3
// encoding, with their messages; and the MP3 codecs the registry names.
#pragma once

#include <string>
#include <vector>

#include "interfaces/Mp3Codec.h"
#include "platform/win32/Export.h"
#include "platform/win32/Types.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class CBrevanoDoc;
class CWnd;

// The class named by the first subkey of HKEY_LOCAL_MACHINE `key`, created in process for `iid`;
// null when the key, the subkey or the class is missing.
void* CreateMp3Codec(const char* key, const IID& iid);

// One selected audio block: its wave file, where it starts in the song and the part of the file
// it plays (100-ns units).
struct ExportSegment {
  std::string path;
  LONGLONG start = 0;
  LONGLONG regionStart = 0, regionEnd = 0;
};

// Asks for the target (the encoder may be null) and writes the segments into it; an MP3 file is
// encoded from the sources' highest rate.
void RunExportAudio(CBrevanoDoc* song, const std::vector<ExportSegment>& segments, IMp3Encoder* encoder, CWnd* parent);
// Asks for the target and the measures, then plays them into it.
void RunMixdown(CBrevanoDoc* song, IMp3Encoder* encoder, CWnd* parent);

ZEP_PUBLIC_END(zep_dialogs)
