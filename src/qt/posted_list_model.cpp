#include "qt/posted_list_model.h"

#include <algorithm>

namespace {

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

void PostedListModel::SortLines(std::vector<std::string>& lines) {
  // The lines arrive in record order, which is text order up to line 9999;
  // past it the five-digit numbers make a second ascending run. Merging the
  // ascending runs keeps that close to one pass.
  std::vector<std::size_t> runs{0};
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (Less(lines[i], lines[i - 1])) runs.push_back(i);
  runs.push_back(lines.size());
  while (runs.size() > 2) {
    std::vector<std::size_t> merged{0};
    for (std::size_t r = 0; r + 2 < runs.size(); r += 2) {
      std::inplace_merge(lines.begin() + static_cast<std::ptrdiff_t>(runs[r]),
                         lines.begin() + static_cast<std::ptrdiff_t>(runs[r + 1]),
                         lines.begin() + static_cast<std::ptrdiff_t>(runs[r + 2]), Less);
      merged.push_back(runs[r + 2]);
    }
    if (merged.back() != lines.size()) merged.push_back(lines.size());
    runs = std::move(merged);
  }
}

int PostedListModel::Add(const std::string& line) {
  auto it = std::upper_bound(lines_.begin(), lines_.end(), line, Less);
  const int position = static_cast<int>(it - lines_.begin());
  beginInsertRows(QModelIndex(), position, position);
  lines_.insert(it, line);
  endInsertRows();
  return position;
}

void PostedListModel::RemoveAt(int position) {
  if (position < 0 || position >= Count()) return;
  beginRemoveRows(QModelIndex(), position, position);
  lines_.erase(lines_.begin() + position);
  endRemoveRows();
}

void PostedListModel::Clear() {
  beginResetModel();
  lines_.clear();
  endResetModel();
}

void PostedListModel::SetLines(std::vector<std::string> lines) {
  SortLines(lines);
  beginResetModel();
  lines_ = std::move(lines);
  endResetModel();
}

int PostedListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count();
}

QVariant PostedListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromLatin1(Line(index.row()));
    case Qt::SizeHintRole:
      if (rowSize_.isValid()) return rowSize_;
      return {};
    default:
      return {};
  }
}
