// Extended combo boxes: items with images painted in the list and the closed field, the item
// structure through the class and through messages, selection, the notices to the parent
// (inserted, deleted, asked-for display fields, editing), and the control in a dialog template.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cstring>
#include <string>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ComboBoxEx.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/WindowImage.h"

namespace {

CWinApp theApp("ZepUiComboBoxExTest");

constexpr UINT kBox = 40;
const COLORREF kColours[] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255), RGB(200, 200, 0)};

// Keeps the notices its box sends and answers the ones that ask.
class NoticeParent : public CWnd {
 public:
  struct Notice {
    UINT code;
    int item;
    LPARAM data;
  };
  std::vector<Notice> notices;
  std::vector<UINT> commands;
  std::vector<NMCBEENDEDIT> ends;
  int dispinfoAsked = 0;
  BOOL keepAnswer = FALSE;       // how CBEN_GETDISPINFO answers: with CBEIF_DI_SETITEM
  BOOL rejectEdit = FALSE;       // how CBEN_ENDEDIT answers
  BOOL OnNotify(WPARAM, LPARAM lp, LRESULT* result) override {
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    if (hdr->idFrom != kBox) return FALSE;
    if (hdr->code == CBEN_INSERTITEM || hdr->code == CBEN_DELETEITEM) {
      auto* nm = reinterpret_cast<NMCOMBOBOXEX*>(lp);
      notices.push_back({hdr->code, static_cast<int>(nm->ceItem.iItem), nm->ceItem.lParam});
    } else if (hdr->code == CBEN_GETDISPINFO) {
      auto* nm = reinterpret_cast<NMCOMBOBOXEX*>(lp);
      ++dispinfoAsked;
      if (nm->ceItem.mask & CBEIF_TEXT)
        std::snprintf(nm->ceItem.pszText, static_cast<size_t>(nm->ceItem.cchTextMax), "asked %d",
                      static_cast<int>(nm->ceItem.iItem));
      if (nm->ceItem.mask & CBEIF_IMAGE) nm->ceItem.iImage = 3;
      if (nm->ceItem.mask & CBEIF_SELECTEDIMAGE) nm->ceItem.iSelectedImage = 3;
      if (keepAnswer) nm->ceItem.mask |= CBEIF_DI_SETITEM;
    } else if (hdr->code == CBEN_ENDEDIT) {
      ends.push_back(*reinterpret_cast<NMCBEENDEDIT*>(lp));
      *result = rejectEdit;
      return TRUE;
    } else {
      notices.push_back({hdr->code, -1, 0});
    }
    *result = 0;
    return TRUE;
  }
  BOOL OnCommand(WPARAM wp, LPARAM) override {
    if (LOWORD(wp) == kBox) commands.push_back(HIWORD(wp));
    return TRUE;
  }
  std::vector<UINT> Codes() const {
    std::vector<UINT> c;
    for (const Notice& n : notices) c.push_back(n.code);
    return c;
  }
};

// The one toolkit widget of type T alive now (the widgets of earlier tests gone first).
template <class T> T* OnlyWidget() {
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  T* found = nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = qobject_cast<T*>(w)) found = t;
  return found;
}

// Four solid images 16 x 12, one per colour.
void MakeImages(CImageList& images) {
  ASSERT_TRUE(images.Create(16, 12, ILC_COLOR24 | ILC_MASK, 4, 1));
  for (COLORREF c : kColours) {
    std::vector<uint32_t> bits(16 * 12, (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    CBitmap b;
    ASSERT_TRUE(b.CreateBitmap(16, 12, 1, 32, bits.data()));
    images.Add(&b, RGB(255, 0, 255));
  }
}

COMBOBOXEXITEM Item(const char* text, int image, int selImage, LPARAM data = 0, int indent = 0) {
  COMBOBOXEXITEM it{};
  it.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM | CBEIF_INDENT;
  it.iItem = -1;
  it.pszText = const_cast<LPSTR>(text);
  it.iImage = image;
  it.iSelectedImage = selImage;
  it.iIndent = indent;
  it.lParam = data;
  return it;
}

bool Near(uint32_t argb, COLORREF c) {
  const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  return std::abs(r - GetRValue(c)) < 8 && std::abs(g - GetGValue(c)) < 8 && std::abs(b - GetBValue(c)) < 8;
}

// The column where a colour first appears on the middle row of the image, -1 when nowhere.
int FirstColumnOf(const QImage& img, int y, COLORREF c) {
  for (int x = 0; x < img.width(); ++x)
    if (Near(img.pixel(x, y), c)) return x;
  return -1;
}

struct Fixture {
  NoticeParent parent;
  CComboBoxEx box;
  CImageList images;
  void Make(DWORD kind) {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | kind, CRect(10, 10, 190, 250), &parent, kBox));
    MakeImages(images);
  }
  ~Fixture() {
    if (parent.GetSafeHwnd()) parent.DestroyWindow();
  }
};

