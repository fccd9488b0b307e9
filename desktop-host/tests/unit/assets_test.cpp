/*
 * Checks the asset tables built into the host against what they should hold, then the lookup and
 * the fallback rules on top of them. The helpers work out the expected answer on their own,
 * reading the folder from disk and hashing the scripts with libsodium, so a table is not compared
 * with itself where a folder is at hand. Resolver tests run on the small fixture table, whose
 * paths are known, and read the log by capturing stderr.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "context/asset_resolver.h"
#include "context/asset_table.h"
#include "context/embedded_assets.h"
#include "unit/test_support.h"

namespace qv::host::assets {
namespace {

namespace fs = std::filesystem;

// Every file of a folder, by its path inside the folder ("/assets/x.js").
std::map<std::string, std::string> files_of(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // generic_string() gives forward slashes on every platform, and the added leading slash
        // matches the form of the table's paths. Binary mode keeps the bytes unchanged for the
        // comparison.
        files["/" + fs::relative(entry.path(), folder).generic_string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Builds the quoted form that a Content-Security-Policy uses for a script hash. The 32-byte digest
// becomes 44 base64 characters, so the result is 53 characters long with its prefix and quotes.
std::string script_hash(const std::string& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // The length macro already counts the terminating null, so the text can be appended as a C
    // string.
    char text[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(text, sizeof text, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return std::string("'sha256-") + text + "'";
}

bool is_script(const std::string& path) {
    // "/sw.js" passes, while "/assets/index-AbCd1234.js.map" does not, because only the very end
    // of the path counts.
    return path.size() > 3 && (path.ends_with(".js") || path.ends_with(".mjs"));
}

// Every embedded script hashes to one listed hash, and the list holds no other.
void expect_hashes_match_embedded_scripts(const Table& table) {
    // Multisets ignore the order but keep duplicates, so two scripts with the same bytes need
    // their hash listed twice.
    std::multiset<std::string> computed;
    for (const Entry& entry : table.entries) {
        if (!is_script(std::string(entry.path))) continue;
        auto bytes = read(table, entry);
        // A failed ASSERT leaves only this helper, and the calling test goes on. It also needs a
        // function that returns void, which is why these helpers report nothing back.
        ASSERT_TRUE(bytes.ok()) << entry.path;
        computed.insert(script_hash(*bytes));
    }
    EXPECT_EQ(std::multiset<std::string>(table.script_hashes.begin(), table.script_hashes.end()), computed);
    EXPECT_TRUE(table.inline_script_hashes.empty());
}

void expect_table_matches_folder(const Table& table, const fs::path& folder) {
    const auto files = files_of(folder);
    // With equal counts, finding every file below also proves that the table has no extra entries.
    ASSERT_EQ(table.entries.size(), files.size());
    std::set<std::string> expected_hashes;
    for (const auto& [path, bytes] : files) {
        const Entry* entry = find(table, path);
        ASSERT_NE(entry, nullptr) << path;
        EXPECT_EQ(entry->path, path);
        auto stored = read(table, *entry);
        ASSERT_TRUE(stored.ok()) << path;
        EXPECT_EQ(*stored, bytes) << path;
        if (is_script(path)) expected_hashes.insert(script_hash(bytes));
    }
    expect_hashes_match_embedded_scripts(table);
}

TEST(AssetTable, HoldsEveryFileOfTheFixtureBuildWithItsScriptHashes) {
    // sodium_init() returns 0 the first time, 1 when the library is already set up and a negative
    // value on failure. Accepting 0 and 1 lets several tests in one process call it.
    ASSERT_EQ(sodium_init() >= 0, true);
    expect_table_matches_folder(fixture_assets(), QV_FIXTURE_DIST);
    EXPECT_EQ(fixture_assets().script_hashes.size(), 4u);  // two bundles, sw.js, register-sw.js
}

// The web client's build changes with every client commit, so it is checked against itself:
// every entry is found under its own path, decompresses, and every script has its hash.
TEST(AssetTable, TheEmbeddedWebClientBuildIsConsistent) {
    ASSERT_EQ(sodium_init() >= 0, true);
    const Table& table = client_assets();
    ASSERT_NE(find(table, "/index.html"), nullptr);
    for (const Entry& entry : table.entries) {
        // Compares addresses, not paths: if two entries shared a path, find() could return only
        // one of them and the other would fail here.
        EXPECT_EQ(find(table, entry.path), &entry) << entry.path;
        auto bytes = read(table, entry);
        ASSERT_TRUE(bytes.ok()) << entry.path;
        EXPECT_EQ(bytes->size(), entry.size);
    }
    expect_hashes_match_embedded_scripts(table);
    // Without this, a table with no scripts and no hashes would pass the check above.
    EXPECT_FALSE(table.script_hashes.empty());
}

TEST(AssetTable, FindsOnlyExactPaths) {
    // Near misses in case, spacing, slashes and extension, plus folders and a byte that is not
    // valid UTF-8. "/privacy" is absent here although resolve() serves it, because fallbacks
    // belong to the resolver and not to find().
    for (const char* absent : {"/index.htm", "/index.html ", "/INDEX.HTML", "index.html", "//index.html",
                               "/privacy", "/privacy/", "/assets", "/assets/index-AbCd1234", "", "/\xff"}) {
        EXPECT_EQ(find(fixture_assets(), absent), nullptr) << absent;
    }
    // With no entries and no displacements, the lookup has to give null without indexing into
    // either list.
    const Table empty{1, {}, {}, nullptr, {}, {}};
    EXPECT_EQ(find(empty, "/index.html"), nullptr);
}

TEST(AssetResolver, AppliesTheFallbacksInOrder) {
    struct Case {
        const char* request;
        const char* served;
        const char* type;
    };
    // The type follows the file served, not the request: "/meetingroom/..." gets HTML because it
    // ends at "/index.html". For "/privacy?lang=fr#top" the query and fragment play no part in the
    // lookup, and "%61" is decoded to "a" before the path is matched.
    const Case cases[] = {
        {"/", "/index.html", "text/html; charset=utf-8"},
        {"", "/index.html", "text/html; charset=utf-8"},
        {"/index.html", "/index.html", "text/html; charset=utf-8"},
        {"/privacy", "/privacy/index.html", "text/html; charset=utf-8"},
        {"/privacy/", "/privacy/index.html", "text/html; charset=utf-8"},
        {"/privacy?lang=fr#top", "/privacy/index.html", "text/html; charset=utf-8"},
        {"/meetingroom/64f0c2a1e3b4d5c6a7b8c9d0", "/index.html", "text/html; charset=utf-8"},
        {"/meetingroom/64f0c2a1e3b4d5c6a7b8c9d0?join=1", "/index.html", "text/html; charset=utf-8"},
        {"/dashboard/tasks/", "/index.html", "text/html; charset=utf-8"},
        {"/sw.js?v=3", "/sw.js", "text/javascript; charset=utf-8"},
        {"/assets/index-AbCd1234.js", "/assets/index-AbCd1234.js", "text/javascript; charset=utf-8"},
        {"/assets/index-AbCd1234.js.map", "/assets/index-AbCd1234.js.map", "application/json"},
        {"/assets/index-Ef56Gh78.css", "/assets/index-Ef56Gh78.css", "text/css; charset=utf-8"},
        {"/%61ssets/chunk-Zz99Yy88.js", "/assets/chunk-Zz99Yy88.js", "text/javascript; charset=utf-8"},
        {"/images/logo-32.png", "/images/logo-32.png", "image/png"},
        {"/sounds/chime.mp3", "/sounds/chime.mp3", "audio/mpeg"},
        {"/site.webmanifest", "/site.webmanifest", "application/manifest+json"},
        {"/apple-app-site-association", "/apple-app-site-association", "application/json"},
        {"/.well-known/assetlinks.json", "/.well-known/assetlinks.json", "application/json"},
        {"/robots.txt", "/robots.txt", "text/plain; charset=utf-8"},
    };
    for (const auto& c : cases) {
        auto asset = resolve(fixture_assets(), c.request);
        ASSERT_TRUE(asset.ok()) << c.request;
        EXPECT_EQ(asset->path, c.served) << c.request;
        EXPECT_EQ(asset->content_type, c.type) << c.request;
        EXPECT_EQ(asset->body, *read(fixture_assets(), *find(fixture_assets(), c.served))) << c.request;
    }
}

TEST(AssetResolver, LogsEachFallbackWithTheMissingAssetAndTheNextTry) {
    ::testing::internal::CaptureStderr();
    auto asset = resolve(fixture_assets(), "/meetingroom/abc");
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(asset.ok());
    // Each step's "next" is the following step's "missing": the path itself, then with ".html",
    // then as a folder with "index.html", and last the entry page.
    const std::string expected[] = {
        R"("event":"assets.fallback","level":"info","missing":"/meetingroom/abc","next":"/meetingroom/abc.html")",
        R"("missing":"/meetingroom/abc.html","next":"/meetingroom/abc/index.html")",
        R"("missing":"/meetingroom/abc/index.html","next":"/index.html")",
    };
    std::size_t at = 0;
    for (const auto& line : expected) {
        // Searching from the previous match enforces the order. Once a line is missing, the
        // position is npos and the later searches fail as well.
        at = log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    ::testing::internal::CaptureStderr();
    // An exact match needs no fallback and must log nothing.
    ASSERT_TRUE(resolve(fixture_assets(), "/sw.js").ok());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(AssetResolver, WithoutAnEntryPageTheAnswerIsNotFound) {
    // A table holding only "/sw.js", taken from the fixture's own entry.
    const Entry only = *find(fixture_assets(), "/sw.js");
    const Entry entries[] = {only};
    const Displacement displacements[] = {{0, 0}};
    // Key and blob come from the fixture, so the copied entry still refers to the data it was made
    // for.
    const Table table{fixture_assets().key, displacements, entries, fixture_assets().blob, {}, {}};
    // Shows that the small table works, so the failure below comes from the absent "/index.html"
    // and not from a broken table.
    ASSERT_NE(find(table, "/sw.js"), nullptr);
    ::testing::internal::CaptureStderr();
    // The same request succeeds on the fixture table. Here the last fallback has nothing to serve,
    // so the result is an error and the log records it.
    EXPECT_FALSE(resolve(table, "/meetingroom/abc").ok());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(R"("event":"assets.not_found")"), std::string::npos);
}

}  // namespace
}  // namespace qv::host::assets
