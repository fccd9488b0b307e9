#pragma once
// The workspace server's side of the collaboration service: JSON over HTTP under
// "/api/internal/collab/", answered only to callers that present the shared secret from
// <data-dir>/secrets/collab-shared-secret as "Authorization: Bearer <secret>" (401 otherwise).
// Binary Yjs data travels as base64.
//
//   POST authorize {token, room}            -> {access, kind, userId, teamId}
//   POST load      {room}                   -> {kind, snapshot, throughSeq, updates:[{seq,update}], seed}
//   POST append    {room, updates:[…]}      -> {seq}
//   POST compact   {room, state, throughSeq}-> {}
//   POST seed      {room, state}            -> {stored}
//   POST derived   {room, description, preview} -> {written}
//
// `authorize` always answers 200 and says in `access` whether the room is granted
// ("granted", "unauthenticated", "forbidden", "not_found"), so a 401 always means the caller's
// secret is wrong. Room calls for a room that is no task and no document answer 404.
//
// Ownership: shares the store and bus. Threading: thread-safe (called from I/O threads).

#include <memory>
#include <string>

#include "http/http_types.h"
#include "live/bus.h"
#include "storage/store.h"

namespace qv::collab {

inline constexpr std::string_view kInternalPrefix = "/api/internal/collab/";

class InternalApi final : public http::Handler {
public:
    InternalApi(std::shared_ptr<storage::Store> store, std::shared_ptr<live::Bus> bus, std::string session_key,
                std::string shared_secret);
    http::Response handle(http::Request& request) override;

private:
    [[nodiscard]] bool caller_holds_secret(const http::Request& request) const;

    std::shared_ptr<storage::Store> store_;
    std::shared_ptr<live::Bus> bus_;
    std::string session_key_;
    std::string shared_secret_;
};

}  // namespace qv::collab
