#pragma once
// The perfect-hash scheme of the embedded asset table. Shared, header-only, by the build-time
// generator (which searches a key and displacements) and the lookup at run time, so both always
// compute the same slot. A lookup is one hash of the path, one bucket read and one slot read.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv::host::assets {

struct Displacement {
    std::uint32_t d1;
    std::uint32_t d2;
};

struct PathHash {
    std::uint32_t g;   // picks the bucket
    std::uint32_t f1;  // scaled by the bucket's first displacement
    std::uint32_t f2;  // offset added to it
};

constexpr std::uint64_t mix64(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// Keyed FNV-1a over the bytes, then two rounds of a 64-bit finalizer to spread the bits.
constexpr PathHash hash_path(std::string_view path, std::uint64_t key) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ mix64(key);
    for (char c : path) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    const std::uint64_t a = mix64(h ^ key);
    const std::uint64_t b = mix64(a + 0x9e3779b97f4a7c15ULL);
    return PathHash{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
                    static_cast<std::uint32_t>(b)};
}

constexpr std::size_t bucket_of(const PathHash& hash, std::size_t buckets) { return hash.g % buckets; }

constexpr std::size_t slot_of(const PathHash& hash, const Displacement& d, std::size_t entries) {
    return static_cast<std::size_t>((std::uint64_t{d.d2} + std::uint64_t{hash.f1} * d.d1 + hash.f2) % entries);
}

// About five entries a bucket keeps the displacement search short.
constexpr std::size_t bucket_count(std::size_t entries) { return entries == 0 ? 1 : (entries + 4) / 5; }

}  // namespace qv::host::assets
