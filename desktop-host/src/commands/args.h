#pragma once
// Reading command arguments sent by pages: every accessor checks presence and type and returns
// an error naming the argument, never throws.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/resources.h"
#include "qv/result.h"

namespace qv::host::commands {

Result<std::string> text_arg(const nlohmann::json& args, std::string_view name);
// Absent or null gives no value; any other non-text is an error.
Result<std::optional<std::string>> optional_text_arg(const nlohmann::json& args, std::string_view name);
Result<std::uint32_t> unsigned_arg(const nlohmann::json& args, std::string_view name);
Result<std::optional<std::int64_t>> optional_integer_arg(const nlohmann::json& args, std::string_view name);
Result<ResourceId> rid_arg(const nlohmann::json& args, std::string_view name);
Result<std::optional<ResourceId>> optional_rid_arg(const nlohmann::json& args, std::string_view name);
// An object argument (absent gives an empty object).
Result<nlohmann::json> object_arg(const nlohmann::json& args, std::string_view name);
// An array of numbers 0..255.
Result<std::vector<std::uint8_t>> bytes_arg(const nlohmann::json& args, std::string_view name);

}  // namespace qv::host::commands
