/*
 * Drives the processing panel: it offers presets by instrument, genre and type, loads their
 * parameters or rule text, and runs the rules over the song's selection. A parameter preset also
 * rebuilds the page tabs. A run goes through RunSelection, which turns the selection into work
 * data, creates expressions range by range and writes the result back through the core. CreateProc
 * must have made m_pProc before a run, since the settings, time ranges and work data are reached
 * through it. The first run keeps a copy of its work data, and repeated runs start from it.
 */
#include "kadel/ui/ProcDialog.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "kadel/expr/KadelExp.h"
#include "kadel/rules/KadelCreExpMgr.h"
#include "kadel/shell/KadelCoreMN.h"
#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelMessage.h"
#include "kadel/shell/KadelPref.h"
#include "kadel/shell/KadelProc.h"
#include "kadel/shell/KadelTimeMgr.h"
#include "kadel/shell/ProcDocAccess.h"
#include "kadel/ui/ChannelDlg.h"
#include "kadel/ui/KadelUiIds.h"
#include "kadel/ui/PrefDlg.h"
#include "kadel/ui/ProcProgressDlg.h"
#include "kadel/ui/ProcPropPage.h"
#include "kadel/ui/TimeRangeDlg.h"
#include "platform/afx/File.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ShellOpen.h"
#include "platform/win32/File.h"

