/*
 * Sends questions to a server on loopback over a new HTTP connection per call and turns the
 * line-based reply back into plain text. A test signs people in, seeds a space and a document,
 * then hands a JSON body to ask, which serializes it and passes it to brain. Since brain takes raw
 * text and a method, broken bodies and wrong verbs can be sent the same way. The reply is kept as
 * it came over the wire, and decoded unpacks it while checking the form of its lines.
 */
#pragma once
// The real server with a document in a space, and POST /api/brain as the web client sends it.
#include <gtest/gtest.h>

#include "app/secrets.h"
#include "support/live_server.h"

namespace qv::testing {

struct BrainAnswer {
    int status = 0;
    std::string content_type;
    std::string body;
};

class BrainTest : public LiveServerTest {
protected:
    // A null browser, or one without cookies, sends no cookie header and so asks as nobody.
    BrainAnswer brain(Browser* browser, const std::string& body, bhttp::verb method = bhttp::verb::post) {
        beast::tcp_stream stream(ioc_);
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        bhttp::request<bhttp::string_body> req{method, "/api/brain", 11};
        req.set(bhttp::field::host, "localhost");
        req.set(bhttp::field::content_type, "application/json");
        if (browser && !browser->cookies.empty()) req.set(bhttp::field::cookie, browser->header());
        req.body() = body;
        // Derives Content-Length from the body, so it has to follow the assignment of the body.
        req.prepare_payload();
        bhttp::write(stream, req);
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        // Returns once the whole response is in, so tests see how the answer is split into lines
        // but not when the pieces arrived.
        bhttp::read(stream, buffer, res);
        return {static_cast<int>(res.result_int()), std::string(res[bhttp::field::content_type]), res.body()};
    }
    BrainAnswer ask(Browser* browser, const json& body) { return brain(browser, body.dump()); }

    std::string space(const std::string& team, const std::vector<std::string>& members) {
        return seed_space(team, members);
    }
    std::string doc(Browser& b, const std::string& space_id) {
        std::string id = "c" + qv::app::random_hex(12);
        auto answer = gql(&b, "mutation($id:ID,$p:ID){setWorkspace(id:$id,title:\"Plan\",project:$p){id}}", {{"id", id}, {"p", space_id}});
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(answer.error(), "");
        return id;
    }

    // The answer text the stream carries, decoded as the web client decodes it; every line
    // must be one of the known kinds.
    static std::string decoded(const std::string& stream) {
        std::string text;
        std::size_t start = 0;
        while (start < stream.size()) {
            auto end = stream.find('\n', start);
            EXPECT_NE(end, std::string::npos) << "every line ends with a line break";
            // EXPECT does not stop the loop. Without this break, npos + 1 would wrap start to 0
            // and the same text would be read forever.
            if (end == std::string::npos) break;
            std::string line = stream.substr(start, end - start);
            start = end + 1;
            if (line.rfind("loading: ", 0) == 0 || line == "refusal: true")
                continue;
            EXPECT_EQ(line.rfind("data: \"", 0), 0U) << line;
            // Seven characters of prefix and the closing quote make 8, the length of an empty
            // piece.
            EXPECT_GE(line.size(), 8U);
            EXPECT_EQ(line.back(), '"') << line;
            for (std::size_t i = 7; i + 1 < line.size(); ++i) {
                // A backslash gives way to the character after it: n becomes a line break,
                // anything else stands for itself, so a\"b reads as a"b. The bound keeps the
                // closing quote from being taken as the escaped character.
                if (line[i] == '\\' && i + 2 < line.size()) {
                    ++i;
                    text.push_back(line[i] == 'n' ? '\n' : line[i]);
                } else {
                    EXPECT_NE(line[i], '"') << "an unescaped quote inside a piece: " << line;
                    text.push_back(line[i]);
                }
            }
        }
        return text;
    }
};

}  // namespace qv::testing
