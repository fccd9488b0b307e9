/*
 * Announces a document's current state to those who may see it and, after a move, tells those who
 * lost sight of it that it is gone. Both messages start from the same stored record and differ in
 * audience. The second is sent only when the space really changed.
 */
#include "docs/doc_live.h"

#include <algorithm>

#include "collab/doc_record.h"
#include "docs/doc_support.h"

namespace qv::docs {

void publish_doc(live::Bus& bus, storage::Database& db, const std::string& doc_id, const std::string& previous_project) {
    auto record = collab::doc_record(db, doc_id);
    if (!record) return;
    auto audience = collab::doc_audience(db, doc_id);
    (*record)["_audience"] = audience;
    bus.publish("subDoc", *record);

    const auto& project = (*record)["project"];
    // Updates pass the old space even when the document stayed there, so the ids are compared.
    if (previous_project.empty() || (project.is_object() && project["id"] == previous_project)) return;
    std::vector<std::string> left;
    auto q = db.prepare("SELECT user_id FROM project_members WHERE project_id = ?1 AND is_auth = 1");
    if (!q) return;
    q->bind(1, previous_project);
    while (q->step()) {
        auto id = q->text(0);
        // If the old space has A, B and C and the new audience is B and D, then A and C are
        // collected.
        if (std::find(audience.begin(), audience.end(), id) == audience.end()) left.push_back(std::move(id));
    }
    if (left.empty()) return;
    // A copy, so the other fields stay as stored; the deletion time exists only in this message.
    auto gone = *record;
    gone["deletedAt"] = now_iso();
    gone["project"] = {{"id", previous_project}};
    gone["_audience"] = std::move(left);
    bus.publish("subDoc", gone);
}

}  // namespace qv::docs
