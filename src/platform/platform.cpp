// The owner of the platform pieces is defined once, beside the interfaces,
// so the desktop and the fake share one definition.
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/key_sender.h"

namespace sb::platform {

Platform::~Platform() = default;

}  // namespace sb::platform
