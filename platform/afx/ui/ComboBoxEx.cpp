// Extended combo boxes over a toolkit combo box: each item keeps its text, images, indent and
// data in the box's item model; the list's items and the closed field are painted here with the
// images of the image list; a drop-down's field is an edit window of its own.
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStylePainter>

#include <algorithm>
#include <cstring>

#include "platform/afx/ui/ComboBoxEx.h"
#include "platform/afx/ui/internal/ItemStrings.h"

using namespace zep::ui;

namespace {

// Each item's fields live in the box's model under these roles, beside the text and kDataRole, so
// they move and vanish with the item. Whether the text is asked of the parent is kept as a flag,
// apart from the text.
constexpr int kImageRole = Qt::UserRole + 20, kSelImageRole = Qt::UserRole + 21, kOverlayRole = Qt::UserRole + 22,
              kIndentRole = Qt::UserRole + 23, kTextCallbackRole = Qt::UserRole + 24;
constexpr int kImageGap = 4;  // between an item's image and its text

// What the control keeps beside its items.
struct ComboExState {
  // Hangs on the window record's extra pointer and is deleted by the freeExtra function that
  // MakeComboEx sets. The image list is only referred to, not owned.
  HIMAGELIST images = nullptr;
  CImageList* imageObject = nullptr;  // the object SetImageList was given, when it was
  DWORD exStyle = 0;
  int itemHeight = 0;  // 0: from the images and the font
  HWND edit = nullptr;
  QAction* fieldImage = nullptr;  // the current item's image in a drop-down's field
  // The first is true from CBEN_BEGINEDIT to CBEN_ENDEDIT, the second once the user has typed in
  // that time.
  bool editing = false, changed = false;
  QString before;  // the field's text when editing began
};

// The cast is unchecked, so the record must be one whose extra MakeComboEx filled. A null record
// gives null, which lets callers pass the result of Find straight in.
ComboExState* State(WndRecord* rec) { return rec ? static_cast<ComboExState*>(rec->extra) : nullptr; }
QComboBox* Box(WndRecord* rec) { return rec ? qobject_cast<QComboBox*>(rec->widget.data()) : nullptr; }

// An item as shown: its fields, those asked of the parent (CBEN_GETDISPINFO) filled in.
struct Shown {
  QString text;
  int image = -1, selImage = -1, indent = 0;
};

// Reads the stored fields, then asks the parent in one notification for those marked as callbacks.
// An image stored as I_IMAGECALLBACK that the parent answers with 3 is shown as image 3. A row out
// of range gives an empty item with no images.
Shown ShownItem(WndRecord* rec, int row) {
  Shown s;
  QComboBox* c = Box(rec);
  if (!c || row < 0 || row >= c->count()) return s;
  s.text = c->itemText(row);
  s.image = c->itemData(row, kImageRole).toInt();
  s.selImage = c->itemData(row, kSelImageRole).toInt();
  s.indent = c->itemData(row, kIndentRole).toInt();
  // Gathers the fields to ask for; when it stays 0 the parent is not disturbed.
  UINT ask = 0;
  if (c->itemData(row, kTextCallbackRole).toBool()) ask |= CBEIF_TEXT;
  if (s.image == I_IMAGECALLBACK) ask |= CBEIF_IMAGE;
  if (s.selImage == I_IMAGECALLBACK) ask |= CBEIF_SELECTEDIMAGE;
  if (s.indent == I_INDENTCALLBACK) ask |= CBEIF_INDENT;
  if (!ask) return s;
  char text[CBEMAXSTRLEN] = {};
  NMCOMBOBOXEX nm{};
  nm.hdr.code = CBEN_GETDISPINFO;
  nm.ceItem.mask = ask;
  nm.ceItem.iItem = row;
  nm.ceItem.pszText = text;
  nm.ceItem.cchTextMax = CBEMAXSTRLEN;
  nm.ceItem.iImage = s.image;
  nm.ceItem.iSelectedImage = s.selImage;
  nm.ceItem.iIndent = s.indent;
  nm.ceItem.lParam = static_cast<LPARAM>(c->itemData(row, kDataRole).toLongLong());
  // The handle is copied because the parent's handler may destroy the window, after which the
  // record must not be read.
  const HWND h = rec->hwnd;
  SendNotify(h, &nm.hdr);
  // The handler may also have removed items. In either case the stored values are returned,
  // callback markers included.
  if (!Find(h) || row >= c->count()) return s;
  // Ends the text even if the parent filled the whole buffer.
  text[CBEMAXSTRLEN - 1] = 0;
  if (ask & CBEIF_TEXT) s.text = FromAnsi(text);
  if (ask & CBEIF_IMAGE) s.image = nm.ceItem.iImage;
  if (ask & CBEIF_SELECTEDIMAGE) s.selImage = nm.ceItem.iSelectedImage;
  if (ask & CBEIF_INDENT) s.indent = nm.ceItem.iIndent;
  // The parent may ask that its answer be kept: it is asked no more.
  if (nm.ceItem.mask & CBEIF_DI_SETITEM) {
    Quiet q(rec);
    if (ask & CBEIF_TEXT) {
      c->setItemText(row, s.text);
      // Clearing the flag is what stops the text from being asked again; the other fields stop
      // once a real value replaces their marker.
      c->setItemData(row, false, kTextCallbackRole);
    }
    if (ask & CBEIF_IMAGE) c->setItemData(row, s.image, kImageRole);
    if (ask & CBEIF_SELECTEDIMAGE) c->setItemData(row, s.selImage, kSelImageRole);
    if (ask & CBEIF_INDENT) c->setItemData(row, s.indent, kIndentRole);
  }
  return s;
}

// An empty size tells callers to draw no image and reserve no space for one, whether there is no
// list or the style forbids images.
QSize ImageSize(const ComboExState* st) {
  int cx = 0, cy = 0;
  if (!st || !st->images || (st->exStyle & CBES_EX_NOEDITIMAGE)) return QSize(0, 0);
  CImageList list;
  list.m_hImageList = st->images;
  list.GetImageSize(&cx, &cy);
  // The local object only borrows the handle. Letting go of it here keeps its destructor from
  // destroying the program's image list.
  list.m_hImageList = nullptr;
  return QSize(cx, cy);
}

// One item painted into r: indent, image (when the list has one) and text, centred in height.
void PaintItem(QPainter& p, WndRecord* rec, int row, const QRect& r, bool selected, const QFont& font,
               const QColor& textColour) {
  const ComboExState* st = State(rec);
  const Shown s = ShownItem(rec, row);
  const QSize is = ImageSize(st);
  // A negative indent, such as a callback marker left unanswered, counts as none.
  int x = r.left() + 2 + std::max(s.indent, 0) * kComboExIndentPixels;
  if (!is.isEmpty()) {
    // The selected image is a separate index, so an item may show a different picture when
    // highlighted.
    const QImage img = ImageListImage(st->images, selected ? s.selImage : s.image);
    // An image 16 high in a row 20 high starts 2 below the top.
    if (!img.isNull()) p.drawImage(QPoint(x, r.top() + (r.height() - is.height()) / 2), img);
    // The space is taken even when this item has no image, so the texts of all items at one indent
    // line up.
    x += is.width() + kImageGap;
  }
  if (s.text.isEmpty()) return;
  p.setFont(font);
  p.setPen(textColour);
  p.drawText(QRect(x, r.top(), std::max(r.right() - x, 0), r.height()), Qt::AlignVCenter | Qt::AlignLeft, s.text);
}

int DefaultItemHeight(WndRecord* rec, const QFontMetrics& fm) {
  const ComboExState* st = State(rec);
  if (st && st->itemHeight > 0) return st->itemHeight;
  // With images 16 high and a font 13 high this gives max(18, 17) = 18. A height set by
  // CB_SETITEMHEIGHT wins over both.
  return std::max(ImageSize(st).height() + 2, fm.height() + 4);
}

// The list's items.
class ExItemDelegate : public QStyledItemDelegate {
 public:
  explicit ExItemDelegate(QComboBox* box) : QStyledItemDelegate(box), box_(box) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // The record is looked up at each call instead of being stored, so a delegate that outlives
    // the window's record finds null; DefaultItemHeight then goes by the font alone.
    return QSize(option.rect.width(), DefaultItemHeight(BoundRecord(box_), option.fontMetrics));
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    WndRecord* rec = BoundRecord(box_);
    if (!rec) return;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    // The background is filled here because PaintItem draws only the image and text.
    p->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    PaintItem(*p, rec, index.row(), option.rect, selected, option.font,
              option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  }