namespace zep::kadel::ui {

namespace {

// The combo box index picks ticks, name and picture alike, so the two tables must keep the same
// order. A quarter is 480 ticks: index 7 is "4" and 480, index 6 the triplet "4/3" and 320, index
// 8 the dotted "4." and 720.
constexpr int kBeatNotes[] = {80, 120, 180, 160, 240, 360, 320, 480, 720, 640, 960, 1440, 1280, 1920, 2880};
constexpr const char* kBeatNoteNames[] = {"16/3", "16", "16.", "8/3", "8", "8.", "4/3", "4", "4.", "2/3", "2", "2.",
                                          "1/3", "1", "1."};
constexpr UINT kIconQuestion = 0x20, kIconExclamation = 0x30, kIconStop = 0x10, kYesNo = 0x4, kIdYes = 6;
constexpr const char* kHelpPage = "Phrasewise.html";
constexpr const char* kNoChoice = "---";

CString LoadText(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// A preset type that names rule text rather than a parameter file (the preset tree's one test).
bool IsRuleTextType(char kind) { return !CKadelPresetType::IsParameterKind(kind); }

}  // namespace

// Decides which pages a parameter set brings. The groove, vibrato and velocity flags must be
// exactly 1, while the choking, slide and stroke switches count as soon as they are not 0. A page
// number outside the cases is refused.
bool PageOffered(const CKadelRulPrmSet& set, int page) {
  const auto& velo = set.velocity;
  const auto& cho = set.choking;
  switch (page) {
    case kPageGroove: return set.groove.m_bSwingOffered == 1 || set.groove.m_bGrooveOffered == 1 || velo.stressOffered == 1;
    case kPageVibrato: return set.vibrato.m_bVibOffered == 1;
    case kPageHarmony: return velo.harmonyOffered == 1;
    case kPageCresc: return velo.creDimOffered == 1 || velo.creDim2Offered == 1 || velo.creAreaOffered == 1;
    case kPageChoking: return cho.flagWords[CKadelRulPrmChoking::kChokingPageActive] != 0;
    case kPageChokingJump: return cho.flagWords[CKadelRulPrmChoking::kJumpPageActive] != 0;
    case kPageChokingLong: return cho.flagWords[CKadelRulPrmChoking::kLongPageActive] != 0;
    case kPageSlide: return cho.flagWords[CKadelRulPrmChoking::kSlidePageActive] != 0;
    case kPageStroke: return set.stroke.m_RefStrokeSw != 0;
    case kPageStrokeMute: return set.stroke.m_RefMuteSw != 0;
    case kPageStrokeThinOut: return set.stroke.m_RefThinSw != 0;
    default: return false;
  }
}

// An index outside the table gives -1, which also covers the -1 a combo box answers when nothing
// is selected.
int BeatNoteTicks(int index) {
  return index >= 0 && index < static_cast<int>(std::size(kBeatNotes)) ? kBeatNotes[index] : -1;
}

// The reverse of BeatNoteTicks: 720 gives 8. A length that isn't in the table gives -1, and
// RefreshAfterLoad then leaves the combo box as it is.
int BeatNoteIndex(int ticks) {
  for (int i = 0; i < static_cast<int>(std::size(kBeatNotes)); ++i)
    if (kBeatNotes[i] == ticks) return i;
  return -1;
}

// Either separator counts, and the last one in the path wins: "C:\a\b.rul" becomes "C:\a". A bare
// file name comes back unchanged.
CString PathFolder(const CString& path) {
  const int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  return cut < 0 ? path : path.Left(cut);
}

IMPLEMENT_DYNCREATE(CProcDialog, CFormView)

BEGIN_MESSAGE_MAP(CProcDialog, CFormView)
  ON_CBN_SELCHANGE(kInstList, &CProcDialog::OnInstSelChange)
  ON_CBN_SELCHANGE(kGenreList, &CProcDialog::OnGenreSelChange)
  ON_CBN_SELCHANGE(kTypeList, &CProcDialog::OnTypeSelChange)
  ON_CBN_SELCHANGE(kBeatNoteList, &CProcDialog::OnBeatNoteSelChange)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_COMMAND(kTabLeftButton, &CProcDialog::OnTabLeft)
  ON_COMMAND(kTabRightButton, &CProcDialog::OnTabRight)
  ON_NOTIFY_RANGE(CKadelCaptionLabel::kButtonUp, kFirstTabCaption, kFirstTabCaption + 4, &CProcDialog::OnCaptionNotify)
  ON_NOTIFY_RANGE(CKadelCaptionLabel::kButtonDown, kFirstTabCaption, kFirstTabCaption + 4, &CProcDialog::OnCaptionNotify)
  ON_NOTIFY_RANGE(CKadelCaptionLabel::kMouseMove, kFirstTabCaption, kFirstTabCaption + 4, &CProcDialog::OnCaptionNotify)
  ON_BN_CLICKED(kRunButton, &CProcDialog::OnRun)
  ON_COMMAND(kCmdLoadRules, &CProcDialog::OnLoadRules)
  ON_COMMAND(kCmdSaveRules, &CProcDialog::OnSaveRules)
  ON_COMMAND(kCmdPreferences, &CProcDialog::OnPreferences)
  ON_COMMAND(kCmdPreferenceButton, &CProcDialog::OnPreferences)
  ON_COMMAND(kCmdVersion, &CProcDialog::OnVersion)
  ON_COMMAND(kCmdHelp, &CProcDialog::OnHelpManual)
  ON_COMMAND(kCmdHelpKeyword, &CProcDialog::OnHelpKeyword)
  ON_COMMAND(kCmdSaveData, &CProcDialog::OnSaveData)
  ON_COMMAND(kCmdWrkMonitor, &CProcDialog::OnWrkMonitor)
  ON_COMMAND(kCmdExpMonitor, &CProcDialog::OnExpMonitor)
  ON_COMMAND(kCmdErrMonitor, &CProcDialog::OnErrMonitor)
  ON_COMMAND(kCmdRulMonitor, &CProcDialog::OnRulMonitor)
  ON_COMMAND(kCmdProbMonitor, &CProcDialog::OnProbMonitor)
  ON_COMMAND(kCmdHitMonitor, &CProcDialog::OnHitMonitor)
  ON_COMMAND(kCmdHitMonitor2, &CProcDialog::OnHitMonitor)
  ON_COMMAND(kCmdRunWithProgress, &CProcDialog::OnRunWithProgress)
  ON_UPDATE_COMMAND_UI(kCmdSaveData, &CProcDialog::OnUpdateDataCommand)
  ON_UPDATE_COMMAND_UI(kCmdWrkMonitor, &CProcDialog::OnUpdateDataCommand)
  ON_UPDATE_COMMAND_UI(kCmdExpMonitor, &CProcDialog::OnUpdateDataCommand)
  ON_UPDATE_COMMAND_UI(kCmdRulMonitor, &CProcDialog::OnUpdateRangeCommand)
  ON_UPDATE_COMMAND_UI(kCmdProbMonitor, &CProcDialog::OnUpdateRangeCommand)
  ON_UPDATE_COMMAND_UI(kCmdHitMonitor, &CProcDialog::OnUpdateRangeCommand)
  ON_MESSAGE(WM_PROGRESS_DONE, &CProcDialog::OnProgressDone)
  ON_MESSAGE(WM_KADEL_MENU_PICK, &CProcDialog::OnMenuPick)
  ON_COMMAND(kChoiceButton, &CProcDialog::OnInstMenu)
  ON_COMMAND(kChoiceButton + 1, &CProcDialog::OnGenreMenu)
  ON_COMMAND(kChoiceButton + 2, &CProcDialog::OnTypeMenu)
  ON_COMMAND(kTempoSwitch, &CProcDialog::OnTempoCheck)
  ON_MESSAGE(WM_KADEL_VALUE_SHOWN, &CProcDialog::OnValueChanged)
  ON_MESSAGE(WM_KADEL_SWITCHED, &CProcDialog::OnSwitchChanged)
  ON_MESSAGE(WM_KADEL_NOTE_SHOWN, &CProcDialog::OnNoteValueChanged)
  ON_MESSAGE(WM_KADEL_PATTERN_CELL, &CProcDialog::OnPatternCell)
  ON_MESSAGE(WM_KADEL_PATTERN_START, &CProcDialog::OnPatternStart)
  ON_MESSAGE(WM_KADEL_PATTERN_END, &CProcDialog::OnPatternEnd)
END_MESSAGE_MAP()

CProcDialog::CProcDialog() : CFormView(kPanelTemplate) {}

// The order matters: ReleaseProc saves the preferences out of the processing object before
// deleting it, and it needs m_pDoc for that.
CProcDialog::~CProcDialog() {
  CWaitCursor wait;
  DeleteTimeRangeView();
  m_savedWrk.Clear();
  if (m_pProc) m_pProc->Clear();
  ReleaseProc();
  CreateCore(false);
  // The position lists hold objects made with new, so they are emptied through ClearPosList rather
  // than left to their own destructors.
  CKadelEditorUtil::ClearPosList(&m_positions);
  if (m_pSelEvents) CKadelEditorUtil::ClearPosList(m_pSelEvents.get());
  CloseProgress();
  // The document's parameters may outlive the panel and hold a pointer to its m_confirm.
  if (m_pDoc) m_pDoc->Params().SetConfirm(nullptr);
  if (CKadelEditorUtil::GetView() == this) CKadelEditorUtil::SetView(nullptr);
}

BOOL CProcDialog::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style &= ~WS_BORDER;
  return CFormView::PreCreateWindow(cs);
}

void CProcDialog::DoDataExchange(CDataExchange* dx) {
  CFormView::DoDataExchange(dx);
  DDX_Control(dx, kGenreList, m_genreCombo);
  DDX_Control(dx, kTypeList, m_typeCombo);
  DDX_Control(dx, kInstList, m_instCombo);
  DDX_Control(dx, kBeatNoteList, m_beatNoteCombo);
}

BOOL CProcDialog::PreTranslateMessage(MSG* msg) {
  // Alt+F, Alt+S and Alt+H open the frame's menus of those letters as a click on them would.
  if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && (msg->lParam & (1 << 29)) && m_pFrame) {
    CMenuDlgBar& bar = m_pFrame->MenuBar();
    for (const char key : {'F', 'S', 'H'}) {
      if (msg->wParam != static_cast<WPARAM>(key) || !bar.GetSafeHwnd()) continue;
      const char mnemonic[] = {'&', key, 0};
      for (int i = 0; i < bar.m_itemTexts.GetSize() && i < bar.m_itemRects.GetSize(); ++i)
        if (bar.m_itemTexts[i].Find(mnemonic) >= 0) {
          // The click is posted to the middle of the item, so the bar opens its menu through its
          // ordinary mouse handling after this message is done.
          const CPoint at = bar.m_itemRects[i].CenterPoint();
          bar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
          return TRUE;
        }
    }
  }
  // Keys typed into a value's in-place edit: Tab moves on to the panel's next control as in a
  // dialog, and every other key goes to the edit's own handling at once (it takes Enter, Escape
  // and the arrows itself and hands the toolkit the rest). The panel's other keys are no dialog
  // keys.
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && msg->hwnd && msg->hwnd == ::GetFocus() &&
      ::GetDlgCtrlID(msg->hwnd) == static_cast<int>(CKadelValueBox::kEditId)) {
    // TRUE keeps the message loop from handling the key again, so a key the form doesn't take has
    // to be dispatched here or it would be lost.
    if (!CFormView::PreTranslateMessage(msg)) ::DispatchMessage(msg);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

void CProcDialog::OnInitialUpdate() {
  // The base call comes first because it runs DoDataExchange, which ties the combo box members to
  // their windows.
  CFormView::OnInitialUpdate();
  if (!m_pDoc)
    if (auto* frame = dynamic_cast<CMPProcPropPage*>(GetParentFrame())) m_pDoc = frame->GetDocument();
  m_moduleDir = CKadelProc5Settings::GetModuleFolder();
  // The pictures first: the controls over them come after.
  CreateTabArea();
  SetHeaderPicture();
  CreateChoiceButtons();
  if (!m_beatNoteImages.GetSafeHandle()) {
    m_beatNoteImages.Create(NoteListBitmap(3), 27, NoteKindCount(3), RGB(255, 0, 0));
    m_beatNoteCombo.SetImageList(&m_beatNoteImages);
  }
  for (int i = 0; i < static_cast<int>(std::size(kBeatNoteNames)); ++i) {
    COMBOBOXEXITEM item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = i;
    item.pszText = const_cast<LPSTR>(kBeatNoteNames[i]);
    item.iImage = item.iSelectedImage = i;
    m_beatNoteCombo.InsertItem(&item);
  }
  CreateFonts();
  CreateFixedControls();
  if (!m_pDoc) return;
  m_pDoc->Params().SetConfirm(&m_confirm);
  const CString treePath = m_moduleDir + LoadText(kIdsTreeFile);
  CFile file;
  if (!file.Open(treePath, CFile::modeRead | CFile::shareDenyWrite)) {
    ShowStringBox(kIdsTreeFileMissing, kIconStop);
    return;
  }
  int read = 0;
  // An exception from a damaged file is treated like a failed read, and both end in the notice
  // that is also shown for a missing file.
  try {
    CArchive ar(&file, CArchive::load, 4096);
    read = m_pDoc->SerializePresets(ar);
  } catch (CException* e) {
    e->Delete();
    read = 0;
  }
  file.Abort();
  m_pDoc->SetPageIndex(0);
  if (!read) {
    ShowStringBox(kIdsTreeFileMissing, kIconStop);
    return;
  }
  // Marks the path as coming from a preset, so LoadRules and SelectParamFile take it without
  // asking for a file.
  m_presetChosen = 1;
  FillInstruments();
  RefreshAfterLoad();
}

// ---------------------------------------------------------------- the facades

void CProcDialog::CreateProc() {
  // Does nothing without a document or when the object exists already, so a second call keeps the
  // settings in use.
  if (!m_pDoc || m_pProc) return;
  m_pProc = std::make_unique<CKadelProc>(m_pEventList, m_pTimeInfo, m_pClientInfo, m_pClientServices);
  CKadelPrefSetting* s = GetSetting();
  if (!s) return;
  int v = 0;
  // These three get the same values whenever the object is made; the others below are read from
  // the stored settings and, apart from the paths, go back there in ReleaseProc.
  s->SetWrkReNum(1);
  s->SetWrkMerge(1);
  s->SetWrkMstrConv(1);
  CKadelProc5Settings::GetConvertVoiceInfo(&v);
  s->SetWrkVceOutput(v);
  CKadelProc5Settings::GetCombinateProcPanel(&v);
  s->SetTAD(v);
  CKadelProc5Settings::GetDefaultVelocity(&v);
  s->SetVeloMusi(v);
  CKadelProc5Settings::GetVelocityLimit(&v);
  s->SetVeloLimit(v);
  CKadelProc5Settings::GetVelocity(&v);
  s->SetVelo(v);
  s->SetWrkPath("");
  s->SetRulPath("");
  s->SetLibPath(m_moduleDir + "Lib/");
  CKadelProc5Settings::GetInitialSeparateProcess(&v);
  s->SetInitSep(v);
  CKadelProc5Settings::GetBlockEventSelectionPriority(&v);
  s->SetBlkEvntPriority(v);
}

void CProcDialog::ReleaseProc() {
  if (!m_pDoc || !m_pProc) return;
  // The preferences live inside m_pProc, so they are copied to the stored settings before reset
  // deletes it.
  if (CKadelPrefSetting* s = GetSetting()) {
    CKadelProc5Settings::SetConvertVoiceInfo(s->GetWrkVceOutput());
    CKadelProc5Settings::SetCombinateProcPanel(s->GetTAD());
    CKadelProc5Settings::SetDefaultVelocity(s->GetVeloMusi());
    CKadelProc5Settings::SetVelocityLimit(s->GetVeloLimit());
    CKadelProc5Settings::SetVelocity(s->GetVelo());
    CKadelProc5Settings::SetInitialSeparateProcess(s->GetInitSep());
    CKadelProc5Settings::SetBlockEventSelectionPriority(s->GetBlkEvntPriority());
  }
  m_pProc.reset();
}

// The pointer is kept as well as passed on, so it can be set before or after CreateProc; the next
// two setters work the same way.
void CProcDialog::SetEventList(IMPEventList* list) {
  m_pEventList = list;
  if (m_pProc) m_pProc->SetCEditor(list);
}

void CProcDialog::SetTimeInfo(IMPTimeInfo* time, IMPClientInfo* client) {
  m_pTimeInfo = time;
  m_pClientInfo = client;
  if (m_pProc) m_pProc->SetTimeInfo(time, client);
}

void CProcDialog::SetClientServices(IMPClientServices* services) {
  m_pClientServices = services;
  if (m_pProc) m_pProc->SetClientServices(services);
}

// With true it returns the one core, made on the first such call from the pointers set by then;
// with false it deletes it and returns null. Without a document no core is made, and callers must
// test for that.
CKadelCoreMN* CProcDialog::CreateCore(bool create) {
  if (!create) {
    m_pCore.reset();
    return nullptr;
  }
  if (!m_pCore && m_pDoc)
    m_pCore = std::make_unique<CKadelCoreMN>(m_pDoc, m_pEventList, m_pTimeInfo, m_pClientInfo, m_pClientServices);
  return m_pCore.get();
}

void CProcDialog::SetFrame(CMPProcPropPage* frame) {
  m_pFrame = frame;
  if (!frame) return;
  ShowTimeRangeView(nullptr);
  RefreshState();
}

// Returns 1 when the host converted the time and 0 otherwise, also when no document or time
// service is there. The caller must not use *out after a 0.
int CProcDialog::ConvertTime(int64_t time, _MPTIME_FORMAT from, DWORD fromExt, int64_t* out, _MPTIME_FORMAT to,
                             DWORD toExt) {
  IMPTimeInfo* info = m_pDoc ? m_pDoc->GetTimeInfo() : nullptr;
  if (!info) return 0;
  return SUCCEEDED(info->ConvertTime(time, from, fromExt, out, to, toExt)) ? 1 : 0;
}

// Both this and ShowStage do nothing while no progress dialog is up, so rule code can report
// without asking. This one passes the position to Step, ShowStage to SetPos.
void CProcDialog::SetPos(int pos) {
  if (m_pProgressDlg) m_pProgressDlg->Step(pos);
}

void CProcDialog::ShowStage(int pos) {
  if (m_pProgressDlg) m_pProgressDlg->SetPos(pos);
}

void CProcDialog::ShowChannelDialog(CKadelCore* core, CKadelArrayCh* clientCh) {
  CKadelChannelDlg dialog(this, core);
  dialog.SetClientCh(clientCh);
  dialog.DoModal();
}

// Null until CreateProc has run, so callers test the result or, like GetReNumber and
// GetMergeBlocks, fall back to 1.
CKadelPrefSetting* CProcDialog::GetSetting() const {
  CKadelPref* pref = m_pProc ? m_pProc->PeekPref() : nullptr;
  return pref ? pref->GetSetting() : nullptr;
}

int CProcDialog::GetReNumber() const {
  CKadelPrefSetting* s = GetSetting();
  return s ? s->GetWrkReNum() : 1;
}

int CProcDialog::GetMergeBlocks() const {
  CKadelPrefSetting* s = GetSetting();
  return s ? s->GetWrkMerge() : 1;
}

// ---------------------------------------------------------------- messages

void CProcDialog::ShowStringBox(UINT id, UINT type) { ShowStringQuestion(id, type); }

int CProcDialog::ShowStringQuestion(UINT id, UINT type) {
  return zep::kadel::ShowMessage(LoadText(id), LoadText(kIdsCaption), type);
}

// ---------------------------------------------------------------- choices

void CProcDialog::FillInstruments() {
  // Filling the list ends in OnGenreChanged, which fills the types and applies the first one, so
  // the first preset is loaded as part of filling.
  m_instCombo.ResetContent();
  CStringList names;
  if (m_pDoc) m_pDoc->GetInstNames(names);
  for (POSITION p = names.GetHeadPosition(); p;) m_instCombo.AddString(names.GetNext(p));
  if (m_instCombo.GetCount() > 0) m_instCombo.SetCurSel(0);
  FillGenres(0);
  if (m_genreCombo.GetCount() > 0) m_genreCombo.SetCurSel(0);
  OnGenreChanged();
}

void CProcDialog::FillGenres(int inst) {
  m_genreCombo.ResetContent();
  CKadelPresetInst* entry = m_pDoc ? m_pDoc->GetPresetInst(inst) : nullptr;
  if (!entry) return;
  CStringList names;
  entry->GetNameList(names);
  for (POSITION p = names.GetHeadPosition(); p;) m_genreCombo.AddString(names.GetNext(p));
}

void CProcDialog::FillTypes(int inst, int genre) {
  m_typeCombo.ResetContent();
  CKadelPresetGenre* entry = m_pDoc ? m_pDoc->GetPresetGenre(inst, genre) : nullptr;
  if (!entry) return;
  CStringList names;
  entry->GetNameList(names);
  for (POSITION p = names.GetHeadPosition(); p;) m_typeCombo.AddString(names.GetNext(p));
}

// The menu buttons and labels follow the hidden lists at the end of every choice.
struct CProcDialog::ChoiceSync {
  CProcDialog* panel;
  // The destructor does the work so that it also happens on the early returns of the methods that
  // hold a ChoiceSync.
  ~ChoiceSync() { panel->SyncChoiceButtons(); }
};

void CProcDialog::CreateChoiceButtons() {
  // Buttons and names side by side over the header, in pixels of the panel.
  static constexpr int kButtonX[] = {157, 337, 517}, kLabelX[] = {19, 199, 379};
  static constexpr UINT kCaptions[] = {5101, 5102, 5103};
  for (int k = 0; k < 3; ++k) {
    if (m_menuBtn[k].GetSafeHwnd()) continue;
    m_menuBtn[k].Create(this, static_cast<int>(kChoiceButton + k), kButtonX[k], 20, kButtonX[k] + 18, 40,
                        CKadelMenuBtn::kChoiceMenu);
    m_menuBtn[k].SetBitmaps(kMenuBtnUp, kMenuBtnDown, kMenuBtnUp, kMenuBtnOff);
    m_choiceLabel[k].Create(this, kChoiceLabel + k, CRect(kLabelX[k], 24, kLabelX[k] + 137, 36), RGB(0, 0, 0),
                            RGB(0, 255, 213));
    if (CWnd* caption = GetDlgItem(kCaptions[k])) caption->ShowWindow(SW_HIDE);
  }
  for (CComboBox* list : {&m_instCombo, &m_genreCombo, &m_typeCombo}) list->ShowWindow(SW_HIDE);
}

void CProcDialog::SyncChoiceButtons() {
  CComboBox* lists[] = {&m_instCombo, &m_genreCombo, &m_typeCombo};
  for (int k = 0; k < 3; ++k) {
    CKadelMenuBtn& button = m_menuBtn[k];
    if (!button.GetSafeHwnd()) continue;
    button.DeleteAllButFirst();
    for (int i = 0; i < lists[k]->GetCount(); ++i) {
      CString name;
      lists[k]->GetLBText(i, name);
      button.AddItem(i, name, kFirstChoiceItem + static_cast<UINT>(i));
    }
    button.SetCurSel(std::max(lists[k]->GetCurSel(), 0));
    UpdateMenuLabel(k);
  }
}

void CProcDialog::UpdateMenuLabel(int index) {
  if (index < 0 || index > 2 || !m_choiceLabel[index].GetSafeHwnd()) return;
  m_choiceLabel[index].SetText(m_lists[index]->GetCount() > 0 ? m_menuBtn[index].GetCurText() : CString());
}

// The template's own tempo check box, hidden under the drawn switch: its state is the rit switch.
void CProcDialog::OnTempoCheck() {
  auto* box = static_cast<CButton*>(GetDlgItem(kTempoSwitch));
  if (box && m_pDoc) m_pDoc->Params().tempo.m_RitSw = box->GetCheck();
}

LRESULT CProcDialog::OnMenuPick(WPARAM wParam, LPARAM) {
  // The button's control id counts up from kChoiceButton: 0 is the instrument, 1 the genre, 2 the
  // type. Other senders are ignored.
  const int k = static_cast<int>(wParam) - static_cast<int>(kChoiceButton);
  if (k < 0 || k > 2) return 0;
  const int index = m_menuBtn[k].GetCurSel();
  m_lists[k]->SetCurSel(index);
  m_menuBtn[k].SetCurSel(index);
  UpdateMenuLabel(k);
  // SetCurSel sends no selection-change notice, so the follow-up is called by hand.
  if (k == 0) OnInstrumentChanged();
  else if (k == 1) OnGenreChanged();
  else ApplyType();
  return 0;
}

void CProcDialog::OnInstrumentChanged() {
  ChoiceSync sync{this};
  const int inst = m_instCombo.GetCurSel();
  CString name;
  if (inst >= 0) m_instCombo.GetLBText(inst, name);
  // A real choice takes away the placeholder a rule file loaded by hand left.
  if (name != kNoChoice) {
    const int placeholder = m_instCombo.FindStringExact(-1, kNoChoice);
    if (placeholder >= 0) m_instCombo.DeleteString(placeholder);
  }
  // The selection is read again because deleting the placeholder may have moved its index.
  FillGenres(m_instCombo.GetCurSel());
  if (m_genreCombo.GetCount() <= 0) return;
  m_genreCombo.SetCurSel(0);
  FillTypes(m_instCombo.GetCurSel(), 0);
  if (m_typeCombo.GetCount() <= 0) return;
  m_typeCombo.SetCurSel(0);
  ApplyType();
}

void CProcDialog::OnGenreChanged() {
  ChoiceSync sync{this};
  FillTypes(m_instCombo.GetCurSel(), m_genreCombo.GetCurSel());
  if (m_typeCombo.GetCount() <= 0) return;
  m_typeCombo.SetCurSel(0);
  ApplyType();
}

// Turns the three selections into a preset entry and loads its file. A parameter file is read
// directly and the pages are rebuilt; rule text goes to time range 0 through LoadRules, and the
// tabs stay as they were.
void CProcDialog::ApplyType() {
  ChoiceSync sync{this};
  CKadelPresetType* type =
      m_pDoc ? m_pDoc->GetPresetType(m_instCombo.GetCurSel(), m_genreCombo.GetCurSel(), m_typeCombo.GetCurSel())
             : nullptr;
  if (!type) return;
  m_fileTitle = type->fileName;
  m_ruleTextType = type->fileKind;
  m_filePath = m_moduleDir + m_fileTitle;
  m_presetChosen = 1;
  if (!type->IsParameterFile()) {
    LoadRules(0);
    return;
  }
  ReadWriteParamFile(0);
  RefreshAfterLoad();
}

void CProcDialog::ChooseInstrument(int index) {
  m_instCombo.SetCurSel(index);
  OnInstrumentChanged();
}

void CProcDialog::ChooseGenre(int index) {
  m_genreCombo.SetCurSel(index);
  OnGenreChanged();
}

void CProcDialog::ChooseType(int index) {
  m_typeCombo.SetCurSel(index);
  ApplyType();
}

void CProcDialog::OnBeatNoteChanged() {
  const int ticks = BeatNoteTicks(m_beatNoteCombo.GetCurSel());
  if (ticks > 0) SetBeatNote(ticks);
}

int CProcDialog::GetBeatNote() const {
  return m_pDoc ? static_cast<int>(static_cast<uint32_t>(m_pDoc->Params().beat.gridTime)) : 480;
}

void CProcDialog::SetBeatNote(int ticks) {
  if (m_pDoc) m_pDoc->Params().beat.gridTime = ticks;
}

void CProcDialog::BuildTabs() {
  // Rule text doesn't change the parameter set, so the pages of the last parameter file remain.
  if (IsRuleTextType(m_ruleTextType)) return;
  for (int& t : m_pageTab) t = 0;
  m_pageCount = 0;
  if (!m_pDoc) return;
  // Offered pages are numbered from 1 in page-kind order and the rest keep 0: with only kinds 0
  // and 7 offered, m_pageTab[0] is 1 and m_pageTab[7] is 2.
  for (int page = 0; page < kPageKinds; ++page)
    if (PageOffered(m_pDoc->Params(), page)) m_pageTab[page] = ++m_pageCount;
  UpdatePageFlags();
  BuildPageList();
  CreateControls();
}

void CProcDialog::RefreshAfterLoad() {
  const int index = BeatNoteIndex(GetBeatNote());
  if (index >= 0) m_beatNoteCombo.SetCurSel(index);
  // The tabs must be counted before SetUpPages, which picks the strip, the first page and the
  // scroll buttons by m_pageCount.
  BuildTabs();
  if (m_pDoc) m_pDoc->SetPageIndex(0);
  if (m_pTempoSwitch && m_pDoc) m_pTempoSwitch->ShowWindow(m_pDoc->Params().tempo.m_RitOffered ? SW_SHOW : SW_HIDE);
  SetUpPages();
}

// Adds the text only when no entry matches it exactly, so loading a file again makes no duplicate,
// and selects it either way.
bool CProcDialog::EnsureChoiceEntry(CComboBox& list, const CString& text) {
  int at = list.FindStringExact(-1, text);
  if (at < 0) at = list.AddString(text);
  return list.SetCurSel(at) >= 0;
}

// ---------------------------------------------------------------- files

CKadelTimeMgr* CProcDialog::GetTimeMgr() const { return m_pProc ? m_pProc->PeekTimeMgr() : nullptr; }

// Returns the range's own list of rule lines, which callers fill in place before calling LoadRul,
// or null when there is no such range.
CStringList* CProcDialog::GetRangeRuleText(int index) const {
  CKadelTimeMgr* ranges = GetTimeMgr();
  CKadelTimeInfo* range = ranges ? ranges->TimeInfo(index) : nullptr;
  CStringList* text = nullptr;
  if (range) range->GetStrRulList(&text);
  return text;
}

// Returns 1 when at least one line was read. The list is emptied first, so it is empty after a
// failure too. The text a\r\n\r\nb gives "a", an empty line and "b", and a line end at the very
// end adds no further line.
int CProcDialog::ReadTextFile(const CString& path, CStringList* list) {
  if (!list) return 0;
  list->RemoveAll();
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return 0;
  std::string text;
  try {
    char buf[4096];
    for (UINT n; (n = file.Read(buf, sizeof buf)) > 0;) text.append(buf, n);
  } catch (CException* e) {
    e->Delete();
    text.clear();
  }
  file.Abort();
  // Every line counts, empty ones too; the last one needs no line end.
  int lines = 0;
  for (size_t start = 0; start < text.size(); ++lines) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t cut = end;
    if (cut > start && text[cut - 1] == '\r') --cut;
    list->AddTail(CString(text.substr(start, cut - start).c_str()));
    start = end + 1;
  }
  return lines > 0 ? 1 : 0;
}

