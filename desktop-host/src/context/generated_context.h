#pragma once
// Everything the host knows before its event loop starts: configuration, default window icon,
// permission table and embedded asset table. Built once at start on a dedicated thread (see
// app/context_thread.h), then moved to the main thread and never changed.

#include <string_view>

#include "common/image.h"
#include "context/asset_table.h"
#include "context/build_settings.h"
#include "context/config.h"
#include "context/permission_table.h"
#include "qv/result.h"

namespace qv::host {

// The host's own scheme, under which the embedded build is served: "quorvane://localhost/...".
inline constexpr std::string_view kLocalScheme = "quorvane";

struct GeneratedContext {
    Config config;
    Image default_window_icon;
    PermissionTable permissions;
    const assets::Table* assets = nullptr;  // static data; never null once built
};

Result<GeneratedContext> build_generated_context(const BuildSettings& settings, const assets::Table& assets,
                                                 Image default_icon);

}  // namespace qv::host
