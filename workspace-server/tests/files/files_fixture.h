/*
 * Seeds rows straight into the server's store and drives file operations over GraphQL, so a test
 * can set up a scene in a few lines and then check what the web client would get. The seeding
 * helpers return the new id, which tests pass on as variables to the request helpers. Those come
 * in two kinds: some hand back the whole answer so that a refusal can be inspected, while others
 * expect success and unwrap the value. Bytes travel separately, through plain HTTP requests to the
 * storage listener, using addresses that the GraphQL answers supply.
 */
#pragma once
// The real server with helpers for the files tests: people, spaces and tasks written straight
// into the store (so these tests depend on no other domain), the file operations as the web
// client sends them, and plain requests to the storage listener.
#include <gtest/gtest.h>

#include "app/secrets.h"
#include "support/live_server.h"

namespace qv::testing {

// Shared by the setFile, getFiles, getFile and ediFile requests so their answers have one shape.
// It is spliced in after an opening brace, which is why each of those queries ends in two closing
// braces: one for this selection, one for the operation.
inline const char* kFileFields =
    "id name type size url location code base64 duration category shared folder{id} project{id} task{id} author{id} deletedAt";

class FilesTest : public LiveServerTest {
protected:
    std::string space(const std::string& team, const std::vector<std::string>& members) {
        return seed_space(team, members);
    }
    // The row names its space but no team, unlike a folder row, where the caller has to pass a
    // team and project that belong together. The timestamps are mere filler.
    std::string task(const std::string& project) {
        std::string id = qv::app::new_server_id();
        sql("INSERT INTO tasks (id, project_id, name, created_at, updated_at) VALUES (?1, ?2, 'Task', 'x', 'x')", {id, project});
        return id;
    }
    std::string folder(const std::string& team, const std::string& project) {
        std::string id = qv::app::new_server_id();
        sql("INSERT INTO folders (id, team_id, project_id, name, created_at, updated_at) VALUES (?1, ?2, ?3, 'Folder', 'x', 'x')",
            {id, team, project});
        return id;
    }

    // Fills in whatever the test left out and keeps any key that is present, even a bad one, so a
    // case can send a blank name or a size of -1. The location has no default although the
    // mutation requires it, so each caller must give one.
    Answer set_file(Browser& b, json vars) {
        if (!vars.contains("name")) vars["name"] = "photo.png";
        // A fresh random code per call keeps several records made in one test from sharing a code
        // by default.
        if (!vars.contains("code")) vars["code"] = "c0de-" + qv::app::random_hex(4);
        if (!vars.contains("type")) vars["type"] = "image/png";
        if (!vars.contains("size")) vars["size"] = 1234;
        return gql(&b,
                   std::string("mutation SetFile($folder:ID,$base64:String,$category:String,$duration:Int,$name:String!,"
                               "$code:String!,$type:String!,$size:Float!,$project:ID,$task:ID,$privat:ID,$location:String!){"
                               "setFile(folder:$folder,base64:$base64,category:$category,duration:$duration,name:$name,code:$code,"
                               "type:$type,size:$size,project:$project,task:$task,privat:$privat,location:$location){") +
                       kFileFields + "}}",
                   vars);
    }
    // For steps that must succeed. The expectation is not fatal, so after a refusal the test runs
    // on with a null value, and turning its id into a string then throws.
    json file(Browser& b, json vars) {
        auto answer = set_file(b, vars);
        EXPECT_EQ(answer.error(), "") << vars.dump();
        return answer.body["data"]["setFile"];
    }
    Answer get_files(Browser& b, json vars) {
        return gql(&b,
                   std::string("query GetFiles($project:ID,$task:ID,$category:String,$folder:ID,$offset:Int,$limit:Int){"
                               "getFiles(project:$project,task:$task,category:$category,folder:$folder,offset:$offset,limit:$limit){") +
                       kFileFields + "}}",
                   vars);
    }
    // Keeps the order the server answered in, so tests can compare the result with an ordered list
    // and check sorting and paging at once.
    std::vector<std::string> names(Browser& b, json vars) {
        auto answer = get_files(b, vars);
        EXPECT_EQ(answer.error(), "") << vars.dump();
        std::vector<std::string> out;
        for (const auto& f : answer.body["data"]["getFiles"]) out.push_back(f["name"]);
        return out;
    }
    Answer get_file(Browser* b, const std::string& id) {
        return gql(b, std::string("query GetFile($file:ID){getFile(file:$file){") + kFileFields + "}}", {{"file", id}});
    }
    Answer edi_file(Browser& b, json vars) {
        return gql(&b,
                   std::string("mutation EdiFile($file:ID!,$shared:Boolean,$folder:ID,$name:String,$project:ID){"
                               "ediFile(file:$file,shared:$shared,folder:$folder,name:$name,project:$project){") +
                       kFileFields + "}}",
                   vars);
    }
    Answer del_file(Browser& b, const std::string& id) {
        return gql(&b, "mutation DelFileMutation($file:ID!){delFile(file:$file){id}}", {{"file", id}});
    }
    // A refusal is expected to arrive as a null value without an error, and becomes an empty
    // string here. The browser is a pointer so that a test can pass null for a visitor who has
    // none.
    std::string download(Browser* b, const std::string& id) {
        auto answer = gql(b, "query($f:ID!){signedDownloadPublicURL(file:$f)}", {{"f", id}});
        EXPECT_EQ(answer.error(), "");
        const auto& value = answer.body["data"]["signedDownloadPublicURL"];
        return value.is_string() ? value.get<std::string>() : std::string();
    }

    // A status of 0 means that no complete reply was read, so it can't be mistaken for a real HTTP
    // status.
    struct Reply {
        unsigned status = 0;
        std::string body;
        std::string content_type;
    };
    // A request to the storage listener; addresses are paths and queries here, as the tests run
    // without a public storage address.
    Reply storage(bhttp::verb verb, const std::string& address, const std::string& body = {}, const std::string& type = {}) {
        // Each call opens its own connection, so no state carries over from one request to the
        // next.
        beast::tcp_stream stream(ioc_);
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), storage_port_));
        // Beast writes the HTTP version as a number, 11 being HTTP/1.1, which requires the Host
        // header set below.
        bhttp::request<bhttp::string_body> req{verb, address, 11};
        req.set(bhttp::field::host, "127.0.0.1");
        if (!type.empty()) req.set(bhttp::field::content_type, type);
        req.body() = body;
        // Derives Content-Length from the body, so it has to come after the body is assigned.
        req.prepare_payload();
        beast::error_code ec;
        bhttp::write(stream, req, ec);
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        bhttp::read(stream, buffer, res, ec);
        if (ec) return {};
        return {res.result_int(), res.body(), std::string(res[bhttp::field::content_type])};
    }
    // Stores `bytes` at `path` the way the client does: a signed upload address, then a PUT.
    void upload(Browser& b, const std::string& path, const std::string& bytes, const std::string& type) {
        auto answer = gql(&b, "query($f:String!,$t:String!){signedUploadURL(filename:$f,filetype:$t){original}}", {{"f", path}, {"t", type}});
        // A fatal assertion needs a function returning void and leaves just this helper; the
        // calling test carries on after a failure here.
        ASSERT_EQ(answer.error(), "");
        ASSERT_EQ(storage(bhttp::verb::put, answer.body["data"]["signedUploadURL"]["original"], bytes, type).status, 200U);
    }
};

// The first bytes of a real PNG, enough for its signature.
inline const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest-of-a-picture";

}  // namespace qv::testing
