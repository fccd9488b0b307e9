#pragma once
// Cookie names and the error texts the web client acts on; they are wire format.

namespace qv::accounts {

inline constexpr const char* kUserCookie = "user";                   // readable by the page
inline constexpr const char* kSocketTokenCookie = "ws-access-token";  // readable by the page
inline constexpr const char* kAccessCookie = "access-token";          // HttpOnly
inline constexpr const char* kRefreshCookie = "refresh-token";        // HttpOnly

inline constexpr const char* kNoAccessToken = "No access token";
inline constexpr const char* kTokenExpired = "Token expired or invalid";
inline constexpr const char* kInvalidRefresh = "Invalid refresh token";
inline constexpr const char* kNoSuchUser = "No such user found";
inline constexpr const char* kInvalidPassword = "Invalid password";
inline constexpr const char* kNotAllowed = "Not allowed";
// A throttled sign-in, code check or mail (HTTP status 429, with Retry-After).
inline constexpr const char* kTooManyAttempts = "Too many attempts. Please try again later.";

}  // namespace qv::accounts
