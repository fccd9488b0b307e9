#pragma once
// Standard base64 (RFC 4648 alphabet, with padding) for the Uint8Array scalar.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::graphql {

std::string base64_encode(const std::uint8_t* data, std::size_t size);
// Accepts text with or without trailing padding; nullopt for any other character or length.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace qv::graphql
