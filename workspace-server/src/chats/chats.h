#pragma once
// The chats domain: messages of space, task and private chats (with threads, edits, deletions
// and reactions), private conversations, per-person read marks and unread counts, and the
// "subMessage", "subReaction" and "subPrivat" live updates.
// Threading: registration happens once at start-up; resolvers run on request threads and use
// that thread's store connection.

#include "graphql/resolvers.h"
#include "util/result.h"

namespace qv::chats {

Status register_chat_resolvers(graphql::Resolvers& resolvers);

// Groups of root fields, each registered by its own file.
Status register_message_reads(graphql::Resolvers& resolvers);
Status register_message_writes(graphql::Resolvers& resolvers);
Status register_reactions(graphql::Resolvers& resolvers);
Status register_privats(graphql::Resolvers& resolvers);
Status register_read_marks(graphql::Resolvers& resolvers);

}  // namespace qv::chats
