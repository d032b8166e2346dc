// The articulation panel: the frame's only view. It offers the instrument, genre and type of the
// preset tree, the beat note value and the page tabs of the loaded parameters, and runs the
// articulation: the host's selected notes become work data, the rules of the chosen type run
// over them and the result goes back into the song as one undo step. It owns the processing
// and engine facades while its window exists and is the engine's view of the window.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "kadel/shell/KadelCash.h"
#include "kadel/shell/KadelProcView.h"
#include "kadel/ui/ConfirmDlg.h"
#include "kadel/ui/MenuBtn.h"
#include "kadel/ui/PageCtrls.h"
#include "kadel/work/KadelWrk.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Doc.h"
#include "platform/afx/ui/Static.h"

class CKadelProc;
class CKadelCoreMN;
class CKadelPrefSetting;
class CKadelProc5Document;
class CKadelRulPrmSet;
class CKadelTimeMgr;
class CKadelTimeInfo;

namespace zep::kadel::ui {

class CMPProcPropPage;
class CProcProgressDlg;
class CKadelTimeRangeDlg;

// The pages in tab order.
enum PanelPage {
  kPageGroove, kPageVibrato, kPageHarmony, kPageCresc, kPageChoking, kPageChokingJump, kPageChokingLong,
  kPageSlide, kPageStroke, kPageStrokeMute, kPageStrokeThinOut, kPageKinds
};

// Whether the parameter set offers a page.
bool PageOffered(const CKadelRulPrmSet& set, int page);
// The beat note value (ticks at 480 to the quarter) of an image-list index, -1 out of range;
// and the index of a value, -1 when no entry holds it.
int BeatNoteTicks(int index);
int BeatNoteIndex(int ticks);
// The text before the last backslash or slash; the whole text without one.
CString PathFolder(const CString& path);

// The tab of the drawn strip under a point of the panel's client area scrolled by `scroll`: the
// last of the first min(pageCount, 5) tabs whose outline holds it (neighbours overlap, the later
// wins); 0 for none.
int TabAt(int pageCount, CPoint scroll, CPoint point);
// The strip picture of a count of pages, first visible tab and selected tab, and the caption
// marked active (0 to 4, -1 for none); picture 0 where the strip stays as it is.
struct TabStripLook {
  UINT bitmap;
  int active;
};
TabStripLook StripLook(int pageCount, int firstTab, int selTab);

class CProcDialog : public CFormView, public CKadelProcView, public CKadelCurveDrawer {
  DECLARE_DYNCREATE(CProcDialog)
 public:
  CProcDialog();
  ~CProcDialog() override;

  // ---- set up by the frame
  void SetDocument(CKadelProc5Document* doc) { m_pDoc = doc; }
  CKadelProc5Document* GetDocument() const { return m_pDoc; }
  void CreateProc();
  void ReleaseProc();
  void SetEventList(IMPEventList* list);
  void SetTimeInfo(IMPTimeInfo* time, IMPClientInfo* client);
  void SetClientServices(IMPClientServices* services);
  CKadelCoreMN* CreateCore(bool create);
  void SetFrame(CMPProcPropPage* frame);

  // ---- the engine's view of the window
  int ConvertTime(int64_t time, _MPTIME_FORMAT from, DWORD fromExt, int64_t* out, _MPTIME_FORMAT to,
                  DWORD toExt) override;
  int GetSelChangeFlag() override { return IsSelChanged(); }
  int GetDataChangeFlag() override { return IsDataChanged(); }
  CKadelProc* GetProc() override { return m_pProc.get(); }
  void SetPos(int pos) override;
  void ShowChannelDialog(CKadelCore* core, CKadelArrayCh* clientCh) override;

  CKadelPrefSetting* GetSetting() const;
  int GetReNumber() const;
  int GetMergeBlocks() const;

  // ---- choices
  void FillInstruments();
  void FillGenres(int inst);
  void FillTypes(int inst, int genre);
  void OnInstrumentChanged();
  void OnGenreChanged();
  void ApplyType();
  void OnBeatNoteChanged();
  void BuildTabs();
  void RefreshAfterLoad();
  int GetPageTab(int page) const { return m_pageTab[page]; }
  int GetPageCount() const { return m_pageCount; }
  char GetRuleTextType() const { return m_ruleTextType; }
  const CString& GetFilePath() const { return m_filePath; }
  // Selects entry `index` of an instrument, genre or type list as a user's pick does.
  void ChooseInstrument(int index);
  void ChooseGenre(int index);
  void ChooseType(int index);

