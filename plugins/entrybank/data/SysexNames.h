// Names of system exclusive messages from the device's preset file (".tpm": the dump format's
// header and the blocks of named entries) and from "Sysex.ini" (sections keyed by the
// message's leading bytes). The data begins with the manufacturer ID and ends with F7.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/Types.h"

namespace entrybank {

// A text file read line by line (255 characters a line at most; a longer line reads as
// several): sections found by name, keys found from where the last find left off.
class CIniTextReader {
 public:
  CIniTextReader() = default;
  CIniTextReader(const CIniTextReader&) = delete;  // the lines are views into its own text
  CIniTextReader& operator=(const CIniTextReader&) = delete;
  bool Open(const std::string& path);
  void Load(const std::string& text);
  bool FindSection(const std::string& name, bool fromStart);
  bool Value(const std::string& key, std::string* out);
  bool Number(const std::string& key, long* out);
  size_t Tell() const { return m_line; }
  void Seek(size_t line) { m_line = line; }

 private:
  // The file's text once, its lines as views into it.
  std::string m_text;
  std::vector<std::string_view> m_lines;
  size_t m_line = 0;
};

// Tab- and comma-separated tokens of a text (each cut at 255 characters).
std::vector<std::string> Tokens(const std::string& text);
std::string FirstToken(const std::string& text);
// The event bytes from `start` against the text's hexadecimal pairs: -1, 0 or 1; -1 when the
// event ends first, 0 for a text of fewer than two characters.
int CompareHex(const std::string& text, const BYTE* data, size_t length, size_t start);

class CSysexFormatFile {
 public:
  explicit CSysexFormatFile(const std::string& path) : m_path(path) {}
  std::string Name(const BYTE* data, size_t length);

 private:
  bool MatchHeader(CIniTextReader& r, const BYTE* data, size_t length, size_t* headerLength);
  std::string MatchBlocks(CIniTextReader& r, const BYTE* data, size_t length, size_t headerLength);
  std::string m_path;
};

// Whether an entry's bytes, each raised by an offset within its byte's range, equal the event
// after its header: decided byte by byte, in one pass.
bool RangeMatch(const std::string& entry, const std::string& lowOffsets, const std::string& highOffsets,
                const BYTE* data, size_t length, size_t start);

// Reads the current profile file, which the caller has set to the device's Sysex.ini.
std::string SysexIniName(const BYTE* data, size_t length);

}  // namespace entrybank
