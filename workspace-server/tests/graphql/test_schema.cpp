/*
 * Supplies the fixture that the GraphQL tests run against: a schema, a small set of JSON records
 * and resolvers that connect the two. The schema and the records are built once and shared,
 * whereas test_engine() makes a new engine on each call. Resolvers hand out references into the
 * records where they can and build owned values otherwise, so the records have to stay unchanged
 * and outlive the engines. run() sends a query through the HTTP entry point and parses the reply.
 */
#include "test_schema.h"

#include <stdexcept>

namespace qv::graphql::testing {

using json = nlohmann::json;

std::shared_ptr<const Schema> test_schema() {
    // Initialized on the first call and reused afterwards. If the schema text does not load, the
    // lambda throws and the static stays uninitialized, so a later call tries again and reports
    // the same problem.
    static std::shared_ptr<const Schema> schema = [] {
        auto s = Schema::from_sdl(kTestSchema);
        if (!s) {
            throw std::runtime_error(s.error());
        }
        return *s;
    }();
    return schema;
}

const json& test_records() {
    // Static because resolvers borrow from it beyond this call. The records are uneven: t3 has a
    // null name and t1 alone has "unread_by", so code that reads them must allow for missing keys,
    // as operator[] on const JSON does not.
    static const json records = json::parse(R"({
      "users": [
        {"id": "u1", "name": "Ada", "email": "ada@example.com", "__typename": "User"},
        {"id": "u2", "name": "Bob", "email": null, "__typename": "User"}
      ],
      "tasks": [
        {"id": "t1", "name": "Write", "done": false, "priority": "HIGH",
         "deadline": "2024-05-01T09:30:00.000Z", "estimate": 1.5, "position": 3,
         "tags": ["a", "b"], "owner": {"id": "u1", "name": "Ada"},
         "assignees": [{"id": "u1", "name": "Ada"}, {"id": "u2", "name": "Bob"}],
         "unread_by": {"u1": 4, "u2": 0}, "meta": {"k": [1, 2]}, "state": "AQID",
         "team": "team1", "__typename": "Task"},
        {"id": "t2", "name": "Read", "done": true, "priority": "LOW", "tags": null,
         "owner": null, "assignees": [], "team": "team1", "__typename": "Task"},
        {"id": "t3", "name": null, "assignees": [], "team": "team2", "__typename": "Task"}
      ]
    })");
    return records;
}

namespace {

// Returns a pointer into `list`, valid as long as the list is, or null when no id matches. at()
// throws for a record that has no id.
const json* find_by_id(const json& list, const std::string& id) {
    for (const auto& r : list) {
        if (r.at("id") == id) {
            return &r;
        }
    }
    return nullptr;
}

// Turns a failed registration into an exception, so test_resolvers() cannot return a partly filled
// set.
void must(Status s) {
    if (!s) {
        throw std::runtime_error(s.error());
    }
}

}  // namespace

