// The string items combo boxes and list boxes share.
#include "platform/afx/ui/internal/ItemStrings.h"

namespace zep::ui {

namespace {
QString TextAt(const QAbstractItemModel* m, int i) { return m->data(m->index(i, 0), Qt::DisplayRole).toString(); }
bool InRange(const QAbstractItemModel* m, int i) { return i >= 0 && i < m->rowCount(); }
}  // namespace

int SortedItemIndex(const QAbstractItemModel* m, const QString& s) {
  int i = 0, n = m->rowCount();
  while (i < n && QString::compare(TextAt(m, i), s, Qt::CaseInsensitive) <= 0) ++i;
  return i;
}

int InsertItemIndex(const QAbstractItemModel* m, int i) {
  int n = m->rowCount();
  return i < 0 || i > n ? n : i;
}

int FindItemString(const QAbstractItemModel* m, int after, LPCTSTR s, bool exact) {
  int n = m->rowCount();
  if (n == 0) return -1;
  QString t = FromAnsi(s);
  for (int k = 1; k <= n; ++k) {
    int i = ((after < 0 ? -1 : after) + k + n) % n;
    QString item = TextAt(m, i);
    if (exact ? item.compare(t, Qt::CaseInsensitive) == 0 : item.startsWith(t, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

int ItemText(const QAbstractItemModel* m, int i, LPTSTR buf) {
  if (!InRange(m, i)) return -1;
  std::string a = ToAnsi(TextAt(m, i));
  if (buf) memcpy(buf, a.c_str(), a.size() + 1);
  return static_cast<int>(a.size());
}

CString ItemText(const QAbstractItemModel* m, int i) {
  return InRange(m, i) ? ToAnsi(TextAt(m, i)).c_str() : "";
}

DWORD_PTR ItemData(const QAbstractItemModel* m, int i) {
  if (!InRange(m, i)) return static_cast<DWORD_PTR>(-1);
  return static_cast<DWORD_PTR>(m->data(m->index(i, 0), kDataRole).toULongLong());
}

int SetItemDataAt(QAbstractItemModel* m, int i, DWORD_PTR d) {
  if (!InRange(m, i)) return -1;
  m->setData(m->index(i, 0), QVariant::fromValue<qulonglong>(d), kDataRole);
  return 0;
}

}  // namespace zep::ui
