// Resources linked to a task: GitHub pull requests, commits and plain web addresses. Only
// http(s) addresses are accepted; nothing is fetched, so a link shows what its address says.
#include "accounts/names.h"
#include "app/secrets.h"
#include "tasks/resource_links.h"
#include "tasks/task_access.h"
#include "tasks/task_support.h"
#include "tasks/tasks.h"

namespace qv::tasks {
namespace {

// Reads the stored link back so the answer matches the row. NULL columns become JSON null instead
// of an empty string or 0, and the fields with no column behind them are fixed to null.
FieldValue link_record(storage::Database& db, const std::string& id) {
    auto q = db.prepare("SELECT id, type, github_id, number, title, url, created_at FROM task_links WHERE id = ?1");
    if (!q || !q->bind(1, id).step()) return accounts::internal_error();
    return FieldValue::own({{"id", q->text(0)},
                            {"type", q->text(1)},
                            {"githubId", q->is_null(2) ? json() : json(q->text(2))},
                            {"number", q->is_null(3) ? json() : json(q->integer(3))},
                            {"title", q->is_null(4) ? json() : json(q->text(4))},
                            {"url", q->text(5)},
                            {"branch", nullptr},
                            {"state", nullptr},
                            {"metadata", nullptr},
                            {"createdAt", q->text(6)}});
}

// Serves both link mutations, which differ in the argument that carries the address and in whether
// anything but a pull request is accepted.
FieldValue link(const ResolveParams& p, const char* url_arg, bool pull_request_only) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string task = text_arg(p, "taskId");
    const std::string url = text_arg(p, url_arg);
    auto parsed = parse_link(url);
    // The address is checked before the transaction starts, so a malformed one is refused without
    // touching the task.
    if (!parsed) return refused("Please enter a valid URL");
    if (pull_request_only && parsed->type != "PR") return refused("Not a GitHub pull request address");
    std::string id = app::new_server_id();
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        auto row = task_for_viewer(tx, task, p.viewer()->user_id);
        if (!row) return Error{row.error()};
        auto count = tx.prepare("SELECT COUNT(*) FROM task_links WHERE task_id = ?1");
        if (!count) return Error{count.error()};
        // A task with 199 links can take one more; at 200 the next is refused. Counting inside the
        // transaction that inserts keeps the check and the insert together.
        if (count->bind(1, task).step() && count->integer(0) >= 200) return refusal("Too many links on this task");
        auto insert = tx.prepare(
            "INSERT INTO task_links (id, task_id, type, github_id, number, title, url, author_id, created_at) "
            "VALUES (?1, ?2, ?3, NULLIF(?4, ''), ?5, ?6, ?7, ?8, ?9)");
        if (!insert) return Error{insert.error()};
        // With owner_repo "a/b", pull request 12 is titled "a/b#12", and a commit whose sha starts
        // 0123456789 is titled "a/b@0123456". Other links use the address itself as title.
        std::string title = parsed->type == "PR"       ? parsed->owner_repo + "#" + std::to_string(parsed->number)
                            : parsed->type == "COMMIT" ? parsed->owner_repo + "@" + parsed->sha.substr(0, 7)
                                                       : url;
        // The sha fills github_id, and an empty one is turned into NULL by NULLIF. The bind order
        // does not matter, since each call names its parameter.
        insert->bind(1, id).bind(2, task).bind(3, parsed->type).bind(4, parsed->sha).bind(7, url)
            .bind(6, title).bind(8, p.viewer()->user_id).bind(9, now_iso());
        if (parsed->type == "PR") {
            insert->bind(5, parsed->number);
        } else {
            // Only pull requests have a number. NULL here is what makes link_record answer null
            // for the others.
            insert->bind_null(5);
        }
        return insert->run();
    });
    if (!status) return failure_answer(status.error());
    return link_record(**db, id);
}

// Any viewer who can reach the task may remove a link from it, whoever added it, since author_id
// is not consulted.
FieldValue unlink(const ResolveParams& p) {
    if (!p.viewer()) return accounts::no_session(p);
    auto db = store_of(p).connection();
    if (!db) return accounts::internal_error();
    const std::string task = text_arg(p, "taskId");
    const std::string resource = text_arg(p, "resourceId");
    auto status = store_of(p).transaction([&](storage::Database& tx) -> Status {
        auto row = task_for_viewer(tx, task, p.viewer()->user_id);
        if (!row) return Error{row.error()};
        // Access was checked for this task only, so the link must belong to it as well as match
        // the id. RETURNING gives a row only if something was deleted, which tells a removal from
        // an unknown link.
        auto del = tx.prepare("DELETE FROM task_links WHERE id = ?1 AND task_id = ?2 RETURNING id");
        if (!del) return Error{del.error()};
        bool removed = del->bind(1, resource).bind(2, task).step();
        // One step can leave the DELETE open, so reset finishes it before the transaction goes on
        // to commit.
        del->reset();
        return removed ? ok_status() : refusal("Resource not found");
    });
    if (!status) return failure_answer(status.error());
    return FieldValue::own(true);
}

}  // namespace

Status register_task_links(graphql::Resolvers& r) {
    // The small lambdas fix the argument name and the pull request rule for each mutation. All
    // three are registered before the first failure, if any, is returned.
    for (auto s : {r.mutation("linkGithubPR", [](const ResolveParams& p) { return link(p, "prUrl", true); }),
                   r.mutation("linkTaskResource", [](const ResolveParams& p) { return link(p, "url", false); }),
                   r.mutation("unlinkTaskResource", unlink)}) {
        if (!s) return s;
    }
    return ok_status();
}

}  // namespace qv::tasks