 private:
  QComboBox* box_;
};

// The box: a drop list paints its current item in its closed field.
class ExCombo : public FieldPaintedCombo {
 public:
  explicit ExCombo(QWidget* parent) : FieldPaintedCombo(parent) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    // An editable box leaves its field to the line edit and shows its image through ShowFieldImage
    // instead.
    if (isEditable()) return QComboBox::paintEvent(e);
    QStylePainter painter(this);
    const QRect field = PaintFrame(painter);
    WndRecord* rec = BoundRecord(this);
    if (currentIndex() < 0 || !rec || field.isEmpty()) return;
    // PaintItem does not shorten long texts, so the clip keeps them off the drop-down arrow.
    painter.setClipRect(field);
    // The field shows the selected image, but in the button's text colour, since no highlight is
    // painted behind it.
    PaintItem(painter, rec, currentIndex(), field, true, font(), palette().color(QPalette::ButtonText));
  }
};

// The current item's selected image in front of a drop-down's text.
void ShowFieldImage(WndRecord* rec) {
  ComboExState* st = State(rec);
  QComboBox* c = Box(rec);
  if (!st || !c || !c->lineEdit()) return;
  QImage img;
  if (c->currentIndex() >= 0 && !ImageSize(st).isEmpty())
    img = ImageListImage(st->images, ShownItem(rec, c->currentIndex()).selImage);
  // Without an image the action is removed, not just emptied, so the text moves back to the left
  // edge.
  if (img.isNull()) {
    delete st->fieldImage;
    st->fieldImage = nullptr;
    return;
  }
  // One action is reused for all later images. It belongs to the line edit, so whoever replaces
  // that edit must also reset this pointer.
  if (!st->fieldImage) st->fieldImage = c->lineEdit()->addAction(QIcon(), QLineEdit::LeadingPosition);
  st->fieldImage->setIcon(QIcon(QPixmap::fromImage(img)));
}

