// The file-backed registry. Each hive is a tree of keys held in memory and mirrored by one
// REGEDIT4 text file (UTF-8). Every operation first checks whether the file changed and
// re-reads it; every change takes the hive's lock file, re-reads, applies the change and
// replaces the file, so concurrent processes see each other's changes and lose none. Inside a
// write batch the changes are kept as a list and the file is replaced once at its end.
#include "platform/win32/Registry.h"
#include "platform/win32/RegistryBatch.h"
#include "platform/win32/RegistryNames.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/internal/StoreFile.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using zep::win32::FileStamp;
using Bytes = std::vector<BYTE>;

// ---- names ----

char16_t foldChar(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c + 32;
  if (c < 0xC0) return c;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F) || (c >= 0xFF21 && c <= 0xFF3A))
    return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

std::u16string fold(std::u16string_view s) {
  std::u16string r(s);
  for (auto& c : r) c = foldChar(c);
  return r;
}

bool sameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldChar(a[i]) != foldChar(b[i])) return false;
  return true;
}

std::vector<std::u16string> splitPath(std::u16string_view s) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(u'\\', start);
    if (end == std::u16string_view::npos) end = s.size();
    if (end > start) parts.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// ---- the tree ----

bool isStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

struct Value {
  std::u16string name;
  DWORD type;
  Bytes data;  // strings as UTF-16LE with their terminating NUL
};

struct Key {
  std::u16string name;
  std::vector<Value> values;                           // creation order
  std::map<std::u16string, std::unique_ptr<Key>> keys;  // by folded name

  Value* findValue(std::u16string_view n) {
    for (auto& v : values)
      if (sameName(v.name, n)) return &v;
    return nullptr;
  }
  Key* child(std::u16string_view n) {
    auto it = keys.find(fold(n));
    return it == keys.end() ? nullptr : it->second.get();
  }
  Key* addChild(const std::u16string& n) {
    auto& slot = keys[fold(n)];
    if (!slot) {
      slot = std::make_unique<Key>();
      slot->name = n;
    }
    return slot.get();
  }
};

// ---- REGEDIT4 text ----

std::string utf8(std::u16string_view s) { return zep::Utf16ToUtf8(s); }

std::string quote(std::string_view s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r.push_back('\\');
    r.push_back(c);
  }
  r.push_back('"');
  return r;
}

// A REG_SZ that reads back the same from the quoted form: one final NUL, no control characters.
bool plainString(const Value& v, std::u16string* text) {
  if (v.type != REG_SZ || v.data.size() % 2 != 0 || v.data.size() < 2) return false;
  std::u16string s(v.data.size() / 2, u'\0');
  std::memcpy(s.data(), v.data.data(), v.data.size());
  if (s.back() != 0) return false;
  s.pop_back();
  for (char16_t c : s)
    if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF)) return false;
  *text = s;
  return true;
}

void writeKey(std::string& out, const Key& k, const std::string& path) {
  out += "\n[" + path + "]\n";
  for (const auto& v : k.values) {
    out += v.name.empty() ? std::string("@") : quote(utf8(v.name));
    out += '=';
    std::u16string text;
    char buf[32];
    if (plainString(v, &text)) {
      out += quote(utf8(text));
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
      DWORD d = static_cast<DWORD>(v.data[0]) | static_cast<DWORD>(v.data[1]) << 8 |
                static_cast<DWORD>(v.data[2]) << 16 | static_cast<DWORD>(v.data[3]) << 24;
      std::snprintf(buf, sizeof buf, "dword:%08x", d);
      out += buf;
    } else {
      if (v.type == REG_BINARY) {
        out += "hex:";
      } else {
        std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        out += buf;
      }
      for (size_t i = 0; i < v.data.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", v.data[i]);
        out += buf;
      }
    }
    out += '\n';
  }
  for (const auto& [folded, child] : k.keys) writeKey(out, *child, path + "\\" + utf8(child->name));
}

std::string serialize(const Key& root, const char* rootName) {
  std::string out = "REGEDIT4\n";
  for (const auto& [folded, child] : root.keys) writeKey(out, *child, std::string(rootName) + "\\" + utf8(child->name));
  return out;
}

