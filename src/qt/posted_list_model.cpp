/*
 * Serves a sorted list of lines to a Qt view, making the texts of filled rows on demand. After
 * SetLines row p is simply fill position p; the first Add or RemoveAt writes that order out into
 * rows_, which then also refers to added lines. Reading and comparing both go through Entry, so
 * they work the same in either state.
 */
#include "qt/posted_list_model.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "render/stored_text.h"

namespace {

// Unsigned, so bytes above 127 sort after the ASCII letters instead of as negative numbers.
unsigned char Fold(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

PostedListModel::PostedListModel(QObject* parent) : QAbstractListModel(parent) {}

bool PostedListModel::Less(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Fold(x) < Fold(y); });
}

std::string PostedListModel::Line(int position) const {
  const int entry = Entry(position);
  // Undoes the coding of added lines: -1 is slot 0 and -4 is slot 3.
  if (entry < 0) return added_[static_cast<std::size_t>(-1 - entry)];
  return lineAt_ ? lineAt_(entry) : std::string();
}

bool PostedListModel::SortsBefore(const std::string& line, int position) const {
  const int entry = Entry(position);
  if (entry < 0) return Less(line, added_[static_cast<std::size_t>(-1 - entry)]);
  return Less(line, lineAt_ ? lineAt_(entry) : std::string());
}

void PostedListModel::TakeRowsOutOfFillOrder() {
  if (!inFillOrder_) return;
  rows_.resize(static_cast<std::size_t>(filled_));
  std::iota(rows_.begin(), rows_.end(), 0);
  inFillOrder_ = false;
}

int PostedListModel::Add(const std::string& line) {
  // Upper bound: the first row whose text sorts after the line.
  int low = 0, high = Count();
  // Adding "B" to a, b, b, c: middle 2 moves low to 3, middle 3 moves high to 3, so it goes in at
  // 3.
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (SortsBefore(line, middle))
      high = middle;
    else
      low = middle + 1;
  }
  int slot;
  if (freeSlots_.empty()) {
    slot = static_cast<int>(added_.size());
    added_.push_back(line);
  } else {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
    added_[static_cast<std::size_t>(slot)] = line;
  }
  beginInsertRows(QModelIndex(), low, low);
  // Leaves Count() unchanged, so the view sees just the announced insertion.
  TakeRowsOutOfFillOrder();
  rows_.insert(rows_.begin() + low, -1 - slot);
  endInsertRows();
  return low;
}

void PostedListModel::RemoveAt(int position) {
  if (position < 0 || position >= Count()) return;
  beginRemoveRows(QModelIndex(), position, position);
  TakeRowsOutOfFillOrder();
  const int entry = rows_[static_cast<std::size_t>(position)];
  if (entry < 0) {
    const int slot = -1 - entry;
    // Frees the text but keeps the slot, since rows_ refers to the other slots by number.
    std::string().swap(added_[static_cast<std::size_t>(slot)]);
    freeSlots_.push_back(slot);
  }
  rows_.erase(rows_.begin() + position);
  endRemoveRows();
}

void PostedListModel::Clear() { SetLines(0, {}); }

void PostedListModel::SetLines(int count, LineSource lineAt) {
  beginResetModel();
  lineAt_ = std::move(lineAt);
  // No source or a negative count gives an empty list, which Clear relies on.
  filled_ = lineAt_ ? std::max(count, 0) : 0;
  inFillOrder_ = true;
  rows_.clear();
  added_.clear();
  freeSlots_.clear();
  endResetModel();
}

int PostedListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count();
}

QVariant PostedListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return StoredQString(Line(index.row()));
    case Qt::SizeHintRole:
      if (rowSize_.isValid()) return rowSize_;
      return {};
    default:
      return {};
  }
}
