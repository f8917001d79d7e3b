#pragma once
// The hotkey files store Windows virtual-key codes; X11 grabs keys by keysym.
namespace sb::platform {

// The keysym for a virtual-key code: letters, digits, F1..F24, the editing
// and arrow keys, the numeric pad and the punctuation keys of a US layout.
// 0 (NoSymbol) for codes that have no key of their own (the bare
// modifiers, mouse buttons) or that are unknown.
unsigned long KeysymForVirtualKey(int virtualKey);

}  // namespace sb::platform
