// The drum editor's module: its document and page classes (the piano roll's classes under
// them, with this module's own resources and state), its registration under the display name
// of its string table, and the entry points through which the tests reach its windows.
#include <algorithm>
#include <memory>
#include <cstring>

#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugModule.h"
#include "framework/view/EventTransform.h"
#include "platform/afx/ui/Caret.h"
#include "platform/afx/ui/Menu.h"
#include "platform/com/Module.h"
#include "plugins/drum/DrumDoc.h"
#include "plugins/drum/DrumIds.h"
#include "plugins/drum/DrumModule.h"
#include "plugins/drum/DrumPropPage.h"
#include "plugins/piano/PianoIds.h"

namespace {

// Pairs each class id with the function that creates its object; the export macro below takes this
// table.
const zep::com::ClassEntry kClasses[] = {{&zep::drum::kDrumDocument, CreateDrumDocument},
                                         {&zep::drum::kDrumPage, CreateDrumPage}};

// The name is static so that its text outlives the call, whether the record copies it or points to
// it. If the string table has no entry, "Drum" stands in.
WindowPluginRegistration Registration() {
  static CString name;
  if (!name.LoadString(zep::drum::IDS_DRUM_NAME)) name = "Drum";
  return {&zep::drum::kDrumDocument, name, &zep::drum::kDrumPage, "Brevano Drum Property Page", 0x52, 1, TRUE};
}

// The host may be the page itself or a window above it at any depth. The dynamic_cast passes over
// pages in the shared list that are not drum pages, and pages without a window are skipped.
CDrumPropPage* PageIn(HWND host) {
  for (CPianoPropPage* page : CPianoPropPage::Pages())
    if (auto* drum = dynamic_cast<CDrumPropPage*>(page);
        drum && drum->GetSafeHwnd() && (drum->m_hWnd == host || ::IsChild(host, drum->m_hWnd)))
      return drum;
  return nullptr;
}

class CDrumApp : public CPlugApp {
 public:
  BOOL InitInstance() override {
    // The profile name is set before the base starts up, so that settings read from then on come
    // from this name.
    m_pszProfileName = "Drum";
    return CPlugApp::InitInstance();
  }
};

}  // namespace

ZEP_PLUGIN_APPLICATION(CDrumApp, theApp)
ZEP_PLUGIN_EXPORTS(kClasses, Registration())

ZEP_EXPORT BOOL ZepDrumWindows(HWND host, DrumWindows* out) {
  // Callers enter from outside the module, so its own state has to be made current before MFC
  // objects or resources are touched. Each exported function here begins this way.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CDrumPropPage* page = out ? PageIn(host) : nullptr;
  if (!page) return FALSE;
  CDrumView* view = page->DrumView();
  // Turns a missing window into a null handle, so a page without its view still answers TRUE with
  // nulls in those places.
  auto safe = [](CWnd* w) { return w ? w->GetSafeHwnd() : nullptr; };
  *out = {page->m_hWnd, safe(view), view ? safe(view->Grid()) : nullptr, view ? safe(view->Instruments()) : nullptr,
          view && view->LayoutBox() ? view->LayoutBox()->GetSafeHwnd() : nullptr, page->m_blockCombo.GetSafeHwnd(), page->m_statusBar.GetSafeHwnd()};
  return TRUE;
}

