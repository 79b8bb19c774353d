#pragma once
#include <string>

#include "ui/ui_context.h"

// Dates are typed as mmddyy. A day alone ("5", "13") takes the month and
// year of the default date (or of the period end when there is no default);
// month and day ("0704") take the default's year. A 5-digit text gets a
// leading 0. The completed date must be exactly six digits; any real
// calendar date is accepted, the period is not checked.

// Completes date in place with the default date and the client's period
// end; returns true when the result is a valid date. fieldReady is set when
// the routine got as far as showing the date (a date rejected by the
// calendar check is still shown; one rejected early is not).
bool CompleteDateText(std::string& date, const std::string& defaultDate,
                      const std::string& periodEnd, bool* fieldReady = nullptr);

// A finished date: six digits mmddyy that name a calendar day.
bool IsValidDateText(const std::string& date);

// Completes the entry line's date with the default and, once it got that
// far, shows the result in the date field. Returns true when valid.
bool CompleteDate(UiContext& ui, const std::string& defaultDate);
