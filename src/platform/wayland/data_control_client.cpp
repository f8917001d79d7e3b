/*
 * Runs the clipboard client on a thread of its own. Start connects, binds a seat and a
 * data-control manager, and starts Run, which loops over the commands queued by setSelection and
 * readNow under the mutex and reads each selection change that is not our own. Pump is the only
 * place the thread waits: it polls the Wayland fd, a self-pipe that callers write a byte to, the
 * fd being read and the pipes of pending writes, then dispatches events into the on* handlers,
 * serves writes and runs queued sets, even in the middle of a read. Reads go through ReadOffer
 * with Receive as its fetch step, and Receive gives up once generation moves past the change being
 * read. A set sends a sync, and no change is read until that sync is answered, so our own set is
 * recognised instead of read back.
 */
#include "platform/wayland/data_control_client.h"

#include "platform/wayland/data_control_protocol.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <future>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace sb::platform {
namespace {

using Clock = std::chrono::steady_clock;

// A program that asked for our data but stopped reading it is dropped
// after this long without progress.
constexpr std::chrono::seconds kWriteStall{10};
// Size of one read from an owner's pipe, and the most written to one requester each time its pipe
// is ready, so no single call handles a whole huge clip; e.g. a 200 KiB type goes out in at least
// four writes.
constexpr std::size_t kPiece = 64 * 1024;

// Serving one request for what this program set.
struct Write {
    // Non-blocking pipe end handed over by the compositor; owned here and closed when the write
    // ends or stalls.
    int fd = -1;
    // Shared with the clip it came from, so the bytes stay alive after ownClip is replaced or
    // reset.
    std::shared_ptr<const std::string> bytes;
    // Bytes already written; the write is complete when this reaches bytes->size().
    std::size_t done = 0;
    // Moved to now + kWriteStall after each write that makes progress; once it passes, ServeWrites
    // closes the fd.
    Clock::time_point deadline;
};

// A request from another thread, queued in Impl::commands and carried out by RunCommands on the
// client thread.
struct Command {
    bool read = false;  // readNow() instead of a set
    ReadPlainText plain = ReadPlainText::InsteadOfRtf;
    std::shared_ptr<const OwnClip> clip;  // empty: clear
    // Used by reads only. readNow blocks on its future, so every read command must get a value, an
    // empty snapshot on failure or shutdown.
    std::promise<ClipboardSnapshot> reply;
};

}  // namespace

// The client thread's state, plus the command queue it shares with callers. Protocol events arrive
// here through the DataControlEvents overrides.
struct DataControlClient::Impl final : DataControlEvents {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    std::unique_ptr<DataControlProtocol> protocol;
    // Self-pipe: a caller writes a byte to wake[1] after queueing a command so that poll in Pump
    // returns; Pump drains wake[0].
    int wake[2] = {-1, -1};

    // Guards commands, stopping and gone, the only fields other threads touch.
    std::mutex mutex;
    std::deque<std::unique_ptr<Command>> commands;
    bool stopping = false;
    bool gone = false;  // the thread has ended: readNow() answers empty

    // The thread's own state from here on.
    std::unordered_map<wl_proxy*, std::vector<std::string>> offers;  // offered types by offer
    wl_proxy* current = nullptr;                                     // the selection's offer, nullptr for none
    wl_proxy* reading = nullptr;                                     // the offer being read (kept alive until done)
    std::uint64_t generation = 0;                                    // counts selection changes
    std::uint64_t handled = 0;                                       // the last change read (or passed over)
    // True when current is the selection our last set created, as decided in SyncDone; reads are
    // then answered from ownClip instead of through the compositor.
    bool currentIsOwn = false;
    bool finished = false;  // the compositor withdrew the device

    // The source of our last set, until onCancelled reports that it was replaced.
    wl_proxy* ownSource = nullptr;
    std::shared_ptr<const OwnClip> ownClip;
    wl_callback* ownSync = nullptr;  // answered once our set has been dealt with
    // Requests being served, polled for POLLOUT in Pump.
    std::vector<Write> writes;

    Deliver deliver;
    // Point at the client's atomics, so setSizeLimit and setAnswerTimeout take effect at the next
    // read without a lock.
    const std::atomic<std::uint64_t>* sizeLimit = nullptr;
    const std::atomic<std::chrono::milliseconds>* answerTimeout = nullptr;

