/*
 * Fills a new SQLite file with a workspace of fixed shape and finds its ids again later. Seeding
 * migrates the file, then inserts people, spaces and tasks inside one transaction; each stage
 * stores ids in the shared BenchWorkspace that later stages read, so their order is fixed. Names,
 * dates and relations are computed from loop indexes. Reading back finds the user by email and
 * goes from there to the team, the teammate, the space and its contents.
 */
#include "bench_seed.h"

#include "accounts/crypto.h"
#include "app/secrets.h"

namespace qv::bench {
namespace {

// Space 0 is "Bench" and gets the tasks, tags and lists; space 1 is personal; the rest have only
// members and states.
constexpr int kSpaces = 8;
constexpr const char* kStates[] = {"Backlog", "Todo", "In progress", "Review", "Completed"};

// Days stop at 28 so that the date exists in February too. Index 30 gives day 1 + 2, month 1 + 1
// and minute 30: 2026-02-03T09:30. Index 308 (28 * 11) is back on January 1, at 09:08.
std::string at(int index) {
    // Fixed, increasing times so orderings by date are stable between runs.
    int day = 1 + index % 28;
    int minute = index % 60;
    char text[32];
    std::snprintf(text, sizeof text, "2026-%02d-%02dT09:%02d:00.000Z", 1 + (index / 28) % 11, day, minute);
    return text;
}

class Seeder {
public:
    explicit Seeder(storage::Database& db) : db_(db) {}

    Status run(const std::string& sql, const std::vector<std::string>& values) {
        auto q = db_.prepare(sql);
        if (!q) return Error{q.error()};
        // SQLite numbers parameters from 1, so values[0] goes to ?1. Numbers are passed as strings
        // here too.
        for (std::size_t i = 0; i < values.size(); ++i) q->bind(static_cast<int>(i + 1), values[i]);
        return q->run();
    }

    Status people(BenchWorkspace& w) {
        auto hash = accounts::hash_password(kBenchPassword);
        if (!hash) return Error{hash.error()};
        // Ids are made before the inserts because the rows point at each other: the team names its
        // owner and the user names the team.
        w.team_id = app::new_server_id();
        w.user_id = app::new_server_id();
        w.teammate_id = app::new_server_id();
        // All four inserts run while this list is being built, before the loop looks at the first
        // result. The loop then returns the earliest error, and the caller's rollback removes
        // whatever the others wrote.
        for (auto s : {run("INSERT INTO teams (id, name, owner_id, created_at) VALUES (?1, 'Bench team', ?2, '2026-01-01T00:00:00.000Z')",
                           {w.team_id, w.user_id}),
                       run("INSERT INTO users (id, email, name, firstname, lastname, password_hash, team_id, verified, logged, created_at) "
                           "VALUES (?1, ?2, 'Bench User', 'Bench', 'User', ?3, ?4, 1, 1, '2026-01-01T00:00:00.000Z')",
                           {w.user_id, kBenchEmail, *hash, w.team_id}),
                       run("INSERT INTO users (id, email, name, firstname, lastname, team_id, verified, logged, created_at) "
                           "VALUES (?1, 'mate@quorvane.local', 'Bench Mate', 'Bench', 'Mate', ?2, 1, 1, '2026-01-01T00:00:00.000Z')",
                           {w.teammate_id, w.team_id}),
                       run("INSERT INTO team_members (team_id, user_id, role, active) VALUES (?1, ?2, 'owner', 1), (?1, ?3, 'member', 1)",
                           {w.team_id, w.user_id, w.teammate_id})}) {
            if (!s) return s;
        }
        return ok_status();
    }

