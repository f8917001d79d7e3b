#include "platform/desktop/xcb_clipboard_reader.h"

#include "platform/clipboard_offer.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace sb::platform {
namespace {

using Clock = std::chrono::steady_clock;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;
using Event = Reply<xcb_generic_event_t>;

// One change of the selection's owner, as XFIXES announced it.
struct Change {
    xcb_window_t owner = XCB_NONE;
    xcb_timestamp_t since = XCB_CURRENT_TIME;  // when the owner took the selection
};

// How a conversion ended, as the shared offer reading knows it.
using Got = FetchOutcome;

// The list of targets is small; anything larger is not a list of targets.
constexpr std::uint64_t kTargetsLimit = 64 * 1024;
// A property up to this size is read with one request.
constexpr std::uint64_t kFirstReadBytes = 256 * 1024;
constexpr std::chrono::milliseconds kSupersededAnswerTimeout{250};

}  // namespace

struct XcbClipboardReader::Impl {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = XCB_NONE;
    std::uint8_t fixesEvent = 0;
    xcb_atom_t clipboard = XCB_NONE, targets = XCB_NONE, incr = XCB_NONE, property = XCB_NONE;
    int stopPipe[2] = {-1, -1};
    std::unordered_map<xcb_atom_t, std::string> names;  // atoms never change their names
    std::optional<Change> pending;                      // the newest change not read yet
    // While a read is going on: the change being read, and whether another
    // window has taken the selection since the last request was passed on
    // to this change's owner (that request is still answered; no more may
    // be sent).
    Change reading;
    bool superseded = false;
    IsOwnWindow isOwn;
    Deliver deliver;
    const std::atomic<std::uint64_t>* sizeLimit = nullptr;
    const std::atomic<std::chrono::milliseconds>* answerTimeout = nullptr;

    ~Impl() {
        if (c) xcb_disconnect(c);
        for (int fd : stopPipe)
            if (fd >= 0) ::close(fd);
    }

    bool Init(const std::string& display);
    void Run();

    // A clipboard change is remembered as pending; true when `ev` was one.
    bool Note(const xcb_generic_event_t* ev);
    // Waits until `wanted` accepts an event (kept in `out`) or the deadline
    // passes; a clipboard change ends the wait with Changed, unless
    // `request` (the sequence number of a request for the change being read)
    // already went to its owner and another window took the selection: the
    // old owner still answers it.
    template <class Wanted>
    Got Wait(Wanted wanted, Clock::time_point deadline, Event* out, std::optional<unsigned> request = {});
    Clock::time_point Deadline() const { return Clock::now() + answerTimeout->load(); }
    // Asks the owner of `change` for `target` and reads the answer into `out`,
    // at most `budget` bytes; `tooBig` gets the size that passed it.
    Got Convert(const Change& change, xcb_atom_t target, std::uint64_t budget, std::string& out,
                std::uint64_t& tooBig);
    Got ReadIncrementally(std::uint64_t lowerBound, std::uint64_t budget, std::string& out, std::uint64_t& tooBig);
    std::vector<std::string> TargetNames(const std::string& bytes, std::unordered_map<std::string, xcb_atom_t>& atoms);
    ClipboardSnapshot Read(const Change& change, bool& stopped);
};

bool XcbClipboardReader::Impl::Init(const std::string& display) {
    int screenNumber = 0;
    c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (!c || xcb_connection_has_error(c)) return false;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!ext || !ext->present) return false;
    fixesEvent = ext->first_event;
    Reply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    if (!version) return false;

    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return false;
    window = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);

    const char* wanted[] = {"CLIPBOARD", "TARGETS", "INCR", "SB_CLIPBOARD_CONTENT"};
    xcb_intern_atom_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i)
        cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(wanted[i])), wanted[i]);
    xcb_atom_t* into[] = {&clipboard, &targets, &incr, &property};
    for (int i = 0; i < 4; ++i) {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr));
        if (!r) return false;
        *into[i] = r->atom;
    }
    xcb_xfixes_select_selection_input(c, window, clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    if (xcb_flush(c) <= 0) return false;
    return ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

bool XcbClipboardReader::Impl::Note(const xcb_generic_event_t* ev) {
    if ((ev->response_type & 0x7f) != fixesEvent + XCB_XFIXES_SELECTION_NOTIFY) return false;
    const auto* n = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(ev);
    if (n->selection != clipboard) return false;
    pending = Change{n->owner, n->selection_timestamp};
    return true;
}

template <class Wanted>
Got XcbClipboardReader::Impl::Wait(Wanted wanted, Clock::time_point deadline, Event* out,
                                   std::optional<unsigned> request) {
    for (;;) {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
            Event ev(raw);
            if (Note(ev.get())) {
                // An event carries the sequence number of the last request of
                // ours that the server had dealt with: at or past `request`,
                // the request went to the old owner. The same window taking
                // the selection again may answer with its new content.
                const bool passedOn =
                    request && static_cast<std::int16_t>(static_cast<std::uint16_t>(ev->sequence - *request)) >= 0;
                if (!passedOn || pending->owner == reading.owner || pending->owner == XCB_NONE) return Got::Changed;
                if (!superseded) {
                    superseded = true;
                    // An owner that quits instead of answering is not waited
                    // for long: the new content is waiting.
                    deadline = std::min(deadline, Clock::now() + kSupersededAnswerTimeout);
                }
                continue;
            }
            if (wanted(ev.get())) {
                if (out) *out = std::move(ev);
                return Got::Data;
            }
        }
        if (xcb_connection_has_error(c)) return Got::Stopped;
        int timeoutMs = -1;
        if (deadline != Clock::time_point::max()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return Got::TimedOut;
            timeoutMs = static_cast<int>(std::min<std::int64_t>(left.count() + 1, 60'000));
        }
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, timeoutMs) < 0 && errno != EINTR) return Got::Stopped;
        if (fds[1].revents) return Got::Stopped;
    }
}

