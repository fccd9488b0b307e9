// Public copies of pictures for covers, and the cover suggestions made from them.
#include "app/storage_routes.h"
#include "files/files_fixture.h"
#include "graphql/base64.h"

namespace qv::testing {
namespace {

// Packs bytes into a data address such as "data:image/png;base64,..." with a label chosen freely.
// Tests can therefore label content as something it is not.
std::string data_address(const std::string& type, const std::string& bytes) {
    return "data:" + type + ";base64," + qv::graphql::base64_encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Two helpers cover the round trip: one makes a public copy, the other asks for suggestions drawn
// from such copies.
class PublicFilesTest : public FilesTest {
protected:
    // Sends the picture either as text in "file" or by record id in "fileId". The folder defaults
    // to "covers" unless the test names one, so even the case that sends nothing else has a valid
    // folder.
    Answer upload_public(Browser& b, json vars) {
        if (!vars.contains("folder")) vars["folder"] = "covers";
        return gql(&b,
                   "mutation($file:String,$fileId:ID,$folder:String,$name:String){uploadPublicFile(file:$file,fileId:$fileId,"
                   "folder:$folder,name:$name){url path mimeType size}}",
                   vars);
    }
    // Returns the names in the order they were suggested, which the tests compare directly.
    std::vector<std::string> suggestions(Browser& b, const std::string& text) {
        auto answer = gql(&b, "query($n:String!){suggestPics(name:$n,value:9){img name}}", {{"n", text}});
        EXPECT_EQ(answer.error(), "");
        std::vector<std::string> out;
        for (const auto& pic : answer.body["data"]["suggestPics"]) out.push_back(pic["name"]);
        return out;
    }
};

// Checks an accepted picture from request to public reading, then the inputs that must not become
// public copies.
TEST_F(PublicFilesTest, APictureBecomesAPublicCopyAnyoneCanLoadAndNothingElseDoes) {
    Browser ada = person("ada@example.com");
    auto answer = upload_public(ada, {{"file", data_address("image/png", kPng)}, {"name", "beach.png"}});
    ASSERT_EQ(answer.error(), "");
    const auto& copy = answer.body["data"]["uploadPublicFile"];
    EXPECT_EQ(copy["mimeType"], "image/png");
    // GraphQL returns the size as a floating-point number, hence the cast. The value is 25: 8
    // signature bytes and 17 of filler text.
    EXPECT_EQ(copy["size"], static_cast<double>(kPng.size()));
    const std::string path = copy["path"];
    // The copy lands under "public/", then the team's id and the folder. The last part is chosen
    // by the server, so just the prefix is compared.
    EXPECT_EQ(path.rfind("public/" + team_of(ada) + "/covers/", 0), 0U) << path;
    EXPECT_EQ(copy["url"], "/" + path);
    auto read = storage(bhttp::verb::get, copy["url"]);  // no signature needed
    EXPECT_EQ(read.status, 200U);
    EXPECT_EQ(read.body, kPng);
    EXPECT_EQ(read.content_type, "image/png");
    // Public objects are the server's own: no upload address reaches them.
    EXPECT_EQ(storage(bhttp::verb::put, copy["url"].get<std::string>() + "?expires=9999999999&type=image%2Fpng&user=x&sig=x",
                      "other", "image/png")
                  .status,
              403U);

    // The first case carries a png label over bytes that are markup, so the label alone must not
    // decide. The accepted sample is no full picture either: a correct signature at the start is
    // enough.
    struct Case {
        const char* why;
        json vars;
    } refused[] = {
        {"markup labelled as a picture", {{"file", data_address("image/png", "<html><script>alert(1)</script></html>")}}},
        {"an svg, which can carry script", {{"file", data_address("image/svg+xml", "<svg onload='alert(1)'/>")}}},
        {"not a data address", {{"file", "https://elsewhere.example/a.png"}}},
        {"another folder", {{"file", data_address("image/png", kPng)}, {"folder", "../secrets"}}},
        {"nothing", json::object()},
    };
    for (const auto& c : refused) EXPECT_NE(upload_public(ada, c.vars).error(), "") << c.why;
    // The same picture with the proper folder goes through, which shows that the folder was the
    // reason for the refusal in the table.
    EXPECT_EQ(upload_public(ada, {{"file", data_address("image/png", kPng)}, {"folder", "covers"}}).error(), "");
}

// Covers the second way in: the client uploads to a staging path, made of the team, "covers" and
// the caller's own id, and then asks for the public copy by that path.
TEST_F(PublicFilesTest, APictureUploadedAsAFileToTheCallersOwnCoversFolderIsCopiedAndTheUploadRemoved) {
    Browser ada = person("ada@example.com");
    Browser bob = person("bob@example.com");
    const std::string team = team_of(ada);
    join(bob, team);
    const std::string staged = team + "/covers/" + id_of(ada) + "/c1";
    upload(ada, staged, kPng, "image/png");
    // A real object that Ada uploaded herself, but outside her staging folder.
    const std::string elsewhere = team + "/" + space(team, {id_of(ada)}) + "/files/private";
    upload(ada, elsewhere, kPng, "image/png");

    // Only the caller's own staging folder: not someone else's, and not any object of the team.
    EXPECT_EQ(upload_public(bob, {{"file", staged}}).error(), "File not found");
    EXPECT_EQ(upload_public(ada, {{"file", elsewhere}}).error(), "File not found");
    // This path is in the right folder but nothing was uploaded there, so it passes the check on
    // the place and fails on the content, with a different message.
    EXPECT_EQ(upload_public(ada, {{"file", team + "/covers/" + id_of(ada) + "/missing"}}).error(), "The file's content is not stored");

    // Comes after the refusals because success removes the staged upload; Bob's attempt above
    // needed the object to be present to prove anything.
    auto answer = upload_public(ada, {{"file", staged}, {"name", "beach.png"}});
    ASSERT_EQ(answer.error(), "");
    EXPECT_EQ(storage(bhttp::verb::get, answer.body["data"]["uploadPublicFile"]["url"]).body, kPng);
    // Looks into the object directory itself: the staged upload is gone, while the object whose
    // copy was refused is untouched.
    EXPECT_FALSE(app::find_object(dir_ / "objects", staged));
    EXPECT_TRUE(app::find_object(dir_ / "objects", elsewhere));
}

// Covers the third way in, by the id of a recorded file, where the right to copy follows
// membership of the file's space.
TEST_F(PublicFilesTest, ASpacePictureIsCopiedOnlyForMembersOfItsSpace) {
    Browser ada = person("ada@example.com");
    const std::string team = team_of(ada);
    const std::string project = space(team, {id_of(ada)});
    const std::string location = team + "/" + project + "/files/pic";
    upload(ada, location, kPng, "image/png");
    // The bytes were uploaded to this same location beforehand, as the copy is made from the
    // stored object and not from the record.
    const std::string id = file(ada, {{"location", location}, {"project", project}, {"name", "team-photo.png"}})["id"];

    Browser bob = person("bob@example.com");
    join(bob, team);  // not in the space
    // Bob is in the team but gets the same answer as for a file that doesn't exist.
    EXPECT_EQ(upload_public(bob, {{"fileId", id}}).error(), "File not found");

    auto answer = upload_public(ada, {{"fileId", id}});
    ASSERT_EQ(answer.error(), "");
    EXPECT_EQ(answer.body["data"]["uploadPublicFile"]["mimeType"], "image/png");
    EXPECT_EQ(storage(bhttp::verb::get, answer.body["data"]["uploadPublicFile"]["url"]).body, kPng);
}

TEST_F(PublicFilesTest, SuggestionsAreTheTeamsEarlierCoversMatchingTheSearch) {
    Browser ada = person("ada@example.com");
    // Names are added in a known order, with mixed case and with characters that are wildcards in
    // an SQL LIKE pattern.
    for (const char* name : {"Beach sunset.png", "mountain.png", "beach_day.png", "50%_off.png"}) {
        ASSERT_EQ(upload_public(ada, {{"file", data_address("image/png", kPng)}, {"name", name}}).error(), "");
    }
    // The match ignores case, and the later upload comes first: beach_day.png was the third one
    // added and Beach sunset.png the first.
    EXPECT_EQ(suggestions(ada, "beach"), (std::vector<std::string>{"beach_day.png", "Beach sunset.png"}));
    // Read as a wildcard, the percent sign would match all four names instead of the one that
    // contains it.
    EXPECT_EQ(suggestions(ada, "%"), (std::vector<std::string>{"50%_off.png"}));  // the text, not a pattern
    // An empty search filters nothing out, so all four covers come back.
    EXPECT_EQ(suggestions(ada, "").size(), 4U);
    Browser eve = person("eve@example.com");  // another team's covers are not offered
    EXPECT_TRUE(suggestions(eve, "beach").empty());
    auto pics = gql(&ada, "query{suggestPics(name:\"mountain\"){img}}");
    // The suggested address is fetched as it stands, proving that it leads to a stored public
    // object.
    EXPECT_EQ(storage(bhttp::verb::get, pics.body["data"]["suggestPics"][0]["img"]).status, 200U);
}

// Repeats the setup with one setting changed, through the hook that lets a test adjust the
// server's settings.
class NoSuggestionsTest : public PublicFilesTest {
protected:
    void configure(qv::Settings& settings) override { settings.picture_suggestions = "none"; }
};

TEST_F(NoSuggestionsTest, TheSettingTurnsSuggestionsOff) {
    Browser ada = person("ada@example.com");
    // The upload still works with suggestions off, and it leaves a cover that would match. The
    // empty list is therefore due to the setting and not to a lack of pictures.
    ASSERT_EQ(upload_public(ada, {{"file", data_address("image/png", kPng)}, {"name", "beach.png"}}).error(), "");
    EXPECT_TRUE(suggestions(ada, "beach").empty());
}

}  // namespace
}  // namespace qv::testing