int CProcDialog::LoadRules(int rangeIndex) {
  // With a parameter type in force the same command loads a .prm file instead, and the range index
  // plays no part.
  if (!IsRuleTextType(m_ruleTextType)) return SelectParamFile(1) ? ReadWriteParamFile(0) : 0;
  CKadelPrefSetting* s = GetSetting();
  CKadelTimeMgr* ranges = GetTimeMgr();
  if (!m_pDoc || !s || !ranges) return 0;
  CString path = m_filePath, title = m_fileTitle;
  if (!m_presetChosen) {
    CFileDialog dialog(TRUE, "RUL", "*.rul", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadText(kIdsRuleFilter));
    if (!s->GetRulPath().IsEmpty()) dialog.m_ofn.lpstrInitialDir = s->GetRulPath();
    if (dialog.DoModal() != IDOK) return 0;
    path = m_filePath = dialog.GetPathName();
    title = m_fileTitle = dialog.GetFileName();
  }
  CWaitCursor wait;
  // Rules are stored in a range, so an empty list first gets one from 0 to 0.
  if (ranges->GetCount() < 1) {
    ranges->Clear();
    ranges->Set(0, 0, 0, 0, "");
    RefreshTimeRangeView();
  }
  CKadelTimeInfo* range = ranges->TimeInfo(rangeIndex);
  if (range) {
    range->SetRulFileName(title);
    range->SetCreate(0);
  }
  CStringList* text = GetRangeRuleText(rangeIndex);
  int result = 0;
  if (text && ReadTextFile(path, text)) {
    // The path is remembered by range so that CaptureRangePlan can carry it over to the next run.
    if (range) m_rangePaths[range] = path;
    m_ruleLoaded = text->GetCount() > 0 ? 1 : 0;
    m_dataChanged = 1;
    RefreshState();
    result = m_pProc->LoadRul(rangeIndex) == 0 ? 1 : 0;
  } else {
    zep::kadel::ShowMessage(LoadText(kIdsReadFailedHead) + path + LoadText(kIdsReadFailedTail), LoadText(kIdsCaption),
                            kIconStop);
  }
  // The folder is kept even when the file couldn't be read, so the next file dialog opens there.
  s->SetRulPath(PathFolder(path));
  return result;
}

