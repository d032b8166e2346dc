/*
 * Turns element names between UTF-16 and UTF-8, copies them into task memory and checks them
 * against the naming rule. The two converters keep no state and put U+FFFD where a sequence does
 * not decode, so neither can report an error to its caller. The copy and the check do report
 * failure, through a null pointer and an HRESULT.
 */
#include "platform/com/storage/internal/Names.h"

#include "platform/com/storage/internal/CompoundFile.h"

namespace zep::storage {

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The ++i consumes the low half,
      // which would otherwise come round again as a lone surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto b = uint8_t(s[i]);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. Zero marks a byte
    // that cannot start a sequence, such as a stray continuation byte.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    uint32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      auto t = uint8_t(s[i + k]);
      ok = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    if (!ok) {
      out += char16_t(0xFFFD);
      // Skipping one byte, not the presumed length, lets decoding resume at once: C3 41 becomes
      // U+FFFD and then 'A'.
      ++i;
      continue;
    }
    i += len;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

LPOLESTR DupName(std::u16string_view name) {
  auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
  if (!p) return nullptr;
  for (size_t i = 0; i < name.size(); ++i) p[i] = name[i];
  p[name.size()] = 0;
  return p;
}

HRESULT CheckName(const OLECHAR* name, std::u16string* out) {
  if (!name) return STG_E_INVALIDNAME;
  out->clear();
  for (const OLECHAR* p = name; *p; ++p) {
    // The length test comes before the append, so an overlong name is refused without reading on
    // to its end. On failure `out` may hold the part accepted so far.
    if (out->size() == kMaxName || *p == u'/' || *p == u'\\' || *p == u':' || *p == u'!')
      return STG_E_INVALIDNAME;
    out->push_back(*p);
  }
  return out->empty() ? STG_E_INVALIDNAME : S_OK;
}

}  // namespace zep::storage
