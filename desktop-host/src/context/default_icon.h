#pragma once
// The application's default window icon: 32 × 32 RGBA pixels decoded from icons/32x32.png when
// the host was built (tools/icon_to_cpp). It is also the tray icon.

#include "common/image.h"

namespace qv::host {

Image default_window_icon();

}  // namespace qv::host
