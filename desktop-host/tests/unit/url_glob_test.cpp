/*
 * Covers the two text helpers that address and label checks build on: parse_url, which splits an
 * absolute address into its parts, and glob_match, which compares a text with a star pattern. Both
 * are tested as plain functions over tables of cases, including addresses written to look like
 * another host.
 */
#include <gtest/gtest.h>

#include "context/glob.h"
#include "context/url.h"

namespace qv::host {
namespace {

// One address with the parts expected from it. An address without a host, such as mailto, has an
// empty host and an empty origin, and its path is everything after the colon.
struct UrlCase {
    const char* text;
    const char* scheme;
    const char* host;
    int port;  // -1: none written
    const char* path;
    const char* origin;
};

TEST(Url, SplitsWhatPermissionChecksLookAt) {
    // Scheme and host come out in lower case, a missing path becomes "/", and query and fragment
    // are left out of the path. Port 443 is reported as written but dropped from the https origin,
    // so both spellings compare equal. A "#" or "?" ends the host, which leaves evil.example in
    // those rows.
    const UrlCase cases[] = {
        {"https://acme.quorvane.app/", "https", "acme.quorvane.app", -1, "/", "https://acme.quorvane.app"},
        {"HTTPS://Acme.Quorvane.App", "https", "acme.quorvane.app", -1, "/", "https://acme.quorvane.app"},
        {"http://localhost:8080/chat?x=1#y", "http", "localhost", 8080, "/chat", "http://localhost:8080"},
        {"https://acme.quorvane.app:443/a", "https", "acme.quorvane.app", 443, "/a", "https://acme.quorvane.app"},
        // The user-info part is not the host, however much it looks like one.
        {"https://acme.quorvane.app@evil.example/x", "https", "evil.example", -1, "/x", "https://evil.example"},
        {"https://evil.example#.quorvane.app", "https", "evil.example", -1, "/", "https://evil.example"},
        {"https://evil.example?.quorvane.app/", "https", "evil.example", -1, "/", "https://evil.example"},
        {"http://[::1]:9000/", "http", "[::1]", 9000, "/", "http://[::1]:9000"},
        {"quorvane://localhost/index.html", "quorvane", "localhost", -1, "/index.html", "quorvane://localhost"},
        {"mailto:someone@example.com", "mailto", "", -1, "someone@example.com", ""},
    };
    for (const auto& c : cases) {
        auto url = parse_url(c.text);
        // Stops the test here on failure, since the lines below read the parsed value.
        ASSERT_TRUE(url.ok()) << c.text << ": " << url.error();
        EXPECT_EQ(url->scheme, c.scheme) << c.text;
        EXPECT_EQ(url->host, c.host) << c.text;
        EXPECT_EQ(url->port ? int{*url->port} : -1, c.port) << c.text;
        EXPECT_EQ(url->path, c.path) << c.text;
        EXPECT_EQ(url->origin(), c.origin) << c.text;
    }
}

TEST(Url, RejectsWhatIsNotAnAbsoluteAddress) {
    // Among these, 99999 exceeds the largest port, 65535, "8x" is not a number, a scheme cannot
    // begin with a digit, and "[::1" lacks its closing bracket.
    for (const char* text : {"", "/relative/path", "acme.quorvane.app", "1http://x/", "https://", "http://host:99999/",
                             "http://host:8x/", "https://ev il.example/", "http://[::1/"}) {
        EXPECT_FALSE(parse_url(text).ok()) << text;
    }
}

TEST(Glob, StarMatchesAnyRunOtherCharactersOnlyThemselves) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // The pattern must cover the whole text, and a star may match nothing or run across slashes.
    // Pieces must appear in order: "a--c--b" fails "a*b*c" because no c follows the b.
    const Case cases[] = {
        {"main", "main", true},          {"main", "main2", false},       {"meeting-*", "meeting-", true},
        {"meeting-*", "meeting-abc", true}, {"meeting-*", "meeting", false}, {"meeting-*", "window-1", false},
        {"mailto:*", "mailto:a@b.c", true}, {"mailto:*", "MAILTO:a", false}, {"https://*", "https://x/y?z", true},
        {"https://*", "file:///etc/passwd", false}, {"/*", "/", true},  {"a*b*c", "a--b--c", true},
        {"a*b*c", "a--c--b", false},     {"*", "", true},                {"", "x", false},
        {"/app/*", "/app/chat/room", true}, {"/app/*", "/apple", false},
    };
    for (const auto& c : cases) EXPECT_EQ(glob_match(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

}  // namespace
}  // namespace qv::host
