// Stand-in for the plug-in manager of a song or of a track: the song model creates one per
// document and per track and keeps its document current. The hosting itself (plug-in entries,
// host interfaces, connection points, state streams) belongs to the plug-in host.
#pragma once

class CBrevanoDoc;

class CPluginManager {
 public:
  CPluginManager() = default;
  CPluginManager(CBrevanoDoc* doc, int mode) : m_pDoc(doc), m_mode(mode) {}
  CPluginManager(const CPluginManager&) = delete;
  CPluginManager& operator=(const CPluginManager&) = delete;

  CBrevanoDoc* m_pDoc = nullptr;
  int m_mode = 0;
};