// Settles m_filePath for ReadWriteParamFile: a chosen preset already has one, otherwise a dialog
// asks for it, to open or to save by the argument. Cancelling returns 0 and leaves the old path.
int CProcDialog::SelectParamFile(int open) {
  if (m_presetChosen) return 1;
  CKadelPrefSetting* s = GetSetting();
  if (!m_pDoc || !s || !GetTimeMgr()) return 0;
  CFileDialog dialog(open ? TRUE : FALSE, "PRM", "*.prm", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     LoadText(kIdsPrmFilter));
  if (!s->GetRulPath().IsEmpty()) dialog.m_ofn.lpstrInitialDir = s->GetRulPath();
  if (dialog.DoModal() != IDOK) return 0;
  m_filePath = dialog.GetPathName();
  m_fileTitle = dialog.GetFileName();
  return 1;
}

int CProcDialog::ReadWriteParamFile(int store) {
  if (!m_pDoc) return 0;
  if (store) {
    // The set goes to a file beside the old one, which it replaces only once it is whole: a
    // failed write keeps the old file.
    const CString part = m_filePath + ".part";
    int written = 0;
    CFile file;
    if (file.Open(part, CFile::modeCreate | CFile::modeWrite)) {
      try {
        CArchive ar(&file, CArchive::store, 4096);
        written = m_pDoc->Serialize(ar);
        // Closed inside the try because the last of the data is written here; a full disk then
        // counts as a failed write before the old file is replaced.
        ar.Close();
        file.Close();
      } catch (CException* e) {
        e->Delete();
        written = 0;
        file.Abort();
      }
    }
    if (written && !::MoveFileExA(part, m_filePath, MOVEFILE_REPLACE_EXISTING)) written = 0;
    if (!written) {
      ::DeleteFileA(part);
      ShowStringBox(kIdsPrmWriteFailed, kIconStop);
    }
    return written;
  }
  CFile file;
  if (!file.Open(m_filePath, CFile::modeRead | CFile::shareDenyWrite)) {
    ShowStringBox(kIdsTypeMissing, kIconStop);
    return 0;
  }
  // A damaged file has already shown its notice and changed nothing.
  int read = 0;
  try {
    CArchive ar(&file, CArchive::load, 4096);
    read = m_pDoc->Serialize(ar);
  } catch (CException* e) {
    e->Delete();
    read = 0;
  } catch (...) {
    read = 0;
  }
  file.Abort();
  return read ? 1 : 0;
}

