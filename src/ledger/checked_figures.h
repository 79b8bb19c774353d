#pragma once
#include <optional>
#include <string>

#include "records/money.h"

class FileTransaction;

// The sums a change makes to the books' figures, each checked against the
// money range. A figure that cannot take its change -- the sum would leave
// the range, or the figure (or the amount) as stored is damaged -- refuses
// the whole change: the change is told (change, the one the figure's file
// is part of; nullptr outside a change), with a plain sentence naming the
// figure and its file, and then writes nothing. The caller leaves the
// figure as it is and goes no further with it.

// A figure of the books, named for the user: {"GLCOA", "period debits of
// account 1000"}.
struct FigureName {
  std::string file;  // as the suite spells it
  std::string what;  // without an article; the sentence puts "The" in front
};

// figure + amount, or nothing (and the change refused) when it cannot be
// held. reads: how a damaged stored figure reads, when it came from a
// double ("nan", "1e+300"); the figure's own cents otherwise.
std::optional<MoneyCents> AddToFigure(FileTransaction* change, MoneyCents figure, MoneyCents amount, const FigureName& name,
                                      const std::string& reads = "");

// Refuses the change because a stored figure it must use is damaged.
void RefuseDamagedFigure(FileTransaction* change, const FigureName& name, const std::string& reads);

// Refuses the change because a typed amount lies beyond the money range.
void RefuseTypedAmount(FileTransaction* change, const std::string& typed);

// How a stored double reads in a message: "nan", "inf", "-inf", "1e+300",
// "2147483648.5".
std::string StoredDoubleText(double units);
