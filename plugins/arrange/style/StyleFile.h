// A style file read whole: a one-track standard MIDI file whose markers cut it into a setup
// part and named sections, followed by chunks that give each section's channel tables. The
// image stays in memory so that sections can be turned into events later. A file may be
// stored scrambled; every length is checked against the bytes that are there.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/String.h"
#include "platform/afx/CriticalSection.h"
#include "plugins/arrange/style/StylePlayer.h"

namespace arrange {

// The 64 bytes a scrambled file is combined with, byte by byte.
extern const BYTE kStyleScramble[64];
// A ZV parameter change whose address has a known data size but whose length does not fit it.
bool IsBadParameterChange(const BYTE* data, size_t length);

class CStyleFile {
 public:
  struct Section {
    CString name;
    size_t offset;   // first event, after the marker's text
    DWORD length;    // song ticks, whole measures
  };

  CStyleFile() = default;
  ~CStyleFile();
  CStyleFile(const CStyleFile&) = delete;
  CStyleFile& operator=(const CStyleFile&) = delete;

  // Reads and checks the file; FALSE for a file that is missing, damaged or no style.
  BOOL Read(LPCTSTR path, int ticksPerQuarter);
  // The same over bytes already in memory (the path is kept as given).
  BOOL ReadImage(std::vector<BYTE> image, LPCTSTR path, int ticksPerQuarter);

  int GetSectionCount() const { return static_cast<int>(m_sections.size()); }
  CString GetSectionName(int index) const;
  DWORD GetSectionLength(int index) const;
  int CountMainSections() const;
  const Section* GetSection(int index) const;

  const CString& GetPath() const { return m_path; }
  const CString& GetStyleName() const { return m_styleName; }
  const BYTE* GetTempo() const { return m_tempo; }
  BYTE GetNumerator() const { return m_numerator; }
  BYTE GetDenominator() const { return m_denominator; }
  const BYTE* GetChannelMap() const { return m_channelMap; }
  const std::vector<BYTE>& GetImage() const { return m_image; }
  WORD GetDivision() const { return m_division; }
  size_t GetSetupStart() const { return m_setupStart; }
  size_t GetTrackEnd() const { return 22 + m_trackLength; }
  int GetTicksPerQuarter() const { return m_ticksPerQuarter; }

  // The channel table of source channel `channel` for the named section; FALSE when none.
  BOOL FindChannelTable(const CString& section, int channel, ChannelTable& out) const;
  // The events of the setup part (`setup`) or of a section into 16 lists by source channel,
  // with port, part (through the channel map) and the part's track filled.
  BOOL ExtractSetup(StyleEventList* lists, int port, const POSITION* partTracks) const;
  BOOL ExtractSection(int index, StyleEventList* lists, int port, const POSITION* partTracks) const;

 private:
  BOOL Check();
  BOOL ScanTrack();
  BOOL BuildChannelMap();

  CCriticalSection m_lock;
  CString m_path;
  std::vector<BYTE> m_image;
  CString m_styleName;
  BYTE m_numerator = 4, m_denominator = 2;
  BYTE m_tempo[3] = {0x07, 0xA1, 0x20};
  WORD m_division = 0;
  size_t m_trackLength = 0;
  size_t m_setupStart = 0;
  int m_ticksPerQuarter = 960;
  BYTE m_channelMap[16];
  std::vector<Section> m_sections;
};

// One channel message (status and two data bytes) or system exclusive message (0xF0 or 0xF7
// with its data) of pattern data, at `time` in song ticks, appended to the 16 lists by source
// channel as the readers keep it; FALSE when it is not kept (notes, messages that are dropped).
BOOL AppendPatternEvent(BYTE status, BYTE d1, BYTE d2, const BYTE* data, DWORD size, int64_t time, int port,
                        const BYTE* channelMap, const POSITION* partTracks, StyleEventList* lists);

// The setup-part extraction over a range of any data (the earlier sequencer's chunks).
BOOL ExtractSetupRange(const BYTE* data, size_t size, WORD division, size_t start, size_t end, int ticksPerQuarter,
                       const BYTE* channelMap, StyleEventList* lists, int port, const POSITION* partTracks);

}  // namespace arrange