Resolvers test_resolvers() {
    Resolvers r(test_schema());
    // Refers to the static records, so the lambdas that capture it remain valid after this
    // function has returned.
    const json& db = test_records();
    must(r.query("me", [&db](const ResolveParams& p) {
        if (!p.viewer()) {
            return FieldValue::error("No access token", json{{"code", "UNAUTHENTICATED"}});
        }
        const json* u = find_by_id(db["users"], p.viewer()->user_id);
        return u ? FieldValue::borrow(*u) : FieldValue::null();
    }));
    must(r.query("getTask", [&db](const ResolveParams& p) {
        // A missing "id" argument would make at() throw; an id that matches nothing gives null,
        // not an error.
        const json* t = find_by_id(db["tasks"], p.args.at("id").get<std::string>());
        return t ? FieldValue::borrow(*t) : FieldValue::null();
    }));
    must(r.query("getTasks", [&db](const ResolveParams& p) {
        std::vector<FieldValue> items;
        const auto& tasks = db["tasks"];
        std::int64_t skip = p.args.value("skip", json(0)).get<std::int64_t>();
        // A null `first` is treated like an omitted one, and both give a page of 2. With skip 1
        // and no `first`, the loop takes t2 and t3 of the three tasks.
        std::int64_t first = p.args.contains("first") && !p.args["first"].is_null()
                                 ? p.args["first"].get<std::int64_t>()
                                 : 2;
        for (std::int64_t i = skip; i < static_cast<std::int64_t>(tasks.size()) &&
                                    static_cast<std::int64_t>(items.size()) < first;
             ++i) {
            items.push_back(FieldValue::borrow(tasks[static_cast<std::size_t>(i)]));
        }
        return FieldValue::list(std::move(items));
    }));
    must(r.query("getWall", [](const ResolveParams&) { return FieldValue::null(); }));
    must(r.query("search", [&db](const ResolveParams&) {
        // One Task and one User record in the same list, each with its own "__typename".
        return FieldValue::list({FieldValue::borrow(db["tasks"][0]), FieldValue::borrow(db["users"][1])});
    }));
    must(r.query("node", [&db](const ResolveParams& p) {
        std::string id = p.args.at("id").get<std::string>();
        // Tasks are searched first, then the special id "stray", then users. The "stray" object is
        // built on the spot and has to be owned, as no record stands behind it.
        if (const json* t = find_by_id(db["tasks"], id)) {
            return FieldValue::borrow(*t);
        }
        if (id == "stray") {
            return FieldValue::own(json{{"id", "stray"}, {"__typename", "Wall"}});
        }
        const json* u = find_by_id(db["users"], id);
        return u ? FieldValue::borrow(*u) : FieldValue::null();
    }));
    must(r.query("echo", [](const ResolveParams& p) { return FieldValue::own(p.args); }));
    must(r.query("strict", [](const ResolveParams&) { return FieldValue::null(); }));
    // The return type is spelled out because a body that only throws would be deduced as void.
    must(r.query("fails", [](const ResolveParams&) -> FieldValue {
        throw std::runtime_error("database path /secret/x.db locked");
    }));
    must(r.query("list", [](const ResolveParams&) { return FieldValue::own(json{1, 2, 3}); }));
    must(r.mutation("setTask", [](const ResolveParams& p) {
        // Copies the input before adding the id, since the arguments are not this resolver's to
        // change.
        json task = p.args.at("input");
        task["id"] = "new";
        return FieldValue::own(std::move(task));
    }));
    must(r.mutation("refreshToken", [](const ResolveParams&) {
        return FieldValue::error("Invalid refresh token");
    }));
    must(r.field("Task", "unread", [](const ResolveParams& p) {
        if (!p.viewer()) {
            return FieldValue::null();
        }
        // A task without "unread_by", such as t2, counts as 0, and so does a viewer who is not in
        // the map. Only a request without a viewer gives null.
        auto by = p.parent.find("unread_by");
        if (by == p.parent.end()) {
            return FieldValue::own(0);
        }
        return FieldValue::own(by->value(p.viewer()->user_id, 0));
    }));
    must(r.subscription("subTask", [](const ResolveParams& p) {
        // `parent` is the event here. It passes only if its team, the `team` argument and the
        // viewer's team are all equal; the viewer is tested first because it is dereferenced later
        // in the condition.
        if (!p.viewer() || p.parent.value("team", "") != p.args.at("team").get<std::string>() ||
            p.viewer()->team_id != p.args.at("team").get<std::string>()) {
            return FieldValue::skip();
        }
        return FieldValue::borrow(p.parent);
    }));
    return r;
}

std::unique_ptr<Engine> test_engine(Limits limits) {
    return std::make_unique<Engine>(test_resolvers(), limits);
}

// Passes through the full body text in both directions, so parsing and writing are exercised along
// with execution. The reply is read as ordered_json, which keeps the keys in the order they were
// written and lets a test check it.
nlohmann::ordered_json run(const Engine& engine, const std::string& query, const json& variables,
         const RequestContext& ctx) {
    json body = {{"query", query}, {"variables", variables}};
    Response r = engine.handle_http(body.dump(), ctx);
    return nlohmann::ordered_json::parse(r.body);
}

}  // namespace qv::graphql::testing