  // ---- files
  int LoadRules(int rangeIndex);
  int SelectParamFile(int open);
  int ReadWriteParamFile(int store);
  static int ReadTextFile(const CString& path, CStringList* list);

  // ---- the run
  void OnRun();
  int GetTimeBase(DWORD* ticksPerQuarter);
  int AnalyzeSelection(IMPEventList* list);
  int CollectPositions(IMPEventList* list, CKadelPosList* positions, int mode);
  int BuildWorkData(CKadelWrk** out);
  // The song's port names and identifiers handed to the engine's port lookups.
  void ResetPortNames();
  int BuildExpressions(CKadelWrk* wrk);
  int SaveBackupWrk();
  int RestoreBackupWrk();
  int LoadBuiltInRules();
  // False when the user declined to go on.
  bool RunTimeRanges();
  int WriteBack();
  int IsSelChanged() const;
  int IsDataChanged() const;
  void ResetTimeRanges(int whole);
  void RefreshState();
  void GetOutputPortChannel(int* port, int* channel);

  // ---- time ranges
  void ShowTimeRangeView(CKadelTimeMgr* manager);
  void DeleteTimeRangeView();
  CKadelTimeRangeDlg* GetTimeRangeView() const { return m_pTimeRangeView.get(); }
  int GetSelectedRange() const;
  int GetTimeRangeCount() const;
  // The rules run over range `index`, or over every range when it is not below the count.
  void LoadRangeExpressions(int index);
  // The range list tells whether one of its ranges is selected.
  void OnRangeSelected(bool selected) { m_rangeSelected = selected; }
  bool IsRangeSelected() const { return m_rangeSelected; }
  int FocusFirstControl() { return FocusControl(false); }
  int FocusLastControl() { return FocusControl(true); }
  // The run's progress dialog while it is up (also while it winds down), else null.
  CProcProgressDlg* GetProgressDlg() const { return m_pProgressDlg; }
  int IsWritten() const { return m_written; }
  int AreMonitorsEnabled() const { return m_monitorsEnabled; }

  void OnInitialUpdate() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnDraw(CDC*) override {}
  void DoDataExchange(CDataExchange* dx) override;

  CComboBox m_instCombo, m_genreCombo, m_typeCombo;
  // The beat note values with their pictures (the note list of the selectors of kind 3); the
  // pictures outlive the list that shows them.
  CImageList m_beatNoteImages;
  CComboBoxEx m_beatNoteCombo;
  // The visible choices: a menu button and a name for instrument, genre and type.
  CKadelMenuBtn m_menuBtn[3];
  CKadelLabel m_choiceLabel[3];
  void UpdateMenuLabel(int index);

  // ---- the drawn tab strip over the page
  void CreateTabArea();
  void SetHeaderPicture();
  void UpdatePageFlags();
  void BuildPageList();
  void ShowTabStrip(int firstTab, int selTab);
  void SetTabStrip(UINT stripBitmap, int active, UINT id1, UINT id2, UINT id3, UINT id4, UINT id5);
  // The picture of the page-th present page (from 1), or the empty page's without pages.
  void ShowPagePicture(int page);
  void SetPagePicture(int page);
  int GetFirstTab() const { return m_firstTab; }
  int GetSelTab() const { return m_selTab; }
  int GetSelPage() const { return m_selPage; }
  int IsTabPressed() const { return m_mouseDown; }
  const int* GetPageNameIds() const { return m_pageNameIds; }
  UINT GetStripPicture() const { return m_tabStripPicture.id; }
  UINT GetPagePicture() const { return m_pagePicture.id; }
  UINT GetHeaderPicture() const { return m_headerPicture.id; }
  const CStatic& GetPagePictureWindow() const { return m_pagePicture.window; }
  CKadelCaptionLabel* GetTabCaption(int index) const { return m_pTabCaption[index].get(); }
  CWnd* GetTabButton(bool right) const { return right ? m_pTabRight.get() : m_pTabLeft.get(); }
  CWnd* GetRunButton() const { return m_pRunButton.get(); }
  // The captions' mouse events, as the panel's own.
  virtual void OnCaptionButtonDown(UINT id);
  virtual void OnCaptionButtonUp(UINT id);
  virtual void OnCaptionMouseMove(UINT id);