    // Teardown in reverse of setup: fds and protocol objects first, then the device and manager
    // (inside protocol), the seat, the registry, the connection they all belong to, and finally
    // the self-pipe.
    ~Impl() {
        for (Write& w : writes) ::close(w.fd);
        if (ownSync) wl_callback_destroy(ownSync);
        if (protocol) {
            if (ownSource) protocol->destroySource(ownSource);
            for (auto& [offer, types] : offers) protocol->destroyOffer(offer);
        }
        // Destroying the Bound destroys the device and the manager, which happens before the
        // display is disconnected.
        protocol.reset();
        if (seat) wl_seat_destroy(seat);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
        for (int fd : wake)
            if (fd >= 0) ::close(fd);
    }

    // On false, Start drops the client and no thread is started.
    bool Init(const std::string& name);
    void Run();
    // Waits for the compositor, our writes, commands and `fd` (when >= 0)
    // until something happens or `deadline` passes; false once stopping or
    // when the connection broke.
    bool Pump(int fd, Clock::time_point deadline);
    // Runs queued sets; reads only when `topLevel` (not inside another read).
    void RunCommands(bool topLevel);
    void Set(const std::shared_ptr<const OwnClip>& clip);
    std::optional<ClipboardSnapshot> Read(wl_proxy* offer, ReadPlainText plain = ReadPlainText::InsteadOfRtf);
    FetchOutcome Receive(wl_proxy* offer, std::uint64_t since, const std::string& type, std::uint64_t budget,
                         std::string& out, std::uint64_t& tooBig);
    // Offers that are still the selection, or still held by an unfinished read, are kept; Read
    // drops its own offer once it is done.
    void DropOffer(wl_proxy* offer) {
        if (!offer || offer == current || offer == reading) return;
        offers.erase(offer);
        protocol->destroyOffer(offer);
    }
    // `first` is the index in fds of the first write's pollfd; writes and those entries are in the
    // same order.
    void ServeWrites(const std::vector<pollfd>& fds, std::size_t first);

    // DataControlEvents
    void onNewOffer(wl_proxy* offer) override { offers[offer]; }
    // Collects the types each offer advertises; Read takes its list of types from here.
    void onOfferMimeType(wl_proxy* offer, const char* type) override { offers[offer].emplace_back(type); }
    // Every selection event counts as a change, even one for no offer; Run reads it only when
    // something is on offer. The replaced offer is destroyed unless a read still holds it.
    void onSelection(wl_proxy* offer) override {
        wl_proxy* old = current;
        current = offer;
        currentIsOwn = false;
        ++generation;
        if (old != offer) DropOffer(old);
    }
    // The primary selection is not followed: its offers are destroyed at once, except one that is
    // also the clipboard selection.
    void onPrimarySelection(wl_proxy* offer) override {
        if (offer && offer != current) DropOffer(offer);
    }
    void onDeviceFinished() override { finished = true; }
    // The compositor asks for our data in `type`. If the request is for our current source and the
    // clip has that type, a non-blocking write is queued and Pump serves it; otherwise the fd is
    // closed at once.
    void onSend(wl_proxy* source, const char* type, int fd) override {
        if (source == ownSource && ownClip) {
            for (const auto& [t, bytes] : *ownClip) {
                if (t != type) continue;
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
                // The stall clock starts now, so a requester that never reads is dropped after
                // kWriteStall.
                writes.push_back({fd, bytes, 0, Clock::now() + kWriteStall});
                return;
            }
        }
        ::close(fd);
    }
    // Any source we created can be cancelled, including older ones that are no longer ownSource.
    // Each one is destroyed here, and only the current one clears ownClip.
    void onCancelled(wl_proxy* source) override {
        if (source == ownSource) {
            ownSource = nullptr;
            ownClip.reset();
        }
        protocol->destroySource(source);
    }

    // Answers the sync sent by Set. By then the compositor has handled the set and sent any
    // selection event it caused. Only the latest set's sync counts, and if our source is still
    // alive the current generation is marked handled.
    static void SyncDone(void* data, wl_callback* callback, std::uint32_t) {
        auto* self = static_cast<Impl*>(data);
        wl_callback_destroy(callback);
        if (callback != self->ownSync) return;
        self->ownSync = nullptr;
        // Our source is still the selection: the last change announced was
        // ours, and is not read back.
        if (self->ownSource) {
            self->currentIsOwn = true;
            self->handled = self->generation;
        }
    }
    static constexpr wl_callback_listener kSyncListener = {SyncDone};