    Status spaces(BenchWorkspace& w) {
        for (int i = 0; i < kSpaces; ++i) {
            std::string id = app::new_server_id();
            std::string name = i == 0 ? "Bench" : "Space " + std::to_string(i);
            if (auto s = run("INSERT INTO projects (id, team_id, name, color, author_id, is_personal, created_at, updated_at) "
                             "VALUES (?1, ?2, ?3, '#5B8DEF', ?4, ?5, ?6, ?6)",
                             {id, w.team_id, name, w.user_id, i == 1 ? "1" : "0", at(i)});
                !s) {
                return s;
            }
            for (const auto& member : {w.user_id, w.teammate_id}) {
                if (i == 1 && member == w.teammate_id) continue;  // the personal space is the user's alone
                if (auto s = run("INSERT INTO project_members (project_id, user_id, position, joined_at) VALUES (?1, ?2, ?3, ?4)",
                                 {id, member, std::to_string(i + 1), at(i)});
                    !s) {
                    return s;
                }
            }
            int position = 1;
            for (const char* state : kStates) {
                std::string state_id = app::new_server_id();
                if (auto s = run("INSERT INTO states (id, project_id, value, position, icon) VALUES (?1, ?2, ?3, ?4, 100)",
                                 {state_id, id, state, std::to_string(position++)});
                    !s) {
                    return s;
                }
                // Kept in kStates order, which read_bench_workspace gets back by sorting on
                // position.
                if (i == 0) w.states.push_back(state_id);
            }
            if (i == 0) w.space_id = id;
        }
        for (int i = 0; i < 15; ++i) {
            std::string id = app::new_server_id();
            // Indexes 0 to 9 become tags and 10 to 14 lists, told apart by is_sprint. at(i) rises
            // over this range, so sorting by created_at gives the same order back.
            bool list = i >= 10;
            if (auto s = run("INSERT INTO tags (id, project_id, name, color, is_sprint, created_at) VALUES (?1, ?2, ?3, '#F5A623', ?4, ?5)",
                             {id, w.space_id, (list ? "Sprint " : "Tag ") + std::to_string(i), list ? "1" : "0", at(i)});
                !s) {
                return s;
            }
            (list ? w.lists : w.tags).push_back(id);
        }
        return ok_status();
    }

