// The command line to the running program: parsing, the wire format, the
// answers read from a data folder, the program's handling with stand-in
// actions, and the socket between the two.
#include "platform/desktop/runtime_dir.h"
#include "remote/clip_queries.h"
#include "remote/history_search.h"
#include "remote/command_line.h"
#include "remote/command_socket.h"
#include "remote/program_commands.h"
#include "store/clip_buffer.h"
#include "support/temp_folder.h"

#include <chrono>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Requests and cases are written with only the fields that matter.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace sb::remote {
namespace {

namespace fs = std::filesystem;
using Action = ProgramArguments::Action;

// Each case lists the arguments and the result they should parse to. Fields left out keep the
// defaults below: List, number 10, no text, no folder, no json, no stdin.
TEST(CommandLineTest, OptionsAndCommands) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        Command command = Command::List;
        std::int64_t number = 10;
        std::string text;
        std::optional<std::string> folder;
        bool json = false;
        bool stdinText = false;
    };
    // No arguments means Run, and an option like -style passes through as Run. An unknown
    // double-dash option or a bare word is an Error. --add without text, or with "-", takes its
    // text from stdin.
    const Case cases[] = {
        {{}, Action::Run},
        {{"--help"}, Action::Help},
        {{"--data-folder", "/x", "-h"}, Action::Help, Command::List, 10, "", "/x"},
        {{"--version"}, Action::Version},
        {{"--data-folder", "/d"}, Action::Run, Command::List, 10, "", "/d"},
        {{"--data-folder=/d e"}, Action::Run, Command::List, 10, "", "/d e"},
        {{"-style", "Fusion"}, Action::Run},
        {{"--list"}, Action::Command, Command::List, 10},
        {{"--list", "3", "--json"}, Action::Command, Command::List, 3, "", {}, true},
        {{"--json", "--list", "--data-folder=/f"}, Action::Command, Command::List, 10, "", "/f", true},
        {{"--show", "0"}, Action::Command, Command::Show, 0},
        {{"--copy", "12"}, Action::Command, Command::Copy, 12},
        {{"--add", "hello world"}, Action::Command, Command::Add, 10, "hello world"},
        {{"--add"}, Action::Command, Command::Add, 10, "", {}, false, true},
        {{"--add", "-", "--json"}, Action::Command, Command::Add, 10, "", {}, true, true},
        {{"--search", "two", "words", "--json"}, Action::Command, Command::Search, 10, "two words", {}, true},
        {{"--toggle-capture"}, Action::Command, Command::ToggleCapture},
        {{"--show-window"}, Action::Command, Command::ShowWindow},
        {{"--paste-hotkey", "2"}, Action::Command, Command::PasteHotkey, 2},
        {{"--paste-hotkey"}, Action::Error},
        {{"--paste-hotkey", "-1"}, Action::Error},
        // Wrong command lines: each says what is wrong.
        {{"--data-folder"}, Action::Error},
        {{"--data-folder="}, Action::Error},
        {{"--show"}, Action::Error},
        {{"--show", "x"}, Action::Error},
        {{"--copy", "-1"}, Action::Error},
        {{"--search"}, Action::Error},
        {{"--list", "--show", "1"}, Action::Error},
        {{"--frobnicate"}, Action::Error},
        {{"stray"}, Action::Error},
    };

    for (const Case& c : cases) {
        std::string all;
        // all joins the arguments, so a failing expectation names the case it came from.
        for (const auto& a : c.args) all += a + " ";
        const ProgramArguments p = ParseProgramArguments(c.args);
        EXPECT_EQ(p.action, c.action) << all << p.error;
        // Error cases check only that a message is present. Run, Help and Version check the
        // folder, and only Command cases check the request fields and the stdin flag.
        if (c.action == Action::Error) {
            EXPECT_FALSE(p.error.empty()) << all;
            continue;
        }
        EXPECT_EQ(p.dataFolder, c.folder) << all;
        if (c.action != Action::Command) continue;
        EXPECT_EQ(p.request.command, c.command) << all;
        EXPECT_EQ(p.request.number, c.number) << all;
        EXPECT_EQ(p.request.text, c.text) << all;
        EXPECT_EQ(p.request.json, c.json) << all;
        EXPECT_EQ(p.textFromStdin, c.stdinText) << all;
    }
}

