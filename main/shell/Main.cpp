// ZepMain entry point.
#include <cstdio>

#include "main/files/FileManager.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/StandInFrame.h"
#include "main/song/BrevanoDoc.h"

void ShowFileMessage(const char* text);  // FileMessageBox.cpp

int main(int, char**) {
  std::printf("ZepMain: started\n");
  SetFileMessageSink(ShowFileMessage);
  {
    CBrevanoApp app;
    app.InitInstance();
    StandInFrame frame;
    CBrevanoDoc doc;
    doc.SetMainWindow(&frame);
    frame.SetDocument(&doc);
    doc.SetMessageBoxHandler(&app);
  }
  std::printf("ZepMain: stopped\n");
  return 0;
}
