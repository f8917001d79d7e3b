#pragma once
// SHA-1, which both browsers use to name an entry file after its key. Not
// used for anything that needs a secure hash.
#include <array>
#include <cstdint>
#include <string_view>

namespace sb::web::cache {

std::array<std::uint8_t, 20> Sha1(std::string_view data);

}  // namespace sb::web::cache
