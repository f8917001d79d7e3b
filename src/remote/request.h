#pragma once
// A command given on the command line to the running program, its reply,
// and how both travel over the program's local socket.
#include <cstdint>
#include <string>
#include <string_view>

namespace sb::remote {

enum class Command { List, Show, Add, Copy, Search, ToggleCapture, ShowWindow, PasteHotkey };

struct Request {
    Command command = Command::List;
    std::int64_t number = 10;  // --list N (how many), --show / --copy POS, --paste-hotkey N
    std::string text;          // --add TEXT, --search WORDS
    bool json = false;
};

// Exit statuses of a command-line call.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusFailed = 1;      // no such clip, nothing stored, ...
inline constexpr int kStatusUsage = 2;       // the command line was wrong
inline constexpr int kStatusNotRunning = 3;  // the command needs the running program

struct Reply {
    int status = kStatusOk;
    std::string output;  // printed on stdout when status is 0, else on stderr
};

// Commands that only read the data folder; they are answered from the
// folder itself when the program is not running.
bool ReadsOnly(Command command);
// "list", "show", ... as on the command line without the dashes.
const char* CommandName(Command command);

// One request and one reply per connection:
//   request: "SB1 <command> <number> <json 0|1> <text length>\n" <text>
//   reply:   "<status> <output length>\n" <output>
std::string EncodeRequest(const Request& request);
std::string EncodeReply(const Reply& reply);

enum class Decoded { Incomplete, Bad, Done };
// Decode what has arrived so far; Incomplete asks for more bytes.
Decoded DecodeRequest(std::string_view bytes, Request* out);
Decoded DecodeReply(std::string_view bytes, Reply* out);

// Requests larger than this are refused: a clip added from the command line
// is text, and the socket is not a way to fill the disk.
inline constexpr std::size_t kMaxRequestBytes = 64u << 20;

}  // namespace sb::remote