    // Binds the first seat and a data-control manager, preferring ext over wlr: an ext manager
    // replaces any earlier one, while a wlr manager is taken only when none is bound yet or the
    // bound one is not ext.
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* self = static_cast<Impl*>(data);
        const std::string iface = interface;
        if (iface == wl_seat_interface.name && !self->seat) {
            self->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (iface == kExtDataControlManager ||
                   (iface == kWlrDataControlManager &&
                    (!self->protocol || self->protocol->name() != std::string(kExtDataControlManager)))) {
            // The earlier manager is destroyed before the new one is bound.
            self->protocol.reset();
            self->protocol = BindDataControl(registry, name, iface, version);
        }
    }
    // Removed globals are not followed.
    static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
    static constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemove};
};

// Needs two roundtrips. The first delivers the globals so the protocol and the seat get bound. The
// second delivers the device's initial selection, which is then marked handled so that it is never
// delivered.
bool DataControlClient::Impl::Init(const std::string& name) {
    display = wl_display_connect(name.empty() ? nullptr : name.c_str());
    if (!display) return false;
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, this);
    if (wl_display_roundtrip(display) < 0 || !protocol || !seat) return false;
    protocol->bindDevice(seat, *this);
    // The device announces the selection it starts with.
    if (wl_display_roundtrip(display) < 0 || finished) return false;
    handled = generation;
    // The self-pipe is non-blocking, so Pump's drain loop stops when it is empty and a caller's
    // wake write never blocks when it is full.
    return ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0;
}

// Follows libwayland's prepare_read protocol: queued events are dispatched until prepare_read
// succeeds, then each path either reads events or cancels the read before dispatching what
// arrived.
bool DataControlClient::Impl::Pump(int fd, Clock::time_point deadline) {
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) return false;
    }
    // EAGAIN only means the socket is full; the rest is sent by a later flush, so the connection
    // is not treated as broken.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return false;
    }
    // `fd` is -1 when no read is in progress, and poll ignores negative fds.
    std::vector<pollfd> fds = {{wl_display_get_fd(display), POLLIN, 0}, {wake[0], POLLIN, 0}, {fd, POLLIN, 0}};
    const std::size_t firstWrite = fds.size();
    for (const Write& w : writes) {
        fds.push_back({w.fd, POLLOUT, 0});
        // A stalled write shortens the wait, so ServeWrites can drop it on time.
        deadline = std::min(deadline, w.deadline);
    }
    int timeoutMs = -1;
    if (deadline != Clock::time_point::max()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // One extra millisecond keeps poll from waking just before the deadline, and the wait is
        // capped at a minute; e.g. 2.4 ms left truncates to 2 and waits 3, and a deadline already
        // past waits 0.
        timeoutMs = static_cast<int>(std::clamp<std::int64_t>(left + 1, 0, 60'000));
    }
    const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    // Events are read only when the display fd is readable; otherwise the prepared read is
    // cancelled.
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        if (wl_display_read_events(display) < 0) return false;
    } else {
        wl_display_cancel_read(display);
    }
    // A signal that interrupts poll is not an error; the caller just pumps again.
    if (ready < 0 && errno != EINTR) return false;
    if (fds[0].revents & (POLLERR | POLLHUP)) return false;
    if (wl_display_dispatch_pending(display) < 0) return false;
    // Wake bytes only serve to interrupt poll; the commands themselves are taken from the queue
    // below.
    if (fds[1].revents) {
        char buffer[64];
        while (::read(wake[0], buffer, sizeof buffer) > 0) {
        }
    }
    ServeWrites(fds, firstWrite);
    // Sets queued during a read are carried out at once; reads wait for the top level.
    RunCommands(false);
    const std::lock_guard lock(mutex);
    return !stopping;
}

// Writes at most kPiece to each ready requester. A write ends when all its bytes are out, on a
// hard error or hangup, or when its deadline passes without progress; its fd is then closed.
void DataControlClient::Impl::ServeWrites(const std::vector<pollfd>& fds, std::size_t first) {
    const auto now = Clock::now();
    std::vector<Write> still;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        Write& w = writes[i];
        // Writes added by onSend during this dispatch have no pollfd yet; they count as not ready
        // and are polled next time.
        const short revents = first + i < fds.size() ? fds[first + i].revents : 0;
        bool done = false;
        if (revents & POLLOUT) {
            const std::size_t n = std::min(kPiece, w.bytes->size() - w.done);
            // A type with no bytes has nothing to write: n is 0, done equals the size, and the
            // write ends at once.
            const ssize_t wrote = n ? ::write(w.fd, w.bytes->data() + w.done, n) : 0;
            if (wrote > 0) {
                w.done += static_cast<std::size_t>(wrote);
                w.deadline = now + kWriteStall;
            }
            done = w.done == w.bytes->size() || (wrote < 0 && errno != EAGAIN && errno != EINTR);
        } else if (revents & (POLLERR | POLLHUP | POLLNVAL)) {
            done = true;
        }
        // `now` was taken before the writes, so a write that just made progress has a deadline
        // after now and is kept.
        if (done || now >= w.deadline) {
            ::close(w.fd);
        } else {
            still.push_back(std::move(w));
        }
    }
    writes = std::move(still);
}