void CProcDialog::OnLoadRules() {
  // Clearing this makes the load ask for a file; whether it asks for rule text or parameters
  // depends on the type chosen last.
  m_presetChosen = 0;
  if (!LoadRules(0)) return;
  // A file loaded by hand belongs to no instrument or genre, so both show the placeholder and the
  // type shows the file's title.
  EnsureChoiceEntry(m_instCombo, kNoChoice);
  EnsureChoiceEntry(m_genreCombo, kNoChoice);
  EnsureChoiceEntry(m_typeCombo, m_fileTitle);
  SyncChoiceButtons();
  RefreshAfterLoad();
}

void CProcDialog::OnSaveRules() {
  m_presetChosen = 0;
  if (SelectParamFile(0)) ReadWriteParamFile(1);
}

void CProcDialog::OnPreferences() {
  CKadelPrefSetting* s = GetSetting();
  if (!m_pDoc || !s) return;
  CKadelPrefDlg dialog(this, s);
  dialog.DoModal();
}

void CProcDialog::OnVersion() {
  CKadelVersionDlg dialog(this);
  dialog.DoModal();
}

void CProcDialog::OnHelpManual() { AfxOpenHelpPage(m_moduleDir + kHelpPage); }

void CProcDialog::OnHelpKeyword() { AfxOpenHelpPage(m_moduleDir + kHelpPage, "index"); }

// ---------------------------------------------------------------- selection and ranges

void CProcDialog::RefreshState() {
  // Both flags are derived from the current data, so this has to run after the rules, the range
  // index or the work data change.
  CStringList* text = GetRangeRuleText(m_timeRangeIndex);
  m_ruleLoaded = text && text->GetCount() > 0 ? 1 : 0;
  if (m_pProc) {
    CKadelWrk* wrk = m_pProc->PeekWrk();
    m_monitorsEnabled = wrk && wrk->GetEvntNum() > 0 ? 1 : 0;
  }
}

// Work data without entries empties the ranges and leaves the index at -1. Otherwise whole
// replaces them by a single range from 0 to the end of the work data, and the index becomes 0. A
// manager without ranges is left that way.
void CProcDialog::ResetTimeRanges(int whole) {
  m_timeRangeIndex = -1;
  CKadelTimeMgr* ranges = GetTimeMgr();
  CKadelWrk* wrk = m_pProc ? m_pProc->PeekWrk() : nullptr;
  if (!ranges) return;
  if (!wrk || wrk->GetCount() < 1) {
    ranges->Clear();
    // The map is keyed by pointers to the ranges, so it has to go with them.
    m_rangePaths.clear();
    ShowTimeRangeView(nullptr);
    return;
  }
  if (ranges->GetCount() < 1) return;
  if (whole) {
    ranges->Clear();
    m_rangePaths.clear();
    ranges->Set(0, 0, wrk->GetEndTime(), 0, "");
    ranges->Devide();
    RefreshTimeRangeView();
  }
  m_timeRangeIndex = 0;
  RefreshState();
}

void CProcDialog::ShowTimeRangeView(CKadelTimeMgr* manager) {
  if (!m_pProc || !GetSafeHwnd()) return;
  // The list is made on first use and laid over the template's placeholder control, two pixels
  // short at the right and bottom.
  if (!m_pTimeRangeView) {
    m_pTimeRangeView = std::make_unique<CKadelTimeRangeDlg>();
    CWnd* place = GetDlgItem(kTimeRangePlace);
    if (place && m_pTimeRangeView->Create(this, this)) {
      CRect r;
      place->GetWindowRect(&r);
      ScreenToClient(&r);
      r.right -= 2;
      r.bottom -= 2;
      m_pTimeRangeView->MoveWindow(&r);
      m_pTimeRangeView->ShowWindow(SW_SHOW);
    }
  }
  if (!m_pTimeRangeView->GetSafeHwnd()) return;
  m_pTimeRangeView->Reset();
  m_pTimeRangeView->SetTimeMgr(manager);
}

void CProcDialog::RefreshTimeRangeView() { ShowTimeRangeView(GetTimeMgr()); }

void CProcDialog::DeleteTimeRangeView() {
  if (m_pTimeRangeView && m_pTimeRangeView->GetSafeHwnd()) m_pTimeRangeView->DestroyWindow();
  m_pTimeRangeView.reset();
}

int CProcDialog::GetSelectedRange() const { return m_pTimeRangeView ? m_pTimeRangeView->GetSelected() : -1; }

int CProcDialog::GetTimeRangeCount() const {
  CKadelTimeMgr* ranges = GetTimeMgr();
  return ranges ? ranges->GetCount() : 0;
}

int CProcDialog::FocusControl(bool last) {
  // The controls a Tab out of the range list goes on to; the panel makes none of them.
  static constexpr UINT kIds[] = {30004, 30005, 30006, 30007};
  for (int i = 0; i < 4; ++i) {
    CWnd* c = GetDlgItem(kIds[last ? 3 - i : i]);
    if (c && c->IsWindowEnabled() && c->IsWindowVisible()) {
      c->SetFocus();
      return 1;
    }
  }
  return 0;
}

void CProcDialog::LoadRangeExpressions(int index) {
  if (!m_pEventList || !m_pProc) return;
  CWaitCursor wait;
  // An index at or past the count means all ranges; RunTimeRanges passes the count plus one for
  // that.
  if (index < GetTimeRangeCount()) m_pProc->Create(index);
  else m_pProc->CreateAll();
  CStringList texts;
  // The result is written out as text and read back in as expressions; an empty text loads nothing
  // and leaves the change flag alone.
  m_pProc->OutExpStrList(texts);
  if (!texts.IsEmpty()) {
    m_dataChanged = 1;
    RefreshState();
    m_pProc->LoadExp(texts);
  }
}

// Copies the ranges into plain records that survive the manager being cleared, so ApplyRangePlan
// can put them back later. Without a manager the plan ends up empty.
void CProcDialog::CaptureRangePlan() {
  CKadelTimeMgr* ranges = GetTimeMgr();
  m_rangePlan.clear();
  for (int i = 0; ranges && i < ranges->GetCount(); ++i) {
    RangePlan plan{};
    ranges->Get(i, &plan.start, &plan.end, &plan.type, &plan.title);
    const auto at = m_rangePaths.find(ranges->TimeInfo(i));
    if (at != m_rangePaths.end()) plan.path = at->second;
    m_rangePlan.push_back(plan);
  }
}

