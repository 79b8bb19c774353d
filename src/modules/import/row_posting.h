#pragma once
#include <string>
#include <vector>

#include "modules/import/import_rows.h"
#include "session/posting_session.h"

// The import's last step: the rows already posted left out, the others
// handed to the posting engine line by line.

namespace import_steps {

// The rows to post: a row is left out (and listed) when every line it
// would post, memo lines included, is a posted line of the period that no
// row before it has claimed. So two equal rows against one posted line
// post once, and a file imported twice is skipped whole the second time.
std::vector<const PlannedRow*> RowsNotPosted(const PostingSession& s, const std::vector<PlannedRow>& rows,
                                             bool includeDuplicates, std::vector<SkippedRow>& skipped);

// Each line handed to the posting engine as the entry line hands it.
// False with the row named when the engine refuses one.
bool PostRows(PostingSession& s, const std::vector<const PlannedRow*>& rows, const std::string& journal,
              ImportOutcome& out);

}  // namespace import_steps
