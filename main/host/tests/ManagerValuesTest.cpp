// The song values a plug-in reaches through its host: the manager answers the time and value
// interfaces and carries out window operations, key messages and the mixer data for them.
#include "interfaces/MPGuids.h"
#include "main/host/tests/HostFixture.h"
#include "platform/win32/CodePage.h"

namespace zep::host::test {
namespace {

class ManagerValues : public HostTest {
 protected:
  // The reference from QueryInterface goes into m_held, so tests use the pointer without releasing
  // it. A failed query stores null, which TearDown skips.
  IMPClientInfo* Info() {
    IMPClientInfo* info = nullptr;
    EXPECT_EQ(Song().HostUnknown()->QueryInterface(IID_IMPClientInfo, reinterpret_cast<void**>(&info)), S_OK);
    m_held.push_back(info);
    return info;
  }
  // The references are given back before the base class deletes the document, because the manager
  // that answers these interfaces belongs to it.
  void TearDown() override {
    for (IUnknown* p : m_held)
      if (p) p->Release();
    HostTest::TearDown();
  }
  std::vector<IUnknown*> m_held;
};

TEST_F(ManagerValues, WindowOperationsOpenActivateMoveAndCloseSongInstances) {
  RegisterTestClass(CLSID_TestWindowPlugin, "Window", 0, 0);
  Registry();
  IMPClientInfo* info = Info();
  const std::u16string clsid = zep::ToUtf16(ClsidText(CLSID_TestWindowPlugin));
  RECT rect{1, 1, 1, 1};
  // Operation 1 opens the class named by the text. The instance field starts as null and is filled
  // in by the call, as is the rectangle, whose values of 1 are there to be overwritten.
  MPWINDOWREC rec{reinterpret_cast<const WCHAR*>(clsid.c_str()), 1, nullptr, &rect};
  ASSERT_EQ(info->SetData(MPDATA_WINDOW, 0, MPDATA_WINDOW_SIZE, &rec), S_OK);
  ASSERT_NE(rec.instance, nullptr);
  EXPECT_EQ(rect.right, 110);  // the window's screen rectangle
  EXPECT_EQ(Song().Instances().GetCount(), 1);

  // The record still holds the instance from the opening call, and the operations that follow work
  // on it: 2 brings the window forward, 8 moves it to the given rectangle and 4 closes the
  // instance.
  rec.operation = 2;
  EXPECT_EQ(info->SetData(MPDATA_WINDOW, 0, MPDATA_WINDOW_SIZE, &rec), S_OK);
  EXPECT_EQ(m_frame.m_activated, 1);
  RECT moved{5, 6, 50, 60};
  rec.operation = 8;
  rec.rect = &moved;
  EXPECT_EQ(info->SetData(MPDATA_WINDOW, 0, MPDATA_WINDOW_SIZE, &rec), S_OK);
  EXPECT_EQ(m_frame.m_moved.bottom, 60);
  rec.operation = 4;
  EXPECT_EQ(info->SetData(MPDATA_WINDOW, 0, MPDATA_WINDOW_SIZE, &rec), S_OK);
  EXPECT_EQ(Song().Instances().GetCount(), 0);

  // The closed instance, an unknown class and an unknown operation are refused.
  const struct {
    DWORD operation;
    const WCHAR* text;
  } refused[] = {{2, nullptr}, {4, nullptr}, {8, nullptr}, {1, u"{00000000-0000-0000-0000-000000000000}"}, {3, nullptr}};
  for (const auto& r : refused) {
    // The instance closed above is passed in again, so operations 2, 4 and 8 have to notice that
    // it is gone rather than use the pointer. Operation 3 is not one of the four that work.
    MPWINDOWREC bad{r.text, r.operation, rec.instance, &moved};
    EXPECT_EQ(info->SetData(MPDATA_WINDOW, 0, MPDATA_WINDOW_SIZE, &bad), E_FAIL) << r.operation;
  }
}

TEST_F(ManagerValues, KeyMessagesGoToTheFrameAndTheMixerDataComesFromTheMixerInstance) {
  IMPClientInfo* info = Info();
  MPKEYMESSAGEREC key{};
  key.message = 0x100;
  EXPECT_EQ(info->SetData(MPDATA_KEYMESSAGE, 0, MPDATA_KEYMESSAGE_SIZE, &key), S_OK);
  key.message = 0x101;  // a keyboard message the frame does not handle
  EXPECT_EQ(info->SetData(MPDATA_KEYMESSAGE, 0, MPDATA_KEYMESSAGE_SIZE, &key), E_FAIL);
  key.message = 0x200;  // not a keyboard message: never reaches the frame
  EXPECT_EQ(info->SetData(MPDATA_KEYMESSAGE, 0, MPDATA_KEYMESSAGE_SIZE, &key), E_FAIL);
  // All three messages were sent, but 0x200 is absent, so the manager sorts out keyboard messages
  // before it asks the frame.
  EXPECT_EQ(m_frame.m_keys, (std::vector<UINT>{0x100, 0x101}));

  IUnknown* data = nullptr;
  // No mixer instance is open yet, so there is nothing to hand out. The same request succeeds once
  // one is.
  EXPECT_EQ(info->GetData(MPDATA_MIXERDATA, 0, nullptr, MPDATA_MIXERDATA_SIZE, &data), E_FAIL);
  RegisterTestClass(CLSID_TestMixerB, "Mixer", 0, PLUGIN_NATIVE_MIXER);
  Registry();
  ASSERT_NE(Song().OpenPlugin(IndexOf(CLSID_TestMixerB), FALSE), nullptr);
  ASSERT_EQ(info->GetData(MPDATA_MIXERDATA, 0, nullptr, MPDATA_MIXERDATA_SIZE, &data), S_OK);
  EXPECT_EQ(data, Song().GetMixerData());

  IMPTimeInfo* time = nullptr;
  ASSERT_EQ(Song().HostUnknown()->QueryInterface(IID_IMPTimeInfo, reinterpret_cast<void**>(&time)), S_OK);
  m_held.push_back(time);
  int64_t out = 0;
  // Converting from ticks to ticks must give back the value unchanged.
  EXPECT_EQ(time->ConvertTime(960, MPTIME_TICKS, 0, &out, MPTIME_TICKS, 0), S_OK);
  EXPECT_EQ(out, 960);
  WCHAR* app = nullptr;
  DWORD version = 0;
  ASSERT_EQ(info->GetHostInfo(&app, &version), S_OK);
  EXPECT_EQ(version, 0x20007u);
  EXPECT_EQ(zep::FromUtf16(reinterpret_cast<const char16_t*>(app)), "Zep");
  // The host allocates the name with the COM task allocator, and the caller has to free it.
  CoTaskMemFree(app);
}

}  // namespace
}  // namespace zep::host::test
