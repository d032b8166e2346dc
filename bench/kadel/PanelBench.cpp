// A run of the articulation window's panel over a phrase of 2,000 selected notes on the fake
// song (its repeat: rules loaded from the chosen type's file, applied to the saved notes and
// written back as one step; the progress dialog made and left unanimated), beside the engine
// calls of the same run made directly (PhraseRun), in the same process; and the refresh of every
// page's controls beside a bare repaint of the panel.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelMessage.h"
#include "kadel/shell/ProcDocAccess.h"
#include "kadel/tests/fake/FakeHost.h"
#include "kadel/tests/fake/PhraseRun.h"
#include "kadel/params/KadelRulPrm.h"
#include "kadel/tests/fake/TestView.h"
#include "kadel/ui/ProcDialog.h"
#include "kadel/ui/ProcPropPage.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/PropPage.h"
#include "platform/com/Object.h"

namespace {

using zep::kadel::test::FakeHost;
constexpr int kNotes = 2000;
constexpr int kCheckInstrument = 4;  // the built tree's rule-text type: +20 velocity, half length

CWinApp theApp("ZepKadelPanelBench");

// The plug-in document's part the window uses, over the fake song.
class BenchDoc : public CKadelProc5Document {
 public:
  explicit BenchDoc(FakeHost* host) : m_host(host) {}
  BOOL GetSongTitle(WCHAR**) override { return FALSE; }
  IMPEventList* GetEventList() const override { return m_host; }
  IMPTimeInfo* GetTimeInfo() const override { return m_host; }
  IMPClientInfo* GetClientInfo() const override { return m_host; }
  IMPClientServices* GetClientServices() const override { return m_host; }
  int GetSelChangeFlag() const override { return m_sel; }
  void SetSelChangeFlag(int on) override { m_sel = on; }
  int GetDataChangeFlag() const override { return m_data; }
  void SetDataChangeFlag(int on) override { m_data = on; }
  int GetPageIndex() const override { return m_page; }
  void SetPageIndex(int index) override { m_page = index; }

 private:
  FakeHost* m_host;
  int m_sel = 1, m_data = 1, m_page = 0;
};

class Access : public zep::com::Implements<IProcDocAccess> {
 public:
  explicit Access(CKadelProc5Document* doc) : m_doc(doc) {}
  STDMETHODIMP GetDocument(CKadelProc5Document** out) override {
    *out = m_doc;
    return S_OK;
  }

 private:
  CKadelProc5Document* m_doc;
};

int Quiet(const char*, const char*, UINT) { return 1; }

FakeHost* PhraseSong() {
  auto* host = new FakeHost;
  host->AddRef();
  host->NewSong();
  host->AddPort(1, u"Synth A");
  POSITION track = host->AddTrack(1, 1, 0);
  POSITION block = host->AddBlock(track, 0, kNotes * 480, true);
  for (int i = 0; i < kNotes; ++i) host->AddNote(track, block, i * 480, static_cast<BYTE>(36 + i % 48), 80, 400, 0, false);
  return host;
}

// The window's page in a page host over the document, and its panel.
struct OpenWindow {
  explicit OpenWindow(CKadelProc5Document* doc) : access(new Access(doc)) {
    access->AddRef();
    top.CreateEx(0, nullptr, "bench", WS_POPUP, 0, 0, 720, 500, nullptr, nullptr);
    pages.Create(&top, CRect(0, 0, 700, 480), 1);
    zep::kadel::ui::CreateProcPropPage(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&page));
    IUnknown* objects[] = {access};
    pages.SetPage(page, 1, objects);
    auto* frame = dynamic_cast<zep::kadel::ui::CMPProcPropPage*>(CWnd::FromHandle(::GetWindow(pages.m_hWnd, GW_CHILD)));
    panel = frame ? frame->GetPanel() : nullptr;
  }
  ~OpenWindow() {
    pages.ReleasePage();
    page->Release();
    pages.DestroyWindow();
    top.DestroyWindow();
    access->Release();
  }
  Access* access;
  CWnd top;
  CPropertyPageHost pages;
  IPropertyPage* page = nullptr;
  zep::kadel::ui::CProcDialog* panel = nullptr;
};

