// An arranger document connected to a song of the program's host, as the host connects its
// window plug-ins; the benchmarks keep it for the program's life.
#pragma once

#include "interfaces/MPClient.h"
#include "main/host/PluginManager.h"
#include "main/song/BrevanoDoc.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/ArrangeIds.h"

inline CArrangeDoc* ConnectArranger(CBrevanoDoc& song) {
  IUnknown* unk = nullptr;
  CreateArrangeDocument(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unk));
  IMPClient* client = nullptr;
  unk->QueryInterface(IID_IMPClient, reinterpret_cast<void**>(&client));
  IArrangeDoc* face = nullptr;
  unk->QueryInterface(arrange::kIIDArrangeDoc, reinterpret_cast<void**>(&face));
  CArrangeDoc* doc = nullptr;
  face->GetDocument(&doc);
  face->Release();
  unk->Release();
  DWORD flags = 0x77;
  client->Connect(song.GetMasterPluginManager()->HostUnknown(), nullptr, 1, 0, &flags);
  return doc;
}
