/*
 * Supplies cover suggestions through one interface with two implementations, one that returns
 * nothing and one that searches a team's public copies. picture_suggestions picks between them by
 * the setting's text, and the signer it receives turns stored paths into addresses for each match.
 */
#include "files/picture_suggestions.h"

#include "files/file_input.h"

namespace qv::files {
namespace {

class NoSuggestions final : public PictureSuggestions {
public:
    std::vector<Picture> suggest(storage::Database&, const std::string&, std::string_view, int) const override { return {}; }
};

class TeamCovers final : public PictureSuggestions {
public:
    explicit TeamCovers(std::shared_ptr<const app::StorageSigner> signer) : signer_(std::move(signer)) {}

    std::vector<Picture> suggest(storage::Database& db, const std::string& team_id, std::string_view text,
                                 int count) const override {
        std::vector<Picture> pictures;
        // Rows created at the same time are ordered by rowid, so the newest insert still comes
        // first. SQLite reads a negative LIMIT as no limit, so the caller must bound count.
        auto q = db.prepare(
            "SELECT path, name FROM public_files WHERE team_id = ?1 AND name LIKE ?2 ESCAPE '\\' "
            "ORDER BY created_at DESC, rowid DESC LIMIT ?3");
        if (!q) return pictures;
        // Appended piecewise: GCC 12 at -O3 reports a false -Wrestrict on "%" + s + "%".
        std::string pattern = like_escaped(trimmed(text));
        // "sea" becomes "%sea%", a match anywhere in the name; blank text leaves "%%", which
        // matches whatever the name is.
        pattern.insert(pattern.begin(), '%');
        pattern.push_back('%');
        q->bind(1, team_id).bind(2, pattern).bind(3, std::int64_t{count});
        while (q->step()) pictures.push_back({signer_->public_address(q->text(0)), q->text(1)});
        return pictures;
    }

private:
    std::shared_ptr<const app::StorageSigner> signer_;
};

}  // namespace

// The match is exact, so another spelling or an empty setting gives the error.
Result<std::shared_ptr<const PictureSuggestions>> picture_suggestions(std::string_view kind,
                                                                      std::shared_ptr<const app::StorageSigner> signer) {
    if (kind == "team") return std::shared_ptr<const PictureSuggestions>(std::make_shared<TeamCovers>(std::move(signer)));
    if (kind == "none") return std::shared_ptr<const PictureSuggestions>(std::make_shared<NoSuggestions>());
    return Error{"picture-suggestions must be team or none"};
}

}  // namespace qv::files