TEST(ComboBoxEx, FieldAndListPaintEachItemsImageAtItsIndent) {
  Fixture f;
  f.Make(CBS_DROPDOWNLIST);
  EXPECT_EQ(f.box.SetImageList(&f.images), nullptr);
  EXPECT_EQ(f.box.GetImageList(), &f.images);
  // Item 1's selected image differs from its image; item 2 is indented two steps.
  COMBOBOXEXITEM items[] = {Item("red", 0, 0), Item("green", 1, 3), Item("blue", 2, 2, 0, 2)};
  for (const COMBOBOXEXITEM& it : items) f.box.InsertItem(&it);
  ASSERT_EQ(f.box.GetCount(), 3);
  EXPECT_EQ(f.box.GetCurSel(), CB_ERR);  // a drop list starts with nothing chosen
  // The field is tall enough for a whole image.
  CRect r;
  f.box.GetWindowRect(&r);
  EXPECT_GE(r.Height(), 12 + 6);

  auto* qbox = OnlyWidget<QComboBox>();
  ASSERT_NE(qbox, nullptr);
  const struct {
    int chosen;
    COLORREF shown;  // the chosen item's selected image
    bool indented;
  } fields[] = {{0, kColours[0], false}, {1, kColours[3], false}, {2, kColours[2], true}};
  int plainColumn = -1;
  for (const auto& c : fields) {
    f.box.SetCurSel(c.chosen);
    const QImage shot = qbox->grab().toImage();
    const int x = FirstColumnOf(shot, shot.height() / 2, c.shown);
    ASSERT_GE(x, 0) << c.chosen;
    if (!c.indented) plainColumn = x;
    else EXPECT_EQ(x, plainColumn + 2 * kComboExIndentPixels) << c.chosen;
  }

  // The open list: each row its image, the highlighted row its selected image.
  f.box.SetCurSel(1);
  f.box.ShowDropDown(TRUE);
  ASSERT_TRUE(f.box.GetDroppedState());
  QAbstractItemView* view = qbox->view();
  for (int row = 0; row < 3; ++row) {
    view->setCurrentIndex(view->model()->index(row, 0));
    const QRect rr = view->visualRect(view->model()->index(1, 0));
    const QImage shot = view->viewport()->grab(rr).toImage();
    const COLORREF want = row == 1 ? kColours[3] : kColours[1];
    EXPECT_GE(FirstColumnOf(shot, shot.height() / 2, want), 0) << "highlighted " << row;
  }
  f.box.ShowDropDown(FALSE);
}