  // ---- the pages: their controls write the first parameter set's groups at once
  void CreateFonts();
  void CreateFixedControls();
  // The controls of every offered page that has none yet.
  void CreateControls();
  void HidePageControls();
  void HideGraphs();
  // The page-th offered page (from 1); nothing but hiding for another number.
  void ShowPage(int page);
  int GetShownPage() const { return m_shownPage; }
  // Every control of an offered page (and the tempo switch) from its member.
  void RefreshValues();
  CKadelSwitch* GetSwitch(UINT id) const;
  CSliderGroup* GetSlider(UINT id) const;
  CKadelNoteSelector* GetSelector(UINT id) const;
  CKadelLevelBar* GetLevelBar(UINT id) const;
  CKadelGraphPanel* GetGraph(UINT id) const;
  CKadelSwingPicture* GetSwingPicture() const { return m_pSwing.get(); }
  CWnd* GetPreferenceButton() const { return m_pPrefButton.get(); }
  CKadelPatternEdit* GetPatternEdit() const { return m_pPattern.get(); }
  // Whether a page control exists and is shown.
  bool IsControlShown(UINT id) const;
  // The beat note value in ticks at 480 to the quarter: the beat group's grid time.
  int GetBeatNote() const;
  void SetBeatNote(int ticks);
  int m_patternShown = 0;
  // The curve previews, from what the sliders show.
  void DrawGraph(CDC* dc, const CRect& rect, int type, int kind, int argA, int argB) override;
  void DrawCurve(CDC* dc, const RECT* rect, int curve, int kind, int baseline);
  // A curve's height at t (0 to 1) as a share of its graph's height; 0 for another curve.
  double CurveValue(int curve, int kind, double t) const;
  static double BendShape(double x);
  afx_msg LRESULT OnValueChanged(WPARAM id, LPARAM);
  afx_msg LRESULT OnSwitchChanged(WPARAM id, LPARAM);
  afx_msg LRESULT OnNoteValueChanged(WPARAM id, LPARAM);
  afx_msg LRESULT OnPatternCell(WPARAM cell, LPARAM);
  afx_msg LRESULT OnPatternStart(WPARAM, LPARAM);
  afx_msg LRESULT OnPatternEnd(WPARAM, LPARAM);

 protected:
  afx_msg void OnInstSelChange() { OnInstrumentChanged(); }
  afx_msg void OnGenreSelChange() { OnGenreChanged(); }
  afx_msg void OnTypeSelChange() { ApplyType(); }
  afx_msg void OnBeatNoteSelChange() { OnBeatNoteChanged(); }
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg void OnTabLeft();
  afx_msg void OnTabRight();
  afx_msg void OnCaptionNotify(UINT id, NMHDR* header, LRESULT* result);
  afx_msg void OnLoadRules();
  afx_msg void OnSaveRules();
  afx_msg void OnPreferences();
  afx_msg void OnVersion();
  afx_msg void OnHelpManual();
  afx_msg void OnHelpKeyword();
  // The note-and-expression data file, the monitor windows, and the run that undoes the last
  // one in the song before it runs again.
  afx_msg void OnSaveData();
  afx_msg void OnWrkMonitor();
  afx_msg void OnExpMonitor();
  afx_msg void OnErrMonitor();
  afx_msg void OnRulMonitor();
  afx_msg void OnProbMonitor();
  afx_msg void OnHitMonitor();
  afx_msg void OnRunWithProgress();
  afx_msg void OnUpdateDataCommand(CCmdUI* ui);
  afx_msg void OnUpdateRangeCommand(CCmdUI* ui);
  afx_msg LRESULT OnProgressDone(WPARAM, LPARAM);
  afx_msg LRESULT OnMenuPick(WPARAM wParam, LPARAM);
  afx_msg void OnInstMenu() { UpdateMenuLabel(0); }
  afx_msg void OnGenreMenu() { UpdateMenuLabel(1); }
  afx_msg void OnTypeMenu() { UpdateMenuLabel(2); }
  afx_msg void OnTempoCheck();
  DECLARE_MESSAGE_MAP()

 private:
  void CloseProgress();
  // One of the run's own stages on the progress dialog, shown at once.
  void ShowStage(int pos);
  // The run of the selection; `undoLast` first takes a previous run out of the song.
  void RunSelection(bool undoLast);
  void ShowStringBox(UINT id, UINT type);
  int ShowStringQuestion(UINT id, UINT type);
  CKadelTimeMgr* GetTimeMgr() const;
  CStringList* GetRangeRuleText(int index) const;
  bool EnsureChoiceEntry(CComboBox& list, const CString& text);
  int FocusControl(bool last);
  struct ChoiceSync;
  void CreateChoiceButtons();
  void SyncChoiceButtons();
  CComboBox* m_lists[3] = {&m_instCombo, &m_genreCombo, &m_typeCombo};
  // The ranges a repeat run keeps: taken from the list, laid over the restored work data again.
  struct RangePlan {
    int64_t start, end;
    int type;
    CString title, path;
  };
  void CaptureRangePlan();
  void ApplyRangePlan(bool loadRules);
  void RefreshTimeRangeView();