Got XcbClipboardReader::Impl::Convert(const Change& change, xcb_atom_t target, std::uint64_t budget,
                                      std::string& out, std::uint64_t& tooBig) {
    out.clear();
    // No request may go out once the selection changed hands: the server
    // passes it to the new owner, which need not check its time.
    if (superseded) return Got::Changed;
    xcb_delete_property(c, window, property);
    const unsigned request = xcb_convert_selection(c, window, clipboard, target, property, change.since).sequence;
    xcb_flush(c);
    Event answer;
    const Got got = Wait(
        [&](const xcb_generic_event_t* ev) {
            if ((ev->response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
            const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(ev);
            // An answer to an earlier, abandoned request carries that
            // change's time.
            return n->requestor == window && n->selection == clipboard && n->target == target &&
                   (n->time == change.since || n->time == XCB_CURRENT_TIME);
        },
        Deadline(), &answer, request);
    if (got != Got::Data) return got;
    // An owner that lost the selection may refuse what it had on offer.
    if (reinterpret_cast<const xcb_selection_notify_event_t*>(answer.get())->property == XCB_NONE)
        return superseded ? Got::Changed : Got::Refused;

    // Most answers fit the first read: one round trip for the size and the
    // bytes. An INCR answer holds the transfer's lower bound.
    const std::uint64_t first = std::min(budget, kFirstReadBytes) / 4 + 1;
    Reply<xcb_get_property_reply_t> head(xcb_get_property_reply(
        c,
        xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, static_cast<std::uint32_t>(first)),
        nullptr));
    if (!head) return Got::Refused;
    if (head->type == incr) {
        std::uint64_t lowerBound = 0;
        if (xcb_get_property_value_length(head.get()) >= 4) {
            std::uint32_t v = 0;
            std::memcpy(&v, xcb_get_property_value(head.get()), 4);
            lowerBound = v;
        }
        head.reset();
        return ReadIncrementally(lowerBound, budget, out, tooBig);
    }
    const auto got1 = static_cast<std::uint64_t>(xcb_get_property_value_length(head.get()));
    const std::uint64_t size = got1 + head->bytes_after;
    if (size > budget) {
        tooBig = size;
        xcb_delete_property(c, window, property);
        xcb_flush(c);
        return Got::TooBig;
    }
    out.reserve(static_cast<std::size_t>(size));
    out.assign(static_cast<const char*>(xcb_get_property_value(head.get())), static_cast<std::size_t>(got1));
    if (head->bytes_after == 0) {
        // Read whole: the property goes, as the requestor's part of the
        // exchange (and the server's copy with it).
        xcb_delete_property(c, window, property);
        xcb_flush(c);
        return Got::Data;
    }
    // The rest, from where the first read stopped (a whole number of words).
    head.reset();
    Reply<xcb_get_property_reply_t> rest(xcb_get_property_reply(
        c,
        xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, static_cast<std::uint32_t>(got1 / 4),
                         static_cast<std::uint32_t>((size - got1 + 3) / 4)),
        nullptr));
    if (!rest) return Got::Refused;
    out.append(static_cast<const char*>(xcb_get_property_value(rest.get())),
               static_cast<std::size_t>(xcb_get_property_value_length(rest.get())));
    return Got::Data;
}

Got XcbClipboardReader::Impl::ReadIncrementally(std::uint64_t lowerBound, std::uint64_t budget, std::string& out,
                                                std::uint64_t& tooBig) {
    // A change of hands ends a long transfer (the pieces come from the old
    // owner, which may be on its way out).
    if (superseded) return Got::Changed;
    if (lowerBound > budget) {  // not started: the owner gives up by itself
        tooBig = lowerBound;
        return Got::TooBig;
    }
    out.reserve(static_cast<std::size_t>(lowerBound));
    xcb_delete_property(c, window, property);  // asks for the first piece
    xcb_flush(c);
    for (;;) {
        const Got got = Wait(
            [&](const xcb_generic_event_t* ev) {
                if ((ev->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
                const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
                return n->window == window && n->atom == property && n->state == XCB_PROPERTY_NEW_VALUE;
            },
            Deadline(), nullptr);
        if (got != Got::Data) return got;
        // Reading with delete asks for the next piece.
        Reply<xcb_get_property_reply_t> piece(xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4), nullptr));
        xcb_flush(c);
        if (!piece) return Got::Refused;
        const auto length = static_cast<std::size_t>(xcb_get_property_value_length(piece.get()));
        if (length == 0) return Got::Data;  // the empty piece ends the transfer
        if (out.size() + length > budget) {
            tooBig = out.size() + length;
            out.clear();
            out.shrink_to_fit();
            return Got::TooBig;
        }
        out.append(static_cast<const char*>(xcb_get_property_value(piece.get())), length);
    }
}

