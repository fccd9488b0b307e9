/*
 * Files each resource under the next number and returns that number.
 */
#include "app/resources.h"

namespace qv::host {

ResourceId ResourceTable::add(Resource resource) {
    const ResourceId id = next_++;
    resources_.emplace(id, std::move(resource));
    return id;
}

}  // namespace qv::host
