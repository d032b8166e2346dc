// The library curves the vibrato, glissando and brass sets name, as the build puts them beside
// the module: each is read by the library reader from the module folder's Lib folder.
#include <gtest/gtest.h>

#include <string>

#include "kadel/loader/KadelFileIO.h"
#include "kadel/shell/KadelProc5Settings.h"
#include "kadel/tests/ModuleRegistration.h"

namespace {

TEST(KadelLibCurves, EveryNamedCurveIsInTheLibraryBesideTheModule) {
  CKadelProc5Settings::SetModuleFolder((zep::kadel::test::BinDir() + "/").c_str());
  struct Curve {
    const char* name;
    int status;  // pitch bend or control change
    int64_t length;
  } curves[] = {{"Vib3-g02.mid", 0xE0, 960}, {"Vib3-g03.mid", 0xE0, 960}, {"TpFstVib.mid", 0xE0, 960},
                {"TpSlwVib.mid", 0xE0, 960}, {"ShakePb.MID", 0xE0, 120},  {"Sdn5nt.mid", 0xE0, 480},
                {"GlisDn.mid", 0xB0, 480}};
  for (const Curve& c : curves) {
    const std::string path = std::string(CKadelProc5Settings::GetModuleFolder()) + "Lib/" + c.name;
    CKadelFileIO io;
    ASSERT_EQ(io.Load(path.c_str()), 1) << path;
    CKadelEvntList* list = nullptr;
    ASSERT_EQ(io.GetEvntList(&list), 1) << c.name;
    int curvePoints = 0;
    int64_t end = -1;
    int first = -1, last = -1;
    for (POSITION p = list->GetHeadPosition(); p;) {
      CKadelWrkEvnt* e = list->GetNext(p);
      if ((e->GetStatus() & 0xF0) == c.status) {
        const int value = c.status == 0xE0 ? e->GetPost1() | e->GetPost2() << 7 : e->GetPost2();
        if (first < 0) first = value;
        last = value;
        ++curvePoints;
      }
      if (e->GetStatus() == 0xFF && e->GetMetaType() == 0x2F) end = e->GetTime();
    }
    EXPECT_GT(curvePoints, 8) << c.name;
    EXPECT_EQ(end, c.length) << c.name;
    if (c.status == 0xB0) {
      // The expression falls from full to nothing.
      EXPECT_EQ(first, 127) << c.name;
      EXPECT_EQ(last, 0) << c.name;
    } else if (std::string(c.name) == "Sdn5nt.mid") {
      EXPECT_EQ(first, 8192) << c.name;
      EXPECT_EQ(last, 0) << c.name;
    } else if (std::string(c.name) != "Vib3-g03.mid") {
      // A vibrato or shake starts and ends at the centre.
      EXPECT_EQ(first, 8192) << c.name;
      EXPECT_EQ(last, 8192) << c.name;
    }
  }
}

}  // namespace
