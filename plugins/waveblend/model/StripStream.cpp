/*
 * Turns values into bytes and back, and moves whole byte arrays between memory and the streams of
 * compound files. A save fills a ByteWriter and hands Bytes() to WriteStream; a load gives what
 * ReadStream collected to a ByteReader, which has to ask for the same fields in the same order,
 * since nothing in the bytes marks their type. The reader carries a position and a failure flag
 * from call to call, so a whole record can be read first and Ok() tested once at the end.
 */
#include "plugins/waveblend/model/StripStream.h"

#include <cstdio>
#include <cstring>

#include "platform/com/storage/Storage.h"
#include "platform/win32/CodePage.h"

namespace zep::mixer {

void ByteWriter::Put32(int32_t v) {
  // The shift works on the unsigned value, so a negative number gives its two's complement bytes,
  // lowest first: -2 becomes FE FF FF FF.
  for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<BYTE>(static_cast<uint32_t>(v) >> (8 * i)));
}

void ByteWriter::PutBytes(const void* p, size_t n) {
  const auto* b = static_cast<const BYTE*>(p);
  m_bytes.insert(m_bytes.end(), b, b + n);
}

// The length prefix grows with the string, and 0xFF bytes announce the wider form. 254 characters
// give FE; 255 give FF, then FF 00; 65534 give FF, FF FF, then FE FF 00 00. GetString undoes
// exactly these three forms, so the limits here and there must change together.
void ByteWriter::PutString(const std::string& s) {
  const size_t n = s.size();
  if (n < 0xFF) {
    m_bytes.push_back(static_cast<BYTE>(n));
  } else {
    m_bytes.push_back(0xFF);
    if (n < 0xFFFE) {
      m_bytes.push_back(static_cast<BYTE>(n));
      m_bytes.push_back(static_cast<BYTE>(n >> 8));
    } else {
      m_bytes.push_back(0xFF);
      m_bytes.push_back(0xFF);
      Put32(static_cast<int32_t>(n));
    }
  }
  PutBytes(s.data(), n);
}

// The fields go out one by one, low byte first, so the result does not depend on the machine's
// byte order. Data4 is a byte array already and keeps its order.
void ByteWriter::PutGuid(const GUID& g) {
  Put32(static_cast<int32_t>(g.Data1));
  for (uint16_t w : {g.Data2, g.Data3}) {
    m_bytes.push_back(static_cast<BYTE>(w));
    m_bytes.push_back(static_cast<BYTE>(w >> 8));
  }
  PutBytes(g.Data4, 8);
}

void ByteWriter::PutGuidText(const GUID& g) { PutString(GuidToString(g)); }

bool ByteReader::GetBytes(void* p, size_t n) {
  // m_at moves only after this check has passed, so it never exceeds the size and the unsigned
  // subtraction cannot wrap. Comparing m_at + n with the size instead could overflow for a huge n.
  if (!m_ok || m_bytes.size() - m_at < n) {
    m_ok = false;
    // A failed read leaves zeros in the target, so Get32 and GetGuid return defined values even
    // when the caller tests Ok() later.
    if (p && n) std::memset(p, 0, n);
    return false;
  }
  if (n) std::memcpy(p, m_bytes.data() + m_at, n);
  m_at += n;
  return true;
}

int32_t ByteReader::Get32() {
  BYTE b[4] = {};
  GetBytes(b, 4);
  // The top byte is widened to unsigned first, because shifting 0x80 or more by 24 would overflow
  // an int.
  return static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t{b[3]} << 24));
}

std::string ByteReader::GetString() {
  BYTE first = 0;
  GetBytes(&first, 1);
  size_t n = first;
  if (first == 0xFF) {
    BYTE w[2] = {};
    GetBytes(w, 2);
    n = w[0] | (w[1] << 8);
    // Both length bytes at 0xFF mean that the real length follows as 32 bits; any other pair is
    // the length itself.
    if (n == 0xFFFF) n = static_cast<uint32_t>(Get32());
  }
  // A length beyond the stream fails the read without allocating it.
  if (!m_ok || m_bytes.size() - m_at < n) {
    m_ok = false;
    return {};
  }
  std::string s(reinterpret_cast<const char*>(m_bytes.data() + m_at), n);
  m_at += n;
  return s;
}