void BM_PanelRun(benchmark::State& state) {
  zep::kadel::SetMessageBoxHook(Quiet);
  CKadelProc5Settings::SetModuleFolder(ZEP_KADEL_DATA_DIR);
  FakeHost* host = PhraseSong();
  {
    BenchDoc doc(host);
    OpenWindow window(&doc);
    zep::kadel::ui::CProcDialog* panel = window.panel;
    if (!panel || panel->m_instCombo.GetCount() <= kCheckInstrument) {
      state.SkipWithError("the panel or its presets are missing");
    } else {
      panel->ChooseInstrument(kCheckInstrument);
      panel->OnRun();  // the first run keeps the unprocessed copy the repeats start from
      const int steps = host->UndoSteps();
      for (auto _ : state) panel->OnRun();
      if (host->UndoSteps() != steps + static_cast<int>(state.iterations())) state.SkipWithError("a run wrote nothing");
    }
  }
  host->Release();
  zep::kadel::SetMessageBoxHook(nullptr);
}
BENCHMARK(BM_PanelRun)->Unit(benchmark::kMillisecond);

void BM_PhraseRunEngineCalls(benchmark::State& state) {
  zep::kadel::SetMessageBoxHook(Quiet);
  FakeHost* host = PhraseSong();
  std::ifstream in(std::string(ZEP_KADEL_DATA_DIR) + "Check_Accent.rul", std::ios::binary);
  const std::string rules(std::istreambuf_iterator<char>(in), {});
  {
    BenchDoc doc(host);
    zep::kadel::test::TestView view(host);
    view.selChanged = view.dataChanged = 0;
    zep::kadel::test::PhraseRun run(host, host, host, host, &doc, &view);
    if (rules.empty() || run.Run(rules) != 0) state.SkipWithError("the direct run failed");
    const int steps = host->UndoSteps();
    for (auto _ : state) run.Run(rules);
    if (host->UndoSteps() != steps + static_cast<int>(state.iterations())) state.SkipWithError("a run wrote nothing");
  }
  CKadelEditorUtil::SetView(nullptr);
  CKadelEditorUtil::SetEditorMgr(nullptr);
  CKadelEditorUtil::SetPref(nullptr);
  host->Release();
  zep::kadel::SetMessageBoxHook(nullptr);
}
BENCHMARK(BM_PhraseRunEngineCalls)->Unit(benchmark::kMillisecond);

// Every page's controls set from the parameters and the panel repainted with them, beside the
// same repaint alone: the refresh must fit in one 60 Hz frame.
void PanelPaint(benchmark::State& state, bool refresh) {
  zep::kadel::SetMessageBoxHook(Quiet);
  CKadelProc5Settings::SetModuleFolder(ZEP_KADEL_DATA_DIR);
  FakeHost* host = PhraseSong();
  {
    BenchDoc doc(host);
    OpenWindow window(&doc);
    zep::kadel::ui::CProcDialog* panel = window.panel;
    if (!panel) {
      state.SkipWithError("the panel is missing");
    } else {
      CKadelRulPrmSet& set = doc.Params();
      CKadelRulPrmVelo& ve = set.velocity;
      for (int32_t* on : {&ve.stressOffered, &ve.harmonyOffered, &ve.harmoTopOffered, &ve.harmoMeloOffered,
                          &ve.harmoBaseOffered, &ve.creDimOffered, &ve.creDim2Offered, &ve.creAreaOffered,
                          &set.groove.m_bSwingOffered, &set.groove.m_bGrooveOffered, &set.vibrato.m_bVibOffered,
                          &set.stroke.m_RefStrokeSw, &set.stroke.m_RefMuteSw, &set.stroke.m_RefThinSw,
                          &set.stroke.m_CutMute3Sw})
        *on = 1;
      for (int k : {CKadelRulPrmChoking::kChokingPageActive, CKadelRulPrmChoking::kJumpPageActive,
                    CKadelRulPrmChoking::kLongPageActive, CKadelRulPrmChoking::kSlidePageActive})
        set.choking.flagWords[k] = 1;
      panel->RefreshAfterLoad();
      window.top.ShowWindow(SW_SHOWNOACTIVATE);
      if (panel->GetPageCount() != zep::kadel::ui::kPageKinds) state.SkipWithError("not every page was offered");
      for (auto _ : state) {
        if (refresh) panel->RefreshValues();
        panel->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      }
    }
  }
  host->Release();
  zep::kadel::SetMessageBoxHook(nullptr);
}
void BM_PanelRefreshValues(benchmark::State& state) { PanelPaint(state, true); }
void BM_PanelRepaint(benchmark::State& state) { PanelPaint(state, false); }
BENCHMARK(BM_PanelRefreshValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