// Editing a drop-down's field: CBEN_BEGINEDIT when it takes the focus, CBEN_ENDEDIT when Return,
// Escape, the list dropping down or the focus leaving ends it; an answer of TRUE to the end puts
// the text back as it was.
void EndEdit(HWND h, int why) {
  WndRecord* rec = Find(h);
  ComboExState* st = State(rec);
  QComboBox* c = Box(rec);
  if (!st || !c || !c->lineEdit() || !st->editing) return;
  // Cleared before the parent is told, so that a focus change caused by its handler cannot send a
  // second CBEN_ENDEDIT.
  st->editing = false;
  NMCBEENDEDIT nm{};
  nm.hdr.code = CBEN_ENDEDIT;
  nm.fChanged = st->changed;
  const std::string text = ToAnsi(c->lineEdit()->text());
  // Copies at most CBEMAXSTRLEN - 1 characters into a zeroed structure, so the text is always
  // terminated, cut short if need be.
  std::strncpy(nm.szText, text.c_str(), CBEMAXSTRLEN - 1);
  // MatchFixedString compares the whole text without regard to case: typing "red" finds an item
  // "Red". No match is reported as CB_ERR.
  nm.iNewSelection = c->findText(c->lineEdit()->text(), Qt::MatchFixedString);
  if (nm.iNewSelection < 0) nm.iNewSelection = CB_ERR;
  nm.iWhy = why;
  // Copied out of the state, which may be gone once the parent has handled the message.
  const QString before = st->before;
  st->changed = false;
  nm.hdr.hwndFrom = h;
  nm.hdr.idFrom = static_cast<UINT_PTR>(rec->id);
  const LRESULT keep = rec->parent ? ::SendMessage(rec->parent, WM_NOTIFY, static_cast<WPARAM>(rec->id),
                                                   reinterpret_cast<LPARAM>(&nm))
                                   : 0;
  // Looked up again because the handler may have destroyed the box. With no parent the answer is 0
  // and the typed text stays.
  rec = Find(h);
  if (keep && rec && Box(rec) && Box(rec)->lineEdit()) {
    Quiet q(rec);
    Box(rec)->lineEdit()->setText(before);
  }
}

