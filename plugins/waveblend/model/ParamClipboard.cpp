/*
 * Takes one strip's parameter block, its effect records and a memory block with each effect's
 * settings, and writes them onto another strip later. Copy decides which side of a pair the data
 * belongs to, and Paste uses that side to choose blocks and targets. SetMixer must come before
 * either, since both do nothing without a mixer. The clipboard owns the settings blocks until the
 * next Clear.
 */
#include "plugins/waveblend/model/ParamClipboard.h"

#include "platform/win32/Global.h"
#include "plugins/waveblend/model/Mixer.h"

namespace zep::mixer {

void CParamClipboard::Clear() {
  m_kind = 0;
  m_filled = FALSE;
  m_side = 0;
  m_paired = FALSE;
  m_params[0] = m_params[1] = {};
  for (HGLOBAL& h : m_states) {
    if (h) GlobalFree(h);
    h = nullptr;
  }
  m_inserts = {};
}

void CParamClipboard::SetMixer(CMixer* mixer) {
  Clear();
  m_mixer = mixer;
}

void CParamClipboard::Copy(const MixerUnitAddress& strip) {
  Clear();
  if (!m_mixer) return;
  MixerUnitParams own{};
  if (!m_mixer->GetUnitParams(strip, &own)) return;
  MixerUnitAddress partner{};
  BOOL joined = FALSE;
  const bool hasPartner = m_mixer->GetPairInfo(strip, &partner, &joined);
  MixerUnitAddress insertSource = strip;
  if (!hasPartner) {
    m_params[0] = own;
    m_side = 0;
  } else if (own.rightHand) {
    // Slot 0 of m_params is the left side and slot 1 the right, so copying a joined right strip
    // fills both and takes the effects from its left partner.
    m_params[1] = own;
    m_side = 1;
    if (joined) {
      m_mixer->GetUnitParams(partner, &m_params[0]);
      insertSource = partner;
    }
  } else {
    m_params[0] = own;
    m_side = 0;
    if (joined) m_mixer->GetUnitParams(partner, &m_params[1]);
  }
  m_paired = hasPartner && joined;
  CMixerStrip* source = m_mixer->FindStrip(insertSource);
  for (int s = 0; source && s < 4; ++s) {
    source->GetInsertInfo(s, &m_inserts[s]);
    m_states[s] = m_mixer->CopyInsert(insertSource, s);
  }
  m_filled = TRUE;
  m_kind = strip.kind;
}

void CParamClipboard::Paste(const MixerUnitAddress& strip) {
  if (!m_filled || !m_mixer) return;
  if (strip.kind != m_kind) {
    if (m_mixer->Host()) m_mixer->Host()->ShowMessage(kStrOtherKind);
    return;
  }
  CMixerStrip* target = m_mixer->FindStrip(strip);
  if (!target) return;
  MixerUnitAddress insertTarget = strip;
  MixerUnitAddress partner{};
  BOOL joined = FALSE;
  const bool hasPartner = m_mixer->GetPairInfo(strip, &partner, &joined);
  CMixerStrip* other = hasPartner ? m_mixer->FindStrip(partner) : nullptr;
  if (!hasPartner || !other) {
    target->SetParams(&m_params[m_side]);
  } else if (m_paired && joined) {
    if (target->IsRightHand()) {
      other->SetParams(&m_params[0]);
      target->SetParams(&m_params[1]);
      insertTarget = partner;
    } else {
      target->SetParams(&m_params[0]);
      other->SetParams(&m_params[1]);
    }
  } else {
    target->SetParams(&m_params[m_side]);
    // A single block goes onto the strip asked for, but in a joined pair the effects still go to
    // the left strip.
    if (!m_paired && joined && target->IsRightHand()) insertTarget = partner;
  }
  CMixerStrip* holder = m_mixer->FindStrip(insertTarget);
  for (int s = 0; holder && s < 4; ++s) {
    // The order matters: SetInsertInfo puts the effect into the slot, and only then is there
    // something to load settings into and a program to select.
    holder->SetInsertInfo(s, &m_inserts[s]);
    if (m_states[s]) m_mixer->PasteInsert(m_states[s], insertTarget, s);
    if (CInsertEffect* fx = holder->GetInsert(s)) {
      fx->SetProgram(m_inserts[s].programIndex);
      fx->SetProgramName(m_inserts[s].programName);
    }
  }
}

}  // namespace zep::mixer
