#pragma once
// Live updates of documents on the "subDoc" topic. Each published record carries its audience
// (the joined members of its space, or its team's members when it has none) and its team, which
// the subscription checks per viewer; neither reaches clients, as no selection names them.
// Threading: call after the write has committed, on the writer's thread.

#include <string>

#include "live/bus.h"
#include "storage/database.h"

namespace qv::docs {

// Publishes the document as stored now. `previous_project` names the space a document just
// left: its members who cannot see it any more receive it as deleted, so it leaves their lists.
void publish_doc(live::Bus& bus, storage::Database& db, const std::string& doc_id, const std::string& previous_project = {});

}  // namespace qv::docs
