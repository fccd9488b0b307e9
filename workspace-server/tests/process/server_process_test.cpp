// The real server program on its own data folder: what it leaves on disk is for its own user
// only, and every write it answered is still there after it is killed outright.
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "accounts/crypto.h"
#include "process/server_process.h"

namespace qv::testing {
namespace {

namespace fs = std::filesystem;

class ServerProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("qv-process-" + qv::app::random_hex(6));
        fs::create_directories(root_ / "web");
        data_ = root_ / "data";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    static unsigned mode_of(const fs::path& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return 01000;  // shows up as a mismatch: not there
        return st.st_mode & 0777;
    }
    // The only file of `folder` whose name ends with `suffix`.
    static fs::path file_in(const fs::path& folder, const std::string& suffix) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const auto name = entry.path().filename().string();
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) return entry.path();
        }
        return {};
    }
    // Signs up and verifies a person through the server, with the code from the mail it wrote.
    Browser person(ServerProcess& server, const std::string& email) {
        auto signed_up = server.gql(nullptr, "mutation($e:String,$p:String){setUserBasic(firstname:\"Ada\",lastname:\"L\",email:$e,password:$p){token}}",
                                    {{"e", email}, {"p", "correct horse"}});
        EXPECT_EQ(signed_up.error(), "");
        std::string code;
        for (const auto& entry : fs::directory_iterator(data_ / "outbox")) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string text(std::istreambuf_iterator<char>(in), {});
            if (text.find("To: " + email) == std::string::npos) continue;
            auto at = text.find("code is ");
            if (at == std::string::npos) continue;
            for (auto i = at + 8; i < text.size() && std::isalnum(static_cast<unsigned char>(text[i])) != 0; ++i) code.push_back(text[i]);
        }
        Browser browser;
        auto verified = server.gql(&browser, "query($e:String!,$c:String!){verifyAccountCode(email:$e,code:$c){token}}",
                                   {{"e", email}, {"c", code}});
        EXPECT_EQ(verified.error(), "");
        return browser;
    }

    fs::path root_;
    fs::path data_;
};

TEST_F(ServerProcessTest, TheDataFolderAndEverythingInItAreForTheServersUserOnly) {
    ServerProcess server;
    ASSERT_TRUE(server.start(data_, root_ / "web")) << server.log();
    Browser ada = person(server, "ada@example.com");  // writes a mail with a live code
    const std::string path = ada.user()["teamId"].get<std::string>() + "/docs/probe/temp/object";
    auto signed_upload = server.gql(&ada, "query($f:String!,$t:String!){signedUploadURL(filename:$f,filetype:$t){original}}",
                                    {{"f", path}, {"t", "image/png"}});
    ASSERT_EQ(signed_upload.error(), "");
    ASSERT_EQ(server.storage(bhttp::verb::put, signed_upload.body["data"]["signedUploadURL"]["original"], "png-bytes", "image/png"), 200U);

    // While the server runs, with its write-ahead log in place.
    EXPECT_EQ(mode_of(data_), 0700U);
    for (const char* folder : {"secrets", "outbox", "objects"}) EXPECT_EQ(mode_of(data_ / folder), 0700U) << folder;
    for (const char* file : {"workspace.sqlite3", "workspace.sqlite3-wal", "workspace.sqlite3-shm", "secrets/session-key"}) {
        EXPECT_EQ(mode_of(data_ / file), 0600U) << file;
    }
    const auto mail = file_in(data_ / "outbox", ".eml");
    ASSERT_FALSE(mail.empty());
    EXPECT_EQ(mode_of(mail), 0600U);
    const auto object = data_ / "objects" / qv::accounts::digest(path);
    EXPECT_EQ(mode_of(object), 0600U);
    EXPECT_EQ(mode_of(object.string() + ".type"), 0600U);
    server.stop(SIGTERM);

    // A data folder an older server left open to everyone is narrowed at the next start.
    fs::permissions(data_, fs::perms::all);
    ServerProcess again;
    ASSERT_TRUE(again.start(data_, root_ / "web")) << again.log();
    EXPECT_EQ(mode_of(data_), 0700U);
}

TEST_F(ServerProcessTest, EveryAnsweredWriteSurvivesTheProcessBeingKilled) {
    ServerProcess server;
    ASSERT_TRUE(server.start(data_, root_ / "web")) << server.log();
    Browser ada = person(server, "ada@example.com");

    // Tasks are created one after another until the connection breaks; the server is killed
    // once a good number of them have been answered, while more are on their way.
    std::mutex mutex;
    std::condition_variable answered_more;
    std::vector<std::string> answered;
    std::atomic<bool> broken{false};
    std::thread writer([&] {
        for (int i = 0;; ++i) {
            const std::string id = "ckill" + std::to_string(i) + qv::app::random_hex(4);
            try {
                auto answer = server.gql(&ada, "mutation($id:ID,$name:String!){setTask(id:$id,name:$name){id}}",
                                         {{"id", id}, {"name", "task " + std::to_string(i)}});
                if (answer.error() != "" || !answer.body["data"]["setTask"].is_object()) break;
            } catch (const std::exception&) {
                break;
            }
            std::lock_guard lock(mutex);
            answered.push_back(id);
            answered_more.notify_all();
        }
        broken = true;
        answered_more.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        answered_more.wait(lock, [&] { return answered.size() >= 150 || broken; });
    }
    const int status = server.stop(SIGKILL);
    writer.join();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_GE(answered.size(), 150U) << "the writes stopped before the kill";

    ServerProcess restarted;
    ASSERT_TRUE(restarted.start(data_, root_ / "web")) << restarted.log();
    std::size_t missing = 0;
    for (const auto& id : answered) {
        auto answer = restarted.gql(&ada, "query($id:ID!){getTask(id:$id){id}}", {{"id", id}});
        if (answer.error() != "" || answer.body["data"]["getTask"]["id"] != id) ++missing;
    }
    EXPECT_EQ(missing, 0U) << "of " << answered.size() << " answered writes";
}

}  // namespace
}  // namespace qv::testing