// Rebuilds the ranges from the plan. BuildExpressions calls it with true in a repeated run, to
// share out the work data and reload the rules; RunSelection calls it with false afterwards, to
// show the ranges again.
void CProcDialog::ApplyRangePlan(bool loadRules) {
  CKadelTimeMgr* ranges = GetTimeMgr();
  if (!ranges || m_rangePlan.empty()) return;
  ranges->Clear();
  m_rangePaths.clear();
  for (size_t i = 0; i < m_rangePlan.size(); ++i) {
    const RangePlan& plan = m_rangePlan[i];
    if (i == 0) ranges->Set(0, plan.start, plan.end, plan.type, plan.title);
    else ranges->AddTail(plan.start, plan.end, plan.type, plan.title);
    CKadelTimeInfo* range = ranges->TimeInfo(static_cast<int>(i));
    // The ranges are new objects, so their paths are entered again under the new pointers.
    if (range && !plan.path.IsEmpty()) m_rangePaths[range] = plan.path;
  }
  // Only a run needs the ranges' share of the work data; between runs the list shows them.
  if (loadRules) ranges->Devide();
  // Range 0 takes the run's own rules; the others read their files again.
  for (size_t i = 1; loadRules && i < m_rangePlan.size(); ++i) {
    CStringList* text = GetRangeRuleText(static_cast<int>(i));
    if (text && !m_rangePlan[i].path.IsEmpty() && ReadTextFile(m_rangePlan[i].path, text))
      m_pProc->LoadRul(static_cast<int>(i));
  }
  m_timeRangeIndex = 0;
  RefreshTimeRangeView();
  RefreshState();
}

namespace {

// Calls `visit` (track, its record, block, its record, its start in work ticks) for every block
// of every track but the conductor. A failed host call or conversion ends the walk with -1, as does a
// negative answer of `visit` with that answer; else 0.
template <class F>
int ForEachBlock(IMPEventList* list, F&& visit) {
  MPOBJECTID ids{};
  POSITION nextTrack = nullptr;
  _MPTRACKINFO track{};
  if (FAILED(list->GetFirst(&ids, MPLEVEL_TRACK, &track, &nextTrack, MPFILTER_ALLTYPES))) return -1;
  while (ids.track) {
    CKadelEditorUtil::FreeMemTrk(track);
    if (track.index != 0) {
      MPOBJECTID b{ids.track, nullptr, nullptr};
      POSITION nextBlock = nullptr;
      _MPBLOCKINFO block{};
      HRESULT hr = list->GetFirst(&b, MPLEVEL_BLOCK, &block, &nextBlock, MPFILTER_ALLTYPES);
      while (SUCCEEDED(hr) && b.block) {
        CKadelEditorUtil::FreeMemBlk(block);
        int64_t start = 0;
        if (!CKadelEditorUtil::TimeConvert(block.start, block.format, 0, &start, MPTIME_TICKS, 0)) return -1;
        if (const int code = visit(ids.track, track, b.block, block, start); code < 0) return code;
        if (!nextBlock) break;
        hr = list->GetNext(&b, MPLEVEL_BLOCK, &block, &nextBlock, MPFILTER_ALLTYPES);
      }
      if (FAILED(hr)) return -1;
    }
    if (!nextTrack) break;
    if (FAILED(list->GetNext(&ids, MPLEVEL_TRACK, &track, &nextTrack, MPFILTER_ALLTYPES))) return -1;
  }
  return 0;
}

// Calls `visit` (event, its record, its start and end in work ticks) for every event of a block;
// a note's end is its start plus its length when it is selected (or `allNotes`), else its start.
template <class F>
void ForEachEvent(IMPEventList* list, POSITION track, POSITION blockId, const _MPBLOCKINFO& block, bool allNotes,
                  F&& visit) {
  MPOBJECTID e{track, blockId, nullptr};
  POSITION next = nullptr;
  tagMPEVENT rec{};
  HRESULT hr = list->GetFirst(&e, MPLEVEL_EVENT, &rec, &next, MPFILTER_ALLKINDS);
  while (SUCCEEDED(hr) && e.event) {
    int64_t at = 0;
    // An event's time counts from its block, so the block's start is added before converting: 480
    // in a block at 1920 is 2400.
    const bool timed = CKadelEditorUtil::TimeConvert(block.start + rec.time, rec.format, 0, &at, MPTIME_TICKS, 0);
    int64_t end = at;
    LONG length = 0;
    if (timed && rec.kind == MPEVENT_NOTE && (allNotes || (rec.flags & 4)) &&
        CKadelEditorUtil::TimeConvert(static_cast<LONG>(rec.duration), &length))
      end = at + length;
    visit(e.event, rec, timed, at, end);
    // The record is released only after visit, which may read it; visit must not keep a pointer
    // into it.
    CKadelEditorUtil::FreeMemEvnt(rec);
    if (!next) break;
    hr = list->GetNext(&e, MPLEVEL_EVENT, &rec, &next, MPFILTER_ALLKINDS);
  }
}

}  // namespace

// Sorts out what the song's selection is. 0 means blocks and 1 events; with both, the preference
// decides. Below 0 the run is refused: -1 nothing selected or a failed walk, -2 several tracks, -3
// a selected block without notes, -4 a linked block. It also leaves the selected events and their
// span in the members that CollectPositions reads.
int CProcDialog::AnalyzeSelection(IMPEventList* list) {
  m_selStart = m_selEnd = 0;
  m_pSelEvents = std::make_unique<CKadelPosList>();
  bool spanSet = false, severalTracks = false, emptyBlock = false;
  int blocks = 0, events = 0;
  POSITION blockTrack = nullptr, eventTrack = nullptr;
  const int walked = ForEachBlock(list, [&](POSITION track, const _MPTRACKINFO&, POSITION blockId,
                                            const _MPBLOCKINFO& block, int64_t) {
    const bool selected = (block.flags & 4) != 0;
    if (selected) {
      if (block.type & 4) return -4;
      ++blocks;
      if (blockTrack && blockTrack != track) severalTracks = true;
      blockTrack = track;
    }
    bool hasNote = false;
    ForEachEvent(list, track, blockId, block, false,
                 [&](POSITION event, const tagMPEVENT& rec, bool, int64_t at, int64_t end) {
                   if (rec.kind == MPEVENT_NOTE) hasNote = true;
                   if (!(rec.flags & 4)) return;
                   ++events;
                   if (eventTrack && eventTrack != track) severalTracks = true;
                   eventTrack = track;
                   // spanSet tells the first event from a span that really starts at 0. Notes from
                   // 960 to 1440 and 480 to 600 give 480 to 1440.
                   m_selStart = spanSet ? std::min(m_selStart, at) : at;
                   m_selEnd = spanSet ? std::max(m_selEnd, end) : end;
                   spanSet = true;
                   m_pSelEvents->AddTail(new CKadelPos(track, blockId, event));
                 });
    if (selected && !hasNote) emptyBlock = true;
    return 0;
  });
  if (walked < 0) return walked;
  if (emptyBlock) return -3;
  // Blocks on one track and events on another count as several tracks, even if each kind stays on
  // one.
  if (blockTrack && eventTrack && blockTrack != eventTrack) severalTracks = true;
  int code;
  if (!blocks) {
    code = events ? 1 : -1;
  } else if (!events) {
    code = 0;
  } else {
    CKadelPrefSetting* s = GetSetting();
    code = s ? s->GetBlkEvntPriority() : 0;
  }
  if (severalTracks && code >= 0) code = -2;
  return code;
}

// Mode 0 lists the selected blocks. Mode 1 lists events, and not just the selected ones: what lies
// within the selected span, in a block holding a selected event, is taken too. An unselected note
// counts by its start alone, so with a span of 480 to 1440 one starting at 1400 is taken however
// long it is. Returns the mode, or -1 on failure.
int CProcDialog::CollectPositions(IMPEventList* list, CKadelPosList* positions, int mode) {
  if (!list || !positions) return -1;
  CKadelEditorUtil::ClearPosList(positions);
  // The port and channel of every selected event: on a track that plays every channel only the
  // events of those pairs are taken.
  std::vector<std::pair<DWORD, DWORD>> selectedPairs;
  if (mode == 1 && m_pSelEvents)
    for (POSITION p = m_pSelEvents->GetHeadPosition(); p;) {
      CKadelPos* pos = m_pSelEvents->GetNext(p);
      MPOBJECTID ids{pos->GetTrk(), pos->GetBlk(), pos->GetEvnt()};
      tagMPEVENT rec{};
      if (FAILED(list->Get(&ids, MPLEVEL_EVENT, &rec, MPFILTER_ALLKINDS))) continue;
      selectedPairs.emplace_back(rec.port, rec.channel & 0x0F);
      CKadelEditorUtil::FreeMemEvnt(rec);
    }
  const int walked = ForEachBlock(list, [&](POSITION track, const _MPTRACKINFO& trackInfo, POSITION blockId,
                                            const _MPBLOCKINFO& block, int64_t) {
    if (mode == 0) {
      if (block.flags & 4) positions->AddTail(new CKadelPos(track, blockId, nullptr));
      return 0;
    }
    bool listed = false;
    if (m_pSelEvents)
      for (POSITION p = m_pSelEvents->GetHeadPosition(); p && !listed;)
        listed = m_pSelEvents->GetNext(p)->GetBlk() == blockId;
    if (!listed) return 0;
    bool failed = false;
    const bool everyChannel = trackInfo.channel == 0xFFFFFFFF;
    ForEachEvent(list, track, blockId, block, false,
                 [&](POSITION event, const tagMPEVENT& rec, bool timed, int64_t at, int64_t end) {
                   if (!timed) {
                     // The walk over the events can't be stopped from here, so the failure is
                     // noted and ends the block walk afterwards.
                     failed = true;
                     return;
                   }
                   if (at < m_selStart || end > m_selEnd) return;
                   if (everyChannel && std::find(selectedPairs.begin(), selectedPairs.end(),
                                                 std::pair<DWORD, DWORD>(rec.port, rec.channel & 0x0F)) ==
                                           selectedPairs.end())
                     return;
                   positions->AddTail(new CKadelPos(track, blockId, event));
                 });
    return failed ? -1 : 0;
  });
  // The selected events are used up here, so AnalyzeSelection has to run again before another call
  // in mode 1.
  if (m_pSelEvents) CKadelEditorUtil::ClearPosList(m_pSelEvents.get());
  m_pSelEvents.reset();
  return walked < 0 ? -1 : mode;
}

