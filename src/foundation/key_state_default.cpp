// The key state `keystate` names when the keyboard is not linked in. The
// keyboard's own definition of `keystate` (next to its object) is a strong
// one and replaces this weak one, so a program or test with the keyboard sees
// the keyboard's keys and one without it sees these. Kept alone in this file
// so no code here reads the weak reference's value.
#include "foundation/key_state.h"

namespace {
constinit _keystate keysWithoutKeyboard{};
}  // namespace

[[gnu::weak]] constinit _keystate& keystate = keysWithoutKeyboard;
