#include "ledger/checked_figures.h"

#include <cmath>
#include <cstdio>

#include "records/file_transaction.h"
#include "records/fixed_text.h"

namespace {

std::string RangeText() { return "the books hold amounts up to " + MoneyLimitText() + " either way"; }

}  // namespace

std::optional<MoneyCents> AddToFigure(MoneyCents figure, MoneyCents amount, const FigureName& name,
                                      const std::string& reads) {
  if (!InMoneyRange(figure)) {
    RefuseDamagedFigure(name, reads.empty() ? GroupedMoneyText(figure) : reads);
    return std::nullopt;
  }
  if (!InMoneyRange(amount)) {
    RefuseAmount(name.file, "An amount beyond what the books can hold cannot be added to the " + name.what +
                                " in " + name.file + ": " + RangeText() + ".");
    return std::nullopt;
  }
  const std::optional<MoneyCents> sum = CheckedSum(figure, amount);
  if (!sum)
    RefuseAmount(name.file, "The " + name.what + " in " + name.file + " would come to " +
                                GroupedMoneyText(figure + amount) + ", but " + RangeText() + ".");
  return sum;
}

void RefuseDamagedFigure(const FigureName& name, const std::string& reads) {
  RefuseAmount(name.file, name.file + " holds a damaged figure for the " + name.what + ": it reads " + reads +
                              ", which is not an amount the books can hold.");
}

void RefuseTypedAmount(const std::string& typed) {
  RefuseAmount("", "The amount " + TrimBlanks(typed) + " is beyond what the books can hold: " + RangeText() + ".");
}

std::string StoredDoubleText(double units) {
  if (std::isnan(units)) return "nan";
  if (std::isinf(units)) return units > 0 ? "inf" : "-inf";
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", units);
  return text;
}
