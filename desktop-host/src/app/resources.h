#pragma once
// Objects a page refers to by number (images it built, tray icons it looked up). One table per
// window, so a page can only use what it was given itself. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "common/image.h"

namespace qv::host {

using ResourceId = std::uint32_t;

struct TrayReference {
    std::string id;
};

using Resource = std::variant<Image, TrayReference>;

class ResourceTable {
public:
    ResourceId add(Resource resource);
    // Null when the id is unknown or holds another kind of resource.
    template <typename T>
    [[nodiscard]] const T* get(ResourceId id) const {
        auto it = resources_.find(id);
        return it == resources_.end() ? nullptr : std::get_if<T>(&it->second);
    }
    bool close(ResourceId id) { return resources_.erase(id) > 0; }
    [[nodiscard]] std::size_t size() const { return resources_.size(); }

private:
    std::map<ResourceId, Resource> resources_;
    ResourceId next_ = 1;
};

}  // namespace qv::host