TEST(CommandLineTest, AddTextsThatWouldNotBeStoredWholeAreRefusedBeforeSending) {
    EXPECT_EQ(RequestProblem({Command::Add, 0, "fine text"}), "");
    // Only Add is checked for NUL bytes. The byte index counts from zero, so "kept\0dropped"
    // reports byte 4. A text exactly kMaxRequestBytes long passes, and one byte more is refused
    // with a message naming 64 MB.
    EXPECT_EQ(RequestProblem({Command::Show, 0, std::string("a\0b", 3)}), "") << "only --add carries text to store";
    const std::string nul = RequestProblem({Command::Add, 0, std::string("kept\0dropped", 12)});
    EXPECT_NE(nul.find("NUL byte (at byte 4)"), std::string::npos) << nul;
    const std::string large = RequestProblem({Command::Add, 0, std::string(kMaxRequestBytes + 1, 'x')});
    EXPECT_NE(large.find("64 MB"), std::string::npos) << large;
    EXPECT_EQ(RequestProblem({Command::Add, 0, std::string(kMaxRequestBytes, 'x')}), "");
}

TEST(CommandLineTest, TerminalOutputShowsControlCharactersInsteadOfObeyingThem) {
    // Each pair is input and expected output. Tab and newline pass, and CRLF becomes LF. A lone
    // CR, ESC, BEL, DEL and the C1 control encoded as C2 9B are written as \xNN. C2 A0 is not a C1
    // control, and a lone C2 at the end is left as it is.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain caf\xC3\xA9\tand tab\n", "plain caf\xC3\xA9\tand tab\n"},
        {"\x1B]0;owned\x07title\n", "\\x1B]0;owned\\x07title\n"},
        {"windows line\r\nnext", "windows line\nnext"},
        {"back\rover", "back\\x0Dover"},
        {"del\x7F and C1 \xC2\x9B"
         "2J",
         "del\\x7F and C1 \\x9B"
         "2J"},
        {"no C1: \xC2\xA0 and cut \xC2", "no C1: \xC2\xA0 and cut \xC2"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ForTerminal(in), out);
}

TEST(RequestTest, EncodedMessagesDecodeWholeAndOnlyWhenWhole) {
    // The text holds both a newline and a NUL, so the encoding has to carry them intact rather
    // than use either one as a delimiter.
    const Request sent{Command::Add, 7, std::string("two\nlines\0and a NUL", 19), true};
    const std::string bytes = EncodeRequest(sent);
    Request got;
    // Every proper prefix of the encoding, including the empty one, must decode as Incomplete, so
    // a partial message is never taken for a whole one.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        ASSERT_EQ(DecodeRequest(std::string_view(bytes).substr(0, cut), &got), Decoded::Incomplete) << cut;
    ASSERT_EQ(DecodeRequest(bytes, &got), Decoded::Done);
    EXPECT_EQ(got.command, sent.command);
    EXPECT_EQ(got.number, sent.number);
    EXPECT_EQ(got.text, sent.text);
    EXPECT_TRUE(got.json);
    // One byte past a whole message gives Bad rather than Done, so trailing data is refused.
    EXPECT_EQ(DecodeRequest(bytes + "x", &got), Decoded::Bad);

    const Reply reply{kStatusFailed, "why\n"};
    Reply back;
    ASSERT_EQ(DecodeReply(EncodeReply(reply), &back), Decoded::Done);
    EXPECT_EQ(back.status, kStatusFailed);
    EXPECT_EQ(back.output, "why\n");

    // Each line differs from a good header in a single field or in its number of fields.
    for (const char* bad : {"SB2 list 1 0 0\n", "SB1 format 1 0 0\n", "SB1 list x 0 0\n", "SB1 list 1 2 0\n",
                            "SB1 list 1 0 999999999999\n", "SB1 list 1 0\n"})
        EXPECT_EQ(DecodeRequest(bad, &got), Decoded::Bad) << bad;
}

