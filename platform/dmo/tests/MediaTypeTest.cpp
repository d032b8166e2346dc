// Media-type helpers and the heap media buffer.
#include <gtest/gtest.h>

#include "platform/dmo/MediaObject.h"

TEST(MediaType, CopyOwnsItsFormatBlock) {
  DMO_MEDIA_TYPE a;
  ASSERT_EQ(zep::dmo::InitWaveType(&a, WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32), S_OK);
  const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(a.pbFormat);
  EXPECT_EQ(a.cbFormat, 18u);
  // Two channels of 32 bits make 2 * 4 = 8 bytes a frame, and 48000 frames a second make 384000
  // bytes.
  EXPECT_EQ(wf->nBlockAlign, 8);
  EXPECT_EQ(wf->nAvgBytesPerSec, 384000u);
  DMO_MEDIA_TYPE b;
  ASSERT_EQ(MoCopyMediaType(&b, &a), S_OK);
  EXPECT_NE(a.pbFormat, b.pbFormat);
  EXPECT_EQ(std::memcmp(a.pbFormat, b.pbFormat, 18), 0);
  // Freed before b is duplicated, so the copy has to stand on its own block.
  MoFreeMediaType(&a);
  EXPECT_EQ(a.pbFormat, nullptr);
  EXPECT_EQ(a.cbFormat, 0u);
  DMO_MEDIA_TYPE* dup = nullptr;
  ASSERT_EQ(MoDuplicateMediaType(&dup, &b), S_OK);
  EXPECT_EQ(dup->majortype, MEDIATYPE_Audio);
  // Frees the structure as well as its block, whereas MoFreeMediaType suits the stack variables a
  // and b.
  EXPECT_EQ(MoDeleteMediaType(dup), S_OK);
  MoFreeMediaType(&b);
  EXPECT_EQ(MoCopyMediaType(nullptr, &b), E_POINTER);
  EXPECT_EQ(MoInitMediaType(nullptr, 4), E_POINTER);
}

TEST(MediaBuffer, KeepsLengthWithinItsCapacity) {
  IMediaBuffer* buffer = nullptr;
  ASSERT_EQ(zep::dmo::CreateMediaBuffer(16, &buffer), S_OK);
  // Starts at 99 so that the zero below must have been written by the call.
  DWORD max = 0, length = 99;
  BYTE* data = nullptr;
  buffer->GetMaxLength(&max);
  EXPECT_EQ(max, 16u);
  buffer->GetBufferAndLength(&data, &length);
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(buffer->SetLength(17), E_INVALIDARG);
  EXPECT_EQ(buffer->SetLength(16), S_OK);
  IMediaBuffer* again = nullptr;
  EXPECT_EQ(buffer->QueryInterface(IID_IMediaBuffer, reinterpret_cast<void**>(&again)), S_OK);
  // Gives back the reference QueryInterface added, so the final Release reaches zero.
  again->Release();
  EXPECT_EQ(buffer->Release(), 0u);
}