    Status tasks(const BenchWorkspace& w, int count) {
        // List, deadline and parent are bound as '' when absent, and NULLIF turns that into NULL.
        // States, lists and tags must be filled already, as their sizes are divisors below.
        auto task = db_.prepare(
            "INSERT INTO tasks (id, project_id, id_code, name, color, state_id, sprint_id, author_id, priority, deadline, "
            "position_section, position_duedate, position_asignee, user_position, parent_id, created_at, updated_at) "
            "VALUES (?1, ?2, ?3, ?4, '#D5E1E4', ?5, NULLIF(?6, ''), ?7, ?8, NULLIF(?9, ''), ?10, ?11, ?12, ?13, NULLIF(?14, ''), ?15, ?16)");
        auto assignee = db_.prepare("INSERT INTO task_assignees (task_id, user_id) VALUES (?1, ?2)");
        auto follower = db_.prepare("INSERT INTO task_followers (task_id, user_id) VALUES (?1, ?2)");
        auto tagged = db_.prepare("INSERT INTO task_tags (task_id, tag_id) VALUES (?1, ?2)");
        if (!task || !assignee || !follower || !tagged) return Error{"cannot prepare the task inserts"};
        std::string previous;
        for (int i = 0; i < count; ++i) {
            std::string id = app::new_server_id();
            // Every tenth task is a subtask of the one before it.
            std::string parent = i % 10 == 9 ? previous : std::string();
            // SQLite takes no new bindings on a statement that has been stepped until it is reset.
            task->reset();
            // For i = 9: code "10", state 9 % 5 = 4 ("Completed"), list 9 / 3 = 3 ("Sprint 13"),
            // the teammate as author, priority 1, no deadline, and the task of i = 8 as parent.
            task->bind(1, id).bind(2, w.space_id).bind(3, std::to_string(i + 1))
                .bind(4, "Task " + std::to_string(i + 1) + ": check the \"" + std::to_string(i % 97) + "\" report")
                .bind(5, w.states[static_cast<std::size_t>(i) % w.states.size()])
                .bind(6, i % 3 == 0 ? w.lists[static_cast<std::size_t>(i / 3) % w.lists.size()] : std::string())
                .bind(7, i % 2 == 0 ? w.user_id : w.teammate_id).bind(8, std::int64_t{i % 4})
                .bind(9, i % 2 == 0 ? at(i + 300) : std::string())
                .bind(10, static_cast<double>(i) * 1.5).bind(11, static_cast<double>(i) * 2.0)
                .bind(12, static_cast<double>(i) * 0.5).bind(13, static_cast<double>(i % 10)).bind(14, parent)
                .bind(15, at(i)).bind(16, at(i + 7));
            if (auto s = task->run(); !s) return s;
            // The author is the first assignee; every fifth task has both people, so i = 5 lists
            // the teammate and then the user.
            std::vector<std::string> users{i % 2 == 0 ? w.user_id : w.teammate_id};
            if (i % 5 == 0) users.push_back(i % 2 == 0 ? w.teammate_id : w.user_id);
            for (const auto& u : users) {
                assignee->reset();
                if (auto s = assignee->bind(1, id).bind(2, u).run(); !s) return s;
            }
            for (const auto& u : {w.user_id, w.teammate_id}) {
                follower->reset();
                if (auto s = follower->bind(1, id).bind(2, u).run(); !s) return s;
            }
            // Even tasks get one tag, odd ones two neighbours, wrapping at the end: i = 9 takes
            // tags 9 and 0. With ten tags the two always differ.
            for (int k = 0; k < 1 + i % 2; ++k) {
                tagged->reset();
                if (auto s = tagged->bind(1, id).bind(2, w.tags[static_cast<std::size_t>(i + k) % w.tags.size()]).run(); !s) return s;
            }
            previous = id;
        }
        return run("UPDATE projects SET last_code = ?2 WHERE id = ?1", {w.space_id, std::to_string(count)});
    }

private:
    storage::Database& db_;
};

// Takes the first column of each row. A query that cannot be prepared looks the same as one
// without rows.
std::vector<std::string> ids(storage::Database& db, const std::string& sql, const std::string& bound) {
    std::vector<std::string> out;
    auto q = db.prepare(sql);
    if (!q) return out;
    q->bind(1, bound);
    while (q->step()) out.push_back(q->text(0));
    return out;
}

}  // namespace

nlohmann::json BenchWorkspace::to_json() const {
    // The plain password is included because the user row holds only its hash, and a client needs
    // it to sign in.
    return {{"teamId", team_id}, {"userId", user_id}, {"teammateId", teammate_id}, {"spaceId", space_id},
            {"states", states},  {"tags", tags},       {"lists", lists},            {"email", kBenchEmail},
            {"password", kBenchPassword}};
}

Result<BenchWorkspace> seed_bench_workspace(const std::filesystem::path& file, int task_count) {
    if (std::filesystem::exists(file)) return Error{file.string() + " exists already"};
    auto db = storage::Database::open(file);
    if (!db) return Error{db.error()};
    if (auto s = storage::migrate(**db); !s) return Error{s.error()};
    BenchWorkspace w;
    Seeder seeder(**db);
    // Takes the write lock at the start. One transaction spares a commit per insert and lets a
    // failed stage drop the rows of the earlier ones.
    if (auto s = (*db)->exec_script("BEGIN IMMEDIATE"); !s) return Error{s.error()};
    Status s = seeder.people(w);
    if (s) s = seeder.spaces(w);
    if (s) s = seeder.tasks(w, task_count);
    if (!s) {
        (void)(*db)->exec_script("ROLLBACK");
        return Error{s.error()};
    }
    // The checkpoint has to follow the commit. It moves the write-ahead log into the main file and
    // empties the log; ANALYZE then gathers the statistics that the query planner uses.
    if (auto c = (*db)->exec_script("COMMIT; PRAGMA wal_checkpoint(TRUNCATE); ANALYZE;"); !c) return Error{c.error()};
    return w;
}

Result<BenchWorkspace> read_bench_workspace(storage::Database& db) {
    BenchWorkspace w;
    auto user = db.prepare("SELECT id, team_id FROM users WHERE email = ?1");
    if (!user || !user->bind(1, kBenchEmail).step()) return Error{"not a benchmark database"};
    w.user_id = user->text(0);
    w.team_id = user->text(1);
    auto mate = ids(db, "SELECT id FROM users WHERE team_id = ?1 AND email <> 'bench@quorvane.local'", w.team_id);
    // The exact name matters: the other spaces are called "Space 1" to "Space 7".
    auto space = ids(db, "SELECT id FROM projects WHERE team_id = ?1 AND name = 'Bench'", w.team_id);
    if (mate.empty() || space.empty()) return Error{"not a benchmark database"};
    w.teammate_id = mate.front();
    w.space_id = space.front();
    w.states = ids(db, "SELECT id FROM states WHERE project_id = ?1 ORDER BY position", w.space_id);
    w.tags = ids(db, "SELECT id FROM tags WHERE project_id = ?1 AND is_sprint = 0 ORDER BY created_at", w.space_id);
    w.lists = ids(db, "SELECT id FROM tags WHERE project_id = ?1 AND is_sprint = 1 ORDER BY created_at", w.space_id);
    return w;
}

}  // namespace qv::bench
