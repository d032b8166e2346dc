// The wave folder and the free-name rule for audio files, apart from the song formats so that
// the transport's recorders can use them below the song files.
#pragma once

#include <string>

#include "platform/win32/Types.h"

// The folder receiving wave files taken out of song files: the audio recording folder when one
// is set, else the program's folder followed by "Temp\".
void SetAudioRecordFolder(const std::string& folder);
std::string GetWaveFolder();
BOOL EnsureWaveFolder();
// The free name for a new audio file in `folder`: the name itself ("Untitled.wav" when empty,
// ".wav" added without an extension), else stem + "_<counter>", else stem + the next numbers;
// `counter` keeps the last number tried. FALSE for an empty folder or when the numbers run out.
BOOL MakeAudioRecordPath(const std::string& folder, const std::string& name, std::string* path, UINT* counter);
// A free path in the wave folder for the file name of `stored`: ".wav" added without an extension, a
// number appended while a file of that name exists.
HRESULT MakeWaveFolderPath(const std::string& stored, std::string* path);