// Runs one test operation on the page in host. What a and b mean depends on op, and rect is input
// for some operations and output for others. A missing page or pane and an unknown op give -1,
// which some operations also use for their own failures.
ZEP_EXPORT int ZepDrumQuery(HWND host, int op, int a, int b, RECT* rect) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CDrumPropPage* page = PageIn(host);
  CDrumView* view = page ? page->DrumView() : nullptr;
  CDrumInstWnd* inst = view ? view->Instruments() : nullptr;
  CDrumRollWnd* grid = view ? view->Grid() : nullptr;
  if (!inst || !grid) return -1;
  const PianoBlockList* list = grid->CurrentList();
  switch (op) {
    case kDrumNoteOfRow: return inst->NoteOfRow(a);
    case kDrumRowOfNote: return inst->RowOfNote(a);
    case kDrumColourOfNote: return static_cast<int>(inst->ColourOfNote(a));
    case kDrumMoveRow: inst->MoveRow(a, b); return 1;
    case kDrumShowLayout: inst->ShowLayout(a);
      // The box shows the layout's number, so it is repainted here just as the view's own command
      // does it.
      if (view->LayoutBox()) view->LayoutBox()->Invalidate();
      return 1;
    case kDrumAssignLayout: return inst->AssignLayout(a);
    case kDrumResetLayout: return inst->ResetLayout(a);
    case kDrumCurrentLayout: return inst->CurrentLayout();
    case kDrumLayoutCount: return static_cast<int>(inst->Store().layouts.size());
    case kDrumFollow: return page->m_follow;
    case kDrumRowHeight: return grid->GetRowHeight();
    case kDrumOriginY: return grid->m_originY;
    case kDrumOriginX: return grid->m_originX;
    case kDrumZoomX: return grid->m_zoom;
    case kDrumDrawWalk: return grid->DrawWalk();
    case kDrumZoomY: return grid->m_zoomY;
    // Answers the first of the four tool positions that is current, or -1 if none is.
    case kDrumTool:
      for (int i = 0; i < 4; ++i)
        if (grid->IsCurrentTool(i)) return i;
      return -1;
    case kDrumHitCount: return list ? static_cast<int>(list->notes.size()) : 0;
    case kDrumHitRect:
      if (!list || a < 0 || a >= static_cast<int>(list->notes.size()) || !rect) return 0;
      *rect = grid->GetItemRect(list->notes[static_cast<size_t>(a)]);
      return 1;
    case kDrumColourRows: {
      std::vector<COLORREF> colours;
      // The first b rows take colour a and the others keep theirs, so the pane gets one colour for
      // each row: with b = 3, rows 0 to 2 change.
      for (int r = 0; r < inst->RowCount(); ++r) colours.push_back(r < b ? static_cast<COLORREF>(a) : inst->ColourOfNote(inst->NoteOfRow(r)));
      return inst->ApplyRowColours(colours);
    }
    case kDrumSelectInstrument: grid->SelectInstrument(a); return 1;
    case kDrumKitProgram: return KitProgram(inst->Kit());
    case kDrumSentColour: return a >= 0 && a < 128 ? static_cast<int>(inst->NoteColourTable()[static_cast<size_t>(a)]) : -1;
    case kDrumTimeToX: return grid->TimeToX(a);
    // A row out of range gives -2, which keeps it apart from an image value of -1.
    case kDrumRowImage: return a >= 0 && a < inst->RowCount() ? inst->Rows()[static_cast<size_t>(a)].image : -2;
    case kDrumHitFlags: {
      // HitTest hands over a new object, which the unique_ptr deletes; no hit gives 0.
      std::unique_ptr<CRollHit> hit(grid->HitTest(0, a, b));
      return hit ? static_cast<int>(hit->flags) : 0;
    }
    case kDrumBandSelect:
    case kDrumTimeBand: {
      if (!list || (op == kDrumBandSelect && !rect)) return -1;
      if (op == kDrumBandSelect) {
        grid->m_range = CRect(*rect);
        // The rectangle comes in pane coordinates and the range is kept in content coordinates, so
        // the scroll origin is added: left 30 in a pane scrolled by 200 becomes 230.
        grid->m_range.OffsetRect(grid->m_originX, grid->m_originY);
        grid->OnRangeSelected();
        grid->ResetRange();
      } else {
        // The band as a time range leaves it: every row, from a to b.
        grid->m_range = CRect(a + grid->m_originX, 0, b + grid->m_originX, 0xFFFF);
        grid->OnTimeRangeSelected();
        grid->ResetRange();
      }
      // The events of the edited block now selected, notes or not.
      int selected = 0;
      CPlugSysDoc* doc = page->GetDocument();
      CDocAccess read(doc);
      POSITION event = nullptr, next = nullptr;
      tagMPEVENT e{};
      // Walks the block until no next event is left. The record is cleared after each event,
      // before the next call fills it again, and once more after the loop for a call that failed
      // partway.
      for (BOOL ok = doc && doc->GetFirstEventEx(list->track, list->block, &event, &e, &next, MPFILTER_ALLKINDS); ok && event;
           ok = next ? doc->GetNextEventEx(list->track, list->block, &event, &e, &next, MPFILTER_ALLKINDS) : FALSE) {
        selected += doc->IsEventSelected(list->track, list->block, event) ? 1 : 0;
        CEventTransform::ClearEventRecord(e);
      }
      CEventTransform::ClearEventRecord(e);
      return selected;
    }
    case kDrumSetupPopup: {
      CMenu menu;
      if (!menu.LoadMenu(zep::piano::IDR_PIANO_MENU)) return -1;
      int answer = -1;
      for (int i = 0; i < menu.GetMenuItemCount() && answer < 0; ++i) {
        CMenu* popup = menu.GetSubMenu(i);
        // GetMenuState answers -1 for a command the menu does not hold, so this finds the popup
        // that contains the setup mark.
        if (!popup || popup->GetMenuState(zep::drum::ID_SETUP_MARK, MF_BYCOMMAND) == static_cast<UINT>(-1)) continue;
        // The popup is prepared twice, as when a user opens it twice, so an item added again each
        // time shows up in the count below.
        page->OnPrepareMenu(popup);
        page->OnPrepareMenu(popup);
        answer = 0;
        // The low bits count the colour items, 16 tells that one comes first and 256 that the
        // middle C item is present. A single colour item at the top without middle C gives 1 + 16
        // = 17.
        for (int k = 0; k < popup->GetMenuItemCount(); ++k) answer += popup->GetMenuItemID(k) == zep::drum::ID_INSTRUMENT_COLOR;
        if (popup->GetMenuItemID(0) == zep::drum::ID_INSTRUMENT_COLOR) answer |= 16;
        if (popup->GetMenuState(zep::drum::ID_PIANO_MIDDLE_C, MF_BYCOMMAND) != static_cast<UINT>(-1)) answer |= 256;
      }
      menu.DestroyMenu();
      return answer;
    }
    case kDrumPencilDrop: {
      if (!rect) return -1;
      const POINT to{rect->left, rect->top};
      return grid->PencilPress(a, b, [grid, to](COleDataSource* source) {
        COleDataObject data;
        // GetDataObject adds no reference, but the attached COleDataObject releases one when it is
        // destroyed; without this AddRef the source would lose its own.
        source->GetDataObject()->AddRef();
        data.Attach(source->GetDataObject());
        return grid->OnDrop(&data, DROPEFFECT_COPY, to.x, to.y) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
      });
    }
    case kDrumPaletteBar:
      // Bit 0 tells that the bar exists, bit 1 that it is visible, and the velocity starts at bit
      // 8: a visible bar with velocity 100 gives 3 + 25600 = 25603.
      return (page->m_paletteBar.m_hWnd ? 1 : 0) | (page->m_paletteBar.m_hWnd && page->m_paletteBar.IsWindowVisible() ? 2 : 0) |
             grid->m_palette.velocity << 8;
    case kDrumDropClipboard: {
      COleDataObject data;
      return data.AttachClipboard() && grid->OnDrop(&data, DROPEFFECT_COPY, a, b);
    }
    case kDrumBoxTip: {
      CImageCombo& box = a ? page->m_gridBar.m_tuplet : page->m_gridBar.m_length;
      // A made-up mouse move inside the box goes straight to its tooltip, so the real pointer need
      // not be there. The answer is the length of the text shown.
      MSG move{box.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {}};
      box.m_toolTip.RelayEvent(&move);
      return box.m_toolTip.GetShownText().GetLength();
    }
    case kDrumMenuCommand: {
      std::vector<UINT> ids;
      if (page->MenuCommands(static_cast<UINT>(a), &ids) < 0) return -1;
      // Counts how often command b occurs in menu a, so a duplicate shows as 2.
      return static_cast<int>(std::count(ids.begin(), ids.end(), static_cast<UINT>(b)));
    }
    case kDrumCaret:
      // A negative a only reads the caret. The pitch returned is the one the grid holds after the
      // move, not simply b.
      if (a >= 0) {
        grid->MoveCaretTime(a, b);
        grid->PlaceCaret();
      }
      if (rect) {
        // Left takes the caret's time, right and top its place on screen in client coordinates;
        // bottom is left untouched.
        rect->left = grid->m_caretTime;
        POINT at{};
        if (::GetCaretPos(&at)) {
          rect->right = at.x;
          rect->top = at.y;
        }
      }
      return grid->m_caretPitch;
    default: return -1;
  }
}

