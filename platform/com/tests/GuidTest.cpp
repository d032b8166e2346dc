/*
 * Checks the conversions between GUIDs and their braced text, through the UTF-16 COM calls and the
 * narrow zep helpers, together with the task memory allocator. One table of values and texts
 * drives the round trip: each value is turned into text by every route, compared, and parsed back.
 * The remaining tests cover lower case input, malformed text, short buffers and null arguments.
 * Strings returned by the COM calls belong to the caller and go back through CoTaskMemFree, which
 * the last test exercises on its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/com/Com.h"

namespace {

// Widens character by character, which is right only for ASCII text such as these literals.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct GuidCase {
  GUID guid;
  const char* text;
};

// The first three fields print as numbers and the last eight bytes one by one, with a dash after
// the second byte: 0x01, 0x23, 0x45 gives 0123-45. The zero and IID_IUnknown rows check that
// leading zeros are kept.
const GuidCase kGuids[] = {
    {GUID_NULL, "{00000000-0000-0000-0000-000000000000}"},
    {IID_IUnknown, "{00000000-0000-0000-C000-000000000046}"},
    {{0x0958ECA1, 0x6709, 0x4267, {0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A}},
     "{0958ECA1-6709-4267-9696-33D56FEC4F6A}"},
    {{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
     "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
    {{0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
     "{12345678-9ABC-DEF0-0123-456789ABCDEF}"},
};

TEST(GuidText, EveryFormRoundTrips) {
  for (const GuidCase& c : kGuids) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(zep::GuidToString(c.guid), c.text);

    // 38 characters and the terminator. The returned length counts the terminator too.
    OLECHAR buf[39];
    ASSERT_EQ(StringFromGUID2(c.guid, buf, 39), 39);
    EXPECT_EQ(std::u16string(buf), Wide(c.text));

    LPOLESTR s = nullptr;
    ASSERT_EQ(StringFromCLSID(c.guid, &s), S_OK);
    EXPECT_EQ(std::u16string(s), Wide(c.text));
    CoTaskMemFree(s);
    ASSERT_EQ(StringFromIID(c.guid, &s), S_OK);
    EXPECT_EQ(std::u16string(s), Wide(c.text));
    CoTaskMemFree(s);

    GUID back{};
    EXPECT_EQ(CLSIDFromString(Wide(c.text).c_str(), &back), S_OK);
    EXPECT_EQ(back, c.guid);
    // Cleared so that the previous parse cannot satisfy the next comparison.
    back = {};
    EXPECT_EQ(IIDFromString(Wide(c.text).c_str(), &back), S_OK);
    EXPECT_EQ(back, c.guid);
    back = {};
    EXPECT_TRUE(zep::GuidFromString(c.text, &back));
    EXPECT_EQ(back, c.guid);
  }
}

TEST(GuidText, LowerCaseIsAccepted) {
  GUID g{};
  ASSERT_EQ(CLSIDFromString(u"{0958eca1-6709-4267-9696-33d56fec4f6a}", &g), S_OK);
  EXPECT_EQ(zep::GuidToString(g), "{0958ECA1-6709-4267-9696-33D56FEC4F6A}");
}

TEST(GuidText, MalformedTextIsRefused) {
  const char* bad[] = {
      "",
      "0958ECA1-6709-4267-9696-33D56FEC4F6A",     // no braces
      "{0958ECA1-6709-4267-9696-33D56FEC4F6A",    // no closing brace
      "{0958ECA1-6709-4267-9696-33D56FEC4F6A}x",  // trailing text
      "{0958ECA1-6709-4267-9696-33D56FEC4F6}",    // one digit short
      "{0958ECA1-6709-4267-9696-33D56FEC4F6G}",   // not hex
      "{0958ECA16-709-4267-9696-33D56FEC4F6A}",   // dash misplaced
      "{0958ECA1+6709-4267-9696-33D56FEC4F6A}",   // wrong separator
      "{ 958ECA1-6709-4267-9696-33D56FEC4F6A}",   // blank inside
  };
  // A non-zero start value makes it visible that a refused text leaves the output untouched.
  const GUID sentinel = IID_IClassFactory;
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    GUID g = sentinel;
    EXPECT_FALSE(zep::GuidFromString(text, &g));
    EXPECT_EQ(g, sentinel);
    GUID iid{};
    EXPECT_EQ(IIDFromString(Wide(text).c_str(), &iid), E_INVALIDARG);
    // CLSIDFromString takes text without a leading brace for a ProgID, so only the braced rows
    // test its GUID parsing.
    if (text[0] == '{') {
      GUID clsid{};
      EXPECT_EQ(CLSIDFromString(Wide(text).c_str(), &clsid), CO_E_CLASSSTRING);
    }
  }
}

TEST(GuidText, SmallBufferAndNullArguments) {
  OLECHAR buf[39];
  // One element short of the 39 needed, so nothing fits and the length is 0.
  EXPECT_EQ(StringFromGUID2(IID_IUnknown, buf, 38), 0);
  EXPECT_EQ(StringFromGUID2(IID_IUnknown, nullptr, 39), 0);
  EXPECT_EQ(StringFromCLSID(IID_IUnknown, nullptr), E_INVALIDARG);
  EXPECT_EQ(CLSIDFromString(u"{00000000-0000-0000-C000-000000000046}", nullptr), E_INVALIDARG);
  // A ProgID that is not registered.
  GUID g{};
  EXPECT_EQ(CLSIDFromString(u"No.Such.ProgId", &g), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID(u"No.Such.ProgId", &g), CO_E_CLASSSTRING);
  LPOLESTR progId = nullptr;
  EXPECT_EQ(ProgIDFromCLSID(IID_IUnknown, &progId), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(progId, nullptr);
}

TEST(TaskMemory, AllocReallocFree) {
  auto* p = static_cast<unsigned char*>(CoTaskMemAlloc(16));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) p[i] = static_cast<unsigned char>(i);
  // Growing from 16 bytes to 1 MiB may move the block; the first 16 bytes must survive either way.
  // Writing the last byte below checks that the whole new size is usable.
  p = static_cast<unsigned char*>(CoTaskMemRealloc(p, 1 << 20));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], i);
  p[(1 << 20) - 1] = 7;
  CoTaskMemFree(p);
  // Realloc of null allocates; zero sizes still give a block; freeing null is allowed.
  void* q = CoTaskMemRealloc(nullptr, 8);
  EXPECT_NE(q, nullptr);
  CoTaskMemFree(q);
  void* z = CoTaskMemAlloc(0);
  EXPECT_NE(z, nullptr);
  CoTaskMemFree(z);
  CoTaskMemFree(nullptr);
}

}  // namespace