TEST(ComboBoxEx, ItemsKeepTheirFieldsAndTellTheParent) {
  Fixture f;
  f.Make(CBS_DROPDOWNLIST);
  // Inserted at the end (-1 and past the end) and at the front.
  COMBOBOXEXITEM a = Item("alpha", 1, 2, 111, 1), b = Item("beta", 2, 0, 222), c = Item("gamma", 0, 1, 333);
  b.iItem = 9;
  c.iItem = 0;
  EXPECT_EQ(f.box.InsertItem(&a), 0);
  EXPECT_EQ(f.box.InsertItem(&b), 1);
  EXPECT_EQ(f.box.InsertItem(&c), 0);
  ASSERT_EQ(f.parent.notices.size(), 3u);
  EXPECT_EQ(f.parent.notices[1].item, 1);
  EXPECT_EQ(f.parent.notices[2].item, 0);
  EXPECT_EQ(f.parent.notices[2].data, 333);
  for (const auto& n : f.parent.notices) EXPECT_EQ(n.code, CBEN_INSERTITEM);

  const struct {
    int row;
    const char* text;
    int image, selImage, indent;
    LPARAM data;
  } rows[] = {{0, "gamma", 0, 1, 0, 333}, {1, "alpha", 1, 2, 1, 111}, {2, "beta", 2, 0, 0, 222}};
  for (const auto& want : rows) {
    char text[32] = "x";
    COMBOBOXEXITEM got{};
    got.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
    got.iItem = want.row;
    got.pszText = text;
    got.cchTextMax = sizeof text;
    ASSERT_TRUE(f.box.GetItem(&got)) << want.row;
    EXPECT_STREQ(text, want.text);
    EXPECT_EQ(got.iImage, want.image);
    EXPECT_EQ(got.iSelectedImage, want.selImage);
    EXPECT_EQ(got.iIndent, want.indent);
    EXPECT_EQ(got.lParam, want.data);
    EXPECT_EQ(f.box.GetItemData(want.row), static_cast<DWORD_PTR>(want.data));
  }
  // A short buffer takes what fits; an item that is not there answers FALSE.
  char small[4];
  COMBOBOXEXITEM cut{};
  cut.mask = CBEIF_TEXT;
  cut.iItem = 1;
  cut.pszText = small;
  cut.cchTextMax = sizeof small;
  ASSERT_TRUE(f.box.GetItem(&cut));
  EXPECT_STREQ(small, "alp");
  cut.iItem = 3;
  EXPECT_FALSE(f.box.GetItem(&cut));

  // SetItem changes only the fields its mask names.
  COMBOBOXEXITEM change{};
  change.mask = CBEIF_IMAGE | CBEIF_TEXT;
  change.iItem = 2;
  change.iImage = 3;
  change.pszText = const_cast<LPSTR>("delta");
  ASSERT_TRUE(f.box.SetItem(&change));
  COMBOBOXEXITEM after{};
  char text[16];
  after.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
  after.iItem = 2;
  after.pszText = text;
  after.cchTextMax = sizeof text;
  ASSERT_TRUE(f.box.GetItem(&after));
  EXPECT_STREQ(text, "delta");
  EXPECT_EQ(after.iImage, 3);
  EXPECT_EQ(after.iSelectedImage, 0);
  EXPECT_EQ(after.lParam, 222);
  change.iItem = 7;
  EXPECT_FALSE(f.box.SetItem(&change));

  // Deleting: the count left, the parent told with the item's data; CB_ERR for no such item.
  f.parent.notices.clear();
  EXPECT_EQ(f.box.DeleteItem(1), 2);
  EXPECT_EQ(f.box.DeleteItem(5), CB_ERR);
  ASSERT_EQ(f.parent.notices.size(), 1u);
  EXPECT_EQ(f.parent.notices[0].code, CBEN_DELETEITEM);
  EXPECT_EQ(f.parent.notices[0].data, 111);
  f.parent.notices.clear();
  f.box.ResetContent();
  EXPECT_EQ(f.box.GetCount(), 0);
  ASSERT_EQ(f.parent.notices.size(), 2u);
  EXPECT_EQ(f.parent.notices[0].data, 333);
  EXPECT_EQ(f.parent.notices[1].data, 222);
}

