#pragma once
// The calls of the internal collaboration API, one function per path, on parsed JSON bodies.
// Each returns the HTTP status and the JSON answer; bad input is 400, not a thrown error.
// Threading: pure functions over the store and bus they are given.

#include <string>

#include <nlohmann/json.hpp>

#include "live/bus.h"
#include "storage/store.h"

namespace qv::collab {

struct CallAnswer {
    unsigned status = 200;
    nlohmann::json body = nlohmann::json::object();
};

struct CallServices {
    storage::Store& store;
    live::Bus& bus;
    const std::string& session_key;
};

CallAnswer call_authorize(const CallServices& services, const nlohmann::json& input);
CallAnswer call_load(const CallServices& services, const nlohmann::json& input);
CallAnswer call_append(const CallServices& services, const nlohmann::json& input);
CallAnswer call_compact(const CallServices& services, const nlohmann::json& input);
CallAnswer call_compact_part(const CallServices& services, const nlohmann::json& input);
CallAnswer call_seed(const CallServices& services, const nlohmann::json& input);
CallAnswer call_derived(const CallServices& services, const nlohmann::json& input);

}  // namespace qv::collab
