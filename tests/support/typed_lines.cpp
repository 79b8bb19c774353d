/*
 * Opens a session, posts the given lines in order, and ends the session after the last, even when
 * some were refused.
 */
#include "support/typed_lines.h"

#include <gtest/gtest.h>

#include "ledger/post_transaction.h"
#include "store/start_up.h"
#include "support/test_session.h"

void PostTypedLines(const std::string& clientDirectory, const std::vector<TypedLine>& lines) {
  PostingSession s;
  StartTestSession(s, clientDirectory);
  for (const TypedLine& l : lines) {
    // The number is taken from the session anew for each line, one past its current record count.
    const LineToPost line{std::to_string(s.recordCount + 1), l.journal, l.date, l.reference, l.description,
                          l.account, l.amount};
    EXPECT_EQ(PostTransaction(s, line).status, PostStatus::Stored) << l.description;
  }
  EndSessionCore(s);
}
