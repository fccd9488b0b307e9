/*
 * Gathers the resolvers of every domain into one registry, then walks the schema's query and
 * mutation roots and gives each field still without a resolver one that returns an error. The
 * order matters: the second pass can only recognise gaps after the domains have registered.
 */
#include "app/resolver_registry.h"

#include "accounts/resolver_support.h"
#include "chats/chats.h"
#include "docs/docs.h"
#include "files/files.h"
#include "spaces/spaces.h"
#include "tasks/tasks.h"
#include "trash/trash.h"

namespace qv::app {
namespace {

Status answer_unbuilt(graphql::Resolvers& resolvers, const graphql::TypeDef* root, bool mutation) {
    // The schema may lack this root type, which leaves nothing to fill.
    if (root == nullptr) return ok_status();
    for (const auto& field : root->fields) {
        // A domain's own resolver is left in place.
        if (resolvers.find(field) != nullptr) continue;
        auto unavailable = [](const graphql::ResolveParams&) {
            return graphql::FieldValue::error(kNotAvailableYet, {{"code", kNotAvailableCode}});
        };
        auto set = mutation ? resolvers.mutation(field.name, unavailable) : resolvers.query(field.name, unavailable);
        if (!set) return set;
    }
    return ok_status();
}

}  // namespace

Status register_resolvers(graphql::Resolvers& resolvers, const Settings& settings) {
    // Domains register their resolvers here as they are built.
    for (auto registered :
         {accounts::register_session_resolvers(resolvers), accounts::register_user_resolvers(resolvers),
          accounts::register_team_resolvers(resolvers), spaces::register_space_resolvers(resolvers),
          tasks::register_task_resolvers(resolvers), docs::register_doc_resolvers(resolvers, settings),
          trash::register_trash_resolvers(resolvers), files::register_file_resolvers(resolvers, settings),
          chats::register_chat_resolvers(resolvers)}) {
        // The braced list has already run every registration, left to right, before the loop
        // starts. A failure therefore does not prevent later ones; it only decides which error is
        // returned.
        if (!registered) return registered;
    }
    const auto& schema = resolvers.schema();
    if (auto s = answer_unbuilt(resolvers, schema.query_type(), false); !s) return s;
    return answer_unbuilt(resolvers, schema.mutation_type(), true);
}

}  // namespace qv::app
