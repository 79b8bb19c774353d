#include "ledger/checked_figures.h"

#include <cmath>
#include <cstdio>

#include "records/file_transaction.h"
#include "records/fixed_text.h"

namespace {

std::string RangeText() { return "the books hold amounts up to " + MoneyLimitText() + " either way"; }

void RefuseAmount(FileTransaction* change, const std::string& file, const std::string& sentence) {
  if (change) change->RefuseAmount(file, sentence);
}

}  // namespace

std::optional<MoneyCents> AddToFigure(FileTransaction* change, MoneyCents figure, MoneyCents amount, const FigureName& name,
                                      const std::string& reads) {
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
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", units);
  return text;
}