// Watches the line edit for the start and end of editing. It is the edit's child, so it goes when
// the edit is replaced, and a new edit needs a new watcher.
class EditWatch : public QObject {
 public:
  explicit EditWatch(QLineEdit* edit) : QObject(edit) { edit->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // The box the field is in, while its window lives.
    WndRecord* rec = edit ? BoundRecord(edit->parentWidget()) : nullptr;
    ComboExState* st = State(rec);
    if (!st) return false;
    const HWND h_ = rec->hwnd;
    // Focus that moves because the list pops up or closes neither starts nor ends editing; the
    // drop-down message ends it with its own reason.
    if (e->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason &&
        !st->editing) {
      st->editing = true;
      st->changed = false;
      // The text kept here is what EndEdit puts back if the parent rejects the change.
      st->before = edit->text();
      Notify(h_, CBEN_BEGINEDIT);
    } else if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
      EndEdit(h_, CBENF_KILLFOCUS);
    } else if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        EndEdit(h_, CBENF_RETURN);
        // Return goes no further even when no editing was under way.
        return true;
      }
      // Escape is taken only while editing; otherwise it passes on to the edit as usual.
      if (key == Qt::Key_Escape && st->editing) {
        EndEdit(h_, CBENF_ESCAPE);
        return true;
      }
    }
    return false;
  }
};

void WatchEdit(QLineEdit* edit) {
  new EditWatch(edit);
  // Qt emits textEdited for the user's typing but not for setText, so putting the old text back
  // does not count as a change.
  QObject::connect(edit, &QLineEdit::textEdited, [edit]() {
    if (ComboExState* st = State(BoundRecord(edit->parentWidget()))) st->changed = true;
  });
}

// A drop-down's field becomes an edit window of the box, so the program can reach it as a CEdit.
HWND FieldEdit(WndRecord* rec) {
  // Runs on the first request for the edit control: it makes an EDIT window, hands its line edit
  // to the box in place of Qt's own and moves the text over. Later calls return the same window
  // while it exists. A drop list gives null.
  ComboExState* st = State(rec);
  QComboBox* c = Box(rec);
  if (!st || !c || !c->isEditable()) return nullptr;
  if (st->edit && Find(st->edit)) return st->edit;
  const HWND h = rec->hwnd;
  // Must be read now, since setLineEdit deletes the old edit along with its text.
  const QString text = c->lineEdit() ? c->lineEdit()->text() : QString();
  const HWND edit = CreateRecord(nullptr, 0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, c->width(),
                                 c->height(), h, 1001, nullptr);
  // Creating a window can run other code, so the record and state are fetched afresh before use.
  rec = Find(h);
  st = State(rec);
  WndRecord* er = Find(edit);
  auto* line = er ? qobject_cast<QLineEdit*>(er->widget.data()) : nullptr;
  if (!st || !line) {
    // A window made without a usable line edit is taken down again instead of being left as a
    // stray child.
    if (edit) ::DestroyWindow(edit);
    return nullptr;
  }
  Quiet q(rec);
  st->fieldImage = nullptr;  // it went with the box's own line edit
  c->setLineEdit(line);
  line->setText(text);
  st->edit = edit;
  // The old edit took its watcher with it, so the new one gets its own; the image is then added
  // anew.
  WatchEdit(line);
  ShowFieldImage(rec);
  return edit;
}

void Resized(WndRecord* rec) {
  if (QComboBox* c = Box(rec)) {
    // Item heights may have changed, and the list asks the delegate for new ones only when it lays
    // out again.
    c->view()->doItemsLayout();
    c->update();
  }
}

