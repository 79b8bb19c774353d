/*
 * Adds amounts to stored figures within the money range and words the sentence that refuses a
 * change. Refusals pass through RefuseAmount to the change; without one, the empty result of
 * AddToFigure is the only sign. StoredDoubleText stands apart, turning a double into text that can
 * serve as reads.
 */
#include "ledger/checked_figures.h"

#include <cmath>
#include <cstdio>

#include "records/file_transaction.h"
#include "records/fixed_text.h"
#include "records/format_number.h"

namespace {

std::string RangeText() { return "the books hold amounts up to " + MoneyLimitText() + " either way"; }

void RefuseAmount(FileTransaction* change, const std::string& file, const std::string& sentence) {
  if (change) change->RefuseAmount(file, sentence);
}

}  // namespace

std::optional<MoneyCents> AddToFigure(FileTransaction* change, MoneyCents figure, MoneyCents amount, const FigureName& name,
                                      const std::string& reads) {
  // Tested before the amount, so when both are out of range the sentence names the damaged figure.
  if (!InMoneyRange(figure)) {
    RefuseDamagedFigure(change, name, reads.empty() ? GroupedMoneyText(figure) : reads);
    return std::nullopt;
  }
  if (!InMoneyRange(amount)) {
    RefuseAmount(change, name.file, "An amount beyond what the books can hold cannot be added to the " + name.what +
                                " in " + name.file + ": " + RangeText() + ".");
    return std::nullopt;
  }
  const std::optional<MoneyCents> sum = CheckedSum(figure, amount);
  // Both operands are in range here; their plain sum only words the refusal and is not returned.
  if (!sum)
    RefuseAmount(change, name.file, "The " + name.what + " in " + name.file + " would come to " +
                                GroupedMoneyText(figure + amount) + ", but " + RangeText() + ".");
  return sum;
}

void RefuseDamagedFigure(FileTransaction* change, const FigureName& name, const std::string& reads) {
  RefuseAmount(change, name.file, name.file + " holds a damaged figure for the " + name.what + ": it reads " + reads +
                              ", which is not an amount the books can hold.");
}

void RefuseTypedAmount(FileTransaction* change, const std::string& typed) {
  RefuseAmount(change, "", "The amount " + TrimBlanks(typed) + " is beyond what the books can hold: " + RangeText() + ".");
}

std::string StoredDoubleText(double units) {
  if (std::isnan(units)) return "nan";
  if (std::isinf(units)) return units > 0 ? "inf" : "-inf";
  // Negative zero compares equal to zero, so only signbit tells them apart.
  if (units == 0) return std::signbit(units) ? "-0" : "0";
  long long cents = 0;
  if (ExactCents(units, &cents)) {
    // What %.15g writes for whole cents: the digits, the point and the
    // cents only when there are any, trailing zeros left off.
    const long long magnitude = cents < 0 ? -cents : cents;
    // The sign is put in separately because the whole part may be 0: -50 cents gives "-0", then
    // ".5"; 1205 cents gives "12.05".
    std::string text = (cents < 0 ? "-" : "") + std::to_string(magnitude / 100);
    if (const long long c = magnitude % 100; c != 0) {
      text += '.';
      text += static_cast<char>('0' + c / 10);
      if (c % 10 != 0) text += static_cast<char>('0' + c % 10);
    }
    return text;
  }
  // Room for a sign, 15 digits, a point and an exponent.
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", units);
  return text;
}
