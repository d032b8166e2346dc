// Writes style files: the one-track MIDI image with its "SFF1" and "SInt" markers, one marker
// per section, and the chunks of channel tables after the track. The style library's
// generator writes the shipped styles with it, and the tests build their files with it.
#pragma once

#include <string>
#include <vector>

#include "plugins/arrange/style/StylePlayer.h"

namespace arrange {

struct StyleNote {
  DWORD time;      // file ticks from the section's start
  BYTE channel;
  BYTE note;
  BYTE velocity;
  DWORD length;    // file ticks; 0 leaves the note without its note-off
};

struct StyleMessage {
  DWORD time;
  std::vector<BYTE> bytes;  // a channel message, or F0 ... F7
};

struct StyleSectionSpec {
  std::string name;
  DWORD length;  // file ticks (the section marker after it stands there)
  std::vector<StyleNote> notes;
  std::vector<StyleMessage> messages;
};

struct StyleTableSpec {
  std::vector<std::string> sections;  // the names the tables apply to
  std::vector<ChannelTable> tables;   // source channel, destination and the rules
};

struct StyleSpec {
  WORD division = 960;
  std::string name = "Style";
  BYTE numerator = 4, denominator = 2;
  DWORD tempo = 500000;
  std::vector<StyleMessage> setup;
  std::vector<StyleSectionSpec> sections;
  std::vector<StyleTableSpec> tables;
};

// The file's bytes; with `scramble` combined with the reader's table.
std::vector<BYTE> WriteStyleFile(const StyleSpec& spec, bool scramble = false);
// A channel table body as stored in a "Ctab" chunk.
std::vector<BYTE> ChannelTableBody(const ChannelTable& t);
// A channel table that plays on every chord, written on C major.
ChannelTable OpenTable(BYTE source, BYTE destination, BYTE rule, BYTE table);

}  // namespace arrange
