/*
 * Finds an entry by hashing its path and decompresses its value. The hash picks a displacement,
 * and both together pick the single slot to look at.
 */
#include "context/asset_table.h"

#include <brotli/decode.h>

namespace qv::host::assets {

const Entry* find(const Table& table, std::string_view path) {
    if (table.entries.empty() || table.displacements.empty()) return nullptr;
    const PathHash hash = hash_path(path, table.key);
    const Displacement& d = table.displacements[bucket_of(hash, table.displacements.size())];
    const Entry& entry = table.entries[slot_of(hash, d, table.entries.size())];
    // An absent path lands on some slot too, so only this comparison tells a hit from a miss.
    return entry.path == path ? &entry : nullptr;
}

Result<std::string> read(const Table& table, const Entry& entry) {
    std::string out(entry.size, '\0');
    // Passed in as the room available and returned as the bytes written.
    std::size_t decoded = out.size();
    const auto status = BrotliDecoderDecompress(entry.compressed_size, table.blob + entry.offset, &decoded,
                                                reinterpret_cast<std::uint8_t*>(out.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != out.size()) {
        return Error{"embedded asset " + std::string(entry.path) + " does not decompress"};
    }
    return out;
}

}  // namespace qv::host::assets
