#pragma once
// Build-time construction of the asset table's perfect hash (see context/asset_hash.h): a key
// and one displacement pair per bucket such that every path gets a slot of its own.

#include <cstdint>
#include <string>
#include <vector>

#include "context/asset_hash.h"
#include "qv/result.h"

namespace qv::host::assets {

struct PerfectHash {
    std::uint64_t key = 0;
    std::vector<Displacement> displacements;  // one per bucket
    std::vector<std::size_t> slot_of_path;    // slot of paths[i]
};

// Deterministic: the same paths always give the same result. Paths must be distinct.
Result<PerfectHash> build_perfect_hash(const std::vector<std::string>& paths);

}  // namespace qv::host::assets
