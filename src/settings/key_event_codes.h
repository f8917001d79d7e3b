#pragma once
// Qt key events as the virtual-key codes that option.ini stores.
#include <Qt>

namespace sb::settings {

// The code of the key pressed: letters, digits, F1-F24, the named keys, the
// numeric pad (told apart by the keypad flag) and the punctuation keys of a
// US layout; a shifted digit or symbol counts as its unshifted key, so
// Shift+1 is the key "1". 0 for a key without a code.
int VirtualKeyForQtKey(int qtKey, Qt::KeyboardModifiers modifiers);

}  // namespace sb::settings
