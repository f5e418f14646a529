#include <cstdio>

int main() {
  std::puts("morvane: not built yet");
  return 0;
}
