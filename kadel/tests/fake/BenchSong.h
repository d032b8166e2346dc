// The song of the engine's host benchmarks (bench/kadel): a fake host with one selected block
// of 20,000 notes on track 1, installed as the bridge's context.
#pragma once

#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelPref.h"
#include "kadel/tests/fake/FakeHost.h"
#include "kadel/tests/fake/TestView.h"

namespace zep::kadel::bench {

constexpr int kNotes = 20000;

struct BenchSong {
  test::FakeHost* host = new test::FakeHost;
  test::TestView view{host};
  CKadelEditorMgr mgr{host, host};
  CKadelPref pref;
  POSITION trk = nullptr, blk = nullptr;
  BenchSong() {
    host->AddRef();
    host->AddPort(1, u"Synth A");
    trk = host->AddTrack(1, 1, 0);
    blk = host->AddBlock(trk, 0, kNotes * 480, true);
    for (int i = 0; i < kNotes; ++i) host->AddNote(trk, blk, i * 480, static_cast<BYTE>(36 + i % 48), 100, 400);
    CKadelEditorUtil::SetView(&view);
    CKadelEditorUtil::SetEditorMgr(&mgr);
    CKadelEditorUtil::SetPref(&pref);
  }
};

}  // namespace zep::kadel::bench
