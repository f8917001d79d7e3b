/*
 * Turns the program's argument list into a ProgramArguments, whose action is one of: start the
 * manager, print help or version, send one command, or report a usage error. ParseProgramArguments
 * walks the words once, lets at most one command fill result.request, and skips one-dash toolkit
 * options together with their values. RequestProblem checks a parsed request before it is sent.
 * ForTerminal escapes text that is about to be printed, and HelpText and VersionText hold the
 * fixed texts.
 */
#include "remote/command_line.h"

#include <charconv>

#ifndef SB_VERSION
// Used only when the build does not define SB_VERSION itself.
#define SB_VERSION "4.0"
#endif

namespace sb::remote {

namespace {

// Accepts only a whole word of decimal digits. "12" gives 12, while "", "12x", "-3", "+3" and
// values beyond the int64 range are refused, and *out is then left untouched.
bool PositiveOrZero(const std::string& word, std::int64_t* out) {
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || ptr != word.data() + word.size() || word.empty() || value < 0) return false;
    *out = value;
    return true;
}

}  // namespace

ProgramArguments ParseProgramArguments(const std::vector<std::string>& args) {
    ProgramArguments result;
    // Each error returns at once with a copy of result, so the words after it are never examined.
    auto fail = [&result](std::string text) {
        result.action = ProgramArguments::Action::Error;
        result.error = std::move(text);
        return result;
    };
    bool haveCommand = false;
    bool json = false;
    // Only the first command is recorded; a second one makes the caller fail, so "--list --show 3"
    // is an error.
    auto command = [&](Command c) -> bool {
        if (haveCommand) return false;
        haveCommand = true;
        result.request.command = c;
        return true;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasNext = i + 1 < args.size();
        // Help and version win over any words after them, but an error in an earlier word has
        // already returned.
        if (a == "--help" || a == "-h") {
            result.action = ProgramArguments::Action::Help;
            return result;
        }
        if (a == "--version" || a == "-v") {
            result.action = ProgramArguments::Action::Version;
            return result;
        }
        if (a == "--data-folder") {
            if (!hasNext || args[i + 1].empty()) return fail("--data-folder needs a folder");
            result.dataFolder = args[++i];
        } else if (a.rfind("--data-folder=", 0) == 0) {
            // 14 is the length of "--data-folder=", so this is the bare prefix with nothing after
            // it.
            if (a.size() == 14) return fail("--data-folder needs a folder");
            result.dataFolder = a.substr(14);
        } else if (a == "--json") {
            json = true;
        } else if (a == "--list") {
            // A following word that is not a count, such as --json, is not consumed and is parsed
            // on the next turn; without a count, request.number keeps its default.
            if (!command(Command::List)) return fail("give one command at a time");
            // The count is optional.
            if (hasNext && PositiveOrZero(args[i + 1], &result.request.number)) ++i;
        } else if (a == "--show" || a == "--copy") {
            if (!command(a == "--show" ? Command::Show : Command::Copy)) return fail("give one command at a time");
            if (!hasNext || !PositiveOrZero(args[i + 1], &result.request.number))
                return fail(a + " needs a clip position (a number from --list)");
            ++i;
        } else if (a == "--add") {
            if (!command(Command::Add)) return fail("give one command at a time");
            // The next word is the text unless it is "-" or starts with "--". So "--add -x" stores
            // "-x", while "--add --json" and "--add -" read standard input, and only the "-" is
            // consumed.
            if (hasNext && args[i + 1] != "-" && args[i + 1].rfind("--", 0) != 0) {
                result.request.text = args[++i];
            } else {
                if (hasNext && args[i + 1] == "-") ++i;
                result.textFromStdin = true;
            }
        } else if (a == "--search") {
            if (!command(Command::Search)) return fail("give one command at a time");
            // Every word up to the next option.
            std::string words;
            // The words are joined with single spaces, so the arguments --search red car --json
            // give "red car" and leave --json for the next turn. A one-dash word counts as a
            // search word.
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                if (!words.empty()) words += ' ';
                words += args[++i];
            }
            if (words.empty()) return fail("--search needs the words to look for");
            result.request.text = words;
        } else if (a == "--toggle-capture") {
            if (!command(Command::ToggleCapture)) return fail("give one command at a time");
        } else if (a == "--paste-hotkey") {
            // What an item hotkey does, for desktops where the program cannot
            // register global keys (Wayland): bound in the desktop's settings.
            if (!command(Command::PasteHotkey)) return fail("give one command at a time");
            if (!hasNext || !PositiveOrZero(args[i + 1], &result.request.number))
                return fail(a + " needs an item hotkey number (0 for the first)");
            ++i;
        } else if (a == "--show-window") {
            if (!command(Command::ShowWindow)) return fail("give one command at a time");
        } else if (a.rfind("--", 0) == 0) {
            // This test comes after every known long option, so a misspelled one fails here
            // instead of being taken for a toolkit option.
            return fail("unknown option " + a);
        } else if (a.rfind("-", 0) == 0) {
            // An option of the toolkit (-display :1, -style Fusion ...): its
            // value follows unless it is an option itself.
            if (hasNext && args[i + 1].rfind("-", 0) != 0) ++i;
        } else {
            return fail("unexpected argument \"" + a + "\"");
        }
    }
    // --json may come before or after the command, so it is applied only once every word has been
    // read.
    result.request.json = json;
    // Without a command the action stays Run, which starts the manager.
    if (haveCommand) result.action = ProgramArguments::Action::Command;
    return result;
}