int Insert(WndRecord* rec, const COMBOBOXEXITEM* item) {
  QComboBox* c = Box(rec);
  if (!c || !item) return -1;
  // A negative or too large index appends: with 3 items, index 7 becomes row 3.
  int at = item->iItem < 0 || item->iItem > c->count() ? c->count() : static_cast<int>(item->iItem);
  // LPSTR_TEXTCALLBACK is a marker, not a string, so it has to be recognised before the pointer is
  // read as text.
  const bool callback = (item->mask & CBEIF_TEXT) && item->pszText == LPSTR_TEXTCALLBACK;
  const QString text = (item->mask & CBEIF_TEXT) && !callback && item->pszText ? FromAnsi(item->pszText) : QString();
  {
    Quiet q(rec);
    const int cur = c->currentIndex();
    c->insertItem(at, text);
    // Each role is written whether or not the mask names it, so a field left out is stored as 0.
    c->setItemData(at, callback, kTextCallbackRole);
    c->setItemData(at, (item->mask & CBEIF_IMAGE) ? item->iImage : 0, kImageRole);
    c->setItemData(at, (item->mask & CBEIF_SELECTEDIMAGE) ? item->iSelectedImage : 0, kSelImageRole);
    c->setItemData(at, (item->mask & CBEIF_OVERLAY) ? item->iOverlay : 0, kOverlayRole);
    c->setItemData(at, (item->mask & CBEIF_INDENT) ? item->iIndent : 0, kIndentRole);
    c->setItemData(at, static_cast<qlonglong>((item->mask & CBEIF_LPARAM) ? item->lParam : 0), kDataRole);
    // A drop list starts with nothing chosen.
    if (cur < 0 && !c->isEditable()) c->setCurrentIndex(-1);
  }
  NMCOMBOBOXEX nm{};
  nm.hdr.code = CBEN_INSERTITEM;
  nm.ceItem = *item;
  // The parent is told the row really used, not the -1 or oversized index the caller may have
  // passed.
  nm.ceItem.iItem = at;
  SendNotify(rec->hwnd, &nm.hdr);
  return at;
}

BOOL GetItemFields(WndRecord* rec, COMBOBOXEXITEM* item) {
  QComboBox* c = Box(rec);
  if (!c || !item || item->iItem < 0 || item->iItem >= c->count()) return FALSE;
  const int row = static_cast<int>(item->iItem);
  if (item->mask & CBEIF_TEXT) {
    if (c->itemData(row, kTextCallbackRole).toBool()) {
      // The caller gets the marker in place of its pointer, and its buffer is not written.
      item->pszText = LPSTR_TEXTCALLBACK;
    } else if (item->pszText && item->cchTextMax > 0) {
      const std::string s = ToAnsi(c->itemText(row));
      // cchTextMax counts the terminator: with 5, "Printer" comes back as "Prin".
      const size_t n = std::min(s.size(), static_cast<size_t>(item->cchTextMax - 1));
      std::memcpy(item->pszText, s.data(), n);
      item->pszText[n] = 0;
    }
  }
  if (item->mask & CBEIF_IMAGE) item->iImage = c->itemData(row, kImageRole).toInt();
  if (item->mask & CBEIF_SELECTEDIMAGE) item->iSelectedImage = c->itemData(row, kSelImageRole).toInt();
  if (item->mask & CBEIF_OVERLAY) item->iOverlay = c->itemData(row, kOverlayRole).toInt();
  if (item->mask & CBEIF_INDENT) item->iIndent = c->itemData(row, kIndentRole).toInt();
  if (item->mask & CBEIF_LPARAM) item->lParam = static_cast<LPARAM>(c->itemData(row, kDataRole).toLongLong());
  return TRUE;
}

