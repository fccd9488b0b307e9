// No operation the schema accepts answers a silent null: a root query or mutation of a feature
// not built yet answers a typed "not available yet" error, which the client can tell apart.
#include <gtest/gtest.h>

#include "app/resolver_registry.h"
#include "app/workspace.h"
#include "graphql/schema.h"
#include "support/live_server.h"

namespace {

// Checks root operations from two sides. The first test needs no server: it registers the
// resolvers with default settings and looks up each root field of the embedded schema. The second
// sends operations to a running server and checks the error that a client receives.
TEST(UnbuiltFields, EveryRootQueryAndMutationHasAResolver) {
    auto schema = qv::graphql::Schema::from_sdl(std::string(qv::embedded::schema_sdl()));
    ASSERT_TRUE(schema) << schema.error();
    qv::graphql::Resolvers resolvers(schema.value());
    ASSERT_TRUE(qv::app::register_resolvers(resolvers, qv::Settings{}));
    // Names are collected instead of failing at the first one, so a single run reports every field
    // that lacks a resolver.
    std::vector<std::string> silent;
    for (const auto* root : {(*schema)->query_type(), (*schema)->mutation_type()}) {
        ASSERT_NE(root, nullptr);
        for (const auto& field : root->fields) {
            if (resolvers.find(field) == nullptr) silent.emplace_back(field.name);
        }
    }
    EXPECT_EQ(silent, std::vector<std::string>{});
}

class UnbuiltFieldsServerTest : public qv::testing::LiveServerTest {};

// Having a resolver is not enough: these operations must also answer with the agreed message and
// code.
TEST_F(UnbuiltFieldsServerTest, AnUnbuiltOperationAnswersATypedError) {
    auto ann = person("ann@example.com");
    const std::vector<std::pair<const char*, std::string>> cases{
        {"a start-up query", "{getVideocalls{id}}"},
        {"a mutation", "mutation{setEvent(title:\"Standup\",description:\"\",startDate:\"2026-12-18T09:00:00.000Z\","
                       "endDate:\"2026-12-18T09:15:00.000Z\",type:\"meeting\",recurring:\"none\"){id}}"},
    };
    for (const auto& [what, document] : cases) {
        auto answer = gql(&ann, document);
        ASSERT_TRUE(answer.body.contains("errors")) << what << ": " << answer.body.dump();
        EXPECT_EQ(answer.error(), qv::app::kNotAvailableYet) << what;
        // The code lets a client recognise this case without comparing message text.
        EXPECT_EQ(answer.body["errors"][0]["extensions"]["code"], qv::app::kNotAvailableCode) << what;
    }
}

}  // namespace
