// Ini files. A file is read as lines grouped by section and written back line for line, so
// comments, order and unknown lines survive every change. Lookups use the first section and
// the first key of a name.
#include "platform/win32/Profile.h"

#include "platform/win32/Error.h"
#include "platform/win32/File.h"
#include "platform/win32/Registry.h"
#include "platform/win32/internal/StoreFile.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool sameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  const char* ws = " \t\r\n";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

struct Section {
  std::string name;
  std::vector<std::string> lines;  // raw, without line ends
};

struct Ini {
  std::vector<std::string> preamble;  // lines before the first section
  std::vector<Section> sections;
  const char* eol = "\r\n";  // the file's own line end; new files get Windows' CR LF

  void parse(const std::string& text) {
    if (size_t nl = text.find('\n'); nl != std::string::npos && (nl == 0 || text[nl - 1] != '\r')) eol = "\n";
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pos = end + 1;
      std::string_view t = trim(line);
      if (!t.empty() && t[0] == '[') {
        std::string_view inner = t.substr(1);
        inner = inner.substr(0, inner.find(']'));
        Section section;
        section.name = std::string(trim(inner));
        sections.push_back(std::move(section));
        continue;
      }
      (sections.empty() ? preamble : sections.back().lines).push_back(std::move(line));
    }
  }

  std::string text() const {
    std::string out;
    for (auto& l : preamble) out += l + eol;
    for (auto& s : sections) {
      out += "[" + s.name + "]" + eol;
      for (auto& l : s.lines) out += l + eol;
    }
    return out;
  }

  Section* find(std::string_view name) {
    for (auto& s : sections)
      if (sameAscii(s.name, name)) return &s;
    return nullptr;
  }

  Section& findOrAdd(std::string_view name) {
    if (Section* s = find(name)) return *s;
    // Keep a blank line between sections, as WritePrivateProfileString writes them on Windows.
    auto& last = sections.empty() ? preamble : sections.back().lines;
    if (!last.empty() && !trim(last.back()).empty()) last.push_back("");
    sections.push_back(Section{std::string(name), {}});
    return sections.back();
  }
};

// A key line's name and value; false for comments and blank lines.
bool splitLine(std::string_view line, std::string_view* key, std::string_view* value) {
  std::string_view t = trim(line);
  if (t.empty() || t[0] == ';') return false;
  size_t eq = t.find('=');
  *key = trim(t.substr(0, eq));
  *value = eq == std::string_view::npos ? std::string_view() : trim(t.substr(eq + 1));
  return true;
}

int findKey(const Section& s, std::string_view key) {
  for (size_t i = 0; i < s.lines.size(); ++i) {
    std::string_view k, v;
    if (splitLine(s.lines[i], &k, &v) && sameAscii(k, key)) return static_cast<int>(i);
  }
  return -1;
}

std::string iniPath(LPCSTR file) {
  std::string p = zep::HostPath(file);
  if (!p.empty() && p.find('/') == std::string::npos) p = std::string(zep::RegistryUserFolder()) + "/" + p;
  return p;
}

Ini load(const std::string& path) {
  Ini ini;
  std::string text;
  if (zep::win32::readWholeFile(path, text)) ini.parse(text);
  return ini;
}

// Reads, changes and atomically replaces the file under its lock.
template <class F>
BOOL change(LPCSTR file, F f) {
  std::string path = iniPath(file);
  if (path.empty()) return FALSE;
  zep::win32::StoreLock lock(path);
  Ini ini = load(path);
  if (!f(ini)) return TRUE;  // nothing to change
  if (!zep::win32::replaceFile(path, ini.text())) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

DWORD copyString(std::string_view s, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  size_t n = std::min<size_t>(s.size(), size - 1);
  if (n) std::memcpy(buffer, s.data(), n);  // an empty view may have no data pointer
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

// Copies NUL-separated items ending in an extra NUL; a list that does not fit is cut and still
// ends in two NULs, and the result is then size - 2.
DWORD copyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  std::string all;
  for (auto& i : items) {
    all += i;
    all.push_back('\0');
  }
  if (all.size() + 1 <= size) {
    std::memcpy(buffer, all.data(), all.size());
    buffer[all.size()] = 0;
    if (all.empty() && size > 1) buffer[1] = 0;
    return static_cast<DWORD>(all.size());
  }
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, all.data(), size - 2);
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
  return v;
}

