/*
 * Builds live events from the stored rows and puts them on the bus. Each publisher reads its
 * record back from the database, stamps it with the users who may receive it, and sends nothing
 * when the record cannot be read. The team and audience stamped here are what addressed_to later
 * checks for each subscriber, so an event without them reaches nobody.
 */
#include "spaces/publish.h"

#include <chrono>

#include "graphql/datetime.h"

#include "spaces/access.h"
#include "spaces/records.h"

namespace qv::spaces {
namespace {

// Needs a record with a text project.id. It is taken by value so that the routing keys can be
// added to it.
void publish_in_space(live::Bus& bus, storage::Database& db, const char* topic, nlohmann::json record) {
    auto space = find_space(db, record["project"]["id"].get<std::string>());
    if (!space) return;
    record["_audience"] = space_audience(db, *space);
    record["_team"] = space->team_id;
    bus.publish(topic, record);
}

}  // namespace

void publish_space(live::Bus& bus, storage::Database& db, const std::string& space_id, const std::vector<std::string>& also) {
    std::vector<std::string> audience = space_members(db, space_id);
    // A user may end up in the list twice; addressed_to stops at the first match, so that changes
    // nothing.
    audience.insert(audience.end(), also.begin(), also.end());
    publish_space_to(bus, db, space_id, audience);
}

void publish_space_to(live::Bus& bus, storage::Database& db, const std::string& space_id,
                      const std::vector<std::string>& users) {
    auto record = space_record(db, space_id);
    // A space that has just become a template stops here; its former viewers hear of it through
    // publish_space_withdrawn.
    if (!record || is_template_space(*record)) return;
    (*record)["_audience"] = users;
    bus.publish("subProject", *record);
}

// The type is cleared in the event because sub_project skips whatever is_template_space reports.
// Nothing is written to the database.
void publish_space_withdrawn(live::Bus& bus, storage::Database& db, const std::string& space_id,
                             const std::vector<std::string>& also) {
    auto record = space_record(db, space_id);
    if (!record) return;
    // The space lives on as the template's; the mark only tells clients to drop it.
    if ((*record)["deletedAt"].is_null()) {
        auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
        (*record)["deletedAt"] = graphql::format_iso8601(now.count());
    }
    (*record)["_type"] = nullptr;
    std::vector<std::string> audience = space_members(db, space_id);
    audience.insert(audience.end(), also.begin(), also.end());
    (*record)["_audience"] = audience;
    bus.publish("subProject", *record);
}

bool is_template_space(const nlohmann::json& event) {
    auto type = event.find("_type");
    return type != event.end() && *type == "template";
}

void publish_state(live::Bus& bus, storage::Database& db, const std::string& state_id) {
    if (auto record = state_record(db, state_id)) publish_in_space(bus, db, "subStateProject", std::move(*record));
}

void publish_tag(live::Bus& bus, storage::Database& db, const std::string& tag_id) {
    if (auto record = tag_record(db, tag_id)) publish_in_space(bus, db, "subTag", std::move(*record));
}

bool addressed_to(const nlohmann::json& event, const std::string& user_id, const std::string& team_id) {
    auto team = event.find("_team");
    // An event without a team, or from another team, is refused before its audience is looked at.
    if (team == event.end() || *team != team_id) return false;
    auto audience = event.find("_audience");
    if (audience == event.end() || !audience->is_array()) return false;
    for (const auto& id : *audience) {
        if (id == user_id) return true;
    }
    return false;
}

}  // namespace qv::spaces