GUID ByteReader::GetGuid() {
  GUID g{};
  g.Data1 = static_cast<uint32_t>(Get32());
  BYTE w[4] = {};
  GetBytes(w, 4);
  g.Data2 = static_cast<uint16_t>(w[0] | (w[1] << 8));
  g.Data3 = static_cast<uint16_t>(w[2] | (w[3] << 8));
  GetBytes(g.Data4, 8);
  return g;
}

GUID ByteReader::GetGuidText() {
  GUID g{};
  const std::string text = GetString();
  // Text that is empty or does not parse gives the zero GUID but leaves Ok() true, because the
  // string itself was read and the position stands after it.
  if (text.empty() || !GuidFromString(text, &g)) g = GUID{};
  return g;
}

std::u16string OleName(const std::string& name) { return zep::ToUtf16(name); }

std::string NarrowName(const OLECHAR* name) { return name ? zep::FromUtf16(std::u16string_view(name)) : std::string(); }

// The vector is cleared only once the stream is open, so a stream that cannot be opened leaves its
// old contents. After a failed read it holds the part that did arrive.
bool ReadStream(IStorage* storage, const std::string& name, std::vector<BYTE>* bytes) {
  IStream* stream = nullptr;
  const std::u16string n = OleName(name);
  if (!storage || FAILED(storage->OpenStream(n.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream)) || !stream)
    return false;
  bytes->clear();
  BYTE buffer[4096];
  bool ok = true;
  for (;;) {
    ULONG got = 0;
    if (FAILED(stream->Read(buffer, sizeof buffer, &got))) {
      ok = false;
      break;
    }
    bytes->insert(bytes->end(), buffer, buffer + got);
    // A short read marks the end. A stream of exactly 4096 bytes takes a second pass, which gets 0
    // bytes and stops.
    if (got < sizeof buffer) break;
  }
  stream->Release();
  return ok;
}

HRESULT WriteStream(IStorage* storage, const std::string& name, const std::vector<BYTE>& bytes) {
  IStream* stream = nullptr;
  const std::u16string n = OleName(name);
  HRESULT hr = storage ? storage->CreateStream(n.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream)
                       : E_POINTER;
  if (FAILED(hr)) return hr;
  ULONG written = 0;
  if (!bytes.empty()) hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  // A write may succeed with fewer bytes than asked, and that counts as a failure here. For empty
  // input both sides are 0, so the new empty stream is a success.
  if (SUCCEEDED(hr) && written != bytes.size()) hr = STG_E_MEDIUMFULL;
  stream->Release();
  return hr;
}

HRESULT CreateSubStorage(IStorage* storage, const std::string& name, IStorage** sub) {
  const std::u16string n = OleName(name);
  return storage ? storage->CreateStorage(n.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, sub) : E_POINTER;
}

HRESULT OpenSubStorage(IStorage* storage, const std::string& name, IStorage** sub) {
  const std::u16string n = OleName(name);
  return storage ? storage->OpenStorage(n.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, sub) : E_POINTER;
}

HRESULT CopyStorageToMemory(IStorage* from, IStorage** copy) {
  if (!from || !copy) return E_POINTER;
  *copy = nullptr;
  ILockBytes* bytes = nullptr;
  HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes);
  IStorage* to = nullptr;
  if (SUCCEEDED(hr)) hr = StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &to);
  // The new document keeps its own reference to the byte array, so this one can go at once; the
  // memory is then freed together with the storage the caller receives.
  if (bytes) bytes->Release();
  if (SUCCEEDED(hr)) hr = from->CopyTo(0, nullptr, nullptr, to);
  if (FAILED(hr)) {
    if (to) to->Release();
    return hr;
  }
  *copy = to;
  return S_OK;
}

bool CompactCompoundFile(const std::string& path) {
  if (path.empty()) return false;
  const std::string fresh = path + ".new";
  const std::u16string file = OleName(path), freshName = OleName(fresh);
  IStorage* from = nullptr;
  IStorage* to = nullptr;
  bool copied = SUCCEEDED(StgOpenStorage(file.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &from)) &&
                SUCCEEDED(StgCreateDocfile(freshName.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &to)) &&
                SUCCEEDED(from->CopyTo(0, nullptr, nullptr, to)) && SUCCEEDED(to->Commit(0));
  // Both storages are closed before the rename, so neither file is still held open when the name
  // changes hands.
  if (to) to->Release();
  if (from) from->Release();
  copied = copied && std::rename(fresh.c_str(), path.c_str()) == 0;
  if (!copied) std::remove(fresh.c_str());
  return copied;
}

}  // namespace zep::mixer
