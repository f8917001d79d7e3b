#pragma once
// A tiny Wayland compositor for the clipboard tests: one seat and (unless
// told otherwise) a data-control manager of either protocol, on a thread of
// its own. Other programs' copies and pastes are played through it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sb::platform::fake {

// How the playing program answers a request for one type.
struct FakeAnswer {
    enum class Kind { Bytes, Hang, CopyInstead } kind = Kind::Bytes;
    std::string bytes;
    // CopyInstead: takes the clipboard with this clip instead of answering.
    std::vector<std::pair<std::string, FakeAnswer>> other;

    static FakeAnswer Bytes(std::string b) { return {Kind::Bytes, std::move(b), {}}; }
    // Never writes nor closes (until the compositor ends).
    static FakeAnswer Hang() { return {Kind::Hang, {}, {}}; }
    static FakeAnswer CopyInstead(std::vector<std::pair<std::string, FakeAnswer>> clip) {
        return {Kind::CopyInstead, {}, std::move(clip)};
    }
};
using FakeClip = std::vector<std::pair<std::string, FakeAnswer>>;

class FakeDataControlCompositor {
public:
    enum class Manager { Ext, Wlr, None };
    // Listens in $XDG_RUNTIME_DIR.
    explicit FakeDataControlCompositor(Manager manager);
    ~FakeDataControlCompositor();

    std::string socketName() const { return socket_; }
    // Another program copies `clip`.
    void copy(FakeClip clip);
    // The selection's types, empty when nothing is on offer.
    std::vector<std::string> offeredTypes();
    // Whether the selection is a source of a connected client.
    bool selectionFromClient();
    // Reads `mimeType` of the selection as a pasting program does; nullopt
    // when no answer came in time. With `hangUp` the reader closes its end
    // at once instead.
    std::optional<std::string> paste(const std::string& mimeType, bool hangUp = false);
    // How many client sources were told that they lost the selection.
    int cancelledSources();

private:
    struct State;
    void run(const std::function<void(State&)>& task);

    std::unique_ptr<State> state_;
    std::string socket_;
};

}  // namespace sb::platform::fake