// Starts a drag from the hit at the point without a mouse loop and hands its data to the caller,
// who must release it. A negative x only ends the drag before.
ZEP_EXPORT IDataObject* ZepDrumDrag(HWND host, int x, int y) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  static std::unique_ptr<COleDataSource> source;
  CDrumPropPage* page = PageIn(host);
  CDrumView* view = page ? page->DrumView() : nullptr;
  CDrumRollWnd* grid = view ? view->Grid() : nullptr;
  // The last drag's source is kept between calls and goes first, even if no grid is found. The
  // grid's drag state is then cleared too, so a call that returns early leaves no half-started
  // drag.
  source.reset();
  if (!grid) return nullptr;
  grid->SetDragSource(0);
  grid->m_dragLock = DragLock::Free;
  if (x < 0) return nullptr;
  std::unique_ptr<CRollHit> hit(grid->HitTest(kHitPress, x, y));
  auto* grabbed = dynamic_cast<CPianoHit*>(hit.get());
  if (!grabbed) return nullptr;
  source.reset(grid->CreateDragSource(grabbed));
  if (!source) return nullptr;
  // A hit taken on its left part may move only in time, any other only between rows. The lock is
  // set before the grid is marked as the drag's source.
  grid->m_dragLock = (grabbed->flags & CPianoHit::kLeftThird) ? DragLock::TimeOnly : DragLock::PitchOnly;
  grid->SetDragSource(1);
  IDataObject* data = source->GetDataObject();
  // This reference belongs to the caller; the static source keeps its own until the next call.
  data->AddRef();
  return data;
}

ZEP_EXPORT BOOL ZepDrumRowName(HWND host, int row, char* out, int size) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CDrumPropPage* page = PageIn(host);
  CDrumInstWnd* inst = page ? page->Instruments() : nullptr;
  if (!inst || !out || size <= 0 || row < 0 || row >= inst->RowCount()) return FALSE;
  const CString& name = inst->Rows()[static_cast<size_t>(row)].name;
  // strncpy writes no terminator when the name fills the space, so the last byte is set by hand: a
  // buffer of 8 holds at most 7 characters of the name.
  std::strncpy(out, name, static_cast<size_t>(size - 1));
  out[size - 1] = 0;
  return TRUE;
}
