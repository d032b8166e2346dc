// Plain performance: every note and grace note sounds as written, one note event at its time
// offset; marks sound nothing and no symbol has a setup.
#include "plugins/score/data/ArtSettings.h"

#include "plugins/score/data/Art.h"

namespace zep::score {

int AppendPlainNoteEvent(CNote* note) {
  CRealBlk* block = note->m_pRealBlk;
  if (!block && !note->CreateRealBlk(&block)) return 0;
  CEvnt* ev = nullptr;
  if (!block->AddNewEvnt(&ev)) return 0;
  ev->m_kind = kEvNote;
  ev->m_time = note->m_timeOffset;  // events count from the group time
  ev->m_length = note->m_length;
  ev->m_channel = note->m_channel;
  ev->m_bytes[0] = note->GetPitch(FALSE);
  ev->m_bytes[1] = note->m_velocity;
  ev->m_bytes[2] = 64;
  return 1;
}

int CArtSettings::Generate(const ArtRequest&, CString*, CString*, CScoreDoc*) { return 0; }

int CArtSettings::Apply(CArt* successor, const ArtRequest& request, const CString&, const CString&,
                        CScoreDoc* doc) {
  return Rebuild(request.track, request.block, successor, doc);
}

int CArtSettings::Rebuild(POSITION, POSITION, CArt* group, CScoreDoc*) {
  if (!group) return 0;
  for (POSITION pos = group->m_objects.GetHeadPosition(); pos;) {
    CScoreItem* o = group->m_objects.GetNext(pos);
    if (o->m_recorded || !IsNoteOrGrace(o)) continue;
    auto* note = static_cast<CNote*>(o);
    if (note->m_pRealBlk) note->m_pRealBlk->DeleteAll();
    if (!AppendPlainNoteEvent(note)) return 0;
  }
  return 1;
}

namespace {
ArtSettingsFactory& Installed() {
  static ArtSettingsFactory factory;
  return factory;
}
}  // namespace

void InstallArtSettings(ArtSettingsFactory factory) { Installed() = std::move(factory); }

std::unique_ptr<CArtSettings> MakeArtSettings(LONG ticksPerQuarter) {
  if (const ArtSettingsFactory& f = Installed()) return f(ticksPerQuarter);
  return std::make_unique<CArtSettings>(ticksPerQuarter);
}

}  // namespace zep::score
