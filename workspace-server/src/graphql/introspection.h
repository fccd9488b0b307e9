#pragma once
// Resolvers for __schema, __type and the introspection types, answered from a description of
// the schema built once. Whether a request may use them at all is a validation limit
// (Limits::allow_introspection); __typename is always available.

namespace qv::graphql {

class Resolvers;

void install_introspection(Resolvers& resolvers);

}  // namespace qv::graphql
