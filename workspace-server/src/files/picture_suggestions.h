#pragma once
// Pictures suggested for covers. The picture search service of the hosted product cannot be
// reached from here, so the source is chosen by the `picture-suggestions` setting:
//   "team": public copies already made in the caller's team (earlier covers), whose names
//           contain the search text, newest first;
//   "none": no suggestions.
// Threading: implementations are immutable; `suggest` uses the Database it is given.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/storage_routes.h"
#include "storage/database.h"
#include "util/result.h"

namespace qv::files {

struct Picture {
    std::string img;
    std::string name;
};

class PictureSuggestions {
public:
    virtual ~PictureSuggestions() = default;
    [[nodiscard]] virtual std::vector<Picture> suggest(storage::Database& db, const std::string& team_id,
                                                       std::string_view text, int count) const = 0;
};

// The source named by the setting; an error names the accepted values.
Result<std::shared_ptr<const PictureSuggestions>> picture_suggestions(std::string_view kind,
                                                                      std::shared_ptr<const app::StorageSigner> signer);

}  // namespace qv::files
