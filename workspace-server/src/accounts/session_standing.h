#pragma once
// Whether a signed access token still stands: its session family has not been revoked (signed
// out, password changed, account removed, a refresh token replayed) and its user is still an
// active member of the team it names. A token proves only who signed in and when; this is the
// store's word on whether that sign-in still counts, asked on every request and socket
// operation. One statement over primary keys, so it costs about as much as reading the cookie.
// Threading: uses the connection it is given (the calling thread's).

#include <string>

#include "storage/database.h"

namespace qv::accounts {

enum class Standing {
    live,
    ended,        // the session is over: renewing fails and the client signs in again
    lost_access,  // the session goes on, but not in the team the token names
};

Standing session_standing(storage::Database& db, const std::string& session_id, const std::string& user_id,
                          const std::string& team_id);

}  // namespace qv::accounts
