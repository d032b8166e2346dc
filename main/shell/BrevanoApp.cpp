#include "main/shell/BrevanoApp.h"

CBrevanoApp::CBrevanoApp() { SetSongApp(this); }

CBrevanoApp::~CBrevanoApp() {
  if (GetSongApp() == this) SetSongApp(nullptr);
}

const DWORD* CBrevanoApp::FindSoftSynthChannels(DWORD id) {
  auto it = m_softSynths.find(id);
  return it == m_softSynths.end() || it->second.size() < 64 ? nullptr : it->second.data();
}

int CBrevanoApp::ShowMessageBox(UINT stringId, UINT) {
  m_askedStrings.push_back(stringId);
  if (m_answers.empty()) return IDOK;
  int a = m_answers.front();
  m_answers.erase(m_answers.begin());
  return a;
}