// An empty or missing clip clears the selection and leaves ownSource as it is. Either way a sync
// is sent, and reads wait for its answer before trusting currentIsOwn.
void DataControlClient::Impl::Set(const std::shared_ptr<const OwnClip>& clip) {
    if (!clip || clip->empty()) {
        protocol->setSelection(nullptr);
    } else {
        wl_proxy* source = protocol->createSource(MimeTypesOf(*clip));
        protocol->setSelection(source);
        // The previous source of ours hears that it was cancelled.
        ownSource = source;
        ownClip = clip;
    }
    // A newer set replaces the pending sync; only the latest one's answer is awaited.
    if (ownSync) wl_callback_destroy(ownSync);
    ownSync = wl_display_sync(display);
    wl_callback_add_listener(ownSync, &kSyncListener, this);
}

// Takes commands in queue order. When not topLevel, read commands are skipped and stay queued, so
// a read never starts inside another read's Pump.
void DataControlClient::Impl::RunCommands(bool topLevel) {
    for (;;) {
        std::unique_ptr<Command> command;
        {
            const std::lock_guard lock(mutex);
            auto it = commands.begin();
            while (it != commands.end() && (*it)->read && !topLevel) ++it;
            if (it == commands.end()) return;
            command = std::move(*it);
            commands.erase(it);
        }
        if (!command->read) {
            Set(command->clip);
            continue;
        }
        // A read waits for our last set to be dealt with, so that it sees it.
        while (ownSync) {
            if (!Pump(-1, Clock::time_point::max())) {
                // A failed pump answers this read empty, so its caller is not left blocking.
                command->reply.set_value({});
                return;
            }
        }
        ClipboardSnapshot snapshot;
        // Our own clip is answered from memory, without a trip through the compositor.
        if (currentIsOwn && ownClip) {
            snapshot = SnapshotOfOwnClip(*ownClip, sizeLimit->load(), command->plain);
        } else if (current && !finished) {
            auto got = Read(current, command->plain);
            // A failed read is answered with an empty snapshot.
            if (!got) {
                command->reply.set_value({});
                return;
            }
            snapshot = std::move(*got);
        }
        // With no offer, or after the device finished, the reply is an empty snapshot.
        command->reply.set_value(std::move(snapshot));
    }
}

// Fetches one type of `offer` through a fresh pipe, pumping while it waits so that sets and writes
// keep being served. Returns Data at EOF, TooBig once more than `budget` bytes have arrived,
// TimedOut when no bytes arrive within answerTimeout, and Changed as soon as the selection moves
// past `since`.
FetchOutcome DataControlClient::Impl::Receive(wl_proxy* offer, std::uint64_t since, const std::string& type,
                                              std::uint64_t budget, std::string& out, std::uint64_t& tooBig) {
    out.clear();
    if (generation != since) return FetchOutcome::Changed;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) return FetchOutcome::Refused;
    protocol->receive(offer, type.c_str(), pipe[1]);
    ::close(pipe[1]);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{pipe[0]};
    // The timeout restarts after each piece, so it limits each answer rather than the whole
    // transfer; e.g. with 2000 ms, a long type that keeps arriving in steady pieces is never cut
    // off.
    auto deadline = Clock::now() + answerTimeout->load();
    char buffer[kPiece];
    for (;;) {
        const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
        if (n > 0) {
            if (out.size() + static_cast<std::size_t>(n) > budget) {
                // Reports the size reached so far, not the full size; e.g. budget 100000 with
                // 98304 bytes already read and a 65536-byte piece gives 163840.
                tooBig = out.size() + static_cast<std::uint64_t>(n);
                out.clear();
                out.shrink_to_fit();
                return FetchOutcome::TooBig;
            }
            out.append(buffer, static_cast<std::size_t>(n));
            deadline = Clock::now() + answerTimeout->load();
            continue;
        }
        // A type that finishes after a change is reported as Changed, not Data.
        if (n == 0) return generation == since ? FetchOutcome::Data : FetchOutcome::Changed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return FetchOutcome::Refused;
        // A replaced offer's owner no longer answers for it.
        if (generation != since || finished) return FetchOutcome::Changed;
        if (Clock::now() >= deadline) return FetchOutcome::TimedOut;
        // Pump watches the pipe too, so it returns as soon as more data or EOF arrives.
        if (!Pump(pipe[0], deadline)) return FetchOutcome::Stopped;
    }
}

