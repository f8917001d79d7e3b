#pragma once
// The answers of the commands that only read the history: --list, --show and
// --search. The running program gives the same answers through its socket,
// and without a running program they are read from the data folder itself.
#include "remote/request.h"
#include "store/data_folder.h"

namespace sb::remote {

class HistorySearch;

// Answers List, Show and Search; any other command is refused. `kept` keeps
// the texts of the history between searches (the running program has one).
Reply AnswerQuery(const store::DataFolder& data, const Request& request, HistorySearch* kept = nullptr);

// JSON string literal of UTF-8 text (invalid bytes become U+FFFD).
std::string JsonString(std::string_view text);

// "text", "rich text", "html", "picture", "rich text and html".
const char* KindName(std::int32_t kind);

}  // namespace sb::remote