TEST(ComboBoxEx, SelectionByMessagesAndByTheUser) {
  Fixture f;
  f.Make(CBS_DROPDOWNLIST);
  for (const char* t : {"one", "two", "three"}) {
    COMBOBOXEXITEM it = Item(t, 0, 0);
    f.box.InsertItem(&it);
  }
  const struct {
    int asked;
    LRESULT answer;
    int current;
  } rows[] = {{2, 2, 2}, {0, 0, 0}, {3, CB_ERR, -1}, {-1, CB_ERR, -1}, {1, 1, 1}};
  for (const auto& r : rows) {
    EXPECT_EQ(f.box.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(r.asked)), r.answer) << r.asked;
    EXPECT_EQ(f.box.SendMessage(CB_GETCURSEL), r.current) << r.asked;
    EXPECT_EQ(f.box.GetCurSel(), r.current) << r.asked;
  }
  EXPECT_EQ(f.box.SendMessage(CB_GETCOUNT), 3);
  EXPECT_TRUE(f.parent.commands.empty());  // the program's choices are not told
  f.box.SelectByUser(2);
  EXPECT_EQ(f.parent.commands, (std::vector<UINT>{CBN_SELCHANGE, CBN_SELENDOK}));
  EXPECT_EQ(f.box.GetCurSel(), 2);
  // The list dropped down and closed by message; the parent hears of the close.
  f.parent.commands.clear();
  f.box.SendMessage(CB_SHOWDROPDOWN, TRUE);
  EXPECT_TRUE(f.box.SendMessage(CB_GETDROPPEDSTATE));
  f.box.SendMessage(CB_SHOWDROPDOWN, FALSE);
  EXPECT_FALSE(f.box.SendMessage(CB_GETDROPPEDSTATE));
  EXPECT_EQ(f.parent.commands, std::vector<UINT>{CBN_CLOSEUP});
  // A box whose own window is hidden still drops its list down (a picture stands in its place).
  f.box.ShowWindow(SW_HIDE);
  f.box.SendMessage(CB_SHOWDROPDOWN, TRUE);
  EXPECT_TRUE(f.box.SendMessage(CB_GETDROPPEDSTATE));
  f.box.SendMessage(CB_SHOWDROPDOWN, FALSE);
  f.box.ShowWindow(SW_SHOW);
  // Item heights: the list's items and the field.
  EXPECT_EQ(f.box.SetItemHeight(0, 26), 0);
  EXPECT_EQ(f.box.GetItemHeight(0), 26);
  EXPECT_EQ(f.box.SetItemHeight(-1, 30), 0);
  CRect r;
  f.box.GetWindowRect(&r);
  EXPECT_EQ(r.Height(), 30);
  EXPECT_EQ(f.box.GetComboBoxCtrl(), &f.box);
  EXPECT_EQ(f.box.GetEditCtrl(), nullptr);  // a drop list has no edit field
}

TEST(ComboBoxEx, FieldsLeftToTheParentAreAskedForWhenShown) {
  for (BOOL keep : {FALSE, TRUE}) {
    Fixture f;
    f.Make(CBS_DROPDOWNLIST);
    f.parent.keepAnswer = keep;
    f.box.SetImageList(&f.images);
    COMBOBOXEXITEM it = Item(nullptr, I_IMAGECALLBACK, I_IMAGECALLBACK);
    it.pszText = LPSTR_TEXTCALLBACK;
    f.box.InsertItem(&it);
    f.box.SetCurSel(0);
    auto* qbox = OnlyWidget<QComboBox>();
    ASSERT_NE(qbox, nullptr);
    QImage shot = qbox->grab().toImage();
    EXPECT_GE(FirstColumnOf(shot, shot.height() / 2, kColours[3]), 0) << keep;  // the answered image
    EXPECT_GE(f.parent.dispinfoAsked, 1);
    const int asked = f.parent.dispinfoAsked;
    shot = qbox->grab().toImage();
    // A kept answer becomes the item's own; otherwise the parent is asked at each painting.
    if (keep) EXPECT_EQ(f.parent.dispinfoAsked, asked);
    else EXPECT_GT(f.parent.dispinfoAsked, asked);
    char text[32] = {};
    COMBOBOXEXITEM got{};
    got.mask = CBEIF_TEXT | CBEIF_IMAGE;
    got.pszText = text;
    got.cchTextMax = sizeof text;
    ASSERT_TRUE(f.box.GetItem(&got));
    if (keep) {
      EXPECT_STREQ(text, "asked 0");
      EXPECT_EQ(got.iImage, 3);
    } else {
      EXPECT_EQ(got.pszText, LPSTR_TEXTCALLBACK);
      EXPECT_EQ(got.iImage, I_IMAGECALLBACK);
    }
  }
}

void Key(QWidget* w, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
}

