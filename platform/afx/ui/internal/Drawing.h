// Private to the window layer: what drawing, menus, resources and drops share with the window code.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>

#include "platform/afx/ui/internal/WndRecord.h"

namespace zep::ui {

// Modal loops raise their begin and end signals here (App.cpp).
void NotifyModal(HWND hwnd, bool begin);

// Drawing helpers shared with the window code (Gdi.cpp).
HDC PaintDC(WndRecord* rec);          // the DC over the painter of a running WM_PAINT
void ReleasePaintDC(WndRecord* rec);
QColor BrushColor(HBRUSH brush);
void ApplyFontToWidget(WndRecord* rec);
QFont FontOf(HFONT font);
// A window going: its DCs still out draw nothing from now on, and its painters are freed.
void FreeWindowDCs(WndRecord* rec);
QImage IconImage(HICON icon);
// An icon of its own over the image, freed by DestroyIcon.
HICON CreateIconFromImage(const QImage& image);
CMenu* MeasuringMenu();  // while a menu's owner-drawn item is measured: that menu
// Sends WM_DRAWITEM for dis (its hDC and rcItem set here) to hwnd, drawn into a w x h bitmap.
// With an item rectangle, rcItem is that rectangle and the bitmap's top left pixel its top left
// corner (the bitmap may reach past it).
QImage DrawItemImage(HWND hwnd, DRAWITEMSTRUCT dis, int w, int h, const RECT* item = nullptr);
QImage ImageListImage(HIMAGELIST list, int index);
QColor ToQColor(COLORREF c);
// Menus: builds the menu bar of a top-level window from its CMenu.
void RebuildMenuBar(WndRecord* rec);
// Resources: a menu built from the current resource module's menu template, or null.
HMENU LoadMenuResource(UINT id);
// Dropped files: a window that accepts them gets WM_DROPFILES (Ole.cpp).
void SetAcceptFiles(WndRecord* rec, bool accept);

}  // namespace zep::ui

// Toolkit dialogs over the program's windows (CommonDialogs.cpp): the widget a dialog given
// `parent` stands over, the top-level window that owns it (null when none of the program's), and
// that window made the active one again once the dialog is gone.
class CWnd;
QWidget* DialogParent(CWnd* parent);
HWND DialogOwner(CWnd* parent);
void ReturnToDialogRoot(HWND root);
