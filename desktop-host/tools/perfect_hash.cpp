/*
 * Builds a table in which n paths fill n slots, one path each. Paths are grouped into buckets by
 * their hash, and each bucket then searches for a displacement pair that moves its members onto
 * free slots together. When a bucket finds no pair, the attempt is dropped and the whole placement
 * starts again under a new key, up to 1000 times.
 */
#include "perfect_hash.h"

#include <algorithm>
#include <numeric>

namespace qv::host::assets {
namespace {

// Places buckets largest first; false when some bucket fits nowhere with this key.
bool place(const std::vector<std::string>& paths, std::uint64_t key, PerfectHash& out) {
    const std::size_t n = paths.size();
    const std::size_t buckets = bucket_count(n);
    std::vector<PathHash> hashes;
    std::vector<std::vector<std::size_t>> members(buckets);
    for (std::size_t i = 0; i < n; ++i) {
        hashes.push_back(hash_path(paths[i], key));
        members[bucket_of(hashes.back(), buckets)].push_back(i);
    }
    std::vector<std::size_t> order(buckets);
    std::iota(order.begin(), order.end(), 0);
    // A large bucket needs several free slots at once, so it goes while the table is still mostly
    // empty. The stable sort keeps equal buckets in index order, so the outcome can be repeated.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return members[a].size() > members[b].size(); });

    out.key = key;
    out.displacements.assign(buckets, Displacement{0, 0});
    out.slot_of_path.assign(n, 0);
    std::vector<bool> taken(n, false);
    std::vector<std::size_t> slots;
    for (std::size_t bucket : order) {
        if (members[bucket].empty()) continue;
        bool placed = false;
        for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
            for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
                const Displacement d{d1, d2};
                slots.clear();
                bool fits = true;
                for (std::size_t member : members[bucket]) {
                    const std::size_t slot = slot_of(hashes[member], d, n);
                    // taken changes only once the whole bucket fits, so a clash inside the bucket
                    // has to be found in slots. A failed pair then leaves nothing to undo.
                    if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) {
                        fits = false;
                        break;
                    }
                    slots.push_back(slot);
                }
                if (!fits) continue;
                for (std::size_t i = 0; i < slots.size(); ++i) {
                    taken[slots[i]] = true;
                    out.slot_of_path[members[bucket][i]] = slots[i];
                }
                out.displacements[bucket] = d;
                placed = true;
            }
        }
        if (!placed) return false;
    }
    return true;
}

}  // namespace

Result<PerfectHash> build_perfect_hash(const std::vector<std::string>& paths) {
    std::vector<std::string> sorted = paths;
    std::sort(sorted.begin(), sorted.end());
    // Equal paths hash alike under any key, so no displacement could part them.
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return Error{"duplicate path"};

    // The first key depends on the paths only, so a rebuild of the same folder is identical.
    std::uint64_t key = 0;
    // Sorting makes the key ignore input order; slot_of_path still follows the caller's.
    for (const auto& path : sorted) key = mix64(key ^ hash_path(path, 0).g);
    PerfectHash result;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (place(paths, key, result)) return result;
        key = mix64(key + 1);
    }
    return Error{"no perfect hash found for " + std::to_string(paths.size()) + " paths"};
}

}  // namespace qv::host::assets