BOOL SetItemFields(WndRecord* rec, const COMBOBOXEXITEM* item) {
  QComboBox* c = Box(rec);
  // -1 is the field's own item: the current one.
  const int row = item && item->iItem == -1 ? (c ? c->currentIndex() : -1) : item ? static_cast<int>(item->iItem) : -1;
  // This also covers a null item, and an index of -1 while nothing is selected.
  if (!c || row < 0 || row >= c->count()) return FALSE;
  Quiet q(rec);
  if (item->mask & CBEIF_TEXT) {
    const bool callback = item->pszText == LPSTR_TEXTCALLBACK;
    c->setItemData(row, callback, kTextCallbackRole);
    // A callback item or a null pointer stores an empty text; for a callback the flag above makes
    // ShownItem ask the parent.
    c->setItemText(row, !callback && item->pszText ? FromAnsi(item->pszText) : QString());
  }
  if (item->mask & CBEIF_IMAGE) c->setItemData(row, item->iImage, kImageRole);
  if (item->mask & CBEIF_SELECTEDIMAGE) c->setItemData(row, item->iSelectedImage, kSelImageRole);
  if (item->mask & CBEIF_OVERLAY) c->setItemData(row, item->iOverlay, kOverlayRole);
  if (item->mask & CBEIF_INDENT) c->setItemData(row, item->iIndent, kIndentRole);
  if (item->mask & CBEIF_LPARAM) c->setItemData(row, static_cast<qlonglong>(item->lParam), kDataRole);
  // Only the current item's image stands in the field, so other rows need no refresh there.
  if (row == c->currentIndex()) ShowFieldImage(rec);
  c->update();
  return TRUE;
}

// Sent while the item still exists, with its lParam, so the parent can release what it attached.
// The caller must have checked that the box exists and the row is in range.
void DeleteNotice(WndRecord* rec, int row) {
  QComboBox* c = Box(rec);
  NMCOMBOBOXEX nm{};
  nm.hdr.code = CBEN_DELETEITEM;
  nm.ceItem.mask = CBEIF_LPARAM;
  nm.ceItem.iItem = row;
  nm.ceItem.lParam = static_cast<LPARAM>(c->itemData(row, kDataRole).toLongLong());
  SendNotify(rec->hwnd, &nm.hdr);
}

LRESULT Delete(WndRecord* rec, int row) {
  QComboBox* c = Box(rec);
  if (!c || row < 0 || row >= c->count()) return CB_ERR;
  const HWND h = rec->hwnd;
  DeleteNotice(rec, row);
  rec = Find(h);
  c = Box(rec);
  // The parent may have destroyed the box or deleted items while handling the notice, so the row
  // is checked again before it is removed.
  if (!c || row >= c->count()) return CB_ERR;
  Quiet q(rec);
  c->removeItem(row);
  ShowFieldImage(rec);
  return c->count();
}

// Removes the items one at a time from the front, so each gets its own CBEN_DELETEITEM.
void Reset(WndRecord* rec) {
  const HWND h = rec->hwnd;
  for (QComboBox* c = Box(rec); c && c->count() > 0; c = Box(rec)) {
    DeleteNotice(rec, 0);
    // Stops if the handler destroyed the box or emptied it.
    if (!(rec = Find(h)) || !(c = Box(rec)) || c->count() == 0) break;
    Quiet q(rec);
    c->removeItem(0);
  }
  ShowFieldImage(Find(h));
}

}  // namespace

