// libFuzzer target: any bytes through the request parser, the document parser, validation
// and (when valid) execution against a small schema, and through the schema parser. Finds
// crashes, leaks, undefined behaviour and runaway recursion; see src/graphql/CMakeLists.txt.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "graphql/engine.h"
#include "graphql/parser.h"

namespace {

// The types cover the shapes that validation and execution branch on: an enum, an interface, a
// union, an input type that nests itself and carries a default, and list and non-null wrappers.
// Task.subtasks returns Task again, so a query can nest through it repeatedly.
constexpr const char* kSchema = R"(
enum Priority { LOW HIGH }
interface Node { id: ID! }
type User implements Node { id: ID! name: String }
type Task implements Node {
  id: ID! name: String! priority: Priority tags: [String!] owner: User
  subtasks(first: Int): [Task!] meta: JSON when: DateTime state: Uint8Array
}
union Result = Task | User
input Filter { name: String priority: Priority = LOW ids: [ID!] nested: Filter }
type Query {
  task(id: ID!): Task
  tasks(first: Int, filter: Filter): [Task!]!
  search(text: String): [Result!]!
  node(id: ID!): Node
}
type Mutation { setTask(name: String!, filter: Filter): Task }
type Subscription { subTask(team: ID!): Task }
)";

// Built on the first call and kept for the life of the process, so later inputs pay only for their
// own parsing and execution.
const qv::graphql::Engine& engine() {
    static const qv::graphql::Engine* e = [] {
        auto schema = qv::graphql::Schema::from_sdl(kSchema);
        qv::graphql::Resolvers r(*schema);
        // Static because the resolvers lend it out with borrow instead of copying it, so it must
        // outlive the requests. The subtask's null name breaks String!, so selecting subtasks {
        // name } exercises the error path in which the null spreads up to the nullable subtasks
        // field.
        static const nlohmann::json task = nlohmann::json::parse(
            R"({"id":"t1","name":"n","priority":"LOW","tags":["a"],"owner":{"id":"u"},
                "subtasks":[{"id":"t2","name":null}],"meta":{"x":[1]},"__typename":"Task"})");
        auto one = [](const qv::graphql::ResolveParams&) {
            return qv::graphql::FieldValue::borrow(task);
        };
        (void)r.query("task", one);
        (void)r.query("node", one);
        (void)r.query("tasks", [](const qv::graphql::ResolveParams&) {
            return qv::graphql::FieldValue::list({qv::graphql::FieldValue::borrow(task)});
        });
        (void)r.query("search", [](const qv::graphql::ResolveParams&) {
            return qv::graphql::FieldValue::list({qv::graphql::FieldValue::borrow(task)});
        });
        qv::graphql::Limits limits;
        // Lets queries for __schema and __type run as well, instead of ending at the limit.
        limits.allow_introspection = true;
        return new qv::graphql::Engine(std::move(r), limits, 0);
    }();
    return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The resolvers above ignore their parameters, so a context without viewer or services is
    // enough.
    const qv::graphql::RequestContext ctx;
    // As a whole HTTP body, and as the query text of a request.
    (void)engine().handle_http(text, ctx);
    // Here the bytes are the document itself, so inputs that are not a JSON body still reach the
    // document parser.
    auto prepared = engine().prepare(text, "", nlohmann::json::object());
    if (prepared) {
        (void)engine().execute(*prepared, ctx);
        // A subscription also takes the event path, with a payload that has none of the selected
        // fields.
        if (prepared->type() == qv::graphql::OperationType::Subscription) {
            (void)engine().execute_event(*prepared, nlohmann::json::object(), ctx);
        }
    }
    (void)qv::graphql::parse_schema_definition(std::string(text), qv::graphql::Limits{});
    return 0;
}
