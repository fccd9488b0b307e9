// Signed storage addresses and the storage stand-in that honours them.
#include "app/storage_routes.h"
#include "docs/docs_fixture.h"

namespace qv::testing {
namespace {

// Gets signed addresses from the GraphQL API and uses them on the storage listener over HTTP. The
// usual round trip is signed_upload for the PUT addresses, storage to send the body, download for
// a signed GET address, and storage again to read the object back. A stored object cannot be
// replaced, so order matters: attempts that must be refused come before the one that succeeds on
// the same path. Both servers share the fixture's settings, where configure lowers the object
// limit to a size the tests can exceed from memory.
class UploadTest : public DocsTest {
protected:
    // Larger than a request body may be, so objects near it must stream to disk.
    static constexpr std::uint64_t kObjectLimit = 12 * 1024 * 1024;
    void configure(Settings& settings) override { settings.max_object_bytes = kObjectLimit; }

    // Uploads being written, or left behind by one that failed.
    std::size_t unfinished_uploads() const {
        std::size_t count = 0;
        // With an error code passed in, opening a missing folder gives an empty range and so a
        // count of 0, not an exception.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "objects", ec)) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            if (entry.path().filename().string().rfind(".upload-", 0) == 0) ++count;
        }
        return count;
    }
    // A status of 0 means that no complete response could be read. Tests that send an oversized
    // body accept it beside 413.
    struct Reply {
        unsigned status = 0;
        std::string body;
        std::string content_type;
        std::string disposition;
    };
    // A request to the storage listener; `address` is what the server signed (a path and query
    // here, as the tests run without a public storage address).
    Reply storage(bhttp::verb verb, const std::string& address, const std::string& body = {}, const std::string& type = {},
                  bool chunked = false) {
        // Each call has its own connection, so one that was cut off during an upload does not
        // affect the next request.
        beast::tcp_stream stream(ioc_);
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), storage_port_));
        bhttp::request<bhttp::string_body> req{verb, address, 11};
        req.set(bhttp::field::host, "127.0.0.1");
        if (!type.empty()) req.set(bhttp::field::content_type, type);
        req.body() = body;
        // Must come before chunked(true): this sets Content-Length from the body, and
        // chunked(true) then replaces it with Transfer-Encoding. In the other order the request
        // would go out with a declared length again.
        req.prepare_payload();
        if (chunked) req.chunked(true);  // no declared length: the limit must hold while reading
        // A refused body may be cut off mid-way; what matters then is what was (not) stored.
        beast::error_code ec;
        // An error here is not checked, and the read below overwrites it. The server may answer
        // and close before taking the whole body, and that answer can still be readable.
        bhttp::write(stream, req, ec);
        beast::flat_buffer buffer;
        bhttp::response_parser<bhttp::string_body> parser;
        // Beast limits a response body to 8 MB by default, which the object of just over 10 MiB
        // read back below would exceed.
        parser.body_limit(64 * 1024 * 1024);
        bhttp::read(stream, buffer, parser, ec);
        if (ec) return {};
        auto res = parser.release();
        // Looking up a header that is absent gives an empty string, so an empty disposition also
        // covers a response without that header.
        return {res.result_int(), res.body(), std::string(res[bhttp::field::content_type]),
                std::string(res[bhttp::field::content_disposition])};
    }
    Answer signed_upload(Browser& b, const std::string& filename, const std::string& filetype) {
        return gql(&b, "query SignedUploadURL($f:String!,$t:String!){signedUploadURL(filename:$f,filetype:$t){original thumbnail}}",
                   {{"f", filename}, {"t", filetype}});
    }
    // Returns an empty string when the server gives no address. A refusal to sign a read is
    // expected as a non-string value without a GraphQL error, so an error fails the test here.
    // Pass null for a signed-out request.
    std::string download(Browser* b, const std::string& url) {
        auto answer = gql(b, "query($u:String!){signedDownloadPublicURLDoc(url:$u)}", {{"u", url}});
        EXPECT_EQ(answer.error(), "");
        const auto& value = answer.body["data"]["signedDownloadPublicURLDoc"];
        return value.is_string() ? value.get<std::string>() : std::string();
    }
    // Replaces the value of one query parameter and leaves the signature as it was. In
    // "/p?type=a&sig=b" with key "type", the match starts at 3 and the '&' is at 9, so the six
    // characters "type=a" are replaced; a last parameter runs to the end. The key must be present,
    // as replace throws on a position past the end, and the first "key=" found anywhere in the
    // address is the one changed.
    static std::string with(std::string address, const std::string& key, const std::string& replacement) {
        auto at = address.find(key + "=");
        auto end = address.find('&', at);
        return address.replace(at, (end == std::string::npos ? address.size() : end) - at, key + "=" + replacement);
    }
};

