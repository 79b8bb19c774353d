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
  if (!std::is_sorted(lines.begin(), lines.end(), Less)) std::stable_sort(lines.begin(), lines.end(), Less);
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
