// The page Books > Check and Repair shows, for each kind of outcome of the
// check and the repair.
#include <gtest/gtest.h>

#include <string>

#include "ui/dialogs/check_repair.h"

namespace {

// Compares whole pages, so the order of the sections, the blank lines between them and the
// two-blank indents are all fixed here.
TEST(CheckRepairText, EachOutcomeHasItsPage) {
  struct Case {
    const char* what;
    CheckRepairRequest request;
    std::string page;
  };
  // Each request holds the client, the findings, the changes, what is left alone and a reason why
  // nothing can be done. An empty list leaves its section out, and the heading follows the count:
  // "2 places" but "1 place". Findings without changes end in the "nothing the repair can put
  // right" sentence, unless a reason is given; then the reason closes the page, with a full stop
  // added.
  const Case cases[] = {
      {"nothing wrong", {"ACME", {}, {}, {}, ""}, "The check finds nothing wrong in client ACME.\n"},
      {"findings, changes and what is left alone",
       {"ACME",
        {"GLCOA: a", "SYNONYM.NDX: b"},
        {"GLCOA: account 1010 (record 1): period debits 1.00 -> 2.00."},
        {"SYNONYM.NDX: b"},
        ""},
       "The check finds 2 places where the files of client ACME disagree:\n"
       "  GLCOA: a\n"
       "  SYNONYM.NDX: b\n"
       "\n"
       "Repair would make 1 change, as one change that is made whole or not at all:\n"
       "  GLCOA: account 1010 (record 1): period debits 1.00 -> 2.00.\n"
       "\n"
       "Left alone (the lines do not decide them):\n"
       "  SYNONYM.NDX: b\n"},
      {"nothing the repair can do",
       {"ACME", {"SYNONYM.NDX: b"}, {}, {"SYNONYM.NDX: b"}, ""},
       "The check finds 1 place where the files of client ACME disagree:\n"
       "  SYNONYM.NDX: b\n"
       "\n"
       "Left alone (the lines do not decide them):\n"
       "  SYNONYM.NDX: b\n"
       "\n"
       "There is nothing the repair can put right.\n"},
      {"a file that cannot be read",
       {"ACME", {"GLCOA: the file could not be read; the checks take it as empty."}, {}, {},
        "GLCOA could not be read, so nothing can be decided from it; nothing was changed"},
       "The check finds 1 place where the files of client ACME disagree:\n"
       "  GLCOA: the file could not be read; the checks take it as empty.\n"
       "\n"
       "Nothing can be repaired: GLCOA could not be read, so nothing can be decided from it; nothing was "
       "changed.\n"},
  };
  // The trace names the case, since a failed comparison shows only two long texts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CheckRepairText(c.request), c.page);
  }
}

}  // namespace