TEST_F(UploadTest, AnUploadAddressStoresOneObjectOfItsTypeWhichASignedAddressReadsBack) {
    Browser ada = person("ada@example.com");
    const std::string path = team_of(ada) + "/docs/" + space(team_of(ada), {id_of(ada)}) + "/temp/code-1";
    auto answer = signed_upload(ada, path, "image/png");
    ASSERT_EQ(answer.error(), "");
    const std::string put = answer.body["data"]["signedUploadURL"]["original"];
    const std::string thumb = answer.body["data"]["signedUploadURL"]["thumbnail"];
    EXPECT_EQ(put.rfind("/" + path + "?", 0), 0U) << put;
    EXPECT_EQ(thumb.rfind("/" + path + "_preview?", 0), 0U) << thumb;

    // Nothing can be read before it is stored, and nothing without a signature.
    EXPECT_EQ(storage(bhttp::verb::get, "/" + path).status, 403U);
    EXPECT_EQ(storage(bhttp::verb::put, put, "png-bytes", "image/jpeg").status, 415U);  // not the signed type
    // The header and the type parameter agree here, so the type comparison alone would let this
    // through. The 403 shows that the signature covers the type.
    EXPECT_EQ(storage(bhttp::verb::put, with(put, "type", "image%2Fjpeg"), "png-bytes", "image/jpeg").status, 403U);
    EXPECT_EQ(storage(bhttp::verb::put, with(put, "expires", "1"), "png-bytes", "image/png").status, 403U);
    EXPECT_EQ(storage(bhttp::verb::put, with(put, "user", "someone-else"), "png-bytes", "image/png").status, 403U);
    // One byte over the limit. The PUT after it uses the same address and succeeds, so none of the
    // refusals above used the address up.
    auto oversized = storage(bhttp::verb::put, put, std::string(kObjectLimit + 1, 'x'), "image/png").status;
    EXPECT_TRUE(oversized == 413U || oversized == 0U) << oversized;
    EXPECT_EQ(storage(bhttp::verb::put, put, "png-bytes", "image/png").status, 200U);
    // Written once: the same address cannot replace it.
    EXPECT_EQ(storage(bhttp::verb::put, put, "other", "image/png").status, 409U);
    // The preview is a separate object with its own address, and it takes a JPEG although the
    // original was signed as a PNG.
    EXPECT_EQ(storage(bhttp::verb::put, thumb, "jpeg-bytes", "image/jpeg").status, 200U);

    auto get = download(&ada, "http://127.0.0.1:4002/" + path);
    EXPECT_EQ(get, "");  // not an address of this storage (the tests' base is empty)
    get = download(&ada, "/" + path);
    ASSERT_FALSE(get.empty());
    auto read = storage(bhttp::verb::get, get);
    EXPECT_EQ(read.status, 200U);
    EXPECT_EQ(read.body, "png-bytes");
    EXPECT_EQ(read.content_type, "image/png");
    EXPECT_EQ(read.disposition, "");
    EXPECT_EQ(storage(bhttp::verb::get, with(get, "sig", "AAAA")).status, 403U);
    // A signature is for one path only.
    auto other = get;
    other.replace(other.find("code-1"), 6, "code-2");
    // Nothing was stored under code-2, so a 403 instead of a 404 shows that the signature is
    // checked before the object is looked up.
    EXPECT_EQ(storage(bhttp::verb::get, other).status, 403U);
}

TEST_F(UploadTest, ObjectsLargerThanARequestBodyStreamToDiskAndAnUploadOverTheLimitStoresNothing) {
    Browser ada = person("ada@example.com");
    const std::string folder = team_of(ada) + "/docs/" + space(team_of(ada), {id_of(ada)}) + "/temp/";
    // Signs a new address on each call, so two calls with one name give two addresses for the same
    // object. If signing fails there is no string to extract, and get throws.
    auto put_address = [&](const std::string& name) {
        return signed_upload(ada, folder + name, "video/mp4").body["data"]["signedUploadURL"]["original"].get<std::string>();
    };
    // Every byte distinct enough that a lost or repeated part shows.
    std::string large(10 * 1024 * 1024 + 7, '\0');
    // i * 131 alone would repeat every 256 bytes, hiding a lost or repeated 4096-byte block.
    // Adding i / 4096 shifts each block by one: byte 0 is 0, while byte 4096 is 1.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);

    for (bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "with a length");
        // The passes need different names because an object can be written only once.
        const std::string name = chunked ? "large-chunked" : "large";
        ASSERT_EQ(storage(bhttp::verb::put, put_address(name), large, "video/mp4", chunked).status, 200U);
        auto read = storage(bhttp::verb::get, download(&ada, "/" + folder + name));
        EXPECT_EQ(read.status, 200U);
        EXPECT_EQ(read.content_type, "video/mp4");
        // Compared inside EXPECT_TRUE so that a failure prints the size and not two strings of 10
        // MiB.
        EXPECT_TRUE(read.body == large) << read.body.size();

        // Over the limit: refused, and the address stays unused, so a right-sized body still fits.
        const std::string over = name + "-over";
        auto refused = storage(bhttp::verb::put, put_address(over), std::string(kObjectLimit + 1, 'y'), "video/mp4", chunked);
        EXPECT_TRUE(refused.status == 413U || refused.status == 0U) << refused.status;
        // A read address is signed whether or not the object exists, so the 404 is the storage
        // listener's own answer that nothing was kept.
        EXPECT_EQ(storage(bhttp::verb::get, download(&ada, "/" + folder + over)).status, 404U);
        EXPECT_EQ(storage(bhttp::verb::put, put_address(over), "small", "video/mp4", chunked).status, 200U);
    }
    // Checked after both passes, so it covers refused and completed uploads, with and without a
    // declared length.
    EXPECT_EQ(unfinished_uploads(), 0U);
}

