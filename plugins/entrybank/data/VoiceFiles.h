// Names in the device's voice and preset data files: fixed-size records whose name lies where
// the description ini ("VCE File" or "Preset" section and one section per bank) says, the bank
// found by its MSB and LSB. Offsets and counts are held to what the file holds.
#pragma once

#include "plugins/entrybank/data/VoiceItems.h"

#include <string>

#include "platform/win32/Types.h"

namespace entrybank {

// A voice file: bank records from "ReadStartPos", "VoiceNum" records of "VoiceDataSize" bytes.
std::string VoiceFileName(const std::string& descriptionIni, const std::string& voiceFile, BYTE msb, BYTE lsb,
                          BYTE program);
// A preset file: one block per bank, each three header lines (title, record size, record
// count) and its records.
std::string PresetFileName(const std::string& descriptionIni, const std::string& presetFile, BYTE msb, BYTE lsb,
                           BYTE program);

// The voice page's tree of a voice file (preset false) or a preset file: a folder per bank, a
// folder per category (and sub-category, when the records have one) in ascending order, the
// voices in file order. Records past the file, or past the 256 a program byte can address, are
// not listed.
void BuildVoiceFileTree(const std::string& descriptionIni, const std::string& dataFile, bool preset,
                        VoiceItemList* list);

// One header line of a preset block: ended by CR LF (the CR dropped; a lone LF stays in the
// line), at most 255 characters kept. False at the end of the data.
bool ReadPresetLine(const std::string& data, size_t* at, std::string* line);
// A preset block's header at *at: the record size and count, the count held to the records
// the data holds; *at moves to the first record. False when the header is not all there.
bool ReadPresetHeader(const std::string& data, size_t* at, long* recordSize, long* recordCount);

}  // namespace entrybank