std::string RequestProblem(const Request& request) {
    if (request.command != Command::Add) return {};
    // The size test comes first, so an oversized text is never scanned. The limit is shown in
    // whole megabytes by shifting out 20 bits, which rounds down.
    if (request.text.size() > kMaxRequestBytes)
        return "the text to add is larger than " + std::to_string(kMaxRequestBytes >> 20) +
               " MB, the most --add takes; nothing was stored.";
    // npos means there is no NUL; otherwise the first NUL's byte offset is reported.
    if (const std::size_t nul = request.text.find('\0'); nul != std::string::npos)
        return "the text to add holds a NUL byte (at byte " + std::to_string(nul) +
               "), and a clip's text ends at its first NUL; nothing was stored.";
    return {};
}

std::string ForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // 0x100 lies above every byte value, so it marks a byte that passes through unchanged.
        unsigned code = 0x100;  // none
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) {
            // A CR directly before an LF is dropped, so "a\r\nb" prints as "a\nb", while a lone CR
            // is shown as \x0D.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            code = c;
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // C1 controls arrive as the UTF-8 pair 0xC2 0x80..0x9F. Both bytes are consumed and
            // the code point is escaped, so 0xC2 0x9B becomes \x9B; other bytes from 0x80 up pass
            // through.
            code = static_cast<unsigned char>(text[++i]);  // U+0080..U+009F, the C1 controls
        }
        if (code == 0x100) {
            out += static_cast<char>(c);
            continue;
        }
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Uppercase hex of the one-byte code: ESC (0x1B) becomes \x1B.
        out += "\\x";
        out += kHex[code >> 4];
        out += kHex[code & 15];
    }
    return out;
}

std::string HelpText() {
    return "Usage: Scrapbinder [--data-folder DIR] [COMMAND] [--json]\n"
           "\n"
           "Without a command, starts the clipboard manager (it lives in the system tray).\n"
           "\n"
           "Options:\n"
           "  --data-folder DIR  work on the data folder DIR (also SCRAPBINDER_DATA_FOLDER)\n"
           "  --json             print the commands' answers as JSON\n"
           "  -h, --help         print this help and exit\n"
           "  -v, --version      print the version and exit\n"
           "\n"
           "Commands to the running program (the first three also work when it is not running):\n"
           "  --list [N]         the newest N clips of the history (10 when N is not given):\n"
           "                     position, kind, date and title, one clip a line\n"
           "  --show POS         the text of the clip at position POS\n"
           "  --search WORDS     the clips whose title or text holds all WORDS (any case)\n"
           "  --add [TEXT]       store TEXT as a new clip (standard input when TEXT is missing or -)\n"
           "  --copy POS         put the clip at position POS on the clipboard\n"
           "  --toggle-capture   switch capturing the clipboard on or off\n"
           "  --show-window      show the main window\n"
           "  --paste-hotkey N   paste the clip of item hotkey N (0 for the first), as pressing it\n"
           "                     does; for desktops without global hotkeys (Wayland)\n"
           "\n"
           "POS is the clip's number in the Sort column of the window's Clip History.\n"
           "Exit status: 0 done, 1 failed, 2 wrong command line, 3 the program is not running.\n";
}

std::string VersionText() { return std::string("Scrapbinder ") + SB_VERSION + "\n"; }

}  // namespace sb::remote