TEST_F(UploadTest, AddressesAreSignedOnlyForTheCallersTeamAndForCleanPathsAndTypes) {
    Browser ada = person("ada@example.com");
    Browser eve = person("eve@example.com");
    const std::string team = team_of(ada);
    struct Case {
        Browser* who;
        std::string filename;
        const char* filetype;
        const char* error;
    };
    // An empty error means the address is signed. The first two rows differ only in the caller, so
    // the second is refused for its team and not for its path. Type parameters such as a charset
    // are refused here, whereas normalized_type strips them from a file's recorded type.
    const Case cases[] = {
        {&ada, team + "/docs/s/d/c", "application/pdf", ""},
        {&eve, team + "/docs/s/d/c", "application/pdf", "Not allowed"},  // another team's storage
        {&ada, team + "/../" + team_of(eve) + "/x", "image/png", "Invalid file name"},
        {&ada, team + "/docs/./x", "image/png", "Invalid file name"},
        {&ada, "/" + team + "/x", "image/png", "Invalid file name"},
        {&ada, team + "//x", "image/png", "Invalid file name"},
        {&ada, team + "/docs/x y", "image/png", "Invalid file name"},
        {&ada, team + "/docs/x%2F..", "image/png", "Invalid file name"},
        {&ada, team + "/a/b/c/d/e/f/g/h", "image/png", "Invalid file name"},
        {&ada, team + "/docs/x", "image/png\r\nX-Evil: 1", "Invalid file type"},
        {&ada, team + "/docs/x", "text/html; charset=utf-8", "Invalid file type"},
        {&ada, team + "/docs/x", "png", "Invalid file type"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(signed_upload(*c.who, c.filename, c.filetype).error(), c.error) << c.filename << " " << c.filetype;
    }
    EXPECT_EQ(gql(nullptr, "query{signedUploadURL(filename:\"a/b\",filetype:\"image/png\"){original}}").error(), "No access token");
    // Another team's user cannot read ada's objects; nobody signed out can either, unless they
    // belong to a document that is publicly shared.
    EXPECT_EQ(download(&eve, "/" + team + "/docs/s/d/c"), "");
    EXPECT_EQ(download(nullptr, "/" + team + "/docs/s/d/c"), "");
}

TEST_F(UploadTest, AnythingButPicturesAndMediaIsServedAsADownloadThatCannotRunScript) {
    Browser ada = person("ada@example.com");
    const std::string path = team_of(ada) + "/docs/" + space(team_of(ada), {id_of(ada)}) + "/temp/page";
    auto put = signed_upload(ada, path, "image/svg+xml").body["data"]["signedUploadURL"]["original"].get<std::string>();
    ASSERT_EQ(storage(bhttp::verb::put, put, "<svg onload=alert(1)/>", "image/svg+xml").status, 200U);
    auto read = storage(bhttp::verb::get, download(&ada, "/" + path));
    EXPECT_EQ(read.status, 200U);
    // The type starts with "image/", yet SVG can carry script, so that prefix is not enough for
    // showing an object inline. The PNG read back in the first test has no disposition.
    EXPECT_EQ(read.disposition, "attachment");
}

TEST_F(UploadTest, ImagesOfAPubliclySharedDocumentCanBeReadWithoutASession) {
    Browser ada = person("ada@example.com");
    auto s = space(team_of(ada), {id_of(ada)});
    auto d = doc(ada, {{"project", s}});
    // The document's id is the folder just above the file name, which ties the object to the
    // document being shared.
    const std::string path = team_of(ada) + "/docs/" + s + "/" + d["id"].get<std::string>() + "/code";
    EXPECT_EQ(download(nullptr, "/" + path), "");
    ASSERT_EQ(update_wall(ada, d["id"].get<std::string>(), {{"shared", true}}).error(), "");
    // Same path and same signed-out caller as before, so only the shared flag can have changed the
    // answer. No object is uploaded, as this concerns signing alone.
    EXPECT_FALSE(download(nullptr, "/" + path).empty());
}

}  // namespace
}  // namespace qv::testing
