#pragma once
// The two data-control protocols a compositor may offer (the standard
// "ext" one and the older wlroots one) carry the same requests and events
// under different names; this puts both behind one small set of calls so
// the clipboard logic is written once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_proxy;
struct wl_registry;
struct wl_seat;

namespace sb::platform {

// What the compositor says about the selection, called while its events
// are dispatched (on the thread that dispatches them). Offers and sources
// are passed as plain proxies.
class DataControlEvents {
public:
    virtual void onNewOffer(wl_proxy* offer) = 0;
    virtual void onOfferMimeType(wl_proxy* offer, const char* mimeType) = 0;
    // The selection is now `offer` (nullptr: nothing on offer).
    virtual void onSelection(wl_proxy* offer) = 0;
    // The mouse selection is not followed; its offers only have to go.
    virtual void onPrimarySelection(wl_proxy* offer) = 0;
    virtual void onDeviceFinished() = 0;
    // Another program asks one of our sources for `mimeType`; `fd` is ours
    // to write and close.
    virtual void onSend(wl_proxy* source, const char* mimeType, int fd) = 0;
    // The source is no longer the selection.
    virtual void onCancelled(wl_proxy* source) = 0;

protected:
    ~DataControlEvents() = default;
};

class DataControlProtocol {
public:
    virtual ~DataControlProtocol() = default;
    // The manager's interface name.
    virtual const char* name() const = 0;
    // Asks for the seat's device; its events (and those of every offer and
    // source made later) go to `events`.
    virtual void bindDevice(wl_seat* seat, DataControlEvents& events) = 0;
    virtual wl_proxy* createSource(const std::vector<std::string>& mimeTypes) = 0;
    // nullptr clears the selection.
    virtual void setSelection(wl_proxy* source) = 0;
    virtual void destroySource(wl_proxy* source) = 0;
    virtual void receive(wl_proxy* offer, const char* mimeType, int fd) = 0;
    virtual void destroyOffer(wl_proxy* offer) = 0;
};

// The manager interface names, the preferred one first.
inline constexpr const char* kExtDataControlManager = "ext_data_control_manager_v1";
inline constexpr const char* kWlrDataControlManager = "zwlr_data_control_manager_v1";

// Binds the registry's global `name` announced as `interface` (one of the
// names above; nullptr for any other interface).
std::unique_ptr<DataControlProtocol> BindDataControl(wl_registry* registry, std::uint32_t name,
                                                     const std::string& interface, std::uint32_t version);

}  // namespace sb::platform