  CKadelProc5Document* m_pDoc = nullptr;
  CMPProcPropPage* m_pFrame = nullptr;
  int m_pageTab[kPageKinds] = {};
  int m_pageCount = 0;
  // The present pages and their captions' string ids in page order; the first visible tab, the
  // selected tab (1 to 5) and page (from 1), and whether a tab is pressed.
  int m_pageShown[kPageKinds] = {};
  int m_pageNameIds[kPageKinds] = {};
  int m_firstTab = 0, m_selTab = 1, m_selPage = 1;
  int m_mouseDown = 0;
  // A bitmap static and the image it shows, which goes when the next one is set.
  struct Picture {
    CStatic window;
    CBitmap image;
    UINT id = 0;
    ~Picture();
    bool Set(UINT bitmapId);
  };
  Picture m_headerPicture, m_tabStripPicture, m_pagePicture;
  std::unique_ptr<CKadelCaptionLabel> m_pTabCaption[5];
  std::unique_ptr<zep::kadel::CBitmapBtn> m_pTabLeft, m_pTabRight, m_pRunButton;
  // After a preset change: the page list, the strip on its first tab and the first page.
  void SetUpPages();
  void SelectTab(int tab);
  void ShowTabCursor(UINT id);
  CPoint CaptionMouse(UINT id, UINT* flags) const;
  char m_ruleTextType = 0;
  CString m_moduleDir, m_fileTitle, m_filePath;
  int m_presetChosen = 0;
  int64_t m_selStart = 0, m_selEnd = 0;
  std::unique_ptr<CKadelPosList> m_pSelEvents;
  CProcProgressDlg* m_pProgressDlg = nullptr;
  std::unique_ptr<CKadelProc> m_pProc;
  IMPEventList* m_pEventList = nullptr;
  IMPTimeInfo* m_pTimeInfo = nullptr;
  IMPClientInfo* m_pClientInfo = nullptr;
  IMPClientServices* m_pClientServices = nullptr;
  std::unique_ptr<CKadelCoreMN> m_pCore;
  CKadelPosList m_positions;
  int m_monitorsEnabled = 0;
  // A run's result has been written into the song.
  int m_written = 0;
  int m_ruleLoaded = 0;
  int m_channelCheck = 0;
  int m_dataChanged = 0;
  int m_timeRangeIndex = -1;
  int m_transMode = 0;
  CKadelWrk m_savedWrk;
  bool m_busy = false;
  std::unique_ptr<CKadelTimeRangeDlg> m_pTimeRangeView;
  bool m_rangeSelected = false;
  std::vector<RangePlan> m_rangePlan;
  // The rule file each range was given, for a repeat run to read again.
  std::map<const CKadelTimeInfo*, CString> m_rangePaths;
  // Asked by the parameter set before it converts an older file.
  CKadelConfirmWindow m_confirm;

  // The pages' controls by id, made the first time a preset offers their page.
  void CreatePage(int page);
  void StoreSlider(UINT id);
  void RefreshSlider(UINT id);
  void ShowMutePattern();
  void LayOutPageArea();
  double SliderShown(UINT id) const;
  int CurveY(const CRect& r, int curve, int kind, double t) const;
  CWnd* PageWindow(UINT id) const;
  std::unique_ptr<CFont> m_plainFont, m_boldFont;
  std::unique_ptr<CKadelSwitch> m_pTempoSwitch;
  std::unique_ptr<zep::kadel::CBitmapBtn> m_pPrefButton;
  std::unique_ptr<CKadelNoteSelector> m_pBeatSelector;
  std::map<UINT, std::unique_ptr<CKadelSwitch>> m_switches;
  std::map<UINT, std::unique_ptr<CSliderGroup>> m_sliders;
  std::map<UINT, std::unique_ptr<CKadelNoteSelector>> m_selectors;
  std::map<UINT, std::unique_ptr<CKadelLevelBar>> m_levelBars;
  std::map<UINT, std::unique_ptr<CKadelGraphPanel>> m_graphs;
  std::unique_ptr<CKadelSwingPicture> m_pSwing;
  std::unique_ptr<CKadelPatternEdit> m_pPattern;
  // What each slider and selector last showed or stored: a repaint with the same value stores
  // nothing, so showing a page never moves a value by its rounding.
  std::map<UINT, int> m_shown;
  int m_shownPage = 0;
};

}  // namespace zep::kadel::ui