TEST(JsonTest, StringsAreEscapedAndAlwaysValidUtf8) {
    EXPECT_EQ(JsonString("a\"b\\c\n\t\x01"), "\"a\\\"b\\\\c\\u000a\\u0009\\u0001\"");
    EXPECT_EQ(JsonString("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
    // Invalid or cut UTF-8 becomes U+FFFD (EF BF BD), so the output is always valid UTF-8.
    EXPECT_EQ(JsonString("\xC3"), "\"\xEF\xBF\xBD\"");        // cut sequence
    EXPECT_EQ(JsonString("a\xFF" "b"), "\"a\xEF\xBF\xBD" "b\"");  // not UTF-8 at all
}

// A history of four text clips (one deleted) and a picture.
class HistoryTest : public testing::Test {
protected:
    // Five records are appended in order, so record numbers 0 to 4 become positions 1 to 5. Record
    // 1 is in the deleted category, and record 4 is a bitmap whose file is written under Image/.
    void SetUp() override {
        folder_.makeDataFolder();
        store::ClipBuffer buffer = data_.Buffer();
        buffer.Open();
        auto add = [&](const std::string& title, const std::string& text, std::int32_t category = store::ciUnfiledText) {
            store::ClipRecord r;
            r.Title = title;
            // The date ends in the record count at append time, 0 to 3 for the text clips, so each
            // listed line shows which record it came from.
            r.DateText = "16/12/26  10:00:0" + std::to_string(data_.History().Count());
            r.CategoryIndex = category;
            std::int64_t offset = 0, length = 0;
            ASSERT_TRUE(buffer.AppendViewerText(text, &offset, &length));
            r.ContentOffset = static_cast<std::int32_t>(offset);
            // HtmlOffset is set to the end of the appended text, so the clip's text lies between
            // the two offsets.
            r.HtmlOffset = static_cast<std::int32_t>(offset + length);
            ASSERT_TRUE(data_.History().Append(r));
        };
        add("Shopping", "milk\r\nBREAD");
        add("gone", "bread too", store::ciDeleted);
        add("Tab\there", "nothing");
        add("Caf\xC3\xA9", "Brot und Butter");
        store::ClipRecord picture;
        picture.Kind = store::ckBitmap;
        picture.Title = "Image1";
        picture.CategoryIndex = store::ciUnfiledImage;
        folder_.write("Image/Image1.BMP", "BM");
        ASSERT_TRUE(data_.History().Append(picture));
    }
    // Answers from the data folder alone through AnswerQuery, with no program actions.
    Reply Ask(Command c, std::int64_t number = 10, std::string text = {}, bool json = false) {
        return AnswerQuery(data_, {c, number, std::move(text), json});
    }

    test::TempFolder folder_;
    store::DataFolder data_{store::DefaultEnv(), folder_.path()};
};

// Positions are the window's Sort numbers: record numbers counted from 1.
TEST_F(HistoryTest, ListShowsTheNewestFirstWithoutDeletedClips) {
    const Reply all = Ask(Command::List);
    ASSERT_EQ(all.status, kStatusOk);
    // Newest first. Record 1 (position 2) is missing because it is deleted. The tab in a title
    // prints as a space, so each line keeps four tab-separated columns. The picture has an empty
    // date.
    EXPECT_EQ(all.output, "5\tpicture\t\tImage1\n"
                          "4\ttext\t16/12/26  10:00:03\tCaf\xC3\xA9\n"
                          "3\ttext\t16/12/26  10:00:02\tTab here\n"
                          "1\ttext\t16/12/26  10:00:00\tShopping\n");
    // The number limits how many lines come back; 0 gives none.
    EXPECT_EQ(Ask(Command::List, 1).output, "5\tpicture\t\tImage1\n");
    EXPECT_EQ(Ask(Command::List, 0).output, "");
    EXPECT_EQ(Ask(Command::List, 1, {}, true).output,
              "[{\"position\":5,\"kind\":\"picture\",\"date\":\"\",\"title\":\"Image1\"}]\n");
}

TEST_F(HistoryTest, ShowGivesTheTextOrThePictureFileAndRefusesWhatIsNotThere) {
    // Text comes as stored, with its CRLF kept and one newline added. A picture answers with its
    // file path.
    EXPECT_EQ(Ask(Command::Show, 1).output, "milk\r\nBREAD\n");
    EXPECT_EQ(Ask(Command::Show, 5).output, (folder_ / "Image/Image1.BMP").string() + "\n");
    const Reply json = Ask(Command::Show, 4, {}, true);
    EXPECT_NE(json.output.find("\"text\":\"Brot und Butter\""), std::string::npos) << json.output;
    // 0 is below the first position, 2 is the deleted clip, and 6 and 1000 are past the end; each
    // one fails and names the position.
    for (std::int64_t missing : {0, 2, 6, 1000}) {
        const Reply r = Ask(Command::Show, missing);
        EXPECT_EQ(r.status, kStatusFailed) << missing;
        EXPECT_NE(r.output.find("no clip at position " + std::to_string(missing)), std::string::npos);
    }
}

TEST_F(HistoryTest, SearchMatchesTitleOrTextInAnyCase) {
    // "bread" matches Shopping through its text "BREAD" but not the deleted clip "bread too".
    // "CAFÉ", with a capital É, matches Café, so case matching goes beyond ASCII.
    EXPECT_EQ(Ask(Command::Search, 10, "bread").output, "1\ttext\t16/12/26  10:00:00\tShopping\n");
    EXPECT_EQ(Ask(Command::Search, 10, "CAFÉ").output.substr(0, 2), "4\t");
    EXPECT_EQ(Ask(Command::Search, 10, "nowhere").output, "");
    EXPECT_EQ(Ask(Command::Search, 10, "nowhere", true).output, "[]\n");
}

TEST_F(HistoryTest, KeptSearchSeesClipsAddedChangedAndDeletedSinceTheLastOne) {
    // A single HistorySearch passed to every call keeps the texts it has read. Each check below
    // makes sure it still notices appends, rewrites and deletions.
    HistorySearch kept;
    auto search = [&](const std::string& text) { return AnswerQuery(data_, {Command::Search, 10, text, false}, &kept).output; };
    auto positions = [&](const std::string& text) {
        std::string out, all = search(text);
        // Takes the first column (the position) of each line, so results compare as a string such
        // as "6 1 ".
        for (std::size_t at = 0; at < all.size(); at = all.find('\n', at) + 1) out += all.substr(at, all.find('\t', at) - at) + " ";
        return out;
    };
    EXPECT_EQ(positions("bread"), "1 ");
    // A clip captured on top.
    store::ClipBuffer buffer = data_.Buffer();
    buffer.Open();
    std::int64_t offset = 0, length = 0;
    // Record 5, position 6, whose text contains "fresh bread".
    ASSERT_TRUE(buffer.AppendViewerText("fresh bread", &offset, &length));
    store::ClipRecord added;
    added.Title = "New";
    added.ContentOffset = static_cast<std::int32_t>(offset);
    added.HtmlOffset = static_cast<std::int32_t>(offset + length);
    ASSERT_TRUE(data_.History().Append(added));
    EXPECT_EQ(positions("bread"), "6 1 ");
    // A title changed in place, then a clip deleted.
    store::ClipRecord cafe = *data_.History().Read(3);
    cafe.Title = "Bread shop";
    ASSERT_TRUE(data_.History().Rewrite(3, cafe));
    EXPECT_EQ(positions("bread"), "6 4 1 ");
    // Deleting record 0 removes position 1 from the results.
    ASSERT_TRUE(data_.History().MarkDeleted(0));
    EXPECT_EQ(positions("bread"), "6 4 ");
    EXPECT_EQ(positions("BREAD SHOP"), "4 ");
    // Files untouched for a while: the kept texts answer, then a new clip is seen again.
    const auto old = fs::file_time_type::clock::now() - std::chrono::seconds(10);
    // Both files are backdated ten seconds so they look long unchanged. The kept search still
    // answers as before, and the next append (record 6, position 7) is found.
    fs::last_write_time(folder_ / "clip.inx", old);
    fs::last_write_time(folder_ / "clipsave.buf", old);
    EXPECT_EQ(positions("bread"), "6 4 ");
    EXPECT_EQ(positions("shop"), "4 ");
    ASSERT_TRUE(data_.History().Append(added));
    EXPECT_EQ(positions("bread"), "7 6 4 ");
}

// The running program's --add: its own clip joins the kept texts without a
// second reading, while changes by others still lead to one.
TEST_F(HistoryTest, KeptSearchFollowsTheProgramsOwnClipsAndStillSeesOtherWrites) {
    // Appends a text clip with Synced durability and reports whether it worked. It serves both as
    // the program's add action and as a write by somebody else.
    auto appendClip = [&](const std::string& title, const std::string& text) {
        store::ClipBuffer buffer = data_.Buffer();
        buffer.Open();
        std::int64_t offset = 0, length = 0;
        store::ClipRecord r;
        r.Title = title;
        if (!buffer.AppendViewerText(text, &offset, &length)) return false;
        r.ContentOffset = static_cast<std::int32_t>(offset);
        r.HtmlOffset = static_cast<std::int32_t>(offset + length);
        return static_cast<bool>(data_.History().Append(r, store::Durability::Synced));
    };
    ProgramActions actions;
    actions.addText = [&](const std::string& text) { return appendClip(text, text); };
    auto add = [&](const std::string& text) { return HandleRequest(data_, {Command::Add, 0, text}, actions).output; };
    auto positions = [&](const std::string& text) {
        std::string out, all = HandleRequest(data_, {Command::Search, 10, text}, actions).output;
        for (std::size_t at = 0; at < all.size(); at = all.find('\n', at) + 1)
            out += all.substr(at, all.find('\t', at) - at) + " ";
        return out;
    };
    const fs::path index = folder_ / "clip.inx";
    // Title `n` of the history rewritten in place; with `hidden` the index
    // keeps its size and time, as if nothing had been written, else both
    // files are left alone for a while (their times surely change and age).
    auto retitle = [&](std::int64_t n, const std::string& title, bool hidden) {
        // Reads the record, changes only its title and rewrites it in place.
        const auto before = fs::last_write_time(index);
        store::ClipRecord r = *data_.History().Read(n);
        r.Title = title;
        ASSERT_TRUE(data_.History().Rewrite(n, r));
        if (hidden) {
            // Puts back the index's earlier time to the nanosecond. A rewrite in place leaves the
            // size as it was, so the file looks untouched.
            fs::last_write_time(index, before);  // to the nanosecond
        } else {
            // Backdating both files ten seconds gives them new times, so the change shows.
            const auto old = fs::file_time_type::clock::now() - std::chrono::seconds(10);
            fs::last_write_time(index, old);
            fs::last_write_time(folder_ / "clipsave.buf", old);
        }
    };

    EXPECT_EQ(positions("bread"), "1 ");
    // Five records existed, so the program's own clip becomes record 5 and the reply names
    // position 6.
    EXPECT_EQ(add("own bread"), "Stored as clip 6.\n");
    EXPECT_EQ(positions("bread"), "6 1 ");
    // Added while the kept texts were up to date: followed, not read again,
    // so a change hidden from the file times is not seen.
    EXPECT_EQ(add("more bread"), "Stored as clip 7.\n");
    // Record 2 is "Tab here", at position 3. Renamed with the times hidden, it is not found,
    // because the search followed its own add instead of reading the files again.
    retitle(2, "Bread box", true);
    EXPECT_EQ(positions("bread"), "7 6 1 ");
    // A change that shows in the files is read.
    retitle(3, "Bread shop", false);
    // The visible change makes the search read again, which also picks up the hidden one:
    // positions 4 and 3 both appear.
    EXPECT_EQ(positions("bread"), "7 6 4 3 1 ");
    // Somebody else's clip before the program's own: both are read.
    ASSERT_TRUE(appendClip("other bread", "other"));
    EXPECT_EQ(add("last bread"), "Stored as clip 9.\n");
    EXPECT_EQ(positions("bread"), "9 8 7 6 4 3 1 ");
    EXPECT_EQ(positions("own"), "6 ");
    // A refused clip changes nothing.
    EXPECT_EQ(HandleRequest(data_, {Command::Add, 0, ""}, actions).status, kStatusFailed);
    EXPECT_EQ(positions("bread"), "9 8 7 6 4 3 1 ");
}

TEST_F(HistoryTest, AFolderWithoutHistoryListsNothingAndAnUnreadableOneSaysSo) {
    test::TempFolder empty;
    // A folder with no history files answers a default request with empty output, not a failure.
    EXPECT_EQ(AnswerQuery(store::DataFolder(store::DefaultEnv(), empty.path()), Request{}).output, "");
    fs::remove(folder_ / "clip.inx");
    // A directory where clip.inx should be makes reading fail, so List reports failed instead of
    // an empty list.
    fs::create_directory(folder_ / "clip.inx");
    EXPECT_EQ(Ask(Command::List).status, kStatusFailed);
}

TEST_F(HistoryTest, TheProgramRunsTheOtherCommandsThroughItsActions) {
    std::vector<std::string> done;
    ProgramActions actions;
    bool capture = true;
    // Appends an empty record unless the text is "refused", so the first successful add becomes
    // record 5, position 6.
    actions.addText = [&](const std::string& text) {
        done.push_back("add " + text);
        store::ClipRecord r;
        return text != "refused" && data_.History().Append(r);
    };
    actions.copyClip = [&](std::int64_t position, const store::ClipRecord& r) {
        done.push_back("copy " + std::to_string(position) + " " + r.Title);
        return std::string();
    };
    // Flips the flag and returns the new value. It starts true, so the first toggle reports off
    // and the second reports true as JSON.
    actions.toggleCapture = [&] { return capture = !capture; };
    actions.showWindow = [&] { done.push_back("show"); };
    actions.pasteHotkey = [&](std::int64_t n) {
        done.push_back("paste " + std::to_string(n));
        // Only hotkey 1 succeeds. For any other number the returned message becomes the reply's
        // output.
        return n == 1 ? std::string() : std::string("There is no item hotkey ") + std::to_string(n) + ".";
    };
    auto run = [&](Request r) { return HandleRequest(data_, r, actions); };

    EXPECT_EQ(run({Command::Add, 0, "new"}).output, "Stored as clip 6.\n");
    EXPECT_EQ(run({Command::Add, 0, "refused"}).status, kStatusFailed);
    // Empty text fails before the action runs, which the done list confirms: it has no bare "add "
    // entry.
    EXPECT_EQ(run({Command::Add, 0, ""}).status, kStatusFailed);
    // The action gets the record number; the reply names the position.
    EXPECT_EQ(run({Command::Copy, 4}).output, "Clip 4 is on the clipboard.\n");
    // 0, 2 (deleted), -1 and 99 all fail without reaching the copy action.
    for (std::int64_t bad : {0, 2, -1, 99}) EXPECT_EQ(run({Command::Copy, bad}).status, kStatusFailed) << bad;
    EXPECT_EQ(run({Command::ToggleCapture}).output, "Capture is off.\n");
    EXPECT_EQ(run({Command::ToggleCapture, 0, "", true}).output, "{\"capture\":true}\n");
    EXPECT_EQ(run({Command::ShowWindow}).status, kStatusOk);
    EXPECT_EQ(run({Command::PasteHotkey, 1}).output, "Item hotkey 1 was pasted.\n");
    EXPECT_EQ(run({Command::PasteHotkey, 7}).output, "There is no item hotkey 7.\n");
    // The clip added above is now the newest, at position 6.
    EXPECT_EQ(run({Command::List, 1}).output.substr(0, 2), "6\t");
    EXPECT_EQ(done,
              (std::vector<std::string>{"add new", "add refused", "copy 3 Caf\xC3\xA9", "show", "paste 1", "paste 7"}));
}

// Connects and returns the descriptor (it sends nothing).
int Connect(const fs::path& socket) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copying at most size-1 bytes leaves the last byte zero from the {} initialisation, so the
    // path stays terminated; longer paths are cut short.
    std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
    // Returns -1 when either socket or connect fails; callers check the descriptor.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Echoes the command name, number, text and a json mark, so a test can see that the request
// arrived whole.
Reply Echo(const Request& r) {
    return Reply{kStatusOk, std::string(CommandName(r.command)) + " " + std::to_string(r.number) + " " + r.text +
                                (r.json ? " json\n" : "\n")};
}

TEST(CommandSocketTest, OneRequestOneReplyAndTheSocketIsTheOwnersOnly) {
    test::TempFolder runtime;
    test::TempFolder data;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const fs::path socket = CommandSocketPath(data.path());
    EXPECT_EQ(socket.parent_path(), runtime.path());
    EXPECT_EQ(CommandSocketPath(data / "."), socket);

    EXPECT_FALSE(SendRequest(socket, Request{})) << "nothing listens yet";
    // A file left by a program that ended is replaced.
    runtime.write(socket.filename().string(), "stale");
    CommandServer server;
    ASSERT_TRUE(server.Start(socket, [](Request r, CommandServer::Answer answer) { answer(Echo(r)); }));
    struct stat st {};
    // lstat checks the path itself: it must be a socket with mode 0600, owned by the current user.
    ASSERT_EQ(0, ::lstat(socket.c_str(), &st));
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, ::getuid());

    const auto reply = SendRequest(socket, {Command::Search, 2, "a b", true});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, kStatusOk);
    EXPECT_EQ(reply->output, "search 2 a b json\n");
    // Bytes that are no request get the usage answer.
    const int fd = Connect(socket);
    ASSERT_GE(fd, 0);
    // The bytes are not an encoded request. The reply is read until the server closes, and its
    // leading status field must be 2.
    ASSERT_EQ(::send(fd, "hello there\n", 12, MSG_NOSIGNAL), 12);
    std::string got;
    char piece[256];
    for (ssize_t n; (n = ::recv(fd, piece, sizeof piece, 0)) > 0;) got.append(piece, static_cast<std::size_t>(n));
    ::close(fd);
    EXPECT_EQ(got.substr(0, 2), "2 ") << got;

    // Another user gets nothing: not through the file's mode, and when the
    // file is reached anyway (root may), the program turns the caller away.
    if (::geteuid() == 0) {
        // Only as root: the runtime folder is opened to everyone, and a child switches to another
        // user and group. It exits with 3 if the switch fails, 1 if it got a reply and 0 if turned
        // away, and only 0 passes.
        fs::permissions(runtime.path(), fs::perms::all);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            ::_exit(SendRequest(socket, Request{}, std::chrono::seconds(2)) ? 1 : 0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another user reached the socket";
    }
}

// Clients that send nothing or never read their reply hold nobody up: the
// requests of others are answered meanwhile, the silent ones end after the
// request time, and only so many connections are open at a time.
TEST(CommandSocketTest, SilentAndNonReadingClientsDoNotHoldOthersUp) {
    test::TempFolder runtime;
    const fs::path socket = runtime / "test.socket";
    // At most ten connections; a request must arrive within 500 ms and a reply must be taken
    // within 2 s.
    CommandServer::Limits limits;
    limits.maxConnections = 10;
    limits.requestTimeout = std::chrono::milliseconds(500);
    limits.replyTimeout = std::chrono::seconds(2);
    CommandServer server;
    // 8 << 20 bytes, that is 8 MiB.
    const std::string large(8u << 20, 'x');  // far more than a socket buffer holds
    ASSERT_TRUE(server.Start(
        socket,
        [&](Request r, CommandServer::Answer answer) {
            answer(r.command == Command::List ? Reply{kStatusOk, large} : Echo(r));
        },
        limits));

    std::vector<int> silent;
    // Eight connections that never send anything.
    for (int i = 0; i < 8; ++i) silent.push_back(Connect(socket));
    // A client that asks for the large list and never reads.
    const int greedy = Connect(socket);
    // The handler answers List with the large text, which greedy never reads, so the server cannot
    // finish writing it before the reply timeout.
    const std::string ask = EncodeRequest({Command::List, 100000});
    ASSERT_EQ(::send(greedy, ask.data(), ask.size(), MSG_NOSIGNAL), static_cast<ssize_t>(ask.size()));

    // Ten connections are open (eight silent, one greedy): one more is served.
    for (int round = 0; round < 3; ++round) {
        // The server holds nine connections, so each request fills the tenth slot. Three rounds
        // show that the slot is freed after every reply.
        const auto reply = SendRequest(socket, {Command::Show, round}, std::chrono::seconds(20));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->output, "show " + std::to_string(round) + " \n") << "round " << round;
    }
    // The silent ones are ended by the server: each sees the end of its stream.
    for (int fd : silent) {
        pollfd p{fd, POLLIN, 0};
        // Waits up to 20 s for the stream to become readable. recv returning 0 then means the
        // server closed it after the request timeout.
        ASSERT_EQ(1, ::poll(&p, 1, 20000));
        char byte;
        EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);
        ::close(fd);
    }
    ::close(greedy);
}

