// The internal collaboration API through the real server: refusals without the shared secret,
// room access by team and space and by the room's kind, the stored log and snapshot of a room
// (a snapshot sent in parts included), seeding, and the derived fields with their live update.
#include <gtest/gtest.h>

#include <fstream>

#include "graphql/base64.h"
#include "support/live_server.h"

namespace {

using nlohmann::json;

// The body is a discarded JSON value when the answer is not JSON, so a test can still check the
// status of such an answer.
struct Reply {
    unsigned status = 0;
    json body;
};

// Collects what is published on one topic of the bus.
class Recorder final : public qv::live::Subscriber {
public:
    // Runs on the bus's thread and takes no lock, so a test may read `records` only after flush()
    // on the bus.
    bool deliver(const json& record) override {
        records.push_back(record);
        return true;
    }
    std::vector<json> records;
};

// Works by the string's size and not by a closing zero, so binary updates with zero bytes inside
// are encoded whole.
std::string b64(const std::string& bytes) {
    return qv::graphql::base64_encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
// Text that does not decode becomes a marker no test expects, so a bad answer fails a comparison
// with a readable message instead of using an empty result.
std::string unb64(const json& text) {
    auto bytes = qv::graphql::base64_decode(text.get<std::string>());
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<not base64>");
}

// Runs the API over real HTTP against one fixed set of people and records, written straight into
// the store. Most tests send calls with the shared secret and compare the answers; some also look
// into the store or listen on the bus for effects an answer does not show.
class CollabInternalApiTest : public qv::testing::LiveServerTest {
protected:
    void SetUp() override {
        LiveServerTest::SetUp();
        std::ifstream in(dir_ / "secrets" / "collab-shared-secret");
        std::getline(in, secret_);
        // A file that could not be read leaves the secret empty. The failed assertion ends the
        // setup, and gtest then skips the test body, so no test goes on to report misleading
        // refusals.
        ASSERT_GE(secret_.size(), 32U);
        // Two teams. Ada and Bob share team A; Bob is in space S1, Ada is not; Carl is in team B.
        sql("INSERT INTO teams (id, name, owner_id, created_at) VALUES ('teamA', 'A', 'ada', 'now'), ('teamB', 'B', 'carl', 'now')");
        sql("INSERT INTO users (id, email, created_at) VALUES ('ada', 'ada@x', 'now'), ('bob', 'bob@x', 'now'), "
            "('carl', 'carl@x', 'now'), ('ivy', 'ivy@x', 'now')");
        // Ivy is a plain member of team A. What sets her apart is her row in the space, below.
        sql("INSERT INTO team_members (team_id, user_id, role, active) VALUES ('teamA', 'ada', 'owner', 1), "
            "('teamA', 'bob', 'member', 1), ('teamB', 'carl', 'owner', 1), ('teamA', 'ivy', 'member', 1)");
        sql("INSERT INTO projects (id, team_id, name, created_at, updated_at) VALUES ('s1', 'teamA', 'S1', 'now', 'now'), "
            "('s2', 'teamB', 'S2', 'now', 'now')");
        // Bob and Carl have joined their spaces with is_auth 1. Ivy's row has 0, an invitation not
        // yet taken up, so code that only looks for a row would wrongly let her in.
        sql("INSERT INTO project_members (project_id, user_id, is_auth, joined_at) VALUES ('s1', 'bob', 1, 'now'), "
            "('s1', 'ivy', 0, 'now'), ('s2', 'carl', 1, 'now')");
        sql("INSERT INTO tasks (id, project_id, name, created_at, updated_at) VALUES ('task1', 's1', 'T', 'now', 'now'), "
            "('task2', 's2', 'T2', 'now', 'now')");
        // Lies in S1 like task1 and differs in being deleted, so Bob would reach it if deletion
        // were ignored.
        sql("INSERT INTO tasks (id, project_id, name, created_at, updated_at, deleted_at) VALUES ('gone', 's1', 'G', 'now', 'now', 'now')");
        // The first document has no space and is open to the whole team; the second belongs to S1
        // and follows that space's members.
        sql("INSERT INTO docs (id, team_id, project_id, title, created_at, updated_at) VALUES "
            "('teamdoc', 'teamA', NULL, 'Team doc', 'now', 'now'), ('spacedoc', 'teamA', 's1', 'Space doc', 'now', 'now')");
    }

    // Takes no bound values, so values are written into the text and a quote inside one must be
    // doubled. A failed assertion here marks the test as failed but returns only from this helper.
    void sql(const std::string& text) {
        auto db = store_->connection();
        ASSERT_TRUE(db);
        ASSERT_TRUE((*db)->exec_script(text.c_str())) << text;
    }

    // A token of the user's one signed-in session.
    std::string token(const std::string& user, const std::string& team, std::int64_t lifetime = 600) {
        // Ignoring an existing row lets a test issue several tokens for one user, all belonging to
        // the same session.
        sql("INSERT OR IGNORE INTO session_families (id, user_id, created_at) VALUES ('session-" + user + "', '" + user + "', 'now')");
        // The lifetime counts from now, so -5 gives a token that ran out five seconds ago. The
        // team is signed as given, without a check of membership, which lets a test make a token
        // that claims a team its user is not in.
        return qv::accounts::issue_access_token(key_, {user, team, qv::accounts::unix_now() + lifetime, "session-" + user});
    }

    Reply post(const std::string& call, const json& body, const std::optional<std::string>& secret,
               const std::string& origin = "", bhttp::verb verb = bhttp::verb::post) {
        // Each call opens its own connection and handles a single exchange on it.
        beast::tcp_stream stream(ioc_);
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
        bhttp::request<bhttp::string_body> req{verb, "/api/internal/collab/" + call, 11};
        req.set(bhttp::field::host, "localhost");
        req.set(bhttp::field::content_type, "application/json");
        // No value means no Authorization header at all, which is a different case from sending a
        // wrong secret. An empty origin likewise leaves its header out.
        if (secret) req.set(bhttp::field::authorization, "Bearer " + *secret);
        if (!origin.empty()) req.set(bhttp::field::origin, origin);
        req.body() = body.dump();
        // Sets the length header from the body, so it has to come after the body is filled in.
        req.prepare_payload();
        bhttp::write(stream, req);
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        bhttp::read(stream, buffer, res);
        // Parsing is told not to throw: an empty or plain text answer gives a discarded value, and
        // the status still reaches the test.
        return {res.result_int(), json::parse(res.body(), nullptr, false)};
    }
    // The usual way in, with the right secret and no Origin header, as a server and not a browser
    // would call.
    Reply call(const std::string& name, const json& body) { return post(name, body, secret_); }

    std::string secret_;
};

TEST_F(CollabInternalApiTest, RefusesCallersWithoutTheSecret) {
    // The token and room are good, since the last case is granted with them, so every refusal is
    // due to the secret or the origin.
    json body{{"token", token("ada", "teamA")}, {"room", "temp"}};
    struct Case {
        const char* name;
        std::optional<std::string> secret;
        std::string origin;
        unsigned status;
    };
    std::string wrong = secret_;
    // Changes one character and keeps the length: a last 'a' becomes 'b' and any other becomes
    // 'a', so the result always differs from the real secret.
    wrong.back() = wrong.back() == 'a' ? 'b' : 'a';
    for (const auto& c : {Case{"no secret", std::nullopt, "", 401}, Case{"wrong secret", wrong, "", 401},
                          Case{"prefix of the secret", secret_.substr(0, 32), "", 401},
                          Case{"from a browser page", secret_, "http://localhost:8080", 401},
                          Case{"right secret", secret_, "", 200}}) {
        auto reply = post("authorize", body, c.secret, c.origin);
        EXPECT_EQ(reply.status, c.status) << c.name;
        if (c.status != 200) {
            // A refusal must not carry the verdict on the room along with its 401.
            EXPECT_FALSE(reply.body.contains("access")) << c.name;
        }
    }
    // The secret guards the calls that read and write rooms too, not only the one that checks
    // access.
    EXPECT_EQ(post("load", {{"room", "task1"}}, std::nullopt).status, 401U);
    EXPECT_EQ(post("append", {{"room", "task1"}, {"updates", {b64("x")}}}, std::nullopt).status, 401U);
    // Has the right secret but the wrong method, so the answer is 405 and not 401.
    EXPECT_EQ(post("authorize", body, secret_, "", bhttp::verb::get).status, 405U);
    auto db = store_->connection();
    auto q = (*db)->prepare("SELECT COUNT(*) FROM collab_updates");
    ASSERT_TRUE(q && q->step());
    EXPECT_EQ(q->integer(0), 0) << "a refused append stored nothing";
}

TEST_F(CollabInternalApiTest, GrantsRoomsToTheMembersOfTheRecordsSpaceInTheTokensTeam) {
    struct Case {
        const char* name;
        std::string token;
        std::string room;
        std::string access;
        std::string kind;
    };
    // Access follows the record. Ada owns team A, yet is forbidden task1 because she is not in S1,
    // while a document without a space is open to her as a team member. A record that is missing
    // or deleted is "not_found", one that exists out of reach is "forbidden", and a bad token is
    // "unauthenticated" whatever the room.
    const Case cases[] = {
        {"space member on a task", token("bob", "teamA"), "task1", "granted", "task"},
        {"team member outside the space", token("ada", "teamA"), "task1", "forbidden", ""},
        {"invited, not joined", token("ivy", "teamA"), "task1", "forbidden", ""},
        {"other team's task", token("bob", "teamA"), "task2", "forbidden", ""},
        {"member of the other team with a token of his own team", token("carl", "teamB"), "task1", "forbidden", ""},
        {"token claiming a team the user is not in", token("carl", "teamA"), "teamdoc", "forbidden", ""},
        {"team document without a space", token("ada", "teamA"), "teamdoc", "granted", "doc"},
        {"team document, other team", token("carl", "teamB"), "teamdoc", "forbidden", ""},
        {"space document, outsider", token("ada", "teamA"), "spacedoc", "forbidden", ""},
        {"space document, member", token("bob", "teamA"), "spacedoc", "granted", "doc"},
        {"deleted task", token("bob", "teamA"), "gone", "not_found", ""},
        {"unknown room", token("bob", "teamA"), "nothing", "not_found", ""},
        {"room name outside the alphabet", token("bob", "teamA"), "../x", "not_found", ""},
        {"temp for anyone signed in", token("carl", "teamB"), "temp", "granted", "temp"},
        {"expired token", token("bob", "teamA", -5), "task1", "unauthenticated", ""},
        {"forged token", token("bob", "teamA") + "x", "temp", "unauthenticated", ""},
        {"no token", "", "temp", "unauthenticated", ""},
    };
    for (const auto& c : cases) {
        auto reply = call("authorize", {{"token", c.token}, {"room", c.room}});
        // A denial is an ordinary answer with status 200; the verdict is in `access`. The 401
        // status is kept for callers without the secret.
        ASSERT_EQ(reply.status, 200U) << c.name;
        EXPECT_EQ(reply.body["access"], c.access) << c.name;
        if (c.access == "granted") {
            EXPECT_EQ(reply.body["kind"], c.kind) << c.name;
        } else {
            // The user's id is given only with a grant, so a denied caller does not learn whom the
            // token stands for.
            EXPECT_FALSE(reply.body.contains("userId")) << c.name;
        }
    }
}

// A task and a document may hold the same id (records made before ids were checked across
// kinds). Each is reached only through a room of its own kind; the bare id reaches neither.
TEST_F(CollabInternalApiTest, RoomsAreNamedByKindSoASharedIdNeverReachesTheOtherRecord) {
    // The document belongs to team A and the task of the same id to S2 in team B, so a mix-up of
    // the two would cross from one team to the other.
    sql("INSERT INTO docs (id, team_id, project_id, title, created_at, updated_at) VALUES ('shared', 'teamA', NULL, 'D', 'now', 'now')");
    sql("INSERT INTO tasks (id, project_id, name, created_at, updated_at) VALUES ('shared', 's2', 'Carl''s', 'now', 'now')");
    ASSERT_EQ(call("append", {{"room", "doc:shared"}, {"updates", {b64("team A's words")}}}).status, 200U);

    struct Case {
        const char* name;
        std::string token;
        std::string room;
        std::string access;
        std::string granted_room;
    };
    // A bare id works as long as one record holds it: "task1" is granted as "task:task1". "shared"
    // is held by two records, so it names neither, even for someone who may open one of them. A
    // named kind must match the record, so "task:teamdoc" is not found although the document
    // exists.
    const Case cases[] = {
        {"the document's team, by kind", token("ada", "teamA"), "doc:shared", "granted", "doc:shared"},
        {"the task's team, by kind", token("carl", "teamB"), "task:shared", "granted", "task:shared"},
        {"the task's team asking for the document", token("carl", "teamB"), "doc:shared", "forbidden", ""},
        {"the document's team asking for the task", token("ada", "teamA"), "task:shared", "forbidden", ""},
        {"the bare id, task's team", token("carl", "teamB"), "shared", "not_found", ""},
        {"the bare id, document's team", token("ada", "teamA"), "shared", "not_found", ""},
        {"a document named as a task", token("ada", "teamA"), "task:teamdoc", "not_found", ""},
        {"a task named as a document", token("bob", "teamA"), "doc:task1", "not_found", ""},
        {"a bare id held by one record", token("bob", "teamA"), "task1", "granted", "task:task1"},
        {"a bare document id", token("ada", "teamA"), "teamdoc", "granted", "doc:teamdoc"},
        {"an unknown kind", token("bob", "teamA"), "note:task1", "not_found", ""},
        {"a kind without an id", token("bob", "teamA"), "task:", "not_found", ""},
        {"temp with a kind", token("bob", "teamA"), "task:temp", "not_found", ""},
    };
    for (const auto& c : cases) {
        auto reply = call("authorize", {{"token", c.token}, {"room", c.room}});
        ASSERT_EQ(reply.status, 200U) << c.name;
        EXPECT_EQ(reply.body["access"], c.access) << c.name;
        if (c.access == "granted") {
            // The answer carries the full name with its kind even if the caller gave a bare id, so
            // both spellings lead to the same room.
            EXPECT_EQ(reply.body["room"], c.granted_room) << c.name;
        }
    }

    // The task's room holds nothing of the document's, and writing to it leaves the document be.
    auto task_room = call("load", {{"room", "task:shared"}});
    ASSERT_EQ(task_room.status, 200U);
    EXPECT_EQ(task_room.body["room"], "task:shared");
    EXPECT_TRUE(task_room.body["updates"].empty());
    ASSERT_EQ(call("append", {{"room", "task:shared"}, {"updates", {b64("team B's words")}}}).status, 200U);
    // Read again after the write to the task's room: still one update, with its old content.
    auto doc_room = call("load", {{"room", "doc:shared"}});
    ASSERT_EQ(doc_room.body["updates"].size(), 1U);
    EXPECT_EQ(unb64(doc_room.body["updates"][0]["update"]), "team A's words");
    EXPECT_EQ(call("load", {{"room", "shared"}}).status, 404U) << "the bare id names no room";
    EXPECT_EQ(call("load", {{"room", "task:teamdoc"}}).status, 404U);
}

TEST_F(CollabInternalApiTest, AppendedUpdatesLoadInOrderAndCompactionKeepsLaterOnes) {
    // The length is given because a string made from the literal alone would end at the first zero
    // byte.
    std::string one("\x01\x00\xff\x00", 4);  // bytes that are not text, zeros included
    std::string two = "second";
    auto appended = call("append", {{"room", "task1"}, {"updates", {b64(one), b64(two)}}});
    ASSERT_EQ(appended.status, 200U) << appended.body;
    // The number returned is that of the last update in the batch, as the check against the second
    // loaded update shows. It can therefore be handed to a compaction to mean everything up to
    // here.
    auto first_batch = appended.body["seq"].get<std::int64_t>();

    auto loaded = call("load", {{"room", "task1"}});
    ASSERT_EQ(loaded.status, 200U);
    EXPECT_TRUE(loaded.body["snapshot"].is_null());
    ASSERT_EQ(loaded.body["updates"].size(), 2U);
    EXPECT_EQ(unb64(loaded.body["updates"][0]["update"]), one);
    EXPECT_EQ(unb64(loaded.body["updates"][1]["update"]), two);
    EXPECT_EQ(loaded.body["updates"][1]["seq"], first_batch);

    // Compaction folds what it saw; an update appended meanwhile survives it.
    auto third = call("append", {{"room", "task1"}, {"updates", {b64("third")}}});
    // The snapshot stands for the first two updates. These are dropped from the log, and "third",
    // with a higher number, is kept to be applied on top.
    ASSERT_EQ(call("compact", {{"room", "task1"}, {"state", b64("snapshot-1")}, {"throughSeq", first_batch}}).status, 200U);
    loaded = call("load", {{"room", "task1"}});
    EXPECT_EQ(unb64(loaded.body["snapshot"]), "snapshot-1");
    EXPECT_EQ(loaded.body["throughSeq"], first_batch);
    ASSERT_EQ(loaded.body["updates"].size(), 1U);
    EXPECT_EQ(unb64(loaded.body["updates"][0]["update"]), "third");
    // A room with a snapshot offers no seed, so the old content is not put in a second time.
    EXPECT_TRUE(loaded.body["seed"].is_null());

    // A slower, older compaction arriving late never replaces the newer snapshot.
    ASSERT_EQ(call("compact", {{"room", "task1"}, {"state", b64("snapshot-2")}, {"throughSeq", third.body["seq"]}}).status, 200U);
    // Answered with 200 though it changes nothing, so a caller who comes late need not treat it as
    // an error.
    ASSERT_EQ(call("compact", {{"room", "task1"}, {"state", b64("stale")}, {"throughSeq", first_batch}}).status, 200U);
    loaded = call("load", {{"room", "task1"}});
    EXPECT_EQ(unb64(loaded.body["snapshot"]), "snapshot-2");
    EXPECT_TRUE(loaded.body["updates"].empty());

    // Rooms are kept apart.
    EXPECT_TRUE(call("load", {{"room", "teamdoc"}}).body["updates"].empty());
}

TEST_F(CollabInternalApiTest, ASnapshotSentInPartsIsStoredOnlyWhenEveryPartIsIn) {
    auto appended = call("append", {{"room", "doc:teamdoc"}, {"updates", {b64("u1"), b64("u2")}}});
    const auto through = appended.body["seq"].get<std::int64_t>();
    // The first part holds a zero byte and the last a byte that is not text, so joining them as
    // plain C strings would lose content.
    const std::string parts[] = {std::string("\x00\x01", 2), "middle", std::string("\xff", 1)};
    // Parts may arrive in any order and again; a missing one stores nothing.
    for (int index : {2, 0}) {
        ASSERT_EQ(call("compact-part", {{"room", "doc:teamdoc"}, {"upload", "up-1"}, {"index", index}, {"data", b64(parts[index])}}).status, 200U);
    }
    // Claims three parts while index 1 has not been sent. The whole compaction is refused, and
    // neither the snapshot nor the log may change.
    EXPECT_EQ(call("compact", {{"room", "doc:teamdoc"}, {"upload", "up-1"}, {"parts", 3}, {"throughSeq", through}}).status, 400U);
    auto loaded = call("load", {{"room", "doc:teamdoc"}});
    EXPECT_TRUE(loaded.body["snapshot"].is_null());
    EXPECT_EQ(loaded.body["updates"].size(), 2U) << "a compaction that failed changed nothing";

    // Index 1 is sent twice, and the later data must replace the earlier: were "stale" kept, the
    // joined snapshot below would not match.
    ASSERT_EQ(call("compact-part", {{"room", "doc:teamdoc"}, {"upload", "up-1"}, {"index", 1}, {"data", b64("stale")}}).status, 200U);
    ASSERT_EQ(call("compact-part", {{"room", "doc:teamdoc"}, {"upload", "up-1"}, {"index", 1}, {"data", b64(parts[1])}}).status, 200U);
    // Another room cannot take the upload's parts.
    EXPECT_EQ(call("compact", {{"room", "task:task1"}, {"upload", "up-1"}, {"parts", 3}, {"throughSeq", 0}}).status, 400U);
    ASSERT_EQ(call("compact", {{"room", "doc:teamdoc"}, {"upload", "up-1"}, {"parts", 3}, {"throughSeq", through}}).status, 200U);
    loaded = call("load", {{"room", "doc:teamdoc"}});
    // Joined by index, not by arrival, which was 2, 0, 1.
    EXPECT_EQ(unb64(loaded.body["snapshot"]), parts[0] + parts[1] + parts[2]);
    EXPECT_TRUE(loaded.body["updates"].empty());
    auto db = store_->connection();
    auto staged = (*db)->prepare("SELECT COUNT(*) FROM collab_snapshot_parts");
    ASSERT_TRUE(staged && staged->step());
    EXPECT_EQ(staged->integer(0), 0) << "the staged parts went with the compaction";

    struct Case {
        const char* name;
        json body;
    };
    // Each row has one thing wrong in an otherwise usable part, and the room exists in all of
    // them, so 400 is about the input. An unknown room is checked separately below and gives 404.
    const Case refused[] = {
        {"no upload id", {{"room", "doc:teamdoc"}, {"index", 0}, {"data", b64("x")}}},
        {"upload id outside the alphabet", {{"room", "doc:teamdoc"}, {"upload", "../x"}, {"index", 0}, {"data", b64("x")}}},
        {"negative index", {{"room", "doc:teamdoc"}, {"upload", "u"}, {"index", -1}, {"data", b64("x")}}},
        {"data not base64", {{"room", "doc:teamdoc"}, {"upload", "u"}, {"index", 0}, {"data", "%%"}}},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(call("compact-part", c.body).status, 400U) << c.name;
    }
    EXPECT_EQ(call("compact-part", {{"room", "doc:nothing"}, {"upload", "u"}, {"index", 0}, {"data", b64("x")}}).status, 404U);
    // A snapshot of no parts is refused, so an empty upload cannot replace a document's state.
    EXPECT_EQ(call("compact", {{"room", "doc:teamdoc"}, {"upload", "u"}, {"parts", 0}, {"throughSeq", 0}}).status, 400U);
}

TEST_F(CollabInternalApiTest, RoomCallsRefuseTempUnknownRoomsAndBadInput) {
    struct Case {
        const char* name;
        const char* call;
        json body;
        unsigned status;
    };
    // The statuses are split by cause: 400 when the request itself cannot be used, 404 when the
    // room or the call does not exist. "temp" is a room that authorize grants, but it has no
    // record to store under, so loading and appending are refused as bad requests.
    const Case cases[] = {
        {"load temp", "load", {{"room", "temp"}}, 400},
        {"append temp", "append", {{"room", "temp"}, {"updates", {b64("x")}}}, 400},
        {"load unknown", "load", {{"room", "nothing"}}, 404},
        {"append unknown", "append", {{"room", "nothing"}, {"updates", {b64("x")}}}, 404},
        {"append not base64", "append", {{"room", "task1"}, {"updates", {"%%%"}}}, 400},
        {"append nothing", "append", {{"room", "task1"}, {"updates", json::array()}}, 400},
        {"compact without seq", "compact", {{"room", "task1"}, {"state", b64("x")}}, 400},
        {"derived unknown", "derived", {{"room", "nothing"}, {"description", "[]"}, {"preview", ""}}, 404},
        {"unknown call", "drop", {{"room", "task1"}}, 404},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call(c.call, c.body).status, c.status) << c.name;
    }
    // The refused appends to task1 left nothing in its log.
    EXPECT_TRUE(call("load", {{"room", "task1"}}).body["updates"].empty());
}

TEST_F(CollabInternalApiTest, SeedsFromTheTaskStateOrTheDocumentTextOnceOnly) {
    // The length is given so that the zero bytes, the last one included, are part of the state.
    std::string state("\x01\x01\x9a\x05\x00", 5);
    // Base64 holds no quotes, so the encoded state can be written into the SQL text as it is.
    sql("UPDATE tasks SET yjs_state = '" + b64(state) + "' WHERE id = 'task1'");
    sql("UPDATE docs SET description = '[{\"type\":\"paragraph\"}]' WHERE id = 'teamdoc'");
    sql("UPDATE docs SET description = 'just words' WHERE id = 'spacedoc'");

    auto task = call("load", {{"room", "task1"}}).body;
    // The form tells the caller how to read the data: "yjs" for a task's stored binary state,
    // "blocks" for a description that is a JSON list of blocks, and "text" for any other words,
    // which are passed on unchanged.
    EXPECT_EQ(task["seed"]["form"], "yjs");
    EXPECT_EQ(unb64(task["seed"]["data"]), state);
    EXPECT_EQ(call("load", {{"room", "teamdoc"}}).body["seed"]["form"], "blocks");
    auto text = call("load", {{"room", "spacedoc"}}).body["seed"];
    EXPECT_EQ(text["form"], "text");
    EXPECT_EQ(text["data"], "just words");

    // Whoever seeds first wins. A second caller gets `stored` false with a normal answer and
    // should load the room to find the state that counts, here still the first one.
    EXPECT_EQ(call("seed", {{"room", "task1"}, {"state", b64(state)}}).body["stored"], true);
    EXPECT_EQ(call("seed", {{"room", "task1"}, {"state", b64("other")}}).body["stored"], false) << "seeded once only";
    task = call("load", {{"room", "task1"}}).body;
    EXPECT_TRUE(task["seed"].is_null()) << "a room with stored state is never seeded again";
    EXPECT_EQ(unb64(task["snapshot"]), state);

    // A room that already has logged updates is not seeded either.
    call("append", {{"room", "teamdoc"}, {"updates", {b64("typed")}}});
    EXPECT_TRUE(call("load", {{"room", "teamdoc"}}).body["seed"].is_null());
    // Storing this seed would have set old content beside an update that was already typed.
    EXPECT_EQ(call("seed", {{"room", "teamdoc"}, {"state", b64("seed")}}).body["stored"], false);
}

TEST_F(CollabInternalApiTest, DerivedFieldsAreWrittenAndPublishedToTheRecordsAudience) {
    auto docs = std::make_shared<Recorder>();
    // Added before the call, so the recorder sees what the call publishes.
    workspace_.bus->add("subDoc", docs);
    auto reply = call("derived", {{"room", "spacedoc"}, {"description", R"([{"type":"paragraph"}])"}, {"preview", "Hello"}});
    ASSERT_EQ(reply.status, 200U);
    EXPECT_EQ(reply.body["written"], true);
    workspace_.bus->flush();  // the bus delivers on its own thread
    ASSERT_EQ(docs->records.size(), 1U);
    const auto& record = docs->records[0];
    EXPECT_EQ(record["id"], "spacedoc");
    EXPECT_EQ(record["preview"], "Hello");
    EXPECT_EQ(record["description"], R"([{"type":"paragraph"}])");
    // The record was set up with the literal text 'now', so any other value shows that the time
    // was written anew.
    EXPECT_NE(record["updatedAt"], "now");
    EXPECT_EQ(record["_team"], "teamA");
    // Bob alone qualifies: Ada is in the team but not in S1, and Ivy's invitation is still open.
    EXPECT_EQ(record["_audience"], json::array({"bob"})) << "space members only, not the invited one";

    auto tasks = std::make_shared<Recorder>();
    workspace_.bus->add("subTask", tasks);
    EXPECT_EQ(call("derived", {{"room", "task1"}, {"description", "[]"}, {"preview", "P"}}).body["written"], true);
    workspace_.bus->flush();
    ASSERT_EQ(tasks->records.size(), 1U);
    EXPECT_EQ(tasks->records[0]["id"], "task1");
    EXPECT_EQ(tasks->records[0]["preview"], "P");
    // Task records name their team under `_teamId`, while the document record above uses `_team`.
    EXPECT_EQ(tasks->records[0]["_teamId"], "teamA");

    // A deleted record is left alone and nothing is published.
    EXPECT_EQ(call("derived", {{"room", "gone"}, {"description", "[]"}, {"preview", "x"}}).body["written"], false);
    // Without this wait, a record published by mistake could arrive after the count below and go
    // unnoticed.
    workspace_.bus->flush();
    EXPECT_EQ(tasks->records.size(), 1U);
    auto db = store_->connection();
    auto q = (*db)->prepare("SELECT preview FROM tasks WHERE id = 'gone'");
    ASSERT_TRUE(q && q->step());
    // The preview was never set for this task, so a null shows that the refused write did not
    // reach the row.
    EXPECT_TRUE(q->is_null(0));
}

}  // namespace
