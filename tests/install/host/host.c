/* A host program in C built against an installed engine: it compiles with
 * the public header alone, links the shared library and calls it. With no
 * character loaded, UnloadCharacter hands back the id it was given. */
#include <kiv.h>
#include <stdio.h>

int main(void) {
  int32_t result = UnloadCharacter(7);
  if (result != 7) {
    fprintf(stderr, "UnloadCharacter(7) returned %d\n", (int)result);
    return 1;
  }
  puts("host ok");
  return 0;
}
