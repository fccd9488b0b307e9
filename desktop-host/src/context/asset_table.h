#pragma once
// The embedded client build: a read-only table generated at build time (tools/asset_table_gen)
// from the web client's production folder. Values are Brotli-compressed and read in place; only
// a requested file is decompressed. Tables are constant data, safe to read from any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "context/asset_hash.h"
#include "qv/result.h"

namespace qv::host::assets {

struct Entry {
    std::string_view path;  // absolute inside the build, e.g. "/assets/index-DGVUoLZF.js"
    std::uint64_t offset;   // of the compressed bytes in the table's blob
    std::uint32_t compressed_size;
    std::uint32_t size;     // after decompression
};

// Hashes of a page's inline scripts (kept for completeness; the generator emits none).
struct PageScriptHashes {
    std::string_view page;
    std::span<const std::string_view> hashes;
};

struct Table {
    std::uint64_t key;
    std::span<const Displacement> displacements;
    std::span<const Entry> entries;
    const unsigned char* blob;
    // One "'sha256-<Base64>'" per embedded script file, of its uncompressed bytes.
    std::span<const std::string_view> script_hashes;
    std::span<const PageScriptHashes> inline_script_hashes;
};

// The entry stored under exactly `path`, or null. One hash and one comparison.
const Entry* find(const Table& table, std::string_view path);

// The entry's bytes, decompressed.
Result<std::string> read(const Table& table, const Entry& entry);

}  // namespace qv::host::assets
