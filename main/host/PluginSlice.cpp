#include "main/host/PluginSlice.h"

#include "main/host/PluginManager.h"

BOOL SetEventRange(CPluginTable* instance, CHostEventList* list, int64_t start, int64_t end, DWORD format,
                   DWORD extension, DWORD occasion, DWORD value, int64_t lead) {
  if (!instance || !list) return FALSE;
  PluginSliceTarget target;
  target.mode = instance->m_info.clientMode;
  target.occasions = instance->m_info.occasions;
  target.nativeType = instance->m_info.nativeType;
  target.timeFormat = instance->m_info.mode == MPTIME_REALTIME ? MPTIME_REALTIME : MPTIME_TICKS;
  // The manager's time service is the song's tempo map, which the list converts through itself.
  return HandSliceToPlugin(list, target, start, end, format, extension, occasion, value, lead);
}

int RunManagerSlice(CPluginManager* manager, CHostEventList* list, int64_t start, int64_t end, DWORD format,
                    DWORD extension, DWORD occasion, DWORD value, int64_t lead) {
  if (!manager || !list) return 0;
  CPluginList& instances = manager->Instances();
  std::lock_guard<std::recursive_mutex> section(instances.Section());
  std::lock_guard<std::recursive_mutex> own(list->Lock());
  int called = 0;
  for (POSITION p = instances.GetHeadPosition(); p;) {
    CPluginTable* instance = instances.GetNext(p);
    if (SetEventRange(instance, list, start, end, format, extension, occasion, value, lead)) ++called;
  }
  return called;
}