TEST(ComboBoxEx, EditingTheFieldTellsTheParentWhenItBeginsAndEnds) {
  Fixture f;
  f.Make(CBS_DROPDOWN);
  for (const char* t : {"apple", "pear"}) {
    COMBOBOXEXITEM it = Item(t, 0, 0);
    f.box.InsertItem(&it);
  }
  CEdit* edit = f.box.GetEditCtrl();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetParent(), &f.box);
  auto* line = OnlyWidget<QLineEdit>();
  ASSERT_NE(line, nullptr);

  const struct {
    const char* typed;
    int endKey;  // 0: the focus leaves
    BOOL reject;
    int why, selection;
    const char* after;
  } rows[] = {
      {"pear", Qt::Key_Return, FALSE, CBENF_RETURN, 1, "pear"},
      {"plum", 0, FALSE, CBENF_KILLFOCUS, CB_ERR, "plum"},
      {"fig", Qt::Key_Escape, FALSE, CBENF_ESCAPE, CB_ERR, "fig"},
      {"kiwi", Qt::Key_Return, TRUE, CBENF_RETURN, CB_ERR, ""},  // refused: the text before the edit
  };
  for (const auto& r : rows) {
    edit->SetWindowText("");
    f.parent.notices.clear();
    f.parent.ends.clear();
    f.parent.rejectEdit = r.reject;
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(line, &in);
    EXPECT_EQ(f.parent.Codes(), std::vector<UINT>{CBEN_BEGINEDIT}) << r.typed;
    EXPECT_FALSE(f.box.HasEditChanged());
    for (const char* p = r.typed; *p; ++p) Key(line, Qt::Key_A + (*p - 'a'), QString(QChar(*p)));
    EXPECT_TRUE(f.box.HasEditChanged()) << r.typed;
    if (r.endKey) {
      Key(line, r.endKey);
    } else {
      QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
      QApplication::sendEvent(line, &out);
    }
    ASSERT_EQ(f.parent.ends.size(), 1u) << r.typed;
    const NMCBEENDEDIT& e = f.parent.ends[0];
    EXPECT_TRUE(e.fChanged) << r.typed;
    EXPECT_STREQ(e.szText, r.typed);
    EXPECT_EQ(e.iWhy, r.why) << r.typed;
    EXPECT_EQ(e.iNewSelection, r.selection) << r.typed;
    CString now;
    edit->GetWindowText(now);
    EXPECT_STREQ(now, r.after) << r.typed;
    // Editing has ended: losing the focus now tells no one.
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(line, &out);
    EXPECT_EQ(f.parent.ends.size(), 1u) << r.typed;
  }
}

class CImagesDlg : public CDialog {
 public:
  CImagesDlg() : CDialog(300) {}
  CComboBoxEx m_list;
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 8040, m_list); }
};

TEST(ComboBoxEx, ADialogTemplatesControlIsAnExtendedComboBox) {
  CImagesDlg dlg;
  ASSERT_TRUE(dlg.Create(300, nullptr));
  CWnd* item = dlg.GetDlgItem(8040);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item, &dlg.m_list);
  CImageList images;
  MakeImages(images);
  dlg.m_list.SetImageList(&images);
  for (int k = 0; k < 4; ++k) {
    COMBOBOXEXITEM it{};
    it.mask = CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT;
    it.iItem = k;
    it.iImage = it.iSelectedImage = k;
    EXPECT_EQ(dlg.m_list.InsertItem(&it), k);
  }
  dlg.m_list.SetCurSel(2);
  // The drop list is one field high, not the template's 271 units.
  CRect r;
  dlg.m_list.GetWindowRect(&r);
  EXPECT_LT(r.Height(), 60);
  dlg.ShowWindow(SW_SHOW);
  const CWindowImage shot = AfxGrabWindow(dlg.m_list.m_hWnd);
  ASSERT_FALSE(shot.IsNull());
  bool blue = false;
  for (int x = 0; x < shot.width; ++x) blue = blue || Near(shot.Pixel(x, shot.height / 2), kColours[2]);
  EXPECT_TRUE(blue);
  dlg.DestroyWindow();
}

}  // namespace
