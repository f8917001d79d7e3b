/*
 * Writes and parses the wire format of requests and replies, each a header line followed by a
 * body. The decoders are called again on the whole buffer as bytes arrive. They give Incomplete
 * until the header and the announced body are all there, and Bad as soon as the header cannot be
 * valid or more bytes came than announced. Otherwise they give Done with the parsed value.
 */
#include "remote/request.h"

#include <charconv>
#include <vector>

namespace sb::remote {

namespace {

constexpr Command kCommands[] = {Command::List,   Command::Show,          Command::Add,        Command::Copy,
                                 Command::Search, Command::ToggleCapture, Command::ShowWindow, Command::PasteHotkey};

// Splits the header line (up to the first '\n') into blank-separated
// numbers and words; nullopt-like empty result when there is no line yet.
bool HeaderLine(std::string_view bytes, std::string_view* line, std::size_t* bodyStart) {
    const std::size_t end = bytes.find('\n');
    // With no newline yet, the callers decide from the size whether to wait.
    if (end == std::string_view::npos) return false;
    *line = bytes.substr(0, end);
    *bodyStart = end + 1;
    return true;
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        // Each single blank ends a word, so two blanks in a row give an empty word, which Number
        // rejects.
        const std::size_t next = line.find(' ', i);
        const std::size_t end = next == std::string_view::npos ? line.size() : next;
        words.push_back(line.substr(i, end - i));
        i = end + 1;
    }
    return words;
}

template <typename T>
bool Number(std::string_view word, T* out) {
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), *out);
    // The whole word must parse: "12x" and an empty word fail, and a minus sign is accepted only
    // for a signed T.
    return ec == std::errc() && ptr == word.data() + word.size() && !word.empty();
}

}  // namespace

bool ReadsOnly(Command command) {
    return command == Command::List || command == Command::Show || command == Command::Search;
}

const char* CommandName(Command command) {
    switch (command) {
        case Command::List: return "list";
        case Command::Show: return "show";
        case Command::Add: return "add";
        case Command::Copy: return "copy";
        case Command::Search: return "search";
        case Command::ToggleCapture: return "toggle-capture";
        case Command::ShowWindow: return "show-window";
        case Command::PasteHotkey: return "paste-hotkey";
    }
    return "";
}

std::string EncodeRequest(const Request& r) {
    // For example, copying position 7, plain, with no text, gives "SB1 copy 7 0 0" and a newline.
    return "SB1 " + std::string(CommandName(r.command)) + " " + std::to_string(r.number) + " " + (r.json ? "1" : "0") +
           " " + std::to_string(r.text.size()) + "\n" + r.text;
}

std::string EncodeReply(const Reply& r) {
    return std::to_string(r.status) + " " + std::to_string(r.output.size()) + "\n" + r.output;
}

Decoded DecodeRequest(std::string_view bytes, Request* out) {
    std::string_view line;
    std::size_t body = 0;
    // More than 200 bytes without a newline is taken as Bad, so a client cannot make the buffer
    // grow without ever sending a header.
    if (!HeaderLine(bytes, &line, &body)) return bytes.size() > 200 ? Decoded::Bad : Decoded::Incomplete;
    const std::vector<std::string_view> w = Words(line);
    Request r;
    int json = 0;
    std::size_t length = 0;
    if (w.size() != 5 || w[0] != "SB1" || !Number(w[2], &r.number) || !Number(w[3], &json) || json < 0 || json > 1 ||
        !Number(w[4], &length) || length > kMaxRequestBytes)
        return Decoded::Bad;
    bool known = false;
    // Command names are distinct, so at most one entry matches.
    for (Command c : kCommands)
        if (w[1] == CommandName(c)) {
            r.command = c;
            known = true;
        }
    if (!known) return Decoded::Bad;
    // Fewer body bytes than announced means waiting for more. More than announced is Bad, since
    // one connection carries one request only.
    if (bytes.size() - body < length) return Decoded::Incomplete;
    if (bytes.size() - body > length) return Decoded::Bad;
    r.json = json == 1;
    r.text.assign(bytes.substr(body, length));
    *out = std::move(r);
    return Decoded::Done;
}

Decoded DecodeReply(std::string_view bytes, Reply* out) {
    std::string_view line;
    std::size_t body = 0;
    if (!HeaderLine(bytes, &line, &body)) return bytes.size() > 100 ? Decoded::Bad : Decoded::Incomplete;
    const std::vector<std::string_view> w = Words(line);
    Reply r;
    std::size_t length = 0;
    // The status may be any int, negative included; the length must be an unsigned count.
    if (w.size() != 2 || !Number(w[0], &r.status) || !Number(w[1], &length)) return Decoded::Bad;
    if (bytes.size() - body < length) return Decoded::Incomplete;
    if (bytes.size() - body > length) return Decoded::Bad;
    r.output.assign(bytes.substr(body, length));
    *out = std::move(r);
    return Decoded::Done;
}

}  // namespace sb::remote
