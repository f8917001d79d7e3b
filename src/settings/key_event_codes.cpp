/*
 * Turns a Qt key code and its modifiers into the numeric key code that the hotkey boxes store. The
 * checks run in a fixed order: the keypad (only with the keypad flag), then letters and digits,
 * then F1-F24, and last two lookup tables. The keypad is checked first so that the pad's digits
 * and operators get their own codes. Any key outside every range and table gives 0.
 */
#include "settings/key_event_codes.h"

#include <array>
#include <utility>

namespace sb::settings {
namespace {

// Searched in order, so the first pair with a matching Qt key wins. Several Qt keys share one
// code, such as Return and Enter (13), or a punctuation key and its shifted symbol. Asterisk and
// Exclam give the character codes of the digits '8' and '1'.
constexpr std::array<std::pair<int, int>, 60> kKeys = {{
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_AltGr, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Select, 41},
    {Qt::Key_Printer, 42},
    {Qt::Key_Execute, 43},
    {Qt::Key_Print, 44},
    {Qt::Key_SysReq, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Help, 47},
    {Qt::Key_Meta, 91},
    {Qt::Key_Super_L, 91},
    {Qt::Key_Super_R, 92},
    {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    // Punctuation, unshifted and shifted.
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_Exclam, '1'},
}};

// The rest of the shifted digits of a US layout.
constexpr std::array<std::pair<int, int>, 8> kShiftedDigits = {{
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
}};

// The numeric pad's own keys (with the keypad flag).
int PadKey(int qtKey) {
    // Qt's digit keys are consecutive, so keypad 7 gives 96 + 7 = 103. A pad key not listed
    // returns 0, which sends the caller on to the general lookup; keypad Enter then gives 13.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 96 + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return 109;
    case Qt::Key_Period:
    case Qt::Key_Comma: return 110;
    case Qt::Key_Slash: return 111;
    default: return 0;
    }
}

}  // namespace

int VirtualKeyForQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (modifiers.testFlag(Qt::KeypadModifier))
        if (const int pad = PadKey(qtKey)) return pad;
    // Qt's codes for A-Z and 0-9 equal their ASCII values, so they pass through unchanged: Key_A
    // gives 65.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
    // F1 gives 112 and F12 gives 112 + 11 = 123; this relies on F1-F24 being consecutive in Qt.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    for (const auto& [key, code] : kKeys)
        if (key == qtKey) return code;
    for (const auto& [key, code] : kShiftedDigits)
        if (key == qtKey) return code;
    return 0;
}

}  // namespace sb::settings
