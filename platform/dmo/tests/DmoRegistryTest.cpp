// Registration and enumeration of media objects by category and type.
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/Com.h"
#include "platform/dmo/DmoRegistry.h"

namespace {

// The three identifiers differ only in their last byte, so a comparison has to reach the end to
// tell them apart.
DEFINE_GUID(CLSID_A, 0x1A2B3C40, 0x1111, 0x2222, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x01);
DEFINE_GUID(CLSID_B, 0x1A2B3C40, 0x1111, 0x2222, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x02);
DEFINE_GUID(CATEGORY_OTHER, 0x1A2B3C40, 0x1111, 0x2222, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x03);

// Drains the enumerator one entry at a time and frees each name, which the caller owns. By default
// no type filter applies.
std::vector<CLSID> List(REFGUID category, DWORD inCount = 0, const DMO_PARTIAL_MEDIATYPE* in = nullptr) {
  IEnumDMO* e = nullptr;
  EXPECT_EQ(DMOEnum(category, 0, inCount, in, 0, nullptr, &e), S_OK);
  std::vector<CLSID> out;
  CLSID c;
  WCHAR* name = nullptr;
  DWORD fetched = 0;
  while (e && e->Next(1, &c, &name, &fetched) == S_OK) {
    out.push_back(c);
    CoTaskMemFree(name);
  }
  if (e) e->Release();
  return out;
}

}  // namespace

// The steps build on one another and on a registry that starts empty; the end removes both objects
// again.
TEST(DmoRegistry, RegistersEnumeratesFiltersAndUnregisters) {
  const DMO_PARTIAL_MEDIATYPE pcm = {MEDIATYPE_Audio, MEDIASUBTYPE_PCM};
  const DMO_PARTIAL_MEDIATYPE flt = {MEDIATYPE_Audio, MEDIASUBTYPE_IEEE_FLOAT};
  ASSERT_EQ(DMORegister(u"Alpha", CLSID_A, DMOCATEGORY_AUDIO_EFFECT, 0, 1, &pcm, 1, &pcm), S_OK);
  ASSERT_EQ(DMORegister(u"Beta", CLSID_B, DMOCATEGORY_AUDIO_EFFECT, 0, 1, &flt, 1, &flt), S_OK);
  // Puts Beta in a second category, without which the check for duplicates below would prove
  // nothing.
  ASSERT_EQ(DMORegister(u"Beta", CLSID_B, CATEGORY_OTHER, 0, 1, &flt, 1, &flt), S_OK);
  EXPECT_EQ(List(DMOCATEGORY_AUDIO_EFFECT).size(), 2u);
  EXPECT_EQ(List(GUID_NULL).size(), 2u);  // each object once
  const auto floats = List(DMOCATEGORY_AUDIO_EFFECT, 1, &flt);
  ASSERT_EQ(floats.size(), 1u);
  EXPECT_EQ(floats[0], CLSID_B);
  WCHAR name[80];
  ASSERT_EQ(DMOGetName(CLSID_A, name), S_OK);
  EXPECT_EQ(std::u16string(name), u"Alpha");

  IEnumDMO* e = nullptr;
  ASSERT_EQ(DMOEnum(DMOCATEGORY_AUDIO_EFFECT, 0, 0, nullptr, 0, nullptr, &e), S_OK);
  CLSID two[3];
  DWORD fetched = 0;
  // Asking for three when two exist fills two and returns S_FALSE; fetched tells how many entries
  // are valid.
  EXPECT_EQ(e->Next(3, two, nullptr, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 2u);
  // Goes back to the start, so the skip of five runs past both entries.
  e->Reset();
  EXPECT_EQ(e->Skip(5), S_FALSE);
  e->Release();

  ASSERT_EQ(DMOUnregister(CLSID_B, DMOCATEGORY_AUDIO_EFFECT), S_OK);
  EXPECT_EQ(List(DMOCATEGORY_AUDIO_EFFECT).size(), 1u);
  EXPECT_EQ(DMOGetName(CLSID_B, name), S_OK);  // still listed in the other category
  ASSERT_EQ(DMOUnregister(CLSID_B, CATEGORY_OTHER), S_OK);
  EXPECT_TRUE(FAILED(DMOGetName(CLSID_B, name)));
  // S_FALSE is a success code, so the exact value is compared rather than FAILED.
  EXPECT_EQ(DMOUnregister(CLSID_B, CATEGORY_OTHER), S_FALSE);
  // With GUID_NULL, Alpha is removed without naming its category.
  DMOUnregister(CLSID_A, GUID_NULL);
  EXPECT_TRUE(List(GUID_NULL).empty());
  EXPECT_EQ(DMOEnum(GUID_NULL, 0, 0, nullptr, 0, nullptr, nullptr), E_POINTER);
}
