// zepvstprobe: the scanner's helper process; argument 1 is the socket it is served on.
#include <cstdlib>

#include "plugscan/VstProbe.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  return RunVstProbeHelper(std::atoi(argv[1]));
}
