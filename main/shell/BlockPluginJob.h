// A plug-in job started from the track window on the selected blocks: every event of every
// selected block goes to the plug-in, block by block, behind a leading marker item; the results
// go back only into blocks that still exist, audio events the plug-in adds become blocks of their
// own, and each modified event passes a hook first. Empty, link and vanished blocks are passed
// over and the job goes on with the next.
#pragma once

#include <map>
#include <utility>

#include "framework/plugins/PluginJob.h"

class CBlockPluginJob : public CPluginPageEntry {
 public:
  using CPluginPageEntry::CPluginPageEntry;
  POSITION GetFirstSource() override;
  BOOL LoadSource(POSITION& pos, CLocalEventList* list, EventRange* range) override;
  BOOL StoreSource(POSITION pos, CLocalEventList* list) override;
  // An added audio event as a block of its own on the track, as long as the event's region.
  virtual BOOL InsertAudioEvent(POSITION track, const _MPBLOCKINFO& block, tagMPEVENT* event);
  virtual void OnEventModified(tagMPEVENT* /*event*/) {}

 private:
  // The block each source position was read from (empty and link blocks are passed over).
  std::map<POSITION, std::pair<POSITION, POSITION>> m_loaded;
};