// The types are copied because the Pump inside Receive can dispatch events that change `offers`.
// `reading` keeps the offer alive through selection changes during the read, and the offer is
// dropped afterwards if it is no longer current.
std::optional<ClipboardSnapshot> DataControlClient::Impl::Read(wl_proxy* offer, ReadPlainText plain) {
    reading = offer;
    const std::uint64_t since = generation;
    const std::vector<std::string> types = offers[offer];
    auto snapshot = ReadOffer(
        types, sizeLimit->load(),
        [&](const std::string& type, std::uint64_t budget, std::string& out, std::uint64_t& tooBig) {
            return Receive(offer, since, type, budget, out, tooBig);
        },
        plain);
    reading = nullptr;
    if (offer != current) DropOffer(offer);
    return snapshot;
}

// Each pass runs the queued commands first, then reads at most one pending change, and otherwise
// blocks in Pump.
void DataControlClient::Impl::Run() {
    // A program that stops reading what we serve must not end this one.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // Affects this thread only; a write to a requester that has closed its end then fails with
    // EPIPE, which ServeWrites treats as the end of that write.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    for (;;) {
        RunCommands(true);
        {
            const std::lock_guard lock(mutex);
            if (stopping) break;
        }
        // A change is read once our own last set has been sorted out (it may
        // be that very change), and only when something is on offer: an
        // owner that quits leaves nothing, which is not a copy.
        if (!ownSync && !finished && generation != handled) {
            // Marked before the read, so a change that arrives during the read gets a pass of its
            // own.
            handled = generation;
            if (current && !currentIsOwn) {
                auto snapshot = Read(current);
                // A failed read ends the thread.
                if (!snapshot) break;
                deliver(std::move(*snapshot));
            }
            continue;
        }
        if (!Pump(-1, Clock::time_point::max())) break;
    }
    // Once gone is set under the lock, no more commands are queued; the leftover reads get empty
    // answers so that readNow does not block forever.
    std::deque<std::unique_ptr<Command>> left;
    {
        const std::lock_guard lock(mutex);
        gone = true;
        left.swap(commands);
    }
    for (auto& c : left)
        if (c->read) c->reply.set_value({});
}

// The thread holds a reference to Impl, which lives in client->impl_ and is destroyed only after
// the destructor has joined the thread.
std::unique_ptr<DataControlClient> DataControlClient::Start(const std::string& display, Deliver deliver) {
    std::unique_ptr<DataControlClient> client(new DataControlClient);
    client->impl_ = std::make_unique<Impl>();
    Impl& impl = *client->impl_;
    // On failure the unique_ptr frees Impl, whose destructor releases whatever Init had bound.
    if (!impl.Init(display)) return nullptr;
    client->protocol_ = impl.protocol->name();
    impl.deliver = std::move(deliver);
    impl.sizeLimit = &client->sizeLimit_;
    impl.answerTimeout = &client->answerTimeout_;
    // Started last, after every field the thread reads has been set.
    client->thread_ = std::thread([&impl] { impl.Run(); });
    return client;
}

void DataControlClient::setSelection(OwnClip clip) {
    auto command = std::make_unique<Command>();
    command->clip = std::make_shared<const OwnClip>(std::move(clip));
    const std::lock_guard lock(impl_->mutex);
    // Once the thread has ended, the set is dropped without a word.
    if (impl_->gone) return;
    impl_->commands.push_back(std::move(command));
    const char byte = 1;
    // The result is ignored: a full pipe already holds a wake byte.
    [[maybe_unused]] const ssize_t n = ::write(impl_->wake[1], &byte, 1);
}

ClipboardSnapshot DataControlClient::readNow(ReadPlainText plain) {
    auto command = std::make_unique<Command>();
    command->read = true;
    command->plain = plain;
    std::future<ClipboardSnapshot> answer = command->reply.get_future();
    {
        const std::lock_guard lock(impl_->mutex);
        if (impl_->gone) return {};
        impl_->commands.push_back(std::move(command));
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(impl_->wake[1], &byte, 1);
    }
    // Blocks until RunCommands, or Run as it shuts down, sets the reply.
    return answer.get();
}

// Sets stopping, then wakes the thread. The thread leaves Run at its next check of stopping and is
// joined before Impl is destroyed.
DataControlClient::~DataControlClient() {
    if (thread_.joinable()) {
        {
            const std::lock_guard lock(impl_->mutex);
            impl_->stopping = true;
        }
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(impl_->wake[1], &byte, 1);
        thread_.join();
    }
}

}  // namespace sb::platform
