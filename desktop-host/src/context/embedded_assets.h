#pragma once
// The web client's production build, embedded when the host was built.

#include "context/asset_table.h"

namespace qv::host::assets {

const Table& client_assets();

}  // namespace qv::host::assets
