// What a client may claim about a file before it is recorded.
#include <gtest/gtest.h>

#include "files/file_input.h"
#include "graphql/base64.h"

namespace qv::files {
namespace {

// Checks the rules for what a client says about a file, one function at a time: where it lies, its
// thumbnail, its type, its leading bytes and the text it is searched by. The helpers build inline
// pictures as base64 data addresses, which feed both the thumbnail rules and the parser. The
// functions are called directly, with no server or database.
std::string data_address(const std::string& type, const std::string& bytes) {
    return "data:" + type + ";base64," +
           graphql::base64_encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
// Only the eight-byte PNG signature is real. The rest is not image data, so the checks that accept
// this value go by its first bytes.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";

TEST(FileInput, OnlyPathsUnderTheCallersOwnTeamAreRecorded) {
    struct Case {
        const char* location;
        bool allowed;
    } cases[] = {
        {"team1/space/files/code", true},
        {"team1/docs/space/temp/code", true},
        {"team2/space/files/code", false},       // another team's storage
        {"team10/space/files/code", false},      // a team whose id starts like the caller's
        {"team1", false},                        // the team folder itself
        {"team1/../team2/files/code", false},    // climbing out
        {"public/team1/covers/x", false},        // public copies are the server's own
        {"/team1/space/files/code", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(location_allowed(c.location, "team1"), c.allowed) << c.location;
    // A caller without a team is refused even a path that is fine for team1.
    EXPECT_FALSE(location_allowed("team1/space/files/code", ""));
}

TEST(FileInput, AThumbnailIsTheOriginalsPreviewOrASmallInlinePicture) {
    const std::string location = "team1/space/files/code";
    struct Case {
        std::string base64;
        bool accepted;
        bool stored;
    } cases[] = {
        {"", true, false},
        {location + "_preview", true, true},
        {"team1/space/files/other_preview", false, false},  // another object's thumbnail
        {"https://elsewhere.example/x.png", false, false},
        {data_address("image/png", kPng), true, true},
        {data_address("image/png", "<html><script>alert(1)</script>"), false, false},  // not a picture
        {data_address("text/html", "<html></html>"), false, false},
        {data_address("image/png", kPng + std::string(kMaxInlineThumbnail, 'x')), false, false},  // too large
    };
    for (const auto& c : cases) {
        // The answer has two levels. A false outer value refuses the input, while an accepted one
        // holds an optional that is empty when there is no thumbnail to store. The empty string is
        // the one case here that is accepted with nothing stored.
        auto value = thumbnail_value(c.base64, location);
        // The message is cut to 60 characters because the too-large case would otherwise print its
        // whole address. That case starts with a valid PNG signature, so its size is what refuses
        // it.
        EXPECT_EQ(static_cast<bool>(value), c.accepted) << c.base64.substr(0, 60);
        if (value) {
            EXPECT_EQ(value->has_value(), c.stored) << c.base64.substr(0, 60);
        }
    }
}

TEST(FileInput, TypesArePlainLowerCaseMimeTypes) {
    EXPECT_EQ(normalized_type("image/PNG"), "image/png");
    EXPECT_EQ(normalized_type("text/plain; charset=utf-8"), "text/plain");
    EXPECT_EQ(normalized_type("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    // A parameter after a semicolon is dropped, but a line break makes the whole type invalid. An
    // empty result means no usable type.
    EXPECT_EQ(normalized_type("text/html\r\nX-Injected: 1"), "");
    EXPECT_EQ(normalized_type("png"), "");
    EXPECT_EQ(normalized_type(""), "");
}

TEST(FileInput, PicturesAreKnownByTheirFirstBytes) {
    EXPECT_EQ(sniff_image_type(kPng), "image/png");
    EXPECT_EQ(sniff_image_type("\xFF\xD8\xFF\xE0rest"), "image/jpeg");
    EXPECT_EQ(sniff_image_type("GIF89a..."), "image/gif");
    // The explicit length of 16 is needed because the zero bytes in the size field would end a
    // plain C string after five characters.
    EXPECT_EQ(sniff_image_type(std::string_view("RIFF\x10\0\0\0WEBPVP8 ", 16)), "image/webp");
    // RIFF is a container shared with audio, so the first four bytes are not enough: bytes 8 to 11
    // have to read WEBP.
    EXPECT_EQ(sniff_image_type(std::string_view("RIFF\x10\0\0\0WAVEfmt ", 16)), "");
    EXPECT_EQ(sniff_image_type("<svg onload=alert(1)>"), "");
    EXPECT_EQ(sniff_image_type(""), "");
    auto parsed = parse_data_address(data_address("image/png", kPng));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->type, "image/png");
    EXPECT_EQ(parsed->bytes, kPng);
    EXPECT_FALSE(parse_data_address("https://example.com/a.png"));
    // A data address without the ";base64" marker is not parsed.
    EXPECT_FALSE(parse_data_address("data:image/png,notbase64"));
}

TEST(FileInput, SearchTextMatchesItselfInLikePatterns) {
    EXPECT_EQ(like_escaped("50%_off\\"), "50\\%\\_off\\\\");
    EXPECT_EQ(like_escaped("plain"), "plain");
}

}  // namespace
}  // namespace qv::files
