#include "support/typed_lines.h"

#include <gtest/gtest.h>

#include "ledger/post_transaction.h"
#include "store/start_up.h"
#include "support/test_session.h"

void PostTypedLines(const std::string& clientDirectory, const std::vector<TypedLine>& lines) {
  PostingSession s;
  StartTestSession(s, clientDirectory);
  for (const TypedLine& l : lines) {
    s.entry[1] = std::to_string(s.recordCount + 1);
    s.entry[2] = l.journal;
    s.entry[3] = l.date;
    s.entry[4] = l.reference;
    s.entry[5] = l.description;
    s.entry[6] = l.account;
    s.entry[7] = l.amount;
    EXPECT_EQ(PostTransaction(s).status, PostStatus::Stored) << l.description;
  }
  EndSessionCore(s);
}