std::vector<std::string> listLines(const char* lines) {
  std::vector<std::string> out;
  for (const char* p = lines; *p; p += std::strlen(p) + 1) out.emplace_back(p);
  return out;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size, LPCSTR file) {
  if (!buffer || size == 0) return 0;
  std::string path = iniPath(file);
  Ini ini = path.empty() ? Ini() : load(path);
  if (!section) {
    std::vector<std::string> names;
    for (auto& s : ini.sections) names.push_back(s.name);
    return copyList(names, buffer, size);
  }
  Section* s = ini.find(section);
  if (!key) {
    std::vector<std::string> keys;
    if (s)
      for (auto& l : s->lines) {
        std::string_view k, v;
        if (splitLine(l, &k, &v)) keys.emplace_back(k);
      }
    return copyList(keys, buffer, size);
  }
  int i = s ? findKey(*s, key) : -1;
  if (i < 0) {
    std::string_view d = defaultValue ? std::string_view(defaultValue) : std::string_view();
    while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
    return copyString(d, buffer, size);
  }
  std::string_view k, v;
  splitLine(s->lines[static_cast<size_t>(i)], &k, &v);
  return copyString(unquote(v), buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  std::string path = iniPath(file);
  if (path.empty()) return static_cast<UINT>(defaultValue);
  Ini ini = load(path);
  Section* s = ini.find(section);
  int i = s ? findKey(*s, key) : -1;
  if (i < 0) return static_cast<UINT>(defaultValue);
  std::string_view k, v;
  splitLine(s->lines[static_cast<size_t>(i)], &k, &v);
  std::string text(unquote(v));
  const char* p = text.c_str();
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  uint32_t n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) n = n * 10 + static_cast<uint32_t>(*p - '0');
  return negative ? 0u - n : n;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section) {
    if (!key && !value) return TRUE;  // a request to flush: every write is already on disk
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return change(file, [&](Ini& ini) {
    if (!key) {
      for (auto it = ini.sections.begin(); it != ini.sections.end(); ++it)
        if (sameAscii(it->name, section)) {
          ini.sections.erase(it);
          return true;
        }
      return false;
    }
    if (!value) {
      Section* s = ini.find(section);
      int i = s ? findKey(*s, key) : -1;
      if (i < 0) return false;
      s->lines.erase(s->lines.begin() + i);
      return true;
    }
    Section& s = ini.findOrAdd(section);
    std::string line = std::string(key) + "=" + value;
    int i = findKey(s, key);
    if (i >= 0) {
      s.lines[static_cast<size_t>(i)] = line;
    } else {
      // After the section's last key, so trailing comments and blank lines stay last.
      size_t at = 0;
      for (size_t j = 0; j < s.lines.size(); ++j) {
        std::string_view k, v;
        if (splitLine(s.lines[j], &k, &v)) at = j + 1;
      }
      s.lines.insert(s.lines.begin() + static_cast<long>(at), line);
    }
    return true;
  });
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file) {
  if (!buffer || size == 0) return 0;
  std::string path = iniPath(file);
  Ini ini = path.empty() || !section ? Ini() : load(path);
  std::vector<std::string> lines;
  if (Section* s = section ? ini.find(section) : nullptr)
    for (auto& l : s->lines) {
      std::string_view t = trim(l), k, v;
      if (splitLine(l, &k, &v)) lines.emplace_back(t);
    }
  return copyList(lines, buffer, size);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR file) {
  return GetPrivateProfileStringA(nullptr, nullptr, nullptr, buffer, size, file);
}

BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR lines, LPCSTR file) {
  if (!section) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!lines) return WritePrivateProfileStringA(section, nullptr, nullptr, file);
  return change(file, [&](Ini& ini) {
    Section& s = ini.findOrAdd(section);
    s.lines = listLines(lines);
    return true;
  });
}
