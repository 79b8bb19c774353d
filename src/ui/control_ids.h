#pragma once

// Control ids of the entry fields and of the window's other controls that
// the logic addresses.
enum ControlId : int {
  kRecordNumberField = 101,
  kJournalField = 102,
  kDateField = 103,
  kReferenceField = 104,
  kDescriptionField = 105,
  kAccountField = 106,
  kAmountField = 107,
  kPostedList = 24,
  kHeading = 22,
  kEntryCaption = 38,
  kStatusBar = 200,
  kEntryCountLabel = 213,
  kJournalTotalLabel = 214,
  kReferenceTotalLabel = 215,
  kInfoLine1 = 216,
  kInfoLine2 = 217,
  kPromptLine = 218,
  kSwitchesLine = 219,
};