// Reads a quoted string starting at s[i] == '"'; leaves i after the closing quote.
bool unquote(const std::string& s, size_t& i, std::string& out) {
  if (i >= s.size() || s[i] != '"') return false;
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      out.push_back(s[++i]);
    } else if (s[i] == '"') {
      ++i;
      return true;
    } else {
      out.push_back(s[i]);
    }
  }
  return false;
}

Bytes stringBytes(std::u16string s) {
  s.push_back(u'\0');
  Bytes b(s.size() * 2);
  std::memcpy(b.data(), s.data(), b.size());
  return b;
}

bool parseValue(const std::string& line, Value& v) {
  size_t i = 0;
  std::string name;
  if (line[0] == '@') {
    i = 1;
  } else if (!unquote(line, i, name)) {
    return false;
  }
  if (i >= line.size() || line[i] != '=') return false;
  ++i;
  v.name = zep::Utf8ToUtf16(name);
  std::string rest = line.substr(i);
  if (!rest.empty() && rest[0] == '"') {
    size_t j = 0;
    std::string text;
    if (!unquote(rest, j, text)) return false;
    v.type = REG_SZ;
    v.data = stringBytes(zep::Utf8ToUtf16(text));
    return true;
  }
  if (rest.rfind("dword:", 0) == 0) {
    DWORD d = static_cast<DWORD>(std::strtoul(rest.c_str() + 6, nullptr, 16));
    v.type = REG_DWORD;
    v.data = {BYTE(d), BYTE(d >> 8), BYTE(d >> 16), BYTE(d >> 24)};
    return true;
  }
  size_t colon = rest.find(':');
  if (rest.rfind("hex", 0) != 0 || colon == std::string::npos) return false;
  v.type = REG_BINARY;
  if (rest[3] == '(') v.type = static_cast<DWORD>(std::strtoul(rest.c_str() + 4, nullptr, 16));
  v.data.clear();
  for (size_t k = colon + 1; k < rest.size();) {
    while (k < rest.size() && (rest[k] == ',' || rest[k] == ' ')) ++k;
    if (k >= rest.size()) break;
    char* end;
    unsigned long b = std::strtoul(rest.c_str() + k, &end, 16);
    if (end == rest.c_str() + k) return false;
    v.data.push_back(static_cast<BYTE>(b));
    k = static_cast<size_t>(end - rest.c_str());
  }
  return true;
}

// Unreadable lines are skipped so that one bad line never costs the rest of the hive.
std::unique_ptr<Key> parse(const std::string& text) {
  auto root = std::make_unique<Key>();
  Key* current = nullptr;
  size_t pos = 0;
  std::string pending;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!pending.empty()) {
      size_t s = line.find_first_not_of(" \t");
      line = pending + (s == std::string::npos ? std::string() : line.substr(s));
      pending.clear();
    }
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.rfind(']');
      // A key name with a NUL could not be opened by the name enumeration gives: the name
      // up to the NUL names another key (an empty one the parent itself), so walkers loop.
      if (close == std::string::npos || line.find('\0') < close) {
        current = nullptr;
        continue;
      }
      auto parts = splitPath(zep::Utf8ToUtf16(line.substr(1, close - 1)));
      current = parts.empty() ? nullptr : root.get();
      for (size_t i = 1; current && i < parts.size(); ++i) current = current->addChild(parts[i]);
      if (current == root.get()) current = nullptr;
      continue;
    }
    if (line.back() == '\\' && line.find("hex") != std::string::npos) {
      line.pop_back();
      pending = line;
      continue;
    }
    Value v;
    if (!current || !parseValue(line, v)) continue;
    if (Value* old = current->findValue(v.name))
      *old = std::move(v);
    else
      current->values.push_back(std::move(v));
  }
  return root;
}

// ---- hives ----

std::string folderOfThisLibrary() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&folderOfThisLibrary), &info) && info.dli_fname) {
    std::string p = info.dli_fname;
    size_t slash = p.find_last_of('/');
    if (slash != std::string::npos) return p.substr(0, slash);
  }
  return ".";
}

std::string machineFolder() {
  if (const char* d = std::getenv("ZEP_REGISTRY_DIR"); d && *d) return d;
  return folderOfThisLibrary() + "/registry";
}

