/*
 * Checks how request targets map to files under a static web root, using real files in a temporary
 * folder. The fixture lays out the root before each of its tests and deletes it afterwards; a
 * table then pairs each target with the kind of answer and the file expected. A plain test covers
 * the percent decoder by itself, with valid escapes and ones it must refuse.
 */
#include "web/static_site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using qv::web::Resolution;
using Kind = qv::web::Resolution::Kind;

class StaticSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("qv-static-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "assets");
        fs::create_directories(root_ / "privacy");
        write("index.html", "<div id=root></div>");
        write("assets/index-AbCd1234.js", "console.log(1)");
        write("privacy/index.html", "privacy");
        write("robots.txt", "User-agent: *");
        // A file next to the root that must never be reachable.
        std::ofstream(root_.parent_path() / "outside-secret.txt") << "secret";
    }
    void TearDown() override { fs::remove_all(root_); }
    // The temporary stream closes at the end of the statement, so the body is written out before a
    // test reads it. An ofstream makes no folders: the parent of rel must exist already.
    void write(const std::string& rel, const std::string& body) { std::ofstream(root_ / rel) << body; }

    fs::path root_;
};

TEST_F(StaticSiteTest, ResolvesFilesRoutesAndRefusesEscapes) {
    qv::web::StaticSite site(root_);
    struct Case {
        const char* target;
        Kind kind;
        const char* served;  // relative to the root, or "" when nothing is served
    };
    // The escape rows aim at a file that exists: /assets/%2e%2e/%2e%2e/outside-secret.txt decodes
    // to two steps up, from assets to the root and on to its parent. %5c is a backslash.
    const Case cases[] = {
        {"/", Kind::file, "index.html"},
        {"/assets/index-AbCd1234.js", Kind::file, "assets/index-AbCd1234.js"},
        {"/assets/index-AbCd1234.js?v=2#x", Kind::file, "assets/index-AbCd1234.js"},
        {"/robots.txt", Kind::file, "robots.txt"},
        {"/privacy", Kind::file, "privacy/index.html"},
        {"/privacy/", Kind::file, "privacy/index.html"},
        // Client routes get the entry page.
        {"/signin", Kind::entry_page, "index.html"},
        {"/meetingroom/abc", Kind::entry_page, "index.html"},
        {"/0123456789abcdef01234567/tasks", Kind::entry_page, "index.html"},
        {"/chats/", Kind::entry_page, "index.html"},
        // A missing file is a 404, not HTML in place of a script.
        {"/assets/missing-00000000.js", Kind::not_found, ""},
        {"/favicon.ico", Kind::not_found, ""},
        // Escapes and malformed paths.
        {"/../outside-secret.txt", Kind::bad_request, ""},
        {"/assets/%2e%2e/%2e%2e/outside-secret.txt", Kind::bad_request, ""},
        {"/assets/..%5c..%5coutside-secret.txt", Kind::bad_request, ""},
        {"/a%00b", Kind::bad_request, ""},
        {"/%zz", Kind::bad_request, ""},
        {"/%4", Kind::bad_request, ""},
        {"relative", Kind::bad_request, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        Resolution r = site.resolve(c.target);
        EXPECT_EQ(r.kind, c.kind);
        if (*c.served != '\0') {
            // Paths compare element by element as text, so resolve must answer under the root as
            // it was given, not under another spelling of the same folder.
            EXPECT_EQ(r.path, root_ / c.served);
        }
    }
}

TEST(PercentDecode, DecodesAndRejects) {
    std::string out;
    EXPECT_TRUE(qv::web::percent_decode("/a%20b%2F", out));
    EXPECT_EQ(out, "/a b/");
    EXPECT_FALSE(qv::web::percent_decode("%", out));
    EXPECT_FALSE(qv::web::percent_decode("%1", out));
    // A decoded zero byte would end the path early wherever it is passed on as a C string.
    EXPECT_FALSE(qv::web::percent_decode("%00", out));
}
