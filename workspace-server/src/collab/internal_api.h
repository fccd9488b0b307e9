#pragma once
// The workspace server's side of the collaboration service: JSON over HTTP under
// "/api/internal/collab/", answered only to callers that present the shared secret from
// <data-dir>/secrets/collab-shared-secret as "Authorization: Bearer <secret>" (401 otherwise).
// Binary Yjs data travels as base64.
//
//   POST authorize    {token, room}                -> {access, kind, room, userId, teamId}
//   POST load         {room}                       -> {kind, room, snapshot, throughSeq, updates:[{seq,update}], seed}
//   POST append       {room, updates:[…]}          -> {seq}
//   POST compact      {room, state, throughSeq}    -> {}
//   POST compact-part {room, upload, index, data}  -> {}    (a part of a large snapshot)
//   POST compact      {room, upload, parts, throughSeq} -> {}  (stores the staged parts)
//   POST seed         {room, state}                -> {stored}
//   POST derived      {room, description, preview} -> {written}
//   WebSocket access                               -> {"type":"access","user": id} per change (access_feed.h)
//
// `authorize` with "recheck": true asks again for a connection admitted earlier: its token may
// have expired since, but its session must still stand.
//
// Rooms are "task:<id>" or "doc:<id>" (room_name.h); a bare id is accepted when exactly one
// record holds it, and `authorize` and `load` answer the room's full name, which the service
// then uses. `authorize` always answers 200 and says in `access` whether the room is granted
// ("granted", "unauthenticated", "forbidden", "not_found"), so a 401 always means the caller's
// secret is wrong. Room calls for a room that is no task and no document answer 404.
//
// Ownership: shares the store and bus. Threading: thread-safe (called from I/O threads).

#include <memory>
#include <string>

#include "collab/access_feed.h"
#include "http/http_types.h"
#include "live/bus.h"
#include "storage/store.h"

namespace qv::collab {

inline constexpr std::string_view kInternalPrefix = "/api/internal/collab/";
inline constexpr std::string_view kAccessFeedPath = "/api/internal/collab/access";

class InternalApi final : public http::Handler {
public:
    InternalApi(std::shared_ptr<storage::Store> store, std::shared_ptr<live::Bus> bus, std::string session_key,
                std::string shared_secret);
    http::Response handle(http::Request& request) override;
    bool accept_upgrade(http::beast::tcp_stream& stream, http::Request& request) override;
    void stop() override;
    std::size_t open_connections() override;

private:
    [[nodiscard]] bool caller_holds_secret(const http::Request& request) const;

    std::shared_ptr<storage::Store> store_;
    std::shared_ptr<live::Bus> bus_;
    std::string session_key_;
    std::string shared_secret_;
    std::unique_ptr<AccessFeed> feed_;
};

}  // namespace qv::collab