std::string userFolder() {
  if (const char* d = std::getenv("ZEP_REGISTRY_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/zep";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.config/zep";
}

using Change = std::function<LSTATUS(Key& root)>;

struct Hive {
  const char* rootName;
  std::string path;
  std::unique_ptr<Key> root = std::make_unique<Key>();
  FileStamp stamp;
  bool loaded = false;
  std::string text;             // the file as last read or written
  std::vector<Change> pending;  // made in a batch, not in the file yet

  // The tree as the file has it, with the pending changes over it.
  void refresh() {
    FileStamp now = zep::win32::stampOf(path);
    if (loaded && now == stamp) return;
    text.clear();
    if (now.exists && zep::win32::readWholeFile(path, text))
      root = parse(text);
    else
      root = std::make_unique<Key>();
    stamp = now;
    loaded = true;
    for (const Change& change : pending) change(*root);  // one the file no longer allows drops out
  }

  // Writes the tree under the hive's lock, re-read first, unless the file already holds it;
  // false (errno set) when it could not.
  bool write() {
    zep::win32::StoreLock fileLock(path);
    refresh();
    std::string now = serialize(*root, rootName);
    if (now != text || !stamp.exists) {
      if (!zep::win32::replaceFile(path, now)) return false;
      stamp = zep::win32::stampOf(path);
      text = std::move(now);
    }
    pending.clear();
    return true;
  }
};

enum HiveId { kMachine = 0, kUser = 1 };

struct Registry {
  std::mutex lock;
  Hive hives[2];
  int batches = 0;  // write batches open
  Registry() {
    hives[kMachine].rootName = "HKEY_LOCAL_MACHINE";
    hives[kMachine].path = machineFolder() + "/machine.reg";
    hives[kUser].rootName = "HKEY_CURRENT_USER";
    hives[kUser].path = userFolder() + "/user.reg";
  }
};

Registry& reg() {
  static auto* r = new Registry;
  return *r;
}

LSTATUS writeError(int e) { return e == EACCES || e == EPERM || e == EROFS ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE; }

// Applies a change to a hive under its lock file, then replaces the file; inside a write batch
// the change is applied in memory and kept for the batch's end.
LSTATUS modify(HiveId id, Change change) {
  Hive& h = reg().hives[id];
  if (reg().batches > 0) {
    h.refresh();
    LSTATUS rc = change(*h.root);
    if (rc == ERROR_SUCCESS) h.pending.push_back(std::move(change));
    return rc;
  }
  zep::win32::StoreLock fileLock(h.path);
  h.refresh();
  LSTATUS rc = change(*h.root);
  if (rc != ERROR_SUCCESS) return rc;
  std::string text = serialize(*h.root, h.rootName);
  if (!zep::win32::replaceFile(h.path, text)) {
    int e = errno;
    h.loaded = false;  // the change did not reach the file: forget it
    return writeError(e);
  }
  h.stamp = zep::win32::stampOf(h.path);
  h.text = std::move(text);
  return ERROR_SUCCESS;
}

// ---- open keys ----

const std::u16string kSoftware = u"Software", kClasses = u"Classes";

struct OpenKey {
  bool classes;  // a key of HKEY_CLASSES_ROOT: path is below Software\Classes of both hives
  HiveId hive;
  std::vector<std::u16string> path;
};

std::unordered_set<const OpenKey*> g_openKeys;  // guarded by reg().lock

std::optional<OpenKey> resolveHandle(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return OpenKey{false, kMachine, {}};
  if (key == HKEY_CURRENT_USER) return OpenKey{false, kUser, {}};
  if (key == HKEY_CLASSES_ROOT) return OpenKey{true, kMachine, {}};
  auto* k = reinterpret_cast<const OpenKey*>(key);
  if (!g_openKeys.count(k)) return std::nullopt;
  return *k;
}

std::vector<std::u16string> fullPath(const OpenKey& k) {
  if (!k.classes) return k.path;
  std::vector<std::u16string> p{kSoftware, kClasses};
  p.insert(p.end(), k.path.begin(), k.path.end());
  return p;
}

Key* walk(HiveId hive, const std::vector<std::u16string>& path, size_t depth) {
  Key* k = reg().hives[hive].root.get();
  for (size_t i = 0; k && i < depth; ++i) k = k->child(path[i]);
  return k;
}

Key* find(HiveId hive, const std::vector<std::u16string>& path) { return walk(hive, path, path.size()); }

// The hives a key is looked up in, in order: a classes key is the user's first.
struct HiveList {
  HiveId ids[2];
  int count;
  const HiveId* begin() const { return ids; }
  const HiveId* end() const { return ids + count; }
};

HiveList readOrder(const OpenKey& k) {
  return k.classes ? HiveList{{kUser, kMachine}, 2} : HiveList{{k.hive, k.hive}, 1};
}

// The node that reads of a key see: for a classes key the user's one first.
Key* readNode(const OpenKey& k, HiveId* where = nullptr) {
  auto p = fullPath(k);
  for (HiveId h : readOrder(k)) {
    if (Key* n = find(h, p)) {
      if (where) *where = h;
      return n;
    }
  }
  return nullptr;
}

void refreshAll(const OpenKey& k) {
  if (k.classes) {
    reg().hives[kUser].refresh();
    reg().hives[kMachine].refresh();
  } else {
    reg().hives[k.hive].refresh();
  }
}

// Which hive a change to a classes key goes to: the user's when the key (or, for a new key,
// its nearest existing ancestor) lives only there; the machine's otherwise.
HiveId writeHive(const OpenKey& k) {
  if (!k.classes) return k.hive;
  auto p = fullPath(k);
  for (size_t depth = p.size();; --depth) {
    bool user = walk(kUser, p, depth) != nullptr, machine = walk(kMachine, p, depth) != nullptr;
    if (user || machine) return (user && (!machine || depth == p.size())) ? kUser : kMachine;
    if (depth == 0) return kMachine;
  }
}

HKEY newHandle(OpenKey k) {
  auto* h = new OpenKey(std::move(k));
  g_openKeys.insert(h);
  return reinterpret_cast<HKEY>(h);
}

// ---- the operations, on UTF-16 names and data ----

LSTATUS openKey(HKEY key, const std::u16string* sub, bool create, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard g(reg().lock);
  auto base = resolveHandle(key);
  if (!base) return ERROR_INVALID_HANDLE;
  refreshAll(*base);
  if (!base->path.empty() && !readNode(*base)) return ERROR_KEY_DELETED;
  OpenKey k = *base;
  if (sub)
    for (auto& part : splitPath(*sub)) k.path.push_back(part);
  if (readNode(k)) {
    if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
    *result = newHandle(std::move(k));
    return ERROR_SUCCESS;
  }
  if (!create) return ERROR_FILE_NOT_FOUND;
  HiveId hive = writeHive(k);
  auto path = fullPath(k);
  LSTATUS rc = modify(hive, [path](Key& root) {
    Key* n = &root;
    for (auto& part : path) n = n->addChild(part);
    return ERROR_SUCCESS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  k.hive = hive;
  if (disposition) *disposition = REG_CREATED_NEW_KEY;
  *result = newHandle(std::move(k));
  return ERROR_SUCCESS;
}

void normalizeString(DWORD type, Bytes& data) {
  if (!isStringType(type)) return;
  if (data.size() % 2) data.push_back(0);
  auto endsWithNul = [&](size_t fromEnd) {
    return data.size() >= 2 * fromEnd && data[data.size() - 2 * fromEnd] == 0 && data[data.size() - 2 * fromEnd + 1] == 0;
  };
  if (!endsWithNul(1)) data.insert(data.end(), {0, 0});
  if (type == REG_MULTI_SZ && data.size() > 2 && !endsWithNul(2)) data.insert(data.end(), {0, 0});
}

LSTATUS setValue(HKEY key, const std::u16string& name, DWORD type, Bytes data) {
  std::lock_guard g(reg().lock);
  auto k = resolveHandle(key);
  if (!k) return ERROR_INVALID_HANDLE;
  refreshAll(*k);
  if (!readNode(*k)) return ERROR_KEY_DELETED;
  normalizeString(type, data);
  HiveId hive = writeHive(*k);
  auto path = fullPath(*k);
  return modify(hive, [hive, path, name, type, data = std::move(data)](Key&) -> LSTATUS {
    Key* n = find(hive, path);
    if (!n) return ERROR_KEY_DELETED;
    if (Value* v = n->findValue(name)) {
      v->type = type;
      v->data = data;
    } else {
      n->values.push_back(Value{name, type, data});
    }
    return ERROR_SUCCESS;
  });
}

LSTATUS queryValue(HKEY key, const std::u16string& name, DWORD* type, Bytes* data) {
  std::lock_guard g(reg().lock);
  auto k = resolveHandle(key);
  if (!k) return ERROR_INVALID_HANDLE;
  refreshAll(*k);
  Key* n = readNode(*k);
  if (!n) return k->path.empty() ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
  Value* v = n->findValue(name);
  if (!v) return ERROR_FILE_NOT_FOUND;
  *type = v->type;
  *data = v->data;
  return ERROR_SUCCESS;
}

LSTATUS deleteValue(HKEY key, const std::u16string& name) {
  std::lock_guard g(reg().lock);
  auto k = resolveHandle(key);
  if (!k) return ERROR_INVALID_HANDLE;
  refreshAll(*k);
  HiveId hive;
  if (!readNode(*k, &hive)) return ERROR_KEY_DELETED;
  auto path = fullPath(*k);
  return modify(hive, [hive, path, name](Key&) -> LSTATUS {
    Key* n = find(hive, path);
    if (!n) return ERROR_KEY_DELETED;
    auto it = std::find_if(n->values.begin(), n->values.end(), [&](const Value& v) { return sameName(v.name, name); });
    if (it == n->values.end()) return ERROR_FILE_NOT_FOUND;
    n->values.erase(it);
    return ERROR_SUCCESS;
  });
}

LSTATUS deleteKey(HKEY key, const std::u16string* sub, bool tree) {
  std::lock_guard g(reg().lock);
  auto base = resolveHandle(key);
  if (!base) return ERROR_INVALID_HANDLE;
  refreshAll(*base);
  OpenKey k = *base;
  if (sub)
    for (auto& part : splitPath(*sub)) k.path.push_back(part);
  HiveId hive;
  Key* n = readNode(k, &hive);
  if (!n) return ERROR_FILE_NOT_FOUND;
  auto path = fullPath(k);
  if (tree && k.path.size() == base->path.size()) {
    // Everything below the key, the key itself staying.
    return modify(hive, [hive, path](Key&) -> LSTATUS {
      Key* node = find(hive, path);
      if (!node) return ERROR_FILE_NOT_FOUND;
      node->keys.clear();
      node->values.clear();
      return ERROR_SUCCESS;
    });
  }
  if (path.empty() || (k.classes && k.path.empty())) return ERROR_ACCESS_DENIED;  // a root key
  if (!tree && !n->keys.empty()) return ERROR_ACCESS_DENIED;
  return modify(hive, [hive, path, tree](Key&) -> LSTATUS {
    Key* parent = walk(hive, path, path.size() - 1);
    if (!parent || !parent->child(path.back())) return ERROR_FILE_NOT_FOUND;
    if (!tree && !parent->child(path.back())->keys.empty()) return ERROR_ACCESS_DENIED;
    parent->keys.erase(fold(path.back()));
    return ERROR_SUCCESS;
  });
}

// Subkey names in enumeration order; for a classes key the union of both hives, user first.
LSTATUS subkeyNames(HKEY key, std::vector<std::u16string>& names) {
  auto k = resolveHandle(key);
  if (!k) return ERROR_INVALID_HANDLE;
  refreshAll(*k);
  auto path = fullPath(*k);
  std::map<std::u16string, std::u16string> merged;
  bool found = false;
  for (HiveId h : readOrder(*k)) {
    Key* n = find(h, path);
    if (!n) continue;
    found = true;
    for (auto& [folded, child] : n->keys) merged.emplace(folded, child->name);
  }
  if (!found) return k->path.empty() ? ERROR_SUCCESS : ERROR_KEY_DELETED;
  for (auto& [folded, name] : merged) names.push_back(name);
  return ERROR_SUCCESS;
}

// ---- buffers ----

// The size rules shared by every query: data NULL asks for the size; too small a buffer gives
// ERROR_MORE_DATA with the needed size.
LSTATUS copyOut(const Bytes& src, LPBYTE data, LPDWORD size) {
  if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  DWORD need = static_cast<DWORD>(src.size());
  if (!data) {
    *size = need;
    return ERROR_SUCCESS;
  }
  if (*size < need) {
    *size = need;
    return ERROR_MORE_DATA;
  }
  if (need) std::memcpy(data, src.data(), need);
  *size = need;
  return ERROR_SUCCESS;
}

template <class Ch>
LSTATUS copyName(const std::basic_string<Ch>& name, Ch* buffer, LPDWORD chars) {
  if (!buffer || !chars) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > *chars) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(Ch));
  *chars = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Conversions between the stored form and the caller's: the A form sees strings as ANSI bytes.
struct Wide {
  using Ch = char16_t;
  static std::u16string name(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }
  static std::u16string out(const std::u16string& s) { return s; }
  static Bytes dataIn(DWORD, const BYTE* d, DWORD n) { return d ? Bytes(d, d + n) : Bytes(); }
  static Bytes dataOut(DWORD, const Bytes& b) { return b; }
};

struct Ansi {
  using Ch = char;
  static std::u16string name(LPCSTR s) { return s ? zep::ToUtf16(s) : std::u16string(); }
  static std::string out(const std::u16string& s) { return zep::FromUtf16(s); }
  static Bytes dataIn(DWORD type, const BYTE* d, DWORD n) {
    if (!d) return Bytes();
    if (!isStringType(type)) return Bytes(d, d + n);
    std::u16string w = zep::ToUtf16(std::string_view(reinterpret_cast<const char*>(d), n));
    Bytes b(w.size() * 2);
    std::memcpy(b.data(), w.data(), b.size());
    return b;
  }
  static Bytes dataOut(DWORD type, const Bytes& b) {
    if (!isStringType(type)) return b;
    std::u16string w(b.size() / 2, u'\0');
    std::memcpy(w.data(), b.data(), w.size() * 2);
    std::string a = zep::FromUtf16(w);
    return Bytes(a.begin(), a.end());
  }
};

template <class F>
LSTATUS queryValueEx(HKEY key, const typename F::Ch* name, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  DWORD t;
  Bytes stored;
  LSTATUS rc = queryValue(key, F::name(name), &t, &stored);
  if (rc != ERROR_SUCCESS) return rc;
  if (type) *type = t;
  return copyOut(F::dataOut(t, stored), data, size);
}

template <class F>
LSTATUS setValueEx(HKEY key, const typename F::Ch* name, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  return setValue(key, F::name(name), type, F::dataIn(type, data, size));
}

template <class F>
LSTATUS enumKeyEx(HKEY key, DWORD index, typename F::Ch* name, LPDWORD chars) {
  std::lock_guard g(reg().lock);
  std::vector<std::u16string> names;
  LSTATUS rc = subkeyNames(key, names);
  if (rc != ERROR_SUCCESS) return rc;
  if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
  return copyName(F::out(names[index]), name, chars);
}

template <class F>
LSTATUS enumValue(HKEY key, DWORD index, typename F::Ch* name, LPDWORD chars, LPDWORD type,
                  LPBYTE data, LPDWORD size) {
  Value v;
  {
    std::lock_guard g(reg().lock);
    auto k = resolveHandle(key);
    if (!k) return ERROR_INVALID_HANDLE;
    refreshAll(*k);
    Key* n = readNode(*k);
    if (!n) return k->path.empty() ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    if (index >= n->values.size()) return ERROR_NO_MORE_ITEMS;
    v = n->values[index];
  }
  LSTATUS rc = copyName(F::out(v.name), name, chars);
  if (rc != ERROR_SUCCESS) return rc;
  if (type) *type = v.type;
  if (!data && !size) return ERROR_SUCCESS;
  return copyOut(F::dataOut(v.type, v.data), data, size);
}

template <class F>
LSTATUS queryInfoKey(HKEY key, LPDWORD subKeys, LPDWORD maxSubKeyLen, LPDWORD values,
                     LPDWORD maxValueNameLen, LPDWORD maxValueLen, FILETIME* lastWrite) {
  std::lock_guard g(reg().lock);
  std::vector<std::u16string> names;
  LSTATUS rc = subkeyNames(key, names);
  if (rc != ERROR_SUCCESS) return rc;
  auto k = resolveHandle(key);
  Key* n = readNode(*k);
  DWORD longestKey = 0, longestName = 0, longestData = 0, valueCount = 0;
  for (auto& s : names) longestKey = std::max<DWORD>(longestKey, static_cast<DWORD>(F::out(s).size()));
  if (n) {
    valueCount = static_cast<DWORD>(n->values.size());
    for (auto& v : n->values) {
      longestName = std::max<DWORD>(longestName, static_cast<DWORD>(F::out(v.name).size()));
      longestData = std::max<DWORD>(longestData, static_cast<DWORD>(F::dataOut(v.type, v.data).size()));
    }
  }
  if (subKeys) *subKeys = static_cast<DWORD>(names.size());
  if (maxSubKeyLen) *maxSubKeyLen = longestKey;
  if (values) *values = valueCount;
  if (maxValueNameLen) *maxValueNameLen = longestName;
  if (maxValueLen) *maxValueLen = longestData;
  if (lastWrite) {
    FileStamp s = reg().hives[k->classes ? kMachine : k->hive].stamp;
    uint64_t t = s.exists ? s.mtimeNs / 100 + 116444736000000000ull : 0;
    lastWrite->dwLowDateTime = static_cast<DWORD>(t);
    lastWrite->dwHighDateTime = static_cast<DWORD>(t >> 32);
  }
  return ERROR_SUCCESS;
}

// Keys have no class names and no security descriptors here: the outputs read empty.
template <class Ch>
void noClass(Ch* cls, LPDWORD clsChars, LPDWORD maxClassLen = nullptr, LPDWORD sd = nullptr) {
  if (cls && clsChars && *clsChars) *cls = 0;
  if (clsChars) *clsChars = 0;
  if (maxClassLen) *maxClassLen = 0;
  if (sd) *sd = 0;
}

template <class F>
LSTATUS queryDefault(HKEY key, const typename F::Ch* sub, typename F::Ch* data, LPLONG size) {
  HKEY k;
  std::u16string s = F::name(sub);
  LSTATUS rc = openKey(key, &s, false, &k, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  DWORD type;
  Bytes stored;
  rc = queryValue(k, std::u16string(), &type, &stored);
  RegCloseKey(k);
  if (rc == ERROR_FILE_NOT_FOUND) {
    type = REG_SZ;
    stored = stringBytes(std::u16string());  // no default value reads as the empty text
  } else if (rc != ERROR_SUCCESS) {
    return rc;
  }
  if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  DWORD n = static_cast<DWORD>(std::max<LONG>(*size, 0));
  rc = copyOut(F::dataOut(type, stored), reinterpret_cast<LPBYTE>(data), &n);
  *size = static_cast<LONG>(n);
  return rc;
}

template <class F>
LSTATUS setDefault(HKEY key, const typename F::Ch* sub, DWORD type, const typename F::Ch* data) {
  if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
  HKEY k;
  std::u16string s = F::name(sub);
  LSTATUS rc = openKey(key, &s, true, &k, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = setValue(k, std::u16string(), REG_SZ, stringBytes(F::name(data)));
  RegCloseKey(k);
  return rc;
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  std::u16string s = Ansi::name(subKey);
  return openKey(key, &s, false, result, nullptr);
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  std::u16string s = Wide::name(subKey);
  return openKey(key, &s, false, result, nullptr);
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                        PHKEY result, LPDWORD disposition) {
  std::u16string s = Ansi::name(subKey);
  return openKey(key, &s, true, result, disposition);
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                        PHKEY result, LPDWORD disposition) {
  std::u16string s = Wide::name(subKey);
  return openKey(key, &s, true, result, disposition);
}

LSTATUS RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) { return RegOpenKeyExA(key, subKey, 0, KEY_ALL_ACCESS, result); }

LSTATUS RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  return RegCreateKeyExA(key, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LSTATUS RegCloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  std::lock_guard g(reg().lock);
  auto* k = reinterpret_cast<const OpenKey*>(key);
  if (!g_openKeys.erase(k)) return ERROR_INVALID_HANDLE;
  delete k;
  return ERROR_SUCCESS;
}

LSTATUS RegFlushKey(HKEY key) {
  std::lock_guard g(reg().lock);
  return resolveHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;  // changes are written at once or by their batch
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return queryValueEx<Ansi>(key, name, type, data, size);
}
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return queryValueEx<Wide>(key, name, type, data, size);
}
LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return setValueEx<Ansi>(key, name, type, data, size);
}
LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return setValueEx<Wide>(key, name, type, data, size);
}
LSTATUS RegDeleteValueA(HKEY key, LPCSTR name) { return deleteValue(key, Ansi::name(name)); }
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name) { return deleteValue(key, Wide::name(name)); }

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  std::u16string s = Ansi::name(subKey);
  return deleteKey(key, &s, false);
}
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  std::u16string s = Wide::name(subKey);
  return deleteKey(key, &s, false);
}
LSTATUS RegDeleteTreeA(HKEY key, LPCSTR subKey) {
  std::u16string s = Ansi::name(subKey);
  return deleteKey(key, subKey ? &s : nullptr, true);
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD chars, LPDWORD, LPSTR cls, LPDWORD clsChars, FILETIME* t) {
  noClass(cls, clsChars);
  if (t) *t = FILETIME{0, 0};
  return enumKeyEx<Ansi>(key, index, name, chars);
}
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD chars, LPDWORD, LPWSTR cls, LPDWORD clsChars, FILETIME* t) {
  noClass(cls, clsChars);
  if (t) *t = FILETIME{0, 0};
  return enumKeyEx<Wide>(key, index, name, chars);
}
LSTATUS RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD chars) { return enumKeyEx<Ansi>(key, index, name, &chars); }

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD chars, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return enumValue<Ansi>(key, index, name, chars, type, data, size);
}
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD chars, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return enumValue<Wide>(key, index, name, chars, type, data, size);
}

LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR cls, LPDWORD clsChars, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLen,
                         LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen, LPDWORD maxValueLen,
                         LPDWORD sd, FILETIME* lastWrite) {
  noClass(cls, clsChars, maxClassLen, sd);
  return queryInfoKey<Ansi>(key, subKeys, maxSubKeyLen, values, maxValueNameLen, maxValueLen, lastWrite);
}
LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR cls, LPDWORD clsChars, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLen,
                         LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen, LPDWORD maxValueLen,
                         LPDWORD sd, FILETIME* lastWrite) {
  noClass(cls, clsChars, maxClassLen, sd);
  return queryInfoKey<Wide>(key, subKeys, maxSubKeyLen, values, maxValueNameLen, maxValueLen, lastWrite);
}

LSTATUS RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, LPLONG size) { return queryDefault<Ansi>(key, subKey, data, size); }
LSTATUS RegQueryValueW(HKEY key, LPCWSTR subKey, LPWSTR data, LPLONG size) { return queryDefault<Wide>(key, subKey, data, size); }
LSTATUS RegSetValueA(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD) { return setDefault<Ansi>(key, subKey, type, data); }
LSTATUS RegSetValueW(HKEY key, LPCWSTR subKey, DWORD type, LPCWSTR data, DWORD) { return setDefault<Wide>(key, subKey, type, data); }

namespace zep {
const char* RegistryMachineFolder() {
  static const std::string f = machineFolder();
  return f.c_str();
}
const char* RegistryUserFolder() {
  static const std::string f = userFolder();
  return f.c_str();
}
std::u16string RegistryFoldedName(std::u16string_view name) { return fold(name); }

RegistryWriteBatch::RegistryWriteBatch() {
  std::lock_guard g(reg().lock);
  ++reg().batches;
}

RegistryWriteBatch::~RegistryWriteBatch() { Commit(); }

LSTATUS RegistryWriteBatch::Commit() {
  std::lock_guard g(reg().lock);
  if (!m_open) return ERROR_SUCCESS;
  m_open = false;
  if (--reg().batches > 0) return ERROR_SUCCESS;
  LSTATUS rc = ERROR_SUCCESS;
  for (Hive& h : reg().hives)
    if (!h.pending.empty() && !h.write() && rc == ERROR_SUCCESS) rc = writeError(errno);
  return rc;
}
}  // namespace zep
