#pragma once
// What every resolver is given: the request (viewer and application services), and for the
// field at hand its parent value and coerced arguments.
//
// Ownership: RequestContext belongs to the transport that runs the request and must outlive
// the execution; Services holds non-owning pointers to services the application keeps alive.
// Threading: one RequestContext per request; resolvers of one request run on one thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "graphql/ast.h"
#include "graphql/schema.h"

namespace qv::graphql {

// The signed-in user on whose behalf a request runs.
struct Viewer {
    std::string user_id;
    std::string team_id;
    // The sign-in (session family) the viewer's token belongs to, and when that token expires
    // (unix seconds); empty and 0 where the transport knows no sessions.
    std::string session_id{};
    std::int64_t expires_at = 0;
};

// Typed slots for application services (storage, clock, bus...), so the engine depends on none
// of them: put<T>(&service) once per request or per server, get<T>() in resolvers.
class Services {
public:
    template <typename T>
    void put(T* service) {
        for (Slot& s : slots_) {
            if (s.tag == tag<T>()) {
                s.ptr = service;
                return;
            }
        }
        slots_.push_back({tag<T>(), service});
    }
    // nullptr when no service of type T was put.
    template <typename T>
    [[nodiscard]] T* get() const {
        for (const Slot& s : slots_) {
            if (s.tag == tag<T>()) {
                return static_cast<T*>(s.ptr);
            }
        }
        return nullptr;
    }

private:
    template <typename T>
    static const void* tag() {
        static const char unique = 0;
        return &unique;
    }
    struct Slot {
        const void* tag;
        void* ptr;
    };
    std::vector<Slot> slots_;
};

struct RequestContext {
    std::optional<Viewer> viewer;  // empty for a request without a session
    Services services;
};

// What the request asks of the object a resolver returns (of each item, for a list). A
// resolver that builds large records may leave out the members nobody asked for.
class Selected {
public:
    virtual ~Selected() = default;
    // Whether a selection of the returned object names `field` (under any alias).
    [[nodiscard]] virtual bool asks_for(std::string_view field) const = 0;

protected:
    Selected() = default;
    Selected(const Selected&) = default;
    Selected& operator=(const Selected&) = default;
};

// Handed to each resolver call.
struct ResolveParams {
    const RequestContext& request;
    const nlohmann::json& parent;     // the parent object; the root value or event for root fields
    const nlohmann::json& args;       // coerced arguments with defaults applied (a JSON object)
    const nlohmann::json& variables;  // the request's coerced variables
    const FieldDef& field;
    std::string_view response_key;    // alias or field name
    // Set when the field returns objects of one known type with a selection; else null.
    const Selected* selected = nullptr;

    [[nodiscard]] const std::optional<Viewer>& viewer() const { return request.viewer; }
    // Whether the returned object must hold `field`: true whenever the selection is unknown.
    [[nodiscard]] bool asks_for(std::string_view name) const {
        return selected == nullptr || selected->asks_for(name);
    }
    template <typename T>
    [[nodiscard]] T* service() const {
        return request.services.get<T>();
    }
};

}  // namespace qv::graphql
