#include <cstdio>

int main() {
  std::printf("Corvendale Studio: the window is not built yet.\n");
  return 0;
}