std::vector<std::string> XcbClipboardReader::Impl::TargetNames(const std::string& bytes,
                                                               std::unordered_map<std::string, xcb_atom_t>& atoms) {
    std::vector<xcb_atom_t> list(bytes.size() / 4);
    if (!list.empty()) std::memcpy(list.data(), bytes.data(), list.size() * 4);
    // Unknown names are asked for together: one round trip.
    std::vector<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> asked;
    for (const xcb_atom_t a : list) {
        if (a != XCB_NONE && !names.count(a)) asked.push_back({a, xcb_get_atom_name(c, a)});
    }
    for (const auto& [atom, cookie] : asked) {
        Reply<xcb_get_atom_name_reply_t> r(xcb_get_atom_name_reply(c, cookie, nullptr));
        names[atom] = r ? std::string(xcb_get_atom_name_name(r.get()),
                                      static_cast<std::size_t>(xcb_get_atom_name_name_length(r.get())))
                        : std::string();
    }
    std::vector<std::string> out;
    for (const xcb_atom_t a : list) {
        auto it = names.find(a);
        if (it == names.end() || it->second.empty()) continue;
        atoms[it->second] = a;
        out.push_back(it->second);
    }
    return out;
}

ClipboardSnapshot XcbClipboardReader::Impl::Read(const Change& change, bool& stopped) {
    ClipboardSnapshot s;
    auto fail = [&](Got got) {
        s = ClipboardSnapshot{};
        switch (got) {
        case Got::Changed: s.outcome = SnapshotOutcome::OwnerChanged; break;
        case Got::TimedOut: s.outcome = SnapshotOutcome::TimedOut; break;
        case Got::Stopped: stopped = true; break;
        default: break;
        }
        return s;
    };

    std::string bytes;
    std::uint64_t tooBig = 0;
    Got got = Convert(change, targets, kTargetsLimit, bytes, tooBig);
    if (got == Got::Changed || got == Got::TimedOut || got == Got::Stopped) return fail(got);
    if (got != Got::Data) return s;  // no list of targets: nothing on offer
    std::unordered_map<std::string, xcb_atom_t> atoms;
    const std::vector<std::string> offered = TargetNames(bytes, atoms);
    // The hint comes from the owner that offers the data; one that cannot
    // give it is taken at its word that the content is secret. A target gone
    // between the list and the read is taken as empty.
    const FetchFormat convert = [&](const std::string& target, std::uint64_t budget, std::string& into,
                                    std::uint64_t& tooLarge) {
        return Convert(change, atoms[target], budget, into, tooLarge);
    };
    std::optional<ClipboardSnapshot> read = ReadOffer(offered, sizeLimit->load(), convert);
    if (!read) {
        stopped = true;
        return {};
    }
    // Every answer came from this change's owner: a change of hands before
    // an answer was seen before it (the server keeps the order), and one
    // after the last answer does not touch what was read.
    return *read;
}

void XcbClipboardReader::Impl::Run() {
    for (;;) {
        if (!pending) {
            const Got got = Wait([](const xcb_generic_event_t*) { return false; }, Clock::time_point::max(), nullptr);
            if (got == Got::Stopped) return;
            continue;
        }
        // Changes that queued up meanwhile supersede this one: their owners
        // have already lost the selection.
        while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
            Event ev(raw);
            Note(ev.get());
        }
        const Change change = *pending;
        pending.reset();
        if (change.owner == XCB_NONE || (isOwn && isOwn(change.owner))) continue;
        bool stopped = false;
        reading = change;
        superseded = false;
        ClipboardSnapshot snapshot = Read(change, stopped);
        if (stopped) return;
        deliver(std::move(snapshot));
    }
}

std::unique_ptr<XcbClipboardReader> XcbClipboardReader::Start(const std::string& display, IsOwnWindow isOwnWindow,
                                                              Deliver deliver) {
    std::unique_ptr<XcbClipboardReader> reader(new XcbClipboardReader);
    reader->impl_ = std::make_unique<Impl>();
    Impl& impl = *reader->impl_;
    if (!impl.Init(display)) return nullptr;
    impl.isOwn = std::move(isOwnWindow);
    impl.deliver = std::move(deliver);
    impl.sizeLimit = &reader->sizeLimit_;
    impl.answerTimeout = &reader->answerTimeout_;
    reader->thread_ = std::thread([&impl] { impl.Run(); });
    return reader;
}

XcbClipboardReader::~XcbClipboardReader() {
    if (thread_.joinable()) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(impl_->stopPipe[1], &byte, 1);
        thread_.join();
    }
}

}  // namespace sb::platform