void CProcDialog::GetOutputPortChannel(int* port, int* channel) {
  *port = 1;
  *channel = 0;
  if (!m_pEventList) return;
  // Without positions, the first track of the work data not numbered 0 answers; otherwise the
  // song's track of the first position does. If neither can be read, port 1 and channel 0 stand.
  if (m_positions.IsEmpty()) {
    CKadelWrk* wrk = m_pProc ? m_pProc->PeekWrk() : nullptr;
    if (!wrk) return;
    for (POSITION p = wrk->GetHeadPos(); p;) {
      CKadelWrkTrk* t = wrk->GetNext(p);
      if (t && t->GetTrkNo() != 0) {
        *port = static_cast<int>(t->GetPort());
        *channel = static_cast<int>(t->GetCh());
        return;
      }
    }
    return;
  }
  MPOBJECTID ids{m_positions.GetHead()->GetTrk(), nullptr, nullptr};
  _MPTRACKINFO track{};
  if (FAILED(m_pEventList->Get(&ids, MPLEVEL_TRACK, &track, MPFILTER_ALLTYPES))) return;
  CKadelEditorUtil::FreeMemTrk(track);
  *port = static_cast<int>(track.port);
  *channel = static_cast<int>(track.channel);
}

// ---------------------------------------------------------------- the run

int CProcDialog::IsSelChanged() const { return m_pDoc ? m_pDoc->GetSelChangeFlag() : 1; }
int CProcDialog::IsDataChanged() const { return m_pDoc ? m_pDoc->GetDataChangeFlag() : 1; }

// The out value is 960 before the host is asked, but a return of 0 means the host gave none, and
// RunSelection stops there.
int CProcDialog::GetTimeBase(DWORD* ticksPerQuarter) {
  *ticksPerQuarter = 960;
  IMPTimeInfo* info = m_pDoc ? m_pDoc->GetTimeInfo() : nullptr;
  int base = 0;
  if (!info || FAILED(info->GetTimeBase(2, &base))) return 0;
  *ticksPerQuarter = static_cast<DWORD>(base);
  return 1;
}

void CProcDialog::ResetPortNames() {
  if (!m_pCore) return;
  CStringList names;
  DWORD* ids = nullptr;
  int count = 0;
  m_pCore->GetPortName(&names, &ids, &count);
  CKadelEditorUtil::ResetPortName(&names, ids, count);
  // GetPortName leaves the array to its caller, so it is freed here once the names are taken over.
  delete[] ids;
}

// Turns the selection into work data for a first run. 0 means it was refused with a message; 1
// with *out set hands the work data to the caller; 1 with *out null means some access was lacking,
// which is left for BuildExpressions to report.
int CProcDialog::BuildWorkData(CKadelWrk** out) {
  *out = nullptr;
  CWaitCursor wait;
  // The song's ports as they are now: the selection's voice settings name ports by address.
  ResetPortNames();
  CKadelEditorMgr* editor = m_pProc ? m_pProc->PeekEditorMgr() : nullptr;
  CKadelPrefSetting* s = GetSetting();
  if (!m_pEventList || !m_pClientServices || !m_pProc || !editor || !s) return 1;
  const int code = AnalyzeSelection(m_pEventList);
  if (code < 0) {
    static constexpr UINT kRefusals[] = {kIdsNothingSelected, kIdsSeveralTracks, kIdsNoNoteBlock, kIdsLinkBlock};
    // Codes -1 to -4 pick entries 0 to 3, so the table must follow the order of AnalyzeSelection's
    // codes.
    ShowStringBox(kRefusals[-code - 1], kIconExclamation);
    if (m_pSelEvents) CKadelEditorUtil::ClearPosList(m_pSelEvents.get());
    m_pSelEvents.reset();
    return 0;
  }
  m_pProc->SetSelMode(static_cast<BYTE>(code));
  editor->SetSelMode(static_cast<BYTE>(code));
  CollectPositions(m_pEventList, &m_positions, code);
  if (m_pProc->SetPosList(m_pEventList, m_pClientServices, &m_positions)) {
    ShowStringBox(kIdsTooManyChannels, kIconExclamation);
    return 0;
  }
  if (!m_positions.IsEmpty()) {
    m_pProc->SetBlkPosList();
    auto wrk = std::make_unique<CKadelWrk>();
    if (CKadelEditorUtil::ConvWrk_ch(m_pEventList, m_pClientServices, editor->GetSelectPosList(), s->GetWrkMstrConv(),
                                     s->GetWrkVceOutput(), s->GetVeloMusi(), s->GetVeloLimit(), s->GetVelo(),
                                     wrk.get()) == 0) {
      *out = wrk.release();
      return 1;
    }
  }
  ShowStringBox(kIdsNotConvertible, kIconExclamation);
  return 0;
}

int CProcDialog::BuildExpressions(CKadelWrk* wrk) {
  const int merge = GetMergeBlocks();
  auto exp = std::make_unique<CKadelExp>();
  if (!m_pProc || CKadelEditorUtil::CreExpFromWrk(wrk, exp.get())) {
    ShowStringBox(kIdsNotConvertible, kIconStop);
    // In a first run the work data still belongs to this method; in a repeated one it is m_pProc's
    // own and must not be deleted.
    if (m_pProc && m_pProc->GetIsFirst()) delete wrk;
    return 0;
  }
  const int renumber = GetReNumber();
  // Replace takes over both objects, so wrk isn't used after this and the data is fetched anew
  // through PeekWrk.
  m_pProc->Replace(wrk, exp.release());
  // Merging comes before numbering, so the numbers go to the merged blocks.
  if (merge) m_pProc->MergeWrkBlk();
  if (renumber) m_pProc->RenumberWrk();
  m_pProc->PeekEditorMgr()->SearchVceSet(m_pProc->PeekWrk());
  // A repeated run gets its ranges back from the plan; a first run, or one without a plan, starts
  // from one range over the whole work data.
  if (!m_pProc->GetIsFirst() && !m_rangePlan.empty()) ApplyRangePlan(true);
  else ResetTimeRanges(1);
  return 1;
}

// The copy is taken after the first run's expressions are built, which may merge and renumber the
// work data, and RestoreBackupWrk brings it back for each repeat. Without that, a repeat would
// work on what the last run left.
int CProcDialog::SaveBackupWrk() {
  CKadelWrk* wrk = m_pProc ? m_pProc->PeekWrk() : nullptr;
  if (!wrk) return 0;
  m_savedWrk.Clear();
  m_savedWrk = *wrk;
  return 1;
}

int CProcDialog::RestoreBackupWrk() {
  CKadelWrk* wrk = m_pProc ? m_pProc->PeekWrk() : nullptr;
  if (!wrk) return 0;
  wrk->Clear();
  *wrk = m_savedWrk;
  return 1;
}

// Has the document write its parameters as rule text and loads that into range 0 in place of what
// was there. Lines are split at each line feed, and text after the last one is dropped.
int CProcDialog::LoadBuiltInRules() {
  CString rules;
  m_pDoc->BuildRuleText(rules);
  CStringList* text = GetRangeRuleText(0);
  if (CKadelTimeMgr* ranges = GetTimeMgr())
    if (CKadelTimeInfo* first = ranges->TimeInfo(0); first && first->Rul()) first->Rul()->Clear();
  if (text) {
    text->RemoveAll();
    const std::string& all = rules.str();
    for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
      text->AddTail(CString(all.substr(start, end - start).c_str()));
  }
  return m_pProc->LoadRul(0);
}

// With the list window up, the list runs the ranges and may decline, which returns false. Without
// it, an index past the last range makes LoadRangeExpressions create them all.
bool CProcDialog::RunTimeRanges() {
  if (m_pTimeRangeView && m_pTimeRangeView->GetSafeHwnd()) return m_pTimeRangeView->RunAll();
  LoadRangeExpressions(GetTimeRangeCount() + 1);
  return true;
}

