/*
 * Runs a small Wayland server on its own thread with one seat and, unless Manager::None, a
 * data-control manager of either protocol, so clipboard tests can act as other programs. The test
 * thread reaches the server state only through run(), which queues a closure, wakes the event loop
 * through an eventfd and blocks until the closure has run there. The selection is a shared
 * Selection holding a scripted clip or a client's source. Each device gets a fresh offer whenever
 * it changes, and each offer keeps the Selection it announced, so an outdated offer can be told
 * apart.
 */
#include "fake_data_control_compositor.h"

#include "ext-data-control-v1-server-protocol.h"
#include "wlr-data-control-unstable-v1-server-protocol.h"

#include <wayland-server.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace sb::platform::fake {
namespace {

// The two protocols' interfaces; their requests and events are the same,
// so one implementation (written against the wlroots names) serves both.
struct Interfaces {
    const wl_interface* manager;
    const wl_interface* device;
    const wl_interface* source;
    const wl_interface* offer;
};
// The constructor copies one of these two tables into State::ifaces, and every resource the server
// creates takes its interface from there.
const Interfaces kExt = {&ext_data_control_manager_v1_interface, &ext_data_control_device_v1_interface,
                         &ext_data_control_source_v1_interface, &ext_data_control_offer_v1_interface};
const Interfaces kWlr = {&zwlr_data_control_manager_v1_interface, &zwlr_data_control_device_v1_interface,
                         &zwlr_data_control_source_v1_interface, &zwlr_data_control_offer_v1_interface};

// Gives up on the first failed or zero-length write, as when the reader has already closed its
// end. The write then fails with EPIPE instead of raising a signal, because the server thread
// blocks SIGPIPE.
void WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

// Touched only on the server thread once the loop is running, apart from mutex and tasks, which
// the test thread uses to queue work.
struct FakeDataControlCompositor::State {
    // One selection: a playing program's clip or a client's source.
    struct Selection {
        // Null for a scripted clip; otherwise the client's source that must be asked for the data
        // and told when it loses the selection.
        wl_resource* source = nullptr;
        FakeClip clip;
        std::vector<std::string> types;
    };
    // User data of an offer resource, freed by the offer's destroy callback; the shared pointer
    // keeps the announced Selection alive after it is replaced.
    struct OfferData {
        State* state;
        std::shared_ptr<Selection> selection;
    };

    wl_display* display = nullptr;
    Interfaces ifaces{};
    // An eventfd that run() writes to so a blocked wl_event_loop_dispatch wakes up and drains
    // tasks.
    int wake = -1;
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    // Cleared only by a task, that is, on the server thread itself, which is why the loop can read
    // it without the mutex.
    bool running = true;
    std::thread thread;

    std::shared_ptr<Selection> selection;
    std::vector<wl_resource*> devices;
    // The types each live client source has offered so far, keyed by the source resource; an entry
    // exists from creation until SourceGone.
    std::map<wl_resource*, std::vector<std::string>> sources;
    // Write ends of pipes left unanswered on purpose; they are closed only in the destructor, so
    // their readers see no end of data before then.
    std::vector<int> hung;
    // Counts cancelled events sent; a source that destroys itself is not counted.
    int cancelled = 0;

    // Manager, device and source resources all carry the State as user data, which is why this
    // cast works for them; offers carry an OfferData instead.
    static State& Of(wl_resource* r) { return *static_cast<State*>(wl_resource_get_user_data(r)); }

    // Sends nothing but a null selection when the clipboard is empty. Otherwise it creates a
    // server-side offer (id 0) at the device's version and sends data_offer, then one offer event
    // per type, then selection, so the client knows the types before the selection names the
    // offer.
    void Announce(wl_resource* device) {
        if (!selection) {
            zwlr_data_control_device_v1_send_selection(device, nullptr);
            return;
        }
        wl_resource* offer =
            wl_resource_create(wl_resource_get_client(device), ifaces.offer, wl_resource_get_version(device), 0);
        wl_resource_set_implementation(offer, &kOffer, new OfferData{this, selection}, [](wl_resource* r) {
            delete static_cast<OfferData*>(wl_resource_get_user_data(r));
        });
        zwlr_data_control_device_v1_send_data_offer(device, offer);
        for (const std::string& t : selection->types) zwlr_data_control_offer_v1_send_offer(offer, t.c_str());
        zwlr_data_control_device_v1_send_selection(device, offer);
    }
    // Re-selecting the same client source does not cancel it. If the client sets source A, then
    // sets A again, nothing is cancelled. A later copy() sends cancelled to A and raises the count
    // to 1.
    void Select(std::shared_ptr<Selection> next) {
        if (selection && selection->source && (!next || next->source != selection->source)) {
            zwlr_data_control_source_v1_send_cancelled(selection->source);
            ++cancelled;
        }
        selection = std::move(next);
        for (wl_resource* d : devices) Announce(d);
    }
    // The offered types follow the clip's order; a type listed twice is announced twice, but only
    // its first entry is ever used to answer.
    void Copy(FakeClip clip) {
        auto s = std::make_shared<Selection>();
        for (const auto& [type, answer] : clip) s->types.push_back(type);
        s->clip = std::move(clip);
        Select(std::move(s));
    }
    // Hands `fd` the data of `type` of the current selection.
    void Answer(const std::shared_ptr<Selection>& from, const std::string& type, int fd) {
        // An offer announced for an earlier selection gets its pipe closed at once, so that reader
        // sees an empty result.
        if (from != selection) {  // a replaced offer: its owner is gone
            ::close(fd);
            return;
        }
        if (from->source) {
            // The client's source writes the data; the event takes its own duplicate of the
            // descriptor, so the server's copy is closed here.
            zwlr_data_control_source_v1_send_send(from->source, type.c_str(), fd);
            ::close(fd);
            return;
        }
        // A type the clip does not list falls through to the close below, and the reader gets an
        // empty string.
        for (const auto& [t, answer] : from->clip) {
            if (t != type) continue;
            switch (answer.kind) {
            case FakeAnswer::Kind::Bytes: WriteAll(fd, answer.bytes); break;
            case FakeAnswer::Kind::Hang: hung.push_back(fd); return;
            case FakeAnswer::Kind::CopyInstead:
                // The reader's pipe stays open while the clip is replaced, so the devices are
                // announced the new selection before that reader ever sees end of data.
                hung.push_back(fd);
                Copy(answer.other);
                return;
            }
            break;
        }
        ::close(fd);
    }