namespace zep::ui {

QWidget* MakeComboEx(WndRecord* rec, QWidget* parent, const char*) {
  auto* c = new ClosingCombo<ExCombo>(rec, parent);
  auto* st = new ComboExState;
  // Attached before the signals are connected, since their handlers reach the state through the
  // record.
  rec->extra = st;
  rec->freeExtra = [](void* p) { delete static_cast<ComboExState*>(p); };
  const DWORD kind = rec->style & 0x3;
  c->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
  // Otherwise Qt would add the typed text as a new item on Return; here only CBEM_INSERTITEM adds
  // items.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setMaxVisibleItems(12);
  c->setItemDelegate(new ExItemDelegate(c));
  // Unlike activated, this signal also fires when the program changes the selection, so the
  // field's image follows either way.
  QObject::connect(c, &QComboBox::currentIndexChanged, [c]() { ShowFieldImage(BoundRecord(c)); });
  WatchComboNotices(rec, c);
  if (c->lineEdit()) WatchEdit(c->lineEdit());
  return c;
}

// Answers the control's messages from the state and the toolkit box. Setting handled to FALSE
// passes the message on for other processing.
LRESULT ComboExProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled) {
  *handled = TRUE;
  ComboExState* st = State(rec);
  QComboBox* c = Box(rec);
  if (!st || !c) {
    *handled = FALSE;
    return 0;
  }
  switch (msg) {
    case CBEM_INSERTITEM:
      return Insert(rec, reinterpret_cast<const COMBOBOXEXITEM*>(lp));
    case CBEM_SETIMAGELIST: {
      HIMAGELIST old = st->images;
      st->images = reinterpret_cast<HIMAGELIST>(lp);
      // A bare handle says nothing of which object wraps it; CComboBoxEx::SetImageList records the
      // object after this message returns.
      st->imageObject = nullptr;
      // The field grows to show a whole image.
      const int need = ImageSize(st).height() + 6;
      CRect r;
      ::GetWindowRect(rec->hwnd, &r);
      // Images 16 high need a box of 22. A box already that high keeps its size, and smaller
      // images do not shrink it.
      if (r.Height() < need)
        ::SetWindowPos(rec->hwnd, nullptr, 0, 0, r.Width(), need, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      ShowFieldImage(rec);
      Resized(rec);
      return reinterpret_cast<LRESULT>(old);
    }
    case CBEM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(st->images);
    case CBEM_GETITEM:
      return GetItemFields(rec, reinterpret_cast<COMBOBOXEXITEM*>(lp));
    case CBEM_SETITEM:
      return SetItemFields(rec, reinterpret_cast<const COMBOBOXEXITEM*>(lp));
    case CBEM_DELETEITEM:
      return Delete(rec, static_cast<int>(wp));
    case CB_RESETCONTENT:
      Reset(rec);
      return CB_OKAY;
    case CBEM_GETCOMBOCONTROL:
      return reinterpret_cast<LRESULT>(rec->hwnd);
    case CBEM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(FieldEdit(rec));
    case CBEM_SETEXSTYLE:
    case CBEM_SETEXTENDEDSTYLE: {
      const DWORD old = st->exStyle;
      const DWORD mask = msg == CBEM_SETEXSTYLE || wp == 0 ? 0xFFFFFFFFu : static_cast<DWORD>(wp);
      // Only bits in the mask change: old 0x5 with mask 0x4 and new value 0 gives 0x1. A mask of 0
      // replaces the whole style.
      st->exStyle = (old & ~mask) | (static_cast<DWORD>(lp) & mask);
      ShowFieldImage(rec);
      Resized(rec);
      return old;
    }
    case CBEM_GETEXSTYLE:
      return st->exStyle;
    case CBEM_HASEDITCHANGED:
      return st->changed;
    case CB_GETCOUNT:
      return c->count();
    case CB_GETCURSEL:
      return c->currentIndex();
    case CB_SETCURSEL: {
      Quiet q(rec);
      const int i = static_cast<int>(wp);
      c->setCurrentIndex(i >= 0 && i < c->count() ? i : -1);
      return i >= 0 && i < c->count() ? i : CB_ERR;
    }
    case CB_SHOWDROPDOWN:
      if (wp) {
        const HWND h = rec->hwnd;
        // Editing ends before the list opens, so the parent gets CBENF_DROPDOWN as the reason; its
        // handler may destroy the box, hence the check that follows.
        if (st->editing) EndEdit(h, CBENF_DROPDOWN);
        if (Find(h)) c->showPopup();
      } else {
        c->hidePopup();
      }
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return c->view()->isVisible();
    case CB_GETITEMDATA: {
      const int i = static_cast<int>(wp);
      return i >= 0 && i < c->count() ? static_cast<LRESULT>(c->itemData(i, kDataRole).toLongLong()) : CB_ERR;
    }
    case CB_SETITEMDATA: {
      const int i = static_cast<int>(wp);
      if (i < 0 || i >= c->count()) return CB_ERR;
      c->setItemData(i, static_cast<qlonglong>(lp), kDataRole);
      return 0;
    }
    case CB_SETITEMHEIGHT: {
      const int h = static_cast<int>(lp);
      if (h <= 0 || h > 255) return CB_ERR;
      // Index -1 means the closed field, resized as a window. Any other index sets one height
      // shared by all items.
      if (static_cast<int>(wp) == -1) {
        CRect r;
        ::GetWindowRect(rec->hwnd, &r);
        ::SetWindowPos(rec->hwnd, nullptr, 0, 0, r.Width(), h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      } else {
        st->itemHeight = h;
        Resized(rec);
      }
      return 0;
    }
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(wp) == -1) return c->height();
      return DefaultItemHeight(rec, c->fontMetrics());
    case WM_DESTROY:
      // The edit window goes with the box's children: the box lets go of it first.
      if (st->edit && c->isEditable()) {
        Quiet q(rec);
        st->fieldImage = nullptr;
        c->setEditable(false);
      }
      *handled = FALSE;
      return 0;
    default:
      *handled = FALSE;
      return 0;
  }
}

}  // namespace zep::ui