int CProcDialog::WriteBack() {
  // The first run decides the transfer mode from the source track; a repeat keeps it, since
  // the first run's output may have put that track on every channel.
  if (m_pProc->GetIsFirst()) {
    int port = 1, channel = 0;
    GetOutputPortChannel(&port, &channel);
    // A channel of -1 is the host's 0xFFFFFFFF, a track on every channel, read as an int.
    m_transMode = channel == -1 ? 1 : 0;
  }
  m_pProc->SetTransMode(static_cast<BYTE>(m_transMode));
  const char transMode = static_cast<char>(m_pProc->GetTransMode());
  const char selMode = static_cast<char>(m_pProc->GetSelMode());
  if (!m_pCore) return 0;
  m_pCore->SetProcDialog(this);
  CWaitCursor wait;
  // The core holds a setting of its own, so these two preferences are copied over before
  // ConvertRep runs.
  if (CKadelPrefSetting* s = GetSetting())
    if (CKadelPrefSetting* mine = m_pCore->PeekSetting()) {
      mine->SetInitSep(s->GetInitSep());
      mine->SetTAD(s->GetTAD());
    }
  // The ranges' shares of the work data go back together first, since ConvertRep is given the
  // whole.
  m_pProc->PeekTimeMgr()->MergeWrk(1);
  POSITION tracks[6] = {};
  int numbers[6] = {};
  m_pProc->GetSelTrk(tracks, numbers);
  CKadelEditorMgr* editor = m_pProc->PeekEditorMgr();
  POSITION block = nullptr;
  // Selected events are replaced inside their own block: a new block in its place would take
  // the block's other events with it.
  if (transMode == 1 || selMode == 1) editor->GetSelBlkID(tracks[0], &block);
  const int rc = m_pCore->ConvertRep(m_pProc->PeekWrk(), m_pProc->PeekExp(), tracks, block, numbers, transMode, selMode,
                                     static_cast<DWORD>(editor->GetFirstNoteOnTime()), editor->GetOrigiArrayCh(),
                                     editor->GetUsedArrayCh(), editor->GetClientArrayCh());
  if (rc) ShowStringBox(kIdsWriteBackFailed, kIconExclamation);
  else m_written = 1;
  RefreshState();
  return rc;
}

// Does nothing without a dialog. The window goes before the object, and the pointer is cleared so
// that SetPos and ShowStage fall silent.
void CProcDialog::CloseProgress() {
  if (!m_pProgressDlg) return;
  if (m_pProgressDlg->GetSafeHwnd()) m_pProgressDlg->DestroyWindow();
  delete m_pProgressDlg;
  m_pProgressDlg = nullptr;
}

LRESULT CProcDialog::OnProgressDone(WPARAM, LPARAM) {
  // A dialog still winding down is left up; it is closed by a message that finds it finished or by
  // the next run.
  if (m_pProgressDlg && !m_pProgressDlg->IsWindingDown()) CloseProgress();
  return 0;
}

void CProcDialog::OnRun() { RunSelection(false); }

void CProcDialog::OnRunWithProgress() { RunSelection(true); }

// Runs the rules over the selection. With undoLast a repeated run first undoes the last one in the
// song and then counts as a first run. A first run builds the work data from the song; a repeat
// starts from the saved copy and keeps the user's ranges. Both then load rules, create
// expressions, write back and leave the ranges ready for the next run.
void CProcDialog::RunSelection(bool undoLast) {
  // Message boxes and dialogs let messages through during a run, so the command could come in a
  // second time.
  if (m_busy) return;
  m_busy = true;
  CKadelEditorUtil::SetView(this);
  CKadelEditorMgr* editor = nullptr;
  bool windDown = false;
  // The work sits in a lambda so that each return inside it still reaches the clean-up below,
  // which closes the progress dialog, gives up the lock and clears m_busy.
  [&] {
    if (!m_pProc || !m_pDoc) return ShowStringBox(kIdsCannotRun, kIconQuestion);
    CKadelPref* pref = m_pProc->PeekPref();
    if (!pref) return ShowStringBox(kIdsCannotRun, kIconQuestion);
    CKadelEditorUtil::SetPref(pref);
    editor = m_pProc->PeekEditorMgr();
    if (!editor) return ShowStringBox(kIdsCannotRun, kIconQuestion);
    CKadelEditorUtil::SetEditorMgr(editor);
    // A run still winding down gives way to this one.
    CloseProgress();
    m_pProgressDlg = new CProcProgressDlg;
    if (m_pProgressDlg->Create(this)) {
      m_pProgressDlg->ShowWindow(SW_SHOW);
      m_pProgressDlg->SetPos(10);
    }
    // This variant takes the last run out of the song and runs the selection anew.
    const bool undone = undoLast && !m_pProc->GetIsFirst() && m_pEventList && SUCCEEDED(m_pEventList->Undo(FALSE));
    DWORD ticks = 960;
    if (!GetTimeBase(&ticks)) return ShowStringBox(kIdsCannotRun, kIconExclamation);
    // The panel counts 480 ticks to a quarter, so a song with 960 gets a factor of 2.
    editor->SetClientBeatMul(static_cast<int>(ticks / 480));
    if (FAILED(editor->CreateMpLock(0))) return ShowStringBox(kIdsLockRefused, kIconExclamation);
    if (m_pProc->GetIsFirst()) {
      m_pDoc->SetSelChangeFlag(0);
      m_pDoc->SetDataChangeFlag(0);
    } else if (undone || IsSelChanged() || IsDataChanged()) {
      // An answer other than yes ends the run with the change flags still set, so the next run
      // asks again.
      if (!undone && ShowStringQuestion(kIdsChangedGoOn, kIconQuestion | kYesNo) != kIdYes) return;
      // A new selection starts again from one range.
      m_rangePlan.clear();
      m_rangePaths.clear();
      ShowTimeRangeView(nullptr);
      m_pProc->Clear();
      if (m_pCore) m_pCore->Clear();
      // From here on the run counts as a first one, so the branch below builds everything from the
      // song again.
      m_pProc->SetIsFirst(1);
      m_pDoc->SetSelChangeFlag(0);
      m_pDoc->SetDataChangeFlag(0);
    }
    if (m_pProc->GetIsFirst()) {
      CKadelEditorUtil::SetOutTrkBlkID(nullptr, nullptr);
      CKadelEditorUtil::ClearOutEvntList();
      CKadelWrk* wrk = nullptr;
      if (!BuildWorkData(&wrk)) return;
      // Without work data (the panel lacks part of the song's access) the expressions refuse
      // and say so.
      if (!BuildExpressions(wrk)) return;
      SaveBackupWrk();
      m_pDoc->SetSelChangeFlag(0);
    } else {
      // Commit has to come before the capture, so that edits still open in the list are in the
      // plan; the plan in turn must be taken before BuildExpressions applies it.
      if (m_pTimeRangeView) m_pTimeRangeView->Commit();
      CaptureRangePlan();
      RestoreBackupWrk();
      CKadelWrk* wrk = m_pProc->PeekWrk();
      if (!wrk) return;
      if (!BuildExpressions(wrk)) return;
      if (m_pCore) m_pCore->Clear2nd();
    }
    // The rules are loaded after BuildExpressions, which rebuilds the ranges that hold them. A
    // parameter preset supplies its own text; with rule text a failed or cancelled load ends the
    // run.
    if (!IsRuleTextType(m_ruleTextType)) {
      LoadBuiltInRules();
    } else if (!(m_pTimeRangeView && m_pTimeRangeView->GetSafeHwnd() ? m_pTimeRangeView->ChooseRuleFile(0)
                                                                        : LoadRules(0))) {
      return;
    }
    ShowStage(20);
    // The rule sets move the bar on as they run.
    if (CKadelCreExpMgr* creator = m_pProc->PeekCreExpMgr()) creator->SetProcDialog(this);
    // Declined over overlapping ranges: nothing is written.
    if (!RunTimeRanges()) return;
    // Taken after the run, because the list may have changed the ranges or given them rule files
    // by now.
    CaptureRangePlan();
    ShowStage(50);
    const int written = WriteBack();
    ShowStage(90);
    m_pProc->ClearAfterMidiCreate();
    // The list shows the ranges again, for the next run to keep.
    ApplyRangePlan(false);
    m_pProc->SetIsFirst(0);
    ShowStage(100);
    // Left set, the flag would make the next run ask whether to go on with changed data.
    if (written == 0) m_pDoc->SetDataChangeFlag(0);
    // A failed write closes the dialog at once, as every other failure does.
    windDown = !undoLast && written == 0 && m_pProgressDlg && m_pProgressDlg->GetSafeHwnd();
  }();
  if (windDown) m_pProgressDlg->WindDown(this);
  else CloseProgress();
  // The lock is given up after the write-back and the progress dialog are dealt with. The editor
  // is null when the run stopped before it was found.
  if (editor) editor->DeleteMpLock();
  m_busy = false;
}

}  // namespace zep::kadel::ui
