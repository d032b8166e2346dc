// zepvstprobe: the scanner's helper process; argument 1 is the socket it is served on.
#include <unistd.h>

#include <cstdlib>

#include "plugscan/VstProbe.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // Plug-ins that stay loaded may hang in their exit handlers: the helper ends without them.
  _exit(RunVstProbeHelper(std::atoi(argv[1])));
}
