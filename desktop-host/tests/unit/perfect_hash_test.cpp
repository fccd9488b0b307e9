/*
 * Checks that build_perfect_hash gives distinct paths distinct slots and that the lookup functions
 * arrive at the same slots without seeing the path list. The generated paths imitate a web build
 * in several sizes.
 */
#include <gtest/gtest.h>

#include <set>

#include "context/asset_hash.h"
#include "tools/perfect_hash.h"

namespace qv::host::assets {
namespace {

// Starts with four fixed paths, then adds chunk and map pairs whose number grows by 7919, so none
// repeats. A count below four skips the loop and the resize cuts the list: a count of 1 leaves
// "/index.html".
std::vector<std::string> build_like_paths(std::size_t count) {
    std::vector<std::string> paths = {"/index.html", "/privacy/index.html", "/sw.js", "/.well-known/assetlinks.json"};
    for (std::size_t i = 0; paths.size() < count; ++i) {
        const std::string hash = std::to_string(10000000 + i * 7919);
        paths.push_back("/assets/chunk-" + hash + ".js");
        if (paths.size() < count) paths.push_back("/assets/chunk-" + hash + ".js.map");
    }
    paths.resize(count);
    return paths;
}

TEST(PerfectHash, EveryPathGetsItsOwnSlotAtTheSizeOfTheRealBuildAndBeyond) {
    for (std::size_t count : {std::size_t{1}, std::size_t{3}, std::size_t{637}, std::size_t{3000}}) {
        const auto paths = build_like_paths(count);
        auto hash = build_perfect_hash(paths);
        ASSERT_TRUE(hash.ok()) << count;
        EXPECT_EQ(hash->displacements.size(), bucket_count(count));
        std::set<std::size_t> slots;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            // The lookup side recomputes the slot from the path alone.
            const PathHash h = hash_path(paths[i], hash->key);
            const std::size_t slot = slot_of(h, hash->displacements[bucket_of(h, hash->displacements.size())], count);
            EXPECT_EQ(slot, hash->slot_of_path[i]);
            slots.insert(slot);
        }
        // The set drops repeats, so a full-sized set means no two paths collided.
        EXPECT_EQ(slots.size(), count);
    }
    EXPECT_EQ(bucket_count(637), 128u);
}

TEST(PerfectHash, IsDeterministicAndRejectsDuplicates) {
    const auto paths = build_like_paths(200);
    auto first = build_perfect_hash(paths);
    auto second = build_perfect_hash(paths);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first->key, second->key);
    EXPECT_EQ(first->slot_of_path, second->slot_of_path);
    // Equal paths hash alike under any key, so no displacement could separate them.
    EXPECT_FALSE(build_perfect_hash({"/a", "/b", "/a"}).ok());
}

}  // namespace
}  // namespace qv::host::assets