    static void Destroy(wl_client*, wl_resource* r) { wl_resource_destroy(r); }

    // Offers.
    static void OfferReceive(wl_client*, wl_resource* offer, const char* type, int32_t fd) {
        auto* data = static_cast<OfferData*>(wl_resource_get_user_data(offer));
        data->state->Answer(data->selection, type, fd);
    }
    static constexpr struct zwlr_data_control_offer_v1_interface kOffer = {OfferReceive, Destroy};

    // Sources of clients.
    static void SourceOffer(wl_client*, wl_resource* source, const char* type) {
        // Types offered after set_selection reach the server but not the already copied
        // Selection::types.
        Of(source).sources[source].push_back(type);
    }
    static constexpr struct zwlr_data_control_source_v1_interface kSource = {SourceOffer, Destroy};
    static void SourceGone(wl_resource* source) {
        State& self = Of(source);
        self.sources.erase(source);
        if (self.selection && self.selection->source == source) {
            // Cleared first so Select is not used here: a source that went by itself gets no
            // cancelled event and is not counted.
            self.selection->source = nullptr;  // not cancelled: it went by itself
            self.selection.reset();
            for (wl_resource* d : self.devices) self.Announce(d);
        }
    }

    // Devices.
    static void SetSelection(wl_client*, wl_resource* device, wl_resource* source) {
        State& self = Of(device);
        if (!source) {
            self.Select(nullptr);
            return;
        }
        auto s = std::make_shared<Selection>();
        s->source = source;
        // Copies the types the source had offered at this moment; a source never seen in sources
        // gets an empty list through operator[].
        s->types = self.sources[source];
        self.Select(std::move(s));
    }
    // The primary selection is accepted and ignored.
    static void SetPrimary(wl_client*, wl_resource*, wl_resource*) {}
    static constexpr struct zwlr_data_control_device_v1_interface kDevice = {SetSelection, Destroy, SetPrimary};
    static void DeviceGone(wl_resource* device) {
        State& self = Of(device);
        // Removes the device so no later Announce sends to a destroyed resource.
        std::erase(self.devices, device);
    }

