#pragma once
#include <QAbstractListModel>
#include <QSize>
#include <string>
#include <vector>

// The lines of the posted-records list, kept in ascending text order
// compared without regard to letter case. A new line goes in by binary
// search after the lines that compare equal to it, so the list stays cheap
// at the store's 32,767 lines.
class PostedListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit PostedListModel(QObject* parent = nullptr);

  // Returns the position the line took.
  int Add(const std::string& line);
  void RemoveAt(int position);
  void Clear();
  // Replaces every line; the lines are sorted when they are not already.
  void SetLines(std::vector<std::string> lines);

  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& Line(int position) const { return lines_[static_cast<std::size_t>(position)]; }

  // Width in pixels of every row: the list scrolls sideways over this.
  void SetRowSize(QSize size) { rowSize_ = size; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Sorts into list order, keeping equal lines in their order.
  static void SortLines(std::vector<std::string>& lines);
  // Case-blind order of the list (ASCII letters fold to small letters,
  // as strcasecmp does).
  static bool Less(const std::string& a, const std::string& b);

 private:
  std::vector<std::string> lines_;
  QSize rowSize_;
};
