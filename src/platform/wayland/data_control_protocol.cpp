/*
 * Adapts the generated ext and wlr data-control bindings to the DataControlProtocol interface, so
 * the client is written once for both. A macro gathers each protocol's generated calls under
 * common names in a traits struct. The template Bound<T> implements the interface with those calls
 * and routes every device, source and offer event to one DataControlEvents object as plain
 * wl_proxy pointers. BindDataControl picks the traits by interface name and binds the manager at a
 * version no higher than that protocol supports here.
 */
#include "platform/wayland/data_control_protocol.h"

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <algorithm>

namespace sb::platform {
namespace {

// The generated calls of one protocol under common names.
#define SB_DATA_CONTROL_CALLS(Traits, p, maxVersion)                                                                   \
    struct Traits {                                                                                                    \
        using Manager = p##_manager_v1;                                                                                \
        using Device = p##_device_v1;                                                                                  \
        using Source = p##_source_v1;                                                                                  \
        using Offer = p##_offer_v1;                                                                                    \
        using DeviceListener = p##_device_v1_listener;                                                                 \
        using SourceListener = p##_source_v1_listener;                                                                 \
        using OfferListener = p##_offer_v1_listener;                                                                   \
        static constexpr const char* kName = #p "_manager_v1";                                                         \
        static constexpr std::uint32_t kMaxVersion = maxVersion;                                                       \
        static const wl_interface* Interface() { return &p##_manager_v1_interface; }                                   \
        static Device* GetDevice(Manager* m, wl_seat* s) { return p##_manager_v1_get_data_device(m, s); }              \
        static Source* CreateSource(Manager* m) { return p##_manager_v1_create_data_source(m); }                       \
        static void DestroyManager(Manager* m) { p##_manager_v1_destroy(m); }                                          \
        static void Listen(Device* d, const DeviceListener* l, void* data) { p##_device_v1_add_listener(d, l, data); } \
        static void Listen(Source* s, const SourceListener* l, void* data) { p##_source_v1_add_listener(s, l, data); } \
        static void Listen(Offer* o, const OfferListener* l, void* data) { p##_offer_v1_add_listener(o, l, data); }    \
        static void SetSelection(Device* d, Source* s) { p##_device_v1_set_selection(d, s); }                          \
        static void DestroyDevice(Device* d) { p##_device_v1_destroy(d); }                                             \
        static void Offer_(Source* s, const char* mime) { p##_source_v1_offer(s, mime); }                              \
        static void DestroySource(Source* s) { p##_source_v1_destroy(s); }                                             \
        static void Receive(Offer* o, const char* mime, int fd) { p##_offer_v1_receive(o, mime, fd); }                 \
        static void DestroyOffer(Offer* o) { p##_offer_v1_destroy(o); }                                                \
    };

// The highest version used is 1 for ext and 2 for wlr; a compositor that advertises a higher one
// is bound at this one.
SB_DATA_CONTROL_CALLS(ExtCalls, ext_data_control, 1)
SB_DATA_CONTROL_CALLS(WlrCalls, zwlr_data_control, 2)
#undef SB_DATA_CONTROL_CALLS

wl_proxy* Proxy(void* p) { return static_cast<wl_proxy*>(p); }
// The listeners' user data is the DataControlEvents object passed to bindDevice.
DataControlEvents& To(void* data) { return *static_cast<DataControlEvents*>(data); }

// Owns the manager and the device. Sources and offers it creates belong to the caller, which
// destroys them through destroySource and destroyOffer.
template <class T>
class Bound final : public DataControlProtocol {
public:
    explicit Bound(typename T::Manager* manager) : manager_(manager) {}
    // The device is destroyed before the manager that created it.
    ~Bound() override {
        if (device_) T::DestroyDevice(device_);
        T::DestroyManager(manager_);
    }
    const char* name() const override { return T::kName; }

    // Must come before createSource: new sources are listened with events_, which stays null until
    // this call.
    void bindDevice(wl_seat* seat, DataControlEvents& events) override {
        events_ = &events;
        device_ = T::GetDevice(manager_, seat);
        T::Listen(device_, &kDeviceListener, events_);
    }
    // Every type is offered at creation, before the caller can set the source as the selection.
    wl_proxy* createSource(const std::vector<std::string>& mimeTypes) override {
        typename T::Source* source = T::CreateSource(manager_);
        for (const std::string& m : mimeTypes) T::Offer_(source, m.c_str());
        T::Listen(source, &kSourceListener, events_);
        return Proxy(source);
    }
    void setSelection(wl_proxy* source) override {
        // Without a bound device the call does nothing.
        if (device_) T::SetSelection(device_, reinterpret_cast<typename T::Source*>(source));
    }
    // Converts the wl_proxy handed out by createSource back to the generated type; only sources of
    // this protocol can be passed.
    void destroySource(wl_proxy* source) override { T::DestroySource(reinterpret_cast<typename T::Source*>(source)); }
    void receive(wl_proxy* offer, const char* mimeType, int fd) override {
        T::Receive(reinterpret_cast<typename T::Offer*>(offer), mimeType, fd);
    }
    // Converts back to this protocol's offer type, as receive does; only offers announced through
    // this Bound can be passed.
    void destroyOffer(wl_proxy* offer) override { T::DestroyOffer(reinterpret_cast<typename T::Offer*>(offer)); }

private:
    // A new offer gets the offer listener, with the same events object, before any of its mime
    // type events are dispatched.
    static void DataOffer(void* data, typename T::Device*, typename T::Offer* offer) {
        T::Listen(offer, &kOfferListener, data);
        To(data).onNewOffer(Proxy(offer));
    }
    static void Selection(void* data, typename T::Device*, typename T::Offer* offer) {
        To(data).onSelection(Proxy(offer));
    }
    static void Finished(void* data, typename T::Device*) { To(data).onDeviceFinished(); }
    static void Primary(void* data, typename T::Device*, typename T::Offer* offer) {
        To(data).onPrimarySelection(Proxy(offer));
    }
    static void Send(void* data, typename T::Source* source, const char* mime, int32_t fd) {
        To(data).onSend(Proxy(source), mime, fd);
    }
    static void Cancelled(void* data, typename T::Source* source) { To(data).onCancelled(Proxy(source)); }
    static void MimeType(void* data, typename T::Offer* offer, const char* mime) {
        To(data).onOfferMimeType(Proxy(offer), mime);
    }

    // Entries follow the order of the generated listener structs: data_offer, selection, finished,
    // primary_selection.
    static constexpr typename T::DeviceListener kDeviceListener = {DataOffer, Selection, Finished, Primary};
    static constexpr typename T::SourceListener kSourceListener = {Send, Cancelled};
    static constexpr typename T::OfferListener kOfferListener = {MimeType};

    typename T::Manager* manager_;
    typename T::Device* device_ = nullptr;
    DataControlEvents* events_ = nullptr;
};

// Clamps the version to what the traits support; e.g. a wlr manager advertised at version 3 is
// bound at 2.
template <class T>
std::unique_ptr<DataControlProtocol> Bind(wl_registry* registry, std::uint32_t name, std::uint32_t version) {
    auto* manager = static_cast<typename T::Manager*>(
        wl_registry_bind(registry, name, T::Interface(), std::min(version, T::kMaxVersion)));
    if (!manager) return nullptr;
    return std::make_unique<Bound<T>>(manager);
}

}  // namespace

// Returns nullptr for any other interface name.
std::unique_ptr<DataControlProtocol> BindDataControl(wl_registry* registry, std::uint32_t name,
                                                     const std::string& interface, std::uint32_t version) {
    if (interface == kExtDataControlManager) return Bind<ExtCalls>(registry, name, version);
    if (interface == kWlrDataControlManager) return Bind<WlrCalls>(registry, name, version);
    return nullptr;
}

}  // namespace sb::platform