// ---------------------------------------------------------------- CComboBoxEx

IMPLEMENT_DYNAMIC(CComboBoxEx, CComboBox)

BOOL CComboBoxEx::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateComboControl(this, "COMBOBOXEX32", style, r, parent, id);
}
// Gives the row the item landed in, or -1 when it could not be inserted.
int CComboBoxEx::InsertItem(const COMBOBOXEXITEM* item) {
  return static_cast<int>(::SendMessage(m_hWnd, CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item)));
}
BOOL CComboBoxEx::GetItem(COMBOBOXEXITEM* item) {
  return static_cast<BOOL>(::SendMessage(m_hWnd, CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
BOOL CComboBoxEx::SetItem(const COMBOBOXEXITEM* item) {
  return static_cast<BOOL>(::SendMessage(m_hWnd, CBEM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
int CComboBoxEx::DeleteItem(int i) {
  return static_cast<int>(::SendMessage(m_hWnd, CBEM_DELETEITEM, static_cast<WPARAM>(i), 0));
}
// Goes through the message so that Reset notifies the parent of each item; the base class version
// would clear the box without that.
void CComboBoxEx::ResetContent() { ::SendMessage(m_hWnd, CB_RESETCONTENT, 0, 0); }
CImageList* CComboBoxEx::SetImageList(CImageList* list) {
  CImageList* old = GetImageList();
  ::SendMessage(m_hWnd, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr));
  // Must come after the message, whose handler clears imageObject.
  if (ComboExState* st = State(Rec(m_hWnd))) st->imageObject = list;
  return old;
}
CImageList* CComboBoxEx::GetImageList() const {
  ComboExState* st = State(Rec(m_hWnd));
  // The object is returned only while it still holds the list in use; once it is given another
  // handle, or the list is set by message, the answer is null.
  return st && st->imageObject && st->imageObject->m_hImageList == st->images ? st->imageObject : nullptr;
}
DWORD CComboBoxEx::GetExtendedStyle() const {
  return static_cast<DWORD>(::SendMessage(m_hWnd, CBEM_GETEXTENDEDSTYLE, 0, 0));
}
DWORD CComboBoxEx::SetExtendedStyle(DWORD mask, DWORD styles) {
  return static_cast<DWORD>(::SendMessage(m_hWnd, CBEM_SETEXTENDEDSTYLE, mask, static_cast<LPARAM>(styles)));
}
BOOL CComboBoxEx::HasEditChanged() { return static_cast<BOOL>(::SendMessage(m_hWnd, CBEM_HASEDITCHANGED, 0, 0)); }
CComboBox* CComboBoxEx::GetComboBoxCtrl() {
  // The box is its own inner combo control, so this wraps the same window handle.
  return static_cast<CComboBox*>(
      CWnd::FromHandle(reinterpret_cast<HWND>(::SendMessage(m_hWnd, CBEM_GETCOMBOCONTROL, 0, 0))));
}
CEdit* CComboBoxEx::GetEditCtrl() {
  // The first call may swap the field's line edit for a new edit window, so Qt pointers to the old
  // one must not be kept across it.
  const HWND h = reinterpret_cast<HWND>(::SendMessage(m_hWnd, CBEM_GETEDITCONTROL, 0, 0));
  return h ? static_cast<CEdit*>(CWnd::FromHandle(h)) : nullptr;
}
int CComboBoxEx::SetItemHeight(int i, UINT cy) {
  // An index of -1 sets the height of the field, not of the list's items.
  return static_cast<int>(::SendMessage(m_hWnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(i), static_cast<LPARAM>(cy)));
}
int CComboBoxEx::GetItemHeight(int i) const {
  return static_cast<int>(::SendMessage(m_hWnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
}
