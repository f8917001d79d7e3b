// sb_e2e_awkward_owner: a clipboard owner that misbehaves the way real ones
// sometimes do, for the capture's end-to-end tests.
//
//     sb_e2e_awkward_owner switch <text> <secret text>
//         offers <text>; right after answering the first TARGETS request it
//         takes the clipboard again with <secret text> and a password
//         manager's "secret" hint, and from then on answers every request
//         (whatever its time) with the secret.
//     sb_e2e_awkward_owner hang <text>
//         answers TARGETS (plain text on offer) but never answers a request
//         for the data.
//     sb_e2e_awkward_owner hint-refused <text>
//         offers <text> and a password manager's hint, but refuses to give
//         the hint.
//
// Prints "owned" once it owns the clipboard; exits when another program
// takes it, or after a minute.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

// Events that arrived while waiting for something else.
std::deque<xcb_generic_event_t*> g_later;

xcb_generic_event_t* NextEvent(xcb_connection_t* c) {
    if (g_later.empty()) return xcb_wait_for_event(c);
    xcb_generic_event_t* ev = g_later.front();
    g_later.pop_front();
    return ev;
}

// A property change on our own window gives a server time to take the
// selection with (ICCCM forbids CurrentTime).
xcb_timestamp_t ServerTime(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop) {
    xcb_change_property(c, XCB_PROP_MODE_APPEND, w, prop, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
    for (;;) {
        xcb_generic_event_t* ev = xcb_wait_for_event(c);
        if (!ev) return XCB_CURRENT_TIME;
        if ((ev->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const xcb_timestamp_t t = reinterpret_cast<xcb_property_notify_event_t*>(ev)->time;
            std::free(ev);
            return t;
        }
        g_later.push_back(ev);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "switch" && argc == 4) || ((mode == "hang" || mode == "hint-refused") && argc == 3))) {
        std::fprintf(stderr, "usage: %s switch <text> <secret text> | hang <text> | hint-refused <text>\n", argv[0]);
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);

    const xcb_atom_t clipboard = Intern(c, "CLIPBOARD"), targets = Intern(c, "TARGETS"),
                     utf8 = Intern(c, "UTF8_STRING"), plain = Intern(c, "text/plain"),
                     hint = Intern(c, "x-kde-passwordManagerHint"), atomType = XCB_ATOM_ATOM,
                     stamp = Intern(c, "SB_AWKWARD_TIME");

    std::string text = argv[2];
    bool secret = mode == "hint-refused";  // the hint is on offer
    bool switched = false;
    xcb_set_selection_owner(c, w, clipboard, ServerTime(c, w, stamp));
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owned = owner && owner->owner == w;
    std::free(owner);
    if (!owned) {
        std::fprintf(stderr, "could not take the clipboard\n");
        return 1;
    }
    std::printf("owned\n");
    std::fflush(stdout);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        xcb_generic_event_t* ev = NextEvent(c);
        if (!ev) return 0;  // the display went away
        const std::uint8_t type = ev->response_type & 0x7f;
        if (type == XCB_SELECTION_CLEAR) {
            std::free(ev);
            return 0;
        }
        if (type != XCB_SELECTION_REQUEST) {
            std::free(ev);
            continue;
        }
        const auto* req = reinterpret_cast<xcb_selection_request_event_t*>(ev);
        xcb_selection_notify_event_t answer{};
        answer.response_type = XCB_SELECTION_NOTIFY;
        answer.time = req->time;
        answer.requestor = req->requestor;
        answer.selection = req->selection;
        answer.target = req->target;
        answer.property = req->property == XCB_NONE ? req->target : req->property;
        bool send = true;
        if (req->target == targets) {
            std::vector<xcb_atom_t> list = {targets, utf8, plain};
            if (secret) list.push_back(hint);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, answer.property, atomType, 32,
                                static_cast<std::uint32_t>(list.size()), list.data());
        } else if (mode == "hang") {
            send = false;  // never answers
        } else if (req->target == utf8 || req->target == plain) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, answer.property, req->target, 8,
                                static_cast<std::uint32_t>(text.size()), text.data());
        } else if (req->target == hint && secret && mode != "hint-refused") {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, answer.property, XCB_ATOM_STRING, 8, 6,
                                "secret");
        } else {
            answer.property = XCB_NONE;
        }
        if (send) {
            xcb_send_event(c, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&answer));
        }
        const bool switchNow = mode == "switch" && !switched && req->target == targets;
        std::free(ev);
        if (switchNow) {
            // The content changes hands right after the list was given.
            switched = true;
            secret = true;
            text = argv[3];
            xcb_set_selection_owner(c, w, clipboard, ServerTime(c, w, stamp));
        }
        xcb_flush(c);
    }
    return 0;
}