// The answer comes from another thread, later; one for a connection that
// ended meanwhile is dropped, and stopping the server with answers still out
// is safe.
TEST(CommandSocketTest, AnswersComeLaterFromAnotherThread) {
    test::TempFolder runtime;
    const fs::path socket = runtime / "test.socket";
    std::mutex mutex;
    std::vector<std::pair<Request, CommandServer::Answer>> queued;
    auto server = std::make_unique<CommandServer>();
    // The handler only queues the request and its Answer under the lock. The answers come later
    // from the thread below.
    ASSERT_TRUE(server->Start(socket, [&](Request r, CommandServer::Answer answer) {
        const std::lock_guard lock(mutex);
        queued.emplace_back(std::move(r), std::move(answer));
    }));
    std::atomic<bool> stop{false};
    std::vector<CommandServer::Answer> kept;
    // Swaps out the queue under the lock and answers each request at once, except Copy, whose
    // Answer is kept unanswered.
    std::thread main([&] {  // the program's main thread, answering what is queued
        while (!stop) {
            std::vector<std::pair<Request, CommandServer::Answer>> now;
            {
                const std::lock_guard lock(mutex);
                now.swap(queued);
            }
            for (auto& [r, answer] : now) {
                if (r.command == Command::Copy) {
                    const std::lock_guard lock(mutex);
                    kept.push_back(answer);  // answered only after its client gave up
                } else {
                    answer(Echo(r));
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const auto reply = SendRequest(socket, {Command::Add, 0, "later"});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->output, "add 0 later\n");
    // A client that gives up: its answer, given after, goes nowhere.
    const auto unanswered = SendRequest(socket, {Command::Copy, 1}, std::chrono::milliseconds(300));
    ASSERT_TRUE(unanswered);
    EXPECT_EQ(unanswered->status, kStatusFailed);
    CommandServer::Answer late;
    // Spins until the main thread has kept Copy's Answer.
    while (!late) {
        const std::lock_guard lock(mutex);
        if (!kept.empty()) late = kept.front();
    }
    // The Answer is called after its client has left; the next request checks that the server
    // still serves.
    late(Reply{kStatusOk, "too late"});  // its connection has ended
    EXPECT_EQ(SendRequest(socket, {Command::Show, 4})->output, "show 4 \n") << "the server goes on";
    stop = true;
    main.join();
    // Destroying the server stops it and removes its socket file.
    server.reset();  // stopped, socket file removed
    EXPECT_FALSE(fs::exists(socket));
    // The kept Answer is called once more after the server is gone.
    late(Reply{kStatusOk, "after the end"});
}

}  // namespace
}  // namespace sb::remote
