#pragma once
#include <QAbstractListModel>
#include <QSize>
#include <functional>
#include <string>
#include <vector>

// The lines of the posted-records list, kept in ascending text order
// compared without regard to letter case. A bulk fill hands over a count
// and a function that makes the text of a position; the texts are made
// only for the rows that are shown or read, so a fill of the store's
// 32,767 lines builds none. A line added later is kept as text and goes in
// by binary search after the lines that compare equal to it (comparing
// with a filled row makes that row's text only).
class PostedListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using LineSource = std::function<std::string(int position)>;

  explicit PostedListModel(QObject* parent = nullptr);

  // Returns the position the line took.
  int Add(const std::string& line);
  void RemoveAt(int position);
  void Clear();
  // Replaces every line with lineAt(0) to lineAt(count - 1), which must be
  // in list order already; lineAt is called from here on whenever one of
  // those rows is needed, until the next fill or Clear.
  void SetLines(int count, LineSource lineAt);

  int Count() const { return inFillOrder_ ? filled_ : static_cast<int>(rows_.size()); }
  // The text of a row; position must be within 0..Count() - 1.
  std::string Line(int position) const;

  // Width in pixels of every row: the list scrolls sideways over this.
  // Every row has this size, so the view never asks a row's text for it.
  void SetRowSize(QSize size) { rowSize_ = size; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Case-blind order of the list (ASCII letters fold to small letters,
  // as strcasecmp does).
  static bool Less(const std::string& a, const std::string& b);

 private:
  // What row `position` holds: a position of the fill (0 or more) or an
  // added line (-1 - its slot in added_).
  int Entry(int position) const { return inFillOrder_ ? position : rows_[static_cast<std::size_t>(position)]; }
  // Whether line sorts before row `position`; an added row is compared
  // where it is kept, a filled row's text is made for it.
  bool SortsBefore(const std::string& line, int position) const;
  // Writes out the rows of a fill that nothing has changed yet.
  void TakeRowsOutOfFillOrder();

  LineSource lineAt_;
  int filled_ = 0;
  // Until the first Add or RemoveAt after a fill, row p is fill position p
  // and rows_ stays empty.
  bool inFillOrder_ = true;
  std::vector<int> rows_;
  std::vector<std::string> added_;
  std::vector<int> freeSlots_;
  QSize rowSize_;
};
