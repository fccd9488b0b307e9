#pragma once
// A small schema of tasks and users, and an engine over it with resolvers that serve a fixed
// set of records, shared by the engine's tests.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "graphql/engine.h"

namespace qv::graphql::testing {

inline constexpr const char* kTestSchema = R"(
"Test schema"
schema { query: Query mutation: Mutation subscription: Subscription }
scalar DateTime
enum Priority { LOW NORMAL HIGH URGENT OLD @deprecated(reason: "gone") }
interface Node { id: ID! }
type User implements Node { id: ID! name: String email: String }
type Task implements Node {
  id: ID!
  name: String!
  done: Boolean
  priority: Priority
  deadline: DateTime
  estimate: Float
  position: Int
  tags: [String!]
  owner: User
  assignees: [User!]!
  unread: Int
  meta: JSON
  state: Uint8Array
  subtasks(first: Int): [Task!]
}
union SearchResult = Task | User
input LengthInput { minutes: Int hours: Int }
input TaskInput {
  name: String!
  priority: Priority = NORMAL
  length: LengthInput
  tags: [String!]
}
type Wall { id: ID! title: String }
type Query {
  me: User
  getTask(id: ID!): Task
  getTasks(first: Int, skip: Int, name: String): [Task!]!
  getWall(id: ID!): Wall!
  search(text: String!): [SearchResult!]!
  node(id: ID!): Node
  echo(value: JSON, when: DateTime, bytes: Uint8Array, ids: [ID!], input: TaskInput,
       p: Priority, n: Int, f: Float, b: Boolean, s: String, big: [[Int!]]): JSON
  strict: String!
  fails: String
  list(limit: Int, take: Int): [Int]
}
type Mutation {
  setTask(input: TaskInput!): Task
  refreshToken: String
}
type Subscription {
  subTask(team: ID!): Task
  subUser: User
}
)";

std::shared_ptr<const Schema> test_schema();
// Records: users u1, u2; tasks t1 (owner u1, assignees u1,u2), t2 (no owner), t3 (name null:
// broken on purpose).
const nlohmann::json& test_records();
// Resolvers over test_records(): Query.getTask/getTasks/me/search/node/echo/strict/fails/list,
// getWall (always null), Mutation.setTask/refreshToken, Task.unread (per viewer),
// Subscription.subTask (skips events of other teams).
Resolvers test_resolvers();
std::unique_ptr<Engine> test_engine(Limits limits = {});

// Runs one request and returns the parsed response, keys in the order written.
nlohmann::ordered_json run(const Engine& engine, const std::string& query,
                   const nlohmann::json& variables = nlohmann::json::object(),
                   const RequestContext& ctx = {});

}  // namespace qv::graphql::testing
