// ZepMain entry point.
#include <cstdio>

int main(int argc, char** argv) {
  std::printf("ZepMain: started\n");
  std::printf("ZepMain: stopped\n");
  return 0;
}
