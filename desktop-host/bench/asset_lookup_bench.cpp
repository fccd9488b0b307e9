// Embedded asset table: lookup alone, lookup plus decompression of the smallest and the largest
// file of the web client build, and a client route answered through the fallbacks.
// Run: build-host/desktop-host/bench/desktop_host_bench

#include <benchmark/benchmark.h>

#include <algorithm>

#include "context/asset_resolver.h"
#include "context/embedded_assets.h"
#include "qv/log.h"

namespace {

using qv::host::assets::client_assets;
using qv::host::assets::Entry;

const Entry& by_size(bool largest) {
    const auto& entries = client_assets().entries;
    auto it = std::minmax_element(entries.begin(), entries.end(),
                                  [](const Entry& a, const Entry& b) { return a.size < b.size; });
    return largest ? *it.second : *it.first;
}

void BM_FindPresent(benchmark::State& state) {
    const std::string path(by_size(true).path);
    for (auto _ : state) benchmark::DoNotOptimize(qv::host::assets::find(client_assets(), path));
}
BENCHMARK(BM_FindPresent);

void BM_FindAbsent(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::host::assets::find(client_assets(), "/meetingroom/64f0c2a1e3b4d5c6a7b8c9d0"));
    }
}
BENCHMARK(BM_FindAbsent);

void lookup_and_read(benchmark::State& state, bool largest) {
    const Entry& target = by_size(largest);
    const std::string path(target.path);
    state.SetLabel(path + " (" + std::to_string(target.size) + " bytes, " + std::to_string(target.compressed_size) +
                   " compressed)");
    for (auto _ : state) {
        const Entry* entry = qv::host::assets::find(client_assets(), path);
        auto bytes = qv::host::assets::read(client_assets(), *entry);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * target.size);
}

void BM_LookupAndDecompressSmallest(benchmark::State& state) { lookup_and_read(state, false); }
void BM_LookupAndDecompressLargest(benchmark::State& state) { lookup_and_read(state, true); }
BENCHMARK(BM_LookupAndDecompressSmallest);
BENCHMARK(BM_LookupAndDecompressLargest)->Unit(benchmark::kMillisecond);

// Three misses, then the entry page; fallback logging is switched off to time the table alone.
void BM_ResolveClientRoute(benchmark::State& state) {
    qv::log::set_level(qv::log::Level::error);
    for (auto _ : state) {
        auto asset = qv::host::assets::resolve(client_assets(), "/meetingroom/64f0c2a1e3b4d5c6a7b8c9d0");
        benchmark::DoNotOptimize(asset);
    }
    qv::log::set_level(qv::log::Level::info);
}
BENCHMARK(BM_ResolveClientRoute);

}  // namespace
