// The "Block Property" sheet: the framework's block page with the program's resources, alone in
// a modal sheet, for one block through the track window's block document.
#pragma once

#include "platform/afx/List.h"
#include "platform/win32/Types.h"

class CPlugSysDoc;
class CWnd;

INT_PTR RunBlockPropertySheet(CWnd* parent, CPlugSysDoc* doc, POSITION track, POSITION block);