    // The manager.
    static void CreateSource(wl_client* client, wl_resource* manager, std::uint32_t id) {
        State& self = Of(manager);
        wl_resource* r = wl_resource_create(client, self.ifaces.source, wl_resource_get_version(manager), id);
        wl_resource_set_implementation(r, &kSource, &self, SourceGone);
        // Makes an empty type list now, so a source selected before offering any type still has an
        // entry.
        self.sources[r];
    }
    static void GetDevice(wl_client* client, wl_resource* manager, std::uint32_t id, wl_resource*) {
        State& self = Of(manager);
        wl_resource* r = wl_resource_create(client, self.ifaces.device, wl_resource_get_version(manager), id);
        wl_resource_set_implementation(r, &kDevice, &self, DeviceGone);
        self.devices.push_back(r);
        // A new device learns the current selection at once, as a compositor does when a client
        // binds.
        self.Announce(r);
    }
    static constexpr struct zwlr_data_control_manager_v1_interface kManager = {CreateSource, GetDevice, Destroy};
    static void BindManager(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
        auto* self = static_cast<State*>(data);
        wl_resource* r = wl_resource_create(client, self->ifaces.manager, static_cast<int>(version), id);
        // The manager needs no cleanup, so it has no destroy callback.
        wl_resource_set_implementation(r, &kManager, self, nullptr);
    }
    static void BindSeat(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
        // Nothing is asked of the seat but to exist.
        wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
    }
};

FakeDataControlCompositor::FakeDataControlCompositor(Manager manager) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.display = wl_display_create();
    const char* name = wl_display_add_socket_auto(s.display);
    if (!name) throw std::runtime_error("no Wayland socket in XDG_RUNTIME_DIR");
    socket_ = name;
    // A seat global is created even with Manager::None, since get_device takes a seat.
    wl_global_create(s.display, &wl_seat_interface, 1, &s, State::BindSeat);
    if (manager != Manager::None) {
        s.ifaces = manager == Manager::Ext ? kExt : kWlr;
        // The global is advertised at the highest version the generated interface knows.
        wl_global_create(s.display, s.ifaces.manager, s.ifaces.manager->version, &s, State::BindManager);
    }
    // Non-blocking so reading the counter never stalls the loop; several writes before a wake add
    // up to one readable event, which is why the handler drains the whole queue.
    s.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    wl_event_loop_add_fd(
        wl_display_get_event_loop(s.display), s.wake, WL_EVENT_READABLE,
        [](int fd, std::uint32_t, void* data) {
            auto* self = static_cast<State*>(data);
            std::uint64_t n;
            // Reading resets the counter so the fd stops being readable until the next run().
            [[maybe_unused]] const ssize_t r = ::read(fd, &n, sizeof n);
            for (;;) {
                std::function<void()> task;
                {
                    const std::lock_guard lock(self->mutex);
                    if (self->tasks.empty()) break;
                    // The task runs outside the lock, so the test thread can queue more while it
                    // runs.
                    task = std::move(self->tasks.front());
                    self->tasks.pop_front();
                }
                task();
            }
            return 0;
        },
        &s);
    s.thread = std::thread([&s] {
        // A reader that stops reading (a clip too big for it) must not end the test.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        // Only this thread blocks the signal; the test thread's own pipe writes are unaffected.
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        wl_event_loop* loop = wl_display_get_event_loop(s.display);
        while (s.running) {
            // Sends events queued by tasks or handlers before blocking; without it a reply could
            // sit unsent until the next wake.
            wl_display_flush_clients(s.display);
            wl_event_loop_dispatch(loop, -1);
        }
    });
}

FakeDataControlCompositor::~FakeDataControlCompositor() {
    // Queued like any task, so it runs after earlier ones; the loop checks running after that
    // dispatch returns and then ends.
    run([](State& s) { s.running = false; });
    state_->thread.join();
    // Hung readers see end of data only now, after the thread has stopped.
    for (int fd : state_->hung) ::close(fd);
    wl_display_destroy_clients(state_->display);
    wl_display_destroy(state_->display);
    ::close(state_->wake);
}

// Blocks the caller until `task` has run on the server thread; the queued closure captures `task`
// and `done` by reference, which is valid only because of that wait.
void FakeDataControlCompositor::run(const std::function<void(State&)>& task) {
    std::promise<void> done;
    {
        const std::lock_guard lock(state_->mutex);
        state_->tasks.push_back([&] {
            task(*state_);
            done.set_value();
        });
    }
    const std::uint64_t one = 1;
    // Wakes the loop; the closure already queued runs on the next dispatch.
    [[maybe_unused]] const ssize_t n = ::write(state_->wake, &one, sizeof one);
    done.get_future().wait();
}

void FakeDataControlCompositor::copy(FakeClip clip) {
    run([&](State& s) { s.Copy(std::move(clip)); });
}

std::vector<std::string> FakeDataControlCompositor::offeredTypes() {
    std::vector<std::string> types;
    run([&](State& s) {
        if (s.selection) types = s.selection->types;
    });
    return types;
}

bool FakeDataControlCompositor::selectionFromClient() {
    bool fromClient = false;
    // True only while the current selection belongs to a client source; a scripted copy or an
    // empty clipboard gives false.
    run([&](State& s) { fromClient = s.selection && s.selection->source; });
    return fromClient;
}

int FakeDataControlCompositor::cancelledSources() {
    int n = 0;
    run([&](State& s) { n = s.cancelled; });
    return n;
}

std::optional<std::string> FakeDataControlCompositor::paste(const std::string& mimeType, bool hangUp) {
    int fds[2];
    // Both ends are close-on-exec so a process started by the test does not inherit them.
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    // Closing the read end first makes any write to the pipe fail, so the answer meets a reader
    // that has already gone.
    if (hangUp) ::close(fds[0]);
    run([&](State& s) {
        if (s.selection) {
            // A Hang or CopyInstead answer keeps fds[1] open, so the poll below waits out its
            // timeout and the result is nullopt.
            s.Answer(s.selection, mimeType, fds[1]);
        } else {
            ::close(fds[1]);
        }
    });
    if (hangUp) return std::string();
    std::string out;
    char buffer[65536];
    for (;;) {
        pollfd p = {fds[0], POLLIN, 0};
        // The 5000 ms limit applies to each wait for readable data, not to the whole paste; a
        // timeout or poll error gives nullopt.
        if (::poll(&p, 1, 5000) <= 0) {
            ::close(fds[0]);
            return std::nullopt;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        // A zero read means every write end has closed, so the data is complete.
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    return out;
}

}  // namespace sb::platform::fake
