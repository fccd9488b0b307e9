#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/demo_workspace.h"
#include "app/secrets.h"
#include "storage/database.h"
#include "storage/store.h"

#include <thread>

namespace fs = std::filesystem;

namespace {

fs::path fresh_dir(const char* name) {
    auto dir = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace

TEST(Migrations, ApplyOnceAndSurviveReopening) {
    auto dir = fresh_dir("qv-migrate");
    auto applied = [](qv::storage::Database& db) {
        auto count = db.prepare("SELECT COUNT(*), MAX(version) FROM schema_migrations");
        EXPECT_TRUE(count && count->step());
        return std::pair{count->integer(0), count->integer(1)};
    };
    std::pair<std::int64_t, std::int64_t> first;
    {
        auto db = qv::storage::Database::open(dir / "w.sqlite3");
        ASSERT_TRUE(db) << db.error();
        ASSERT_TRUE(qv::storage::migrate(**db));
        auto mode = (*db)->prepare("PRAGMA journal_mode");
        ASSERT_TRUE(mode && mode->step());
        EXPECT_EQ(mode->text(0), "wal");
        first = applied(**db);
        EXPECT_EQ(first.first, first.second) << "every numbered migration applied, each once";
    }
    auto db = qv::storage::Database::open(dir / "w.sqlite3");
    ASSERT_TRUE(db);
    auto again = qv::storage::migrate(**db);
    EXPECT_TRUE(again) << again.error();
    EXPECT_EQ(applied(**db), first) << "reopening applies nothing again";
    fs::remove_all(dir);
}

TEST(Statements, ValuesAreBoundNeverSpliced) {
    auto dir = fresh_dir("qv-bind");
    auto db = qv::storage::Database::open(dir / "w.sqlite3");
    ASSERT_TRUE(db && qv::storage::migrate(**db));
    const std::string hostile = "x'); DROP TABLE users; --";
    auto insert = (*db)->prepare("INSERT INTO teams (id, name, owner_id, created_at) VALUES ('t1', ?1, 'u', 'now')");
    ASSERT_TRUE(insert);
    ASSERT_TRUE(insert->bind(1, hostile).run());
    auto read = (*db)->prepare("SELECT name FROM teams WHERE id = 't1'");
    ASSERT_TRUE(read && read->step());
    EXPECT_EQ(read->text(0), hostile);
    auto users = (*db)->prepare("SELECT COUNT(*) FROM users");
    EXPECT_TRUE(users && users->step());
    fs::remove_all(dir);
}

TEST(Secrets, GeneratedOncePrivateAndStable) {
    auto dir = fresh_dir("qv-secrets");
    auto first = qv::app::load_or_create_secrets(dir);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->session_key.size(), 64u);
    EXPECT_NE(first->session_key, first->storage_signing_key);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "secrets" / "session-key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto second = qv::app::load_or_create_secrets(dir);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->session_key, second->session_key);

    // Another data folder gets other secrets: nothing is built in.
    auto other = fresh_dir("qv-secrets-other");
    auto third = qv::app::load_or_create_secrets(other);
    ASSERT_TRUE(third);
    EXPECT_NE(first->session_key, third->session_key);

    std::ofstream(dir / "secrets" / "session-key", std::ios::trunc) << "short\n";
    EXPECT_FALSE(qv::app::load_or_create_secrets(dir));
    fs::remove_all(dir);
    fs::remove_all(other);
}

TEST(DemoWorkspace, CreatedOnceWithAVerifiableGeneratedPassword) {
    auto dir = fresh_dir("qv-demo");
    ASSERT_GE(sodium_init(), 0);
    auto db = qv::storage::Database::open(dir / "w.sqlite3");
    ASSERT_TRUE(db && qv::storage::migrate(**db));
    auto created = qv::app::seed_demo_workspace(**db);
    ASSERT_TRUE(created) << created.error();
    ASSERT_TRUE(created->has_value());
    const auto& creds = **created;
    EXPECT_GE(creds.password.size(), 16u);

    auto row = (*db)->prepare("SELECT password_hash, team_id FROM users WHERE email = ?1");
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->bind(1, creds.email).step());
    std::string hash = row->text(0);
    EXPECT_EQ(hash.find(creds.password), std::string::npos);
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(crypto_pwhash_str_verify(hash.c_str(), creds.password.c_str(), creds.password.size()), 0);
    EXPECT_NE(crypto_pwhash_str_verify(hash.c_str(), "wrong", 5), 0);
    EXPECT_FALSE(row->is_null(1));

    auto again = qv::app::seed_demo_workspace(**db);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->has_value());
    fs::remove_all(dir);
}

TEST(Store, EachThreadHasItsOwnConnectionAndTransactionsRollBack) {
    auto dir = fresh_dir("qv-store");
    auto store = qv::storage::Store::open(dir / "w.sqlite3");
    ASSERT_TRUE(store) << store.error();
    auto mine = (*store)->connection();
    ASSERT_TRUE(mine);
    qv::storage::Database* other = nullptr;
    std::thread([&] {
        auto theirs = (*store)->connection();
        ASSERT_TRUE(theirs);
        other = *theirs;
    }).join();
    EXPECT_NE(*mine, other);
    EXPECT_EQ(*(*store)->connection(), *mine) << "a thread keeps its connection";

    auto failed = (*store)->transaction([](qv::storage::Database& db) -> qv::Status {
        auto insert = db.prepare("INSERT INTO teams (id, name, owner_id, created_at) VALUES ('t', 'n', 'u', 'now')");
        if (!insert || !insert->run()) return qv::Error{"insert failed"};
        return qv::Error{"a later step failed"};
    });
    EXPECT_FALSE(failed);
    auto count = (*mine)->prepare("SELECT COUNT(*) FROM teams");
    ASSERT_TRUE(count && count->step());
    EXPECT_EQ(count->integer(0), 0) << "nothing of a failed transaction stays";
    fs::remove_all(dir);
}
