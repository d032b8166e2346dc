// The slice call of a plug-in instance: hands one time slice of a host event list to the
// instance's ProcessEvents, and to every instance of a manager under its list's section.
#pragma once

#include "main/host/HostEventList.h"

class CPluginManager;
class CPluginTable;

// FALSE when the instance is not called (no IMPClientMode, another occasion, a slice its time
// format cannot take) or its ProcessEvents fails. The caller holds the manager list's section.
BOOL SetEventRange(CPluginTable* instance, CHostEventList* list, int64_t start, int64_t end, DWORD format,
                   DWORD extension, DWORD occasion, DWORD value, int64_t lead);

// Every instance of the manager in list order, holding the manager list's and the event
// list's critical sections for the whole pass; the number of instances called. Any thread.
int RunManagerSlice(CPluginManager* manager, CHostEventList* list, int64_t start, int64_t end, DWORD format,
                    DWORD extension, DWORD occasion, DWORD value, int64_t lead);
