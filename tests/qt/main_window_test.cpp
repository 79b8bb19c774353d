#include "support/fake_window.h"
#include "ui/commands/posting_controller.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <strings.h>

#include "demo/client_builder.h"
#include "demo/demo_client.h"
#include "qt/info_box.h"
#include "qt/main_window.h"
#include "qt/posted_list_model.h"
#include "qt/posted_list_view.h"
#include "records/format_number.h"
#include "records/money.h"
#include "store/journal_store.h"
#include "store/start_up.h"
#include "suite/suite_modules.h"
#include "support/temp_dir.h"
#include "ui/commands/help_texts.h"
#include "ui/lines/list_view.h"
#include "ui/startup.h"
#include "support/test_session.h"

namespace {

// Everything the window raises, in order, as short words.
class RecordingEvents : public WindowEvents {
 public:
  std::vector<std::string> log;
  std::function<bool(int, Key)> onKeyDown = [](int, Key) { return false; };
  std::function<bool(int, Key)> onKeyUp = [](int, Key) { return false; };
  std::function<void(int, int)> onCommand = [](int, int) {};
  std::function<void()> onCloseBox = [] {};
  int closedCount = 0;

  void FieldChanged(int id) override { log.push_back("F" + std::to_string(id)); }
  bool KeyDown(int id, Key key) override {
    log.push_back("D" + std::to_string(id) + Name(key));
    return onKeyDown(id, key);
  }
  bool KeyUp(int id, Key key) override {
    log.push_back("U" + std::to_string(id) + Name(key));
    return onKeyUp(id, key);
  }
  void Command(int id, int notification) override {
    log.push_back("C" + std::to_string(id) + "/" + std::to_string(notification));
    onCommand(id, notification);
  }
  void ListContextMenu() override { log.push_back("Menu24"); }
  void MenuHighlighted(int id) override { log.push_back("H" + std::to_string(id)); }
  void HelpKey() override { log.push_back("Help"); }
  void FocusMessage(int id) override { log.push_back("M" + std::to_string(id)); }
  void AnyEvent() override { log.push_back("*"); }
  void CloseBox() override {
    log.push_back("CloseBox");
    onCloseBox();
  }
  void WindowClosed() override {
    ++closedCount;
    log.push_back("Closed");
  }
  bool ListScrolled() const override { return listScrolled; }
  bool listScrolled = false;

  std::string Take() {
    std::ostringstream out;
    for (std::size_t i = 0; i < log.size(); ++i) out << (i ? " " : "") << log[i];
    log.clear();
    return out.str();
  }

 private:
  static std::string Name(Key key) {
    switch (key) {
      case Key::Tab: return "Tab";
      case Key::Up: return "Up";
      case Key::X: return "X";
      case Key::F1: return "F1";
      case Key::F2: return "F2";
      case Key::F3: return "F3";
      case Key::F4: return "F4";
      case Key::Enter: return "Enter";
      case Key::Escape: return "Esc";
      case Key::Other: return "";
    }
    return "?";
  }
};

TransactionSetup Line(int n) {
  return {"GJ", "1215" + std::string("02"), std::to_string(100 + n), "Line " + std::to_string(n),
          n % 2 ? "1010" : "4010", (n % 2 ? 1 : -1) * 1000 * n};
}

// A client directory in a fresh working directory, started the way the
// program starts it.
struct Client {
  TempDir dir;
  PostingSession session;
  DisplayMode display;

  Client(const std::string& directory, int records, const std::string& periodEnd = "123102",
         int screenWidth = 1024, int depth = 24, bool writeSettings = true) {
    ClientBuilder builder(directory);
    if (writeSettings) {
      ClientSetup setup;
      setup.periodEnd = periodEnd;
      setup.timeLogFlag = 'N';
      builder.WriteClient(setup);
    }
    std::vector<TransactionSetup> lines;
    for (int n = 1; n <= records; ++n) lines.push_back(Line(n));
    if (!lines.empty()) builder.AddTransactions(lines);
    display.width = screenWidth;
    display.depth = depth;
    StartStatus status = StartSessionCore(session, "01" + directory);
    EXPECT_TRUE(status.journalWritable);
  }
  ~Client() { EndSessionCore(session); }
};

// The window with the program's own handler, started as the program does.
struct Program {
  Client& client;
  QtMainWindow window;
  FakeDialogs dialogs;
  SuiteModules suite;
  UiContext ui;
  PostingController controller;

  explicit Program(Client& c)
      : client(c), window(c.session, c.display), ui{c.session, window, dialogs, suite}, controller(ui) {
    ui.state.display = c.display;
    window.Attach(&controller);
    ShowStartUpContents(ui);
    SetInitialEntryState(ui);
  }
};

QRect Du(const QtMainWindow& w, int x, int y, int width, int height) { return w.Units().Rect(x, y, width, height); }

QWidget* Widget(QtMainWindow& w, int id) {
  QWidget* widget = w.Control(id);
  EXPECT_NE(widget, nullptr) << "control " << id;
  return widget;
}

// Fills the list with given texts, already in list order.
void FillList(QtMainWindow& w, std::vector<std::string> lines) {
  const int count = static_cast<int>(lines.size());
  w.ListSetLines(count, [lines = std::move(lines)](int position) { return lines[static_cast<std::size_t>(position)]; });
}

}  // namespace

// ---- start-up contents -----------------------------------------------------

TEST(MainWindowStartUp, ShowsTheClientWithRecords) {
  Client client(" ACME ", 11);
  Program p(client);
  QtMainWindow& w = p.window;

  // The title trims the directory; the files keep it with its blanks.
  EXPECT_EQ(w.windowTitle().toStdString(), "Journal Posting (ACME)");
  EXPECT_EQ(w.Text(22), "Current Period Postings for period ending: 12/31/02");
  EXPECT_EQ(w.Text(101), "  12");
  EXPECT_EQ(w.Text(102), p.ui.state.defaults.CarriedJournal(client.session));
  EXPECT_EQ(w.Text(213), "  11");
  EXPECT_EQ(w.Text(214), FormatNumber("##,###,###.##", DoubleFromCents(client.session.journalTotal)));
  ASSERT_EQ(w.ListCount(), 11);
  for (int n = 1; n <= 11; ++n) EXPECT_EQ(w.ListLine(n - 1), client.session.ListLine(n));

  EXPECT_EQ(p.ui.state.recordNumber, 12);
  EXPECT_EQ(p.ui.state.entry[1], "12");
  EXPECT_EQ(p.ui.state.entry[2], client.session.Line(11).Journal());
  EXPECT_EQ(p.ui.state.currentField, 103);
  EXPECT_EQ(w.FocusedControl(), 103);
  EXPECT_TRUE(w.MarkerShown(603));
  EXPECT_FALSE(w.MarkerShown(602));
  EXPECT_EQ(w.Control(603)->geometry(), Du(w, 70, 212, 31, 2));
  EXPECT_EQ(w.Text(218).rfind("Enter Valid Date (mmddyy)", 0), 0u) << w.Text(218);
  EXPECT_EQ(w.Text(219),
            "AutoComplete descriptions enabled - Sign of Amount will not be Reversed - Reference will be "
            "Incremented");
  EXPECT_EQ(w.Text(200), "");
}

TEST(MainWindowStartUp, EmptyClientWithoutSettings) {
  Client client("EMPTY", 0, "", 1024, 24, false);
  Program p(client);
  QtMainWindow& w = p.window;
  EXPECT_EQ(w.Text(22), "Current Period Postings for period ending: //");
  EXPECT_EQ(w.Text(101), "1");
  EXPECT_EQ(w.Text(102), "");
  EXPECT_EQ(w.Text(213), "   0");
  EXPECT_EQ(w.Text(214), "         0.00");
  EXPECT_EQ(w.ListCount(), 0);
  EXPECT_EQ(p.ui.state.recordNumber, 0);
  EXPECT_EQ(p.ui.state.entry[1], "1");
  EXPECT_EQ(p.ui.state.currentField, 102);
  EXPECT_EQ(w.FocusedControl(), 102);
  EXPECT_TRUE(w.MarkerShown(602));
  EXPECT_FALSE(w.MarkerShown(603));
  EXPECT_EQ(w.Text(218), "Enter Journal Code (up to 4 characters)");
}

TEST(MainWindowStartUp, TitleAndHeadingTexts) {
  EXPECT_EQ(MainWindowTitle("  ACME  "), "Journal Posting (ACME)");
  EXPECT_EQ(MainWindowTitle(""), "Journal Posting ()");
  EXPECT_EQ(PeriodHeading("093002"), "Current Period Postings for period ending: 09/30/02");
  EXPECT_EQ(PeriodHeading(""), "Current Period Postings for period ending: //");
  EXPECT_EQ(FirstRecordNumberText(0), "1");
  EXPECT_EQ(FirstRecordNumberText(-3), "1");
  EXPECT_EQ(FirstRecordNumberText(11), "  12");
}

TEST(MainWindowStartUp, ListLineLayoutFollowsTheScreenWidth) {
  // One blank between description and account and none before the amount
  // on a wide screen; two and one at 800 pixels.
  const std::string head = "0001  GJ   121502 101    Line 1                   ";
  const std::string amount = "         10.00";
  for (auto [width, expected] : {std::pair{1024, head + " 1010  " + amount},
                                 std::pair{800, head + "  1010   " + amount}}) {
    Client client("WIDE", 1, "123102", width);
    Program p(client);
    EXPECT_EQ(p.window.ListLine(0), expected) << width;
  }
}

TEST(MainWindowStartUp, ListOpensScrolledToTheEndOnTheFirstEvent) {
  Client client("LONG", 40);
  Program p(client);
  p.window.resize(p.window.size());
  EXPECT_EQ(p.window.ListTopIndex(), 0);
  p.window.show();
  QTest::qWait(20);  // the first event after the window shows
  // Record count - 12 at the top, as far as the list can scroll.
  auto* view = static_cast<PostedListView*>(p.window.Control(24));
  EXPECT_EQ(p.window.ListTopIndex(), std::min(40 - 13, view->verticalScrollBar()->maximum()));
  EXPECT_GT(p.window.ListTopIndex(), 0);
  EXPECT_TRUE(p.ui.state.listScrolled);
  p.window.Close();
}

// ---- layout ----------------------------------------------------------------

TEST(MainWindowLayout, ControlsSitAtTheirDialogUnits) {
  Client client("GEOM", 3);
  QtMainWindow w(client.session, client.display);

  // Dialog units come from the window font: a quarter of the average width
  // of A-Z a-z, an eighth of the height.
  QFontMetrics metrics(w.font());
  const int width52 = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(w.Units().BaseX(), (width52 / 26 + 1) / 2);
  EXPECT_EQ(w.Units().BaseY(), metrics.height());
  EXPECT_EQ(QFontInfo(w.font()).pointSize(), 8);
  EXPECT_EQ(w.ClientArea()->size(), w.Units().Size(431, 300));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());  // fixed size
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);

  struct Place {
    int id, x, y, width, height;
  };
  const Place places[] = {
      {15, 2, 0, 420, 1},      {16, 2, 0, 1, 259},      {17, 3, 258, 420, 1},   {18, 423, 1, 1, 258},
      {22, 6, 4, 417, 10},     {23, 11, 15, 394, 1},    {24, 10, 27, 408, 140}, {25, 12, 17, 24, 10},
      {26, 44, 17, 23, 10},    {27, 78, 17, 20, 10},    {28, 109, 17, 33, 10},  {29, 145, 17, 140, 10},
      {30, 294, 17, 30, 10},   {31, 361, 17, 40, 10},   {32, 40, 14, 1, 14},    {37, 327, 14, 1, 14},
      {40, 10, 187, 396, 1},   {101, 10, 200, 26, 12},  {102, 40, 200, 26, 12}, {103, 67, 200, 37, 12},
      {104, 105, 200, 34, 12}, {105, 140, 200, 148, 12}, {106, 292, 200, 40, 12}, {107, 336, 200, 70, 12},
      {201, 10, 190, 26, 10},  {204, 106, 190, 32, 10}, {207, 338, 190, 68, 10}, {38, 15, 177, 80, 10},
      {210, 10, 220, 60, 10},  {212, 10, 240, 50, 10},  {213, 92, 220, 40, 10}, {214, 62, 230, 70, 10},
      {215, 62, 240, 70, 10},  {216, 140, 225, 275, 10}, {217, 140, 235, 275, 10}, {219, 10, 248, 410, 10},
      {218, 10, 165, 400, 10},
  };
  for (const Place& place : places) {
    QWidget* widget = Widget(w, place.id);
    if (!widget) continue;
    EXPECT_EQ(widget->geometry(), Du(w, place.x, place.y, place.width, place.height)) << "control " << place.id;
    EXPECT_EQ(widget->objectName().toStdString(), "id" + std::to_string(place.id));
  }
  // Field 105 in dialog units, read back from pixels.
  QRect r = w.Control(105)->geometry();
  EXPECT_EQ(std::vector<int>({w.Units().UnitsX(r.x()), w.Units().UnitsY(r.y()), w.Units().UnitsX(r.width()),
                              w.Units().UnitsY(r.height())}),
            std::vector<int>({140, 200, 148, 12}));

  // The status bar runs along the bottom edge of the client area.
  QWidget* bar = Widget(w, 200);
  EXPECT_EQ(bar->geometry().bottom(), w.ClientArea()->height() - 1);
  EXPECT_EQ(bar->width(), w.ClientArea()->width());

  // Repeated ids: three frame lines 19 and two etched lines 41.
  EXPECT_EQ(w.ClientArea()->findChildren<QWidget*>("id19").size(), 3);
  EXPECT_EQ(w.ClientArea()->findChildren<QWidget*>("id41").size(), 2);
}

// The markers under the entry fields' columns are made when first shown,
// two units high just below the fields; an id that is no marker makes none.
TEST(MainWindowLayout, MarkersSitUnderTheirColumns) {
  Client client("MARK", 3);
  QtMainWindow w(client.session, client.display);
  struct Place {
    int id, x, width;
  };
  const Place places[] = {
      {602, 40, 26}, {603, 70, 31}, {604, 105, 30}, {605, 140, 148}, {606, 292, 40}, {607, 336, 70},
  };
  for (const Place& place : places) {
    EXPECT_FALSE(w.MarkerShown(place.id)) << "marker " << place.id;
    w.ShowMarker(place.id);
    QWidget* marker = w.Control(place.id);
    ASSERT_NE(marker, nullptr) << "marker " << place.id;
    EXPECT_TRUE(w.MarkerShown(place.id)) << "marker " << place.id;
    EXPECT_EQ(marker->geometry(), Du(w, place.x, 212, place.width, 2)) << "marker " << place.id;
    EXPECT_EQ(marker->objectName().toStdString(), "id" + std::to_string(place.id));
    w.HideMarker(place.id);
    EXPECT_FALSE(w.MarkerShown(place.id)) << "marker " << place.id;
  }
  w.ShowMarker(608);
  EXPECT_EQ(w.Control(608), nullptr);
  EXPECT_FALSE(w.MarkerShown(608));
}

// Every list line shows whole, to the last digit of its amount, without
// scrolling sideways: on an 800-pixel screen the line is two characters
// longer than on a wider one, and both must fit the list's viewport.
TEST(MainWindowLayout, WholeListLineFitsTheListAtEveryScreenWidth) {
  for (auto [width, height] : {std::pair{800, 600}, std::pair{1024, 768}}) {
    SCOPED_TRACE(width);
    Client client("FIT", 20, "123102", width);
    Program p(client);
    p.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window));
    QTest::qWait(20);
    auto* view = static_cast<PostedListView*>(p.window.Control(24));
    const std::string line = p.window.ListLine(19);
    ASSERT_EQ(line.size(), width > 800 ? 71u : 73u);
    // The item view draws a row's text inside a margin on either side.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int needed = QFontMetrics(view->font()).horizontalAdvance(QString::fromLatin1(line)) + 2 * margin;
    EXPECT_LE(needed, view->viewport()->width()) << line;
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    if (const char* dir = std::getenv("JP_SCREENSHOTS")) {
      const QString name = QStringLiteral("/list-%1x%2.png").arg(width).arg(height);
      EXPECT_TRUE(p.window.grab().save(QString::fromLatin1(dir) + name));
    }
    p.window.Close();
  }
}

TEST(MainWindowLayout, LabelsFontsAndColours) {
  Client client("LOOK", 1);
  QtMainWindow w(client.session, client.display);
  struct Align {
    int id;
    Qt::Alignment horizontal;
    const char* text;
  };
  const Align labels[] = {
      {25, Qt::AlignLeft, "Record"},        {29, Qt::AlignHCenter, "Description"},
      {201, Qt::AlignHCenter, "Record"},    {38, Qt::AlignHCenter, "Add / Edit Postings"},
      {210, Qt::AlignLeft, "Number of Entries"}, {211, Qt::AlignLeft, "Journal Total"},
      {212, Qt::AlignLeft, "Reference Total"},   {213, Qt::AlignRight, ""},
      {216, Qt::AlignHCenter, ""},          {22, Qt::AlignHCenter, "Current Period Postings for period ending: "},
  };
  for (const Align& a : labels) {
    auto* label = qobject_cast<QLabel*>(w.Control(a.id));
    ASSERT_NE(label, nullptr) << a.id;
    EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, a.horizontal) << a.id;
    EXPECT_EQ(label->text().toStdString(), a.text) << a.id;
  }
  // Field 101 is red on yellow in the window font; 102-107 use a fixed
  // pitch with a six-pixel cell.
  QWidget* record = w.Control(101);
  EXPECT_EQ(record->palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_EQ(record->palette().color(QPalette::Base), QColor(255, 255, 0));
  EXPECT_EQ(record->font(), w.font());
  for (int id = 102; id <= 107; ++id) {
    QFontMetrics m(w.Control(id)->font());
    EXPECT_EQ(m.horizontalAdvance('W'), 6) << id;
    EXPECT_EQ(m.horizontalAdvance('i'), 6) << id;
  }
  QFontMetrics listMetrics(w.Control(24)->font());
  EXPECT_EQ(listMetrics.horizontalAdvance('W'), listMetrics.horizontalAdvance('i'));
  QFontMetrics promptMetrics(w.Control(218)->font());
  EXPECT_EQ(promptMetrics.horizontalAdvance('W'), promptMetrics.horizontalAdvance('i'));
}

TEST(MainWindowLayout, PictureStripsOnlyAboveEightBitsPerPixel) {
  for (auto [depth, strips] : {std::pair{8, 0}, std::pair{4, 0}, std::pair{16, 2}, std::pair{32, 2}}) {
    Client client("DEPTH", 1, "123102", 1024, depth);
    QtMainWindow w(client.session, client.display);
    auto found = w.ClientArea()->findChildren<QWidget*>("id21");
    EXPECT_EQ(static_cast<int>(found.size()), strips) << depth;
    if (strips) {
      EXPECT_EQ(found[0]->geometry(), Du(w, 11, 15, 395, 12));
      EXPECT_EQ(found[1]->geometry(), Du(w, 11, 188, 394, 12));
    }
    // Everything else is there either way.
    EXPECT_NE(w.Control(24), nullptr);
    EXPECT_NE(w.Control(219), nullptr);
  }
}

TEST(MainWindowLayout, MenusCarryTheirCaptionsAndIds) {
  Client client("MENU", 0);
  QtMainWindow w(client.session, client.display);
  auto describe = [](QMenu* menu) {
    std::vector<std::string> out;
    for (QAction* a : menu->actions())
      out.push_back(a->isSeparator() ? "-" : a->text().toStdString() + "=" + std::to_string(a->data().toInt()));
    return out;
  };
  QList<QAction*> titles = w.MenuBar()->actions();
  ASSERT_EQ(titles.size(), 4);
  EXPECT_EQ(titles[0]->text().toStdString(), "&File");
  EXPECT_EQ(titles[1]->text().toStdString(), "&Edit");
  EXPECT_EQ(titles[2]->text().toStdString(), "&Books");
  EXPECT_EQ(titles[3]->text().toStdString(), "&Help");
  EXPECT_EQ(describe(titles[0]->menu()),
            (std::vector<std::string>{"&Open Client...=431", "-", "C&hart of Accounts=401", "&Employee File=402", "&Payee File=403",
                                      "&Synonym File=404", "C&ustomer File=405", "-", "Journal &Notes=407",
                                      "&Import Bank Statement...=625", "-",
                                      "Print &Journal=465", "Print &Ledger=466", "-", "Update Employees=469", "-",
                                      "&Close=429"}));
  EXPECT_EQ(describe(titles[1]->menu()),
            (std::vector<std::string>{"&Insert Record=409", "-", "Increment Reference On/Off=411",
                                      "&Reverse Sign of Amount On/Off=412",
                                      "&Auto Complete Description Field On/Off=460", "-",
                                      "&Popup Calculator=406"}));
  EXPECT_EQ(describe(titles[2]->menu()),
            (std::vector<std::string>{"Chart of &Accounts...=601", "C&ustomers...=603", "Pa&yees...=604", "&Employees...=605",
                                      "&Client Settings...=602", "-",
                                      "&Trial Balance...=611",
                                      "&Open Invoices...=612", "Payroll &Register...=613", "Year-to-Date &Ledger...=614",
                                      "&Financial Statements...=615", "-", "Reconcile &Bank Account...=616", "-", "Chec&k and Repair...=622",
                                      "Close the &Period...=621"}));
  EXPECT_EQ(describe(titles[3]->menu()),
            (std::vector<std::string>{"&Contents - Processing=455", "how to &Delete a Record=457",
                                      "how to &Insert a Record=410", "&the Payroll Codes=459",
                                      "&Edit (change) a transaction=467", "&Keys=470", "-", "&About=456"}));
}

// ---- event semantics -------------------------------------------------------

struct Semantics : ::testing::Test {
  Client client{"EVENTS", 3};
  QtMainWindow w{client.session, client.display};
  RecordingEvents events;

  void SetUp() override {
    w.Attach(&events);
    w.SetFocus(102);
    events.Take();
  }
  QWidget* field(int id) { return w.Control(id); }
};

TEST_F(Semantics, SetTextRunsTheChangeHandlingEvenWhenUnchanged) {
  w.SetText(105, "Rent");
  w.SetText(105, "Rent");
  EXPECT_EQ(events.Take(), "F105 F105");
  EXPECT_EQ(w.Text(105), "Rent");
  w.SetText(218, "a prompt");  // labels have no handling
  w.SetText(200, "status");
  EXPECT_EQ(events.Take(), "");
  EXPECT_EQ(w.Text(218), "a prompt");
  EXPECT_EQ(w.Text(200), "status");
}

TEST_F(Semantics, FocusMoveRunsOldThenNewFieldBeforeReturning) {
  w.SetFocus(104);
  EXPECT_EQ(events.Take(), "F102 F104");
  w.SetFocus(104);
  EXPECT_EQ(events.Take(), "");
  EXPECT_EQ(w.FocusedControl(), 104);

  // Leaving the list raises its focus-lost command first.
  w.SetFocus(24);
  EXPECT_EQ(events.Take(), "F104");
  w.SetFocus(103);
  EXPECT_EQ(events.Take(), "C24/5 F103");
}

TEST_F(Semantics, FocusMovedInsideTheHandlerWins) {
  // A handler that sends the focus elsewhere while a field gains it: the
  // field that was left behind gets no gaining notification afterwards.
  bool once = true;
  events.onCommand = [&](int id, int) {
    if (id == 24 && once) {
      once = false;
      w.SetFocus(106);
    }
  };
  w.SetFocus(24);
  events.Take();
  w.SetFocus(103);
  EXPECT_EQ(events.Take(), "C24/5 F103 F106");
  EXPECT_EQ(w.FocusedControl(), 106);
}

TEST_F(Semantics, TabMovesOnPressAndTheArrivalFieldGetsTheRelease) {
  QTest::keyPress(field(102), Qt::Key_Tab);
  EXPECT_EQ(events.Take(), "* D102Tab * F102 F103");
  EXPECT_EQ(w.FocusedControl(), 103);
  QTest::keyRelease(field(103), Qt::Key_Tab);
  EXPECT_EQ(events.Take(), "* U103Tab");

  // From the amount back to the record number.
  w.SetFocus(107);
  events.Take();
  QTest::keyPress(field(107), Qt::Key_Tab);
  EXPECT_EQ(events.Take(), "* D107Tab * F107 F101");
  EXPECT_EQ(w.FocusedControl(), 101);

  // A consumed Tab does not move.
  events.onKeyDown = [](int, Key key) { return key == Key::Tab; };
  QTest::keyPress(field(101), Qt::Key_Tab);
  EXPECT_EQ(events.Take(), "* D101Tab");
  EXPECT_EQ(w.FocusedControl(), 101);

  // The list is not a tab stop; Tab in it goes to the record number.
  events.onKeyDown = [](int, Key) { return false; };
  w.SetFocus(24);
  events.Take();
  QTest::keyPress(w.Control(24), Qt::Key_Tab);
  EXPECT_EQ(events.Take(), "* C24/5 F101");
  EXPECT_EQ(w.FocusedControl(), 101);
}

TEST_F(Semantics, ShiftTabMovesBackWithoutTheTabWork) {
  w.SetFocus(103);
  events.Take();
  QTest::keyPress(field(103), Qt::Key_Backtab, Qt::ShiftModifier);
  QTest::keyRelease(field(102), Qt::Key_Tab, Qt::ShiftModifier);
  // The Shift key itself is an ordinary key: down in 103, up in 102.
  EXPECT_EQ(events.Take(), "* D103 * F103 F102 * U102");
  EXPECT_EQ(w.FocusedControl(), 102);
}

TEST_F(Semantics, KeysActOnReleaseExceptX) {
  w.SetFocus(104);
  events.Take();
  QTest::keyClick(field(104), Qt::Key_A);
  EXPECT_EQ(events.Take(), "* D104 * F104 * U104");
  QTest::keyClick(field(104), Qt::Key_Up);
  EXPECT_EQ(events.Take(), "* D104Up * U104Up");
  QTest::keyClick(field(104), Qt::Key_F2);
  EXPECT_EQ(events.Take(), "* D104F2 * U104F2");
  QTest::keyClick(field(104), Qt::Key_X);
  EXPECT_EQ(events.Take(), "* D104X * F104");
  EXPECT_EQ(w.Text(104), "ax");
  // A consumed key never reaches the field.
  events.onKeyDown = [](int, Key) { return true; };
  QTest::keyClick(field(104), Qt::Key_B);
  EXPECT_EQ(w.Text(104), "ax");
}

TEST_F(Semantics, EnterEscAndF1AreWindowEvents) {
  QTest::keyClick(field(102), Qt::Key_Return);
  QTest::keyClick(field(102), Qt::Key_Enter);
  QTest::keyClick(field(102), Qt::Key_Escape);
  QTest::keyClick(field(102), Qt::Key_F1);
  EXPECT_EQ(events.Take(), "* C1/0 * C1/0 * C2/0 * Help");
  EXPECT_FALSE(w.IsClosed());  // Esc closes only when the handler says so
}

TEST_F(Semantics, TypingLimitsBindTheUserOnly) {
  struct Limit {
    int id;
    int limit;
  };
  for (Limit l : {Limit{102, 4}, Limit{103, 7}, Limit{104, 5}, Limit{106, 6}}) {
    w.SetFocus(l.id);
    w.SetText(l.id, "");
    QTest::keyClicks(field(l.id), "123456789");
    EXPECT_EQ(w.Text(l.id), std::string("123456789").substr(0, static_cast<std::size_t>(l.limit))) << l.id;
    // The program's own text is not cut, and the user may still shorten it.
    w.SetText(l.id, "ABCDEFGHIJ");
    EXPECT_EQ(w.Text(l.id), "ABCDEFGHIJ");
    QTest::keyClick(field(l.id), Qt::Key_Z);
    EXPECT_EQ(w.Text(l.id), "ABCDEFGHIJ") << l.id;
    QTest::keyClick(field(l.id), Qt::Key_Backspace);
    EXPECT_EQ(w.Text(l.id), "ABCDEFGHI") << l.id;
  }
  w.SetFocus(107);
  QTest::keyClicks(field(107), std::string(40, '9').c_str());
  EXPECT_EQ(w.Text(107).size(), 40u);
  // A refused fifth character raises its key events but no change.
  w.SetFocus(102);
  w.SetText(102, "ABCD");
  events.Take();
  QTest::keyClick(field(102), Qt::Key_E);
  EXPECT_EQ(events.Take(), "* D102 * U102");
}

TEST_F(Semantics, XInTheDateFieldClosesAfterTheEvent) {
  events.onKeyDown = [&](int id, Key key) {
    if (id == 103 && key == Key::X) w.Close();
    return false;
  };
  w.SetFocus(103);
  w.SetText(103, "0704");
  events.Take();
  QTest::keyPress(field(103), Qt::Key_X);
  EXPECT_EQ(events.Take(), "* D103X Closed");
  EXPECT_TRUE(w.IsClosed());
  EXPECT_EQ(w.Text(103), "0704");
  // Nothing more is delivered, and the close box closes nothing twice.
  QTest::keyClick(field(103), Qt::Key_A);
  w.close();
  w.Close();
  EXPECT_EQ(events.Take(), "");
  EXPECT_EQ(events.closedCount, 1);
}

TEST(MainWindowClose, EveryWayEndsInOneWindowClosed) {
  struct Way {
    const char* name;
    std::function<void(QtMainWindow&, RecordingEvents&)> close;
  };
  const Way ways[] = {
      {"Esc", [](QtMainWindow& w, RecordingEvents&) { QTest::keyClick(w.Control(102), Qt::Key_Escape); }},
      {"File Close",
       [](QtMainWindow& w, RecordingEvents&) { w.findChild<QAction*>("menu429")->trigger(); }},
      {"close box", [](QtMainWindow& w, RecordingEvents&) { w.close(); }},
  };
  for (const Way& way : ways) {
    Client client("CLOSE", 1);
    QtMainWindow w(client.session, client.display);
    RecordingEvents events;
    events.onCommand = [&](int id, int) {
      if (id == 2 || id == 429 || id == 501) w.Close();
    };
    events.onCloseBox = [&] { w.Close(); };
    w.Attach(&events);
    w.show();
    w.SetFocus(102);
    int signalled = 0;
    QObject::connect(&w, &QtMainWindow::closed, [&] { ++signalled; });
    way.close(w, events);
    EXPECT_TRUE(w.IsClosed()) << way.name;
    EXPECT_FALSE(w.isVisible()) << way.name;
    EXPECT_EQ(events.closedCount, 1) << way.name;
    EXPECT_EQ(signalled, 1) << way.name;
    w.close();
    EXPECT_EQ(events.closedCount, 1) << way.name;
  }
}

TEST_F(Semantics, CloseRequestedInsideAnEventWaitsForItsEnd) {
  events.onCommand = [&](int id, int) {
    if (id == 1) {
      w.Close();
      EXPECT_FALSE(w.IsClosed());  // still inside the event
      w.SetText(105, "after");
    }
  };
  QTest::keyClick(field(102), Qt::Key_Return);
  EXPECT_EQ(events.Take(), "* C1/0 F105 Closed");
  EXPECT_TRUE(w.IsClosed());
}

TEST_F(Semantics, MenuHoverCloseAndTrigger) {
  QMenu* help = w.MenuBar()->actions().back()->menu();
  QAction* about = w.findChild<QAction*>("menu456");
  ASSERT_NE(about, nullptr);
  emit help->hovered(about);
  emit help->aboutToHide();
  about->trigger();
  EXPECT_EQ(events.Take(), "* H456 * H0 * C456/0");
}

// The bar repeats each hover of its open popup's items; only a title of its
// own clears the item text.
TEST_F(Semantics, MenuBarHoverOfATitleOnly) {
  QAction* helpTitle = w.MenuBar()->actions().back();
  QAction* about = w.findChild<QAction*>("menu456");
  ASSERT_NE(about, nullptr);
  emit w.MenuBar()->hovered(about);
  EXPECT_EQ(events.Take(), "");
  emit w.MenuBar()->hovered(helpTitle);
  EXPECT_EQ(events.Take(), "* H0");
}

TEST_F(Semantics, ListMouseEvents) {
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  FillList(w, {"0001 a", "0002 b", "0003 c"});
  auto* view = static_cast<PostedListView*>(w.Control(24));
  events.Take();
  const QPoint second = view->visualRect(view->model()->index(1, 0)).center();
  const QPoint third = view->visualRect(view->model()->index(2, 0)).center();

  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(w.ListSelectedText(), "0002 b");
  EXPECT_EQ(w.FocusedControl(), 24);
  EXPECT_EQ(events.Take(), "* F102");

  // A right click selects nothing and reports on release.
  QTest::mouseClick(view->viewport(), Qt::RightButton, {}, third);
  EXPECT_EQ(w.ListSelectedText(), "0002 b");
  EXPECT_EQ(events.Take(), "* Menu24");

  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, third);
  EXPECT_EQ(w.ListSelectedText(), "0003 c");
  EXPECT_EQ(events.Take(), "* C24/2");

  // Clicking a field takes the focus from the list like SetFocus does.
  QTest::mouseClick(field(105), Qt::LeftButton);
  EXPECT_EQ(events.Take(), "* C24/5 F105");
  EXPECT_EQ(w.FocusedControl(), 105);
  w.Close();
}

TEST_F(Semantics, PauseWaitsWithTheWindowAliveAndFocusMessageIsAnEvent) {
  // The window keeps painting and its timers run while it waits.
  bool fired = false;
  QTimer::singleShot(5, [&] { fired = true; });
  QElapsedTimer timer;
  timer.start();
  w.Pause(30);
  EXPECT_GE(timer.elapsed(), 30);
  EXPECT_TRUE(fired);
  EXPECT_EQ(events.Take(), "");

  w.PostFocusMessage(106);
  EXPECT_EQ(events.Take(), "");  // not before the window gets to it
  QCoreApplication::processEvents();
  EXPECT_EQ(events.Take(), "* M106");
}

// ---- the posted-records list -------------------------------------------------

TEST(PostedList, KeepsCaseBlindOrderAndTheSelection) {
  Client client("LIST", 0);
  QtMainWindow w(client.session, client.display);
  FillList(w, {"0001 a", "0002 B", "0003 c"});
  EXPECT_EQ(w.ListLine(0), "0001 a");
  EXPECT_EQ(w.ListLine(2), "0003 c");
  auto* view = static_cast<PostedListView*>(w.Control(24));
  view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(w.ListSelectedText(), "0002 B");

  // Equal texts go after their equals; the selection follows its line.
  w.ListAdd("0002 b");
  w.ListAdd("0000 z");
  w.ListAdd("0004 D");
  std::vector<std::string> lines;
  for (int i = 0; i < w.ListCount(); ++i) lines.push_back(w.ListLine(i));
  EXPECT_EQ(lines, (std::vector<std::string>{"0000 z", "0001 a", "0002 B", "0002 b", "0003 c", "0004 D"}));
  EXPECT_EQ(w.ListSelectedText(), "0002 B");

  w.ListRemoveAt(0);
  EXPECT_EQ(w.ListSelectedText(), "0002 B");
  w.ListRemoveAt(1);  // the selected line
  EXPECT_EQ(w.ListSelectedText(), "");
  w.ListRemoveAt(99);  // out of range: nothing
  EXPECT_EQ(w.ListCount(), 4);
  EXPECT_EQ(w.ListLine(7), "");
  w.ListClear();
  EXPECT_EQ(w.ListCount(), 0);
}

TEST(PostedList, ScrollsToATopLineAndSideways) {
  Client client("SCROLL", 0);
  QtMainWindow w(client.session, client.display);
  std::vector<std::string> lines;
  for (int n = 1; n <= 50; ++n) lines.push_back(FormatNumber("0000", n) + "  line");
  FillList(w, lines);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.ListSetTopIndex(20);
  EXPECT_EQ(w.ListTopIndex(), 20);
  w.ListSetTopIndex(1000);  // as far as it goes
  EXPECT_LT(w.ListTopIndex(), 50);
  EXPECT_GT(w.ListTopIndex(), 30);
  auto* view = static_cast<PostedListView*>(w.Control(24));
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 808 - view->viewport()->width());
  // Appending scrolls so that the last 14 lines are visible: they must fit.
  const int rowHeight = view->visualRect(view->model()->index(0, 0)).height();
  EXPECT_GE(view->viewport()->height() / rowHeight, 14) << view->viewport()->height() << "/" << rowHeight;
  // A new fill starts at the top again, like clearing does.
  w.ListSetTopIndex(20);
  FillList(w, lines);
  EXPECT_EQ(w.ListTopIndex(), 0);
  w.ListSetTopIndex(20);
  w.ListClear();
  EXPECT_EQ(w.ListTopIndex(), 0);
  w.Close();
}

// ---- information and message boxes ------------------------------------------

TEST(InfoBox, SizeFollowsTheLineBreaks) {
  struct Case {
    std::string text;
    int n;
  };
  const Case cases[] = {{"one line", 5}, {"a\r\nb\r\nc", 5}, {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10", 9},
                        {"lf\nonly\nis\nnot\na\nbreak\n", 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(InfoBoxLines(c.text), c.n);
    std::unique_ptr<QDialog> box(CreateInfoBox(c.text, "Title"));
    DialogUnits du(box->font());
    EXPECT_EQ(box->size(), du.Size(200, 12 * c.n + 20));
    EXPECT_EQ(box->findChild<QWidget*>("id101")->geometry(), du.Rect(40, 10, 150, 12 * c.n));
    EXPECT_EQ(box->findChild<QWidget*>("id201")->geometry(), du.Rect(70, 12 * c.n - 5, 60, 20));
    EXPECT_EQ(box->findChild<QWidget*>("id503")->geometry(), QRect(du.X(5), du.Y(10), 32, 32));
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(box->windowTitle().toStdString(), "Title");
    EXPECT_EQ(box->parent(), nullptr);
  }
  std::unique_ptr<QDialog> box(CreateInfoBox("Journal Posting Application\r\nsecond", "About"));
  EXPECT_EQ(box->findChild<QLabel*>("id101")->text().toStdString(), "Journal Posting Application\nsecond");
  // OK closes it.
  QTimer::singleShot(0, [&] { box->findChild<QPushButton*>("id201")->click(); });
  EXPECT_EQ(box->exec(), QDialog::Accepted);
}

// Qt takes "[*]" in a title for its modified mark and drops it from the
// title bar; the client directory and the typed codes in titles must show
// as they are.
TEST(WindowTitles, ShowABracketedStarAsGiven) {
  Client client("X[*]Y", 0);
  Program p(client);
  p.window.winId();
  ASSERT_NE(p.window.windowHandle(), nullptr);
  EXPECT_EQ(p.window.windowHandle()->title().toStdString(), "Journal Posting (X[*]Y)");
  std::unique_ptr<QDialog> box(CreateInfoBox("text", "A[*]B"));
  box->winId();
  ASSERT_NE(box->windowHandle(), nullptr);
  EXPECT_EQ(box->windowHandle()->title().toStdString(), "A[*]B");
}

TEST(MessageBoxes, StyleBitsChooseButtonsIconAndAnswer) {
  struct Case {
    int style;
    QMessageBox::StandardButton press;
    QMessageBox::Icon icon;
    int answer;
    QMessageBox::StandardButton byDefault = QMessageBox::NoButton;  // what Enter presses
  };
  const Case cases[] = {
      {kMbOk, QMessageBox::Ok, QMessageBox::NoIcon, kIdOk},
      {kMbOk | kMbIconInformation, QMessageBox::Ok, QMessageBox::Information, kIdOk},
      {kMbYesNo | kMbIconQuestion, QMessageBox::Yes, QMessageBox::Question, kIdYes, QMessageBox::Yes},
      {kMbYesNo | kMbIconExclamation, QMessageBox::No, QMessageBox::Warning, kIdNo, QMessageBox::Yes},
      {kMbYesNo | kMbDefButton2, QMessageBox::Yes, QMessageBox::NoIcon, kIdYes, QMessageBox::No},
      {kMbOk | kMbIconStop, QMessageBox::Ok, QMessageBox::Critical, kIdOk},
  };
  for (const Case& c : cases) {
    QMessageBox::Icon seen = QMessageBox::NoIcon;
    QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
    int buttons = 0;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen = box->icon();
      buttons = static_cast<int>(box->buttons().size());
      if (buttons > 1 && box->defaultButton()) byDefault = box->standardButton(box->defaultButton());
      box->button(c.press)->click();
    });
    EXPECT_EQ(ShowMessageBox(nullptr, "Text\r\nline", "Title", c.style), c.answer);
    EXPECT_EQ(seen, c.icon);
    EXPECT_EQ(buttons, (c.style & 0xF) == kMbYesNo ? 2 : 1);
    EXPECT_EQ(byDefault, c.byDefault) << c.style;
  }
}

// A short text in a box with a longer title: the box is wide enough for the
// title and the window manager's icon and buttons beside it.
TEST(MessageBoxes, WideEnoughForTheirTitle) {
  int width = 0;
  int needed = 0;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    QFont titleFont = box->font();
    titleFont.setBold(true);
    needed = QFontMetrics(titleFont).horizontalAdvance(QStringLiteral("User Error")) +
             4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
    width = box->width();
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(ShowMessageBox(nullptr, "Invalid Date", "User Error", kMbOk | kMbIconExclamation), kIdOk);
  EXPECT_GT(needed, 0);
  EXPECT_GE(width, needed);
}

// ---- what it looks like --------------------------------------------------------

TEST(MainWindowPicture, DemoClientScreenshot) {
  const char* out = std::getenv("JP_SCREENSHOT");
  if (!out) GTEST_SKIP() << "set JP_SCREENSHOT to a file name to keep a picture of the window";
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  PostingSession session;
  ASSERT_TRUE(StartSessionCore(session, "").journalWritable);
  QtMainWindow w(session);
  FakeDialogs dialogs;
  SuiteModules suite;
  UiContext ui{session, w, dialogs, suite};
  PostingController controller(ui);
  w.Attach(&controller);
  ShowStartUpContents(ui);
  SetInitialEntryState(ui);
  w.SetText(105, "Office supplies");
  w.SetStatusText("Display Chart of Accounts");
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QTest::qWait(50);
  EXPECT_TRUE(w.grab().save(out));
  EXPECT_TRUE(std::unique_ptr<QDialog>(CreateInfoBox(KeysHelpText(), kKeysHelpTitle))
                  ->grab()
                  .save(QString(out) + ".keys.png"));
  QMenu* file = w.MenuBar()->actions()[0]->menu();
  file->popup(w.mapToGlobal(QPoint(0, w.MenuBar()->height())));
  QTest::qWait(50);
  EXPECT_TRUE(file->grab().save(QString(out) + ".file-menu.png"));
  file->hide();
  EndSessionCore(session);
  w.Close();

  // An empty client on an 8-bit display: no strips, the marker under the
  // journal code.
  Client empty("NEW", 0, "093002", 800, 8);
  Program p(empty);
  p.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window));
  EXPECT_TRUE(p.window.grab().save(QString(out) + ".empty.png"));
  p.window.Close();

  // A full journal: its end in view after the first event, then its
  // middle, where four- and five-digit line numbers meet.
  Client full("FULL", 32767);
  Program f(full);
  f.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
  QTest::qWait(50);
  EXPECT_TRUE(f.window.grab().save(QString(out) + ".full-end.png"));
  f.window.ListSetTopIndex(ListPositionOfLine(32767, 1000) - 2);
  EXPECT_TRUE(f.window.grab().save(QString(out) + ".full-middle.png"));
  f.window.Close();
}

// A fill of the store's 32,767 lines makes no text; showing the list and
// scrolling it make the texts of the rows in view, not of every row.
TEST(PostedList, FillMakesOnlyTheTextsOfTheRowsInView) {
  Client client("LAZY", 0);
  QtMainWindow w(client.session, client.display);
  constexpr int kCount = 32767;
  std::vector<int> made;
  w.ListSetLines(kCount, [&made](int position) {
    made.push_back(position);
    return FormatNumber("00000", position + 1) + "  line";
  });
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(w.ListCount(), kCount);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_FALSE(w.grab().isNull());  // paints the list
  auto* view = static_cast<PostedListView*>(w.Control(24));
  const int rowHeight = view->visualRect(view->model()->index(0, 0)).height();
  ASSERT_GT(rowHeight, 0);
  const int inView = view->viewport()->height() / rowHeight + 2;
  EXPECT_LE(static_cast<int>(made.size()), 2 * inView) << made.size();
  for (int position : made) EXPECT_LT(position, inView);

  made.clear();
  w.ListSetTopIndex(kCount - 13);
  EXPECT_FALSE(w.grab().isNull());  // paints the list
  EXPECT_GE(static_cast<int>(made.size()), 13);
  EXPECT_LE(static_cast<int>(made.size()), 2 * inView) << made.size();
  for (int position : made) EXPECT_GE(position, kCount - inView);
  EXPECT_EQ(w.ListLine(kCount - 1), "32767  line");
  w.Close();
}

// Lines added and removed on top of a fill keep the case-blind order a
// stable sort of every text gives; ListLine and the selected text read
// filled and added rows alike, and an added line is found by comparing
// with a few filled rows only.
TEST(PostedList, AddsAndRemovesOnTopOfAFill) {
  Client client("ADDS", 0);
  QtMainWindow w(client.session, client.display);
  const std::vector<std::string> filled = {"0001 a", "0002 B", "0003 c", "0005 x_", "0005 xZ", "0006 e"};
  int made = 0;
  w.ListSetLines(static_cast<int>(filled.size()), [&](int position) {
    ++made;
    return filled[static_cast<std::size_t>(position)];
  });
  auto* view = static_cast<PostedListView*>(w.Control(24));
  view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(w.ListSelectedText(), "0002 B");

  std::vector<std::string> all = filled;
  for (const std::string line : {"0002 b", "0000 z", "0007 D", "0005 xa", "0005 x[", "0004 d", "0002 B"}) {
    made = 0;
    w.ListAdd(line);
    EXPECT_LE(made, 4) << line;  // a binary search over at most 13 rows
    all.push_back(line);
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  auto shown = [&w] {
    std::vector<std::string> lines;
    for (int i = 0; i < w.ListCount(); ++i) lines.push_back(w.ListLine(i));
    return lines;
  };
  EXPECT_EQ(shown(), all);
  // Equal texts go after their equals; the selection follows its line.
  EXPECT_EQ(w.ListSelectedText(), "0002 B");
  EXPECT_EQ(w.ListLine(2), "0002 B");
  EXPECT_EQ(w.ListLine(3), "0002 b");
  EXPECT_EQ(w.ListLine(4), "0002 B");

  w.ListRemoveAt(3);  // an added line
  w.ListRemoveAt(0);  // another
  w.ListRemoveAt(1);  // the selected, filled line
  EXPECT_EQ(w.ListSelectedText(), "");
  all.erase(all.begin() + 3);
  all.erase(all.begin());
  all.erase(all.begin() + 1);
  EXPECT_EQ(shown(), all);
  w.ListAdd("0003 C");  // a freed slot taken again
  all.insert(all.begin() + 3, "0003 C");
  EXPECT_EQ(shown(), all);
  // A new fill replaces filled and added lines alike.
  FillList(w, {"0001 only"});
  EXPECT_EQ(shown(), std::vector<std::string>{"0001 only"});
  w.ListClear();
  EXPECT_EQ(w.ListCount(), 0);
  EXPECT_EQ(w.ListLine(0), "");
}

// The real window over a journal past 9999 lines shows the lines in the
// order a case-blind sort of their texts gives.
TEST(PostedList, StartUpPastNineThousandNineHundredNinetyNineLines) {
  Client client("BIG", 10012);
  Program p(client);
  std::vector<std::string> expected;
  for (int n = 1; n <= 10012; ++n) expected.push_back(client.session.ListLine(n));
  std::stable_sort(expected.begin(), expected.end(),
                   [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  ASSERT_EQ(p.window.ListCount(), 10012);
  std::vector<std::string> shown;
  for (int i = 0; i < p.window.ListCount(); ++i) shown.push_back(p.window.ListLine(i));
  EXPECT_EQ(shown, expected);
  p.window.Close();
}

// ---- the program's own handler in the real window ----------------------------

namespace {

// The demo client started as the program starts it. A message box that
// shows up is answered with its default button and recorded, so a test
// never hangs on one.
struct DemoProgram {
  TempDir dir;
  PostingSession session;
  std::unique_ptr<QtMainWindow> window;
  FakeDialogs dialogs;
  SuiteModules suite;
  std::unique_ptr<UiContext> ui;
  std::unique_ptr<PostingController> controller;
  QTimer watchdog;
  std::vector<std::string> boxes;

  DemoProgram() {
    EXPECT_TRUE(WriteDemoClient("DEMO"));
    EXPECT_TRUE(StartTestSession(session, "DEMO").journalWritable);
    window = std::make_unique<QtMainWindow>(session);
    ui = std::unique_ptr<UiContext>(new UiContext{session, *window, dialogs, suite});
    controller = std::make_unique<PostingController>(*ui);
    window->Attach(controller.get());
    ShowStartUpContents(*ui);
    SetInitialEntryState(*ui);
    QObject::connect(&watchdog, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxes.push_back(box->text().toStdString());
        box->defaultButton() ? box->defaultButton()->click() : box->reject();
      }
    });
    watchdog.start(20);
  }
  ~DemoProgram() {
    watchdog.stop();
    window->Attach(nullptr);
    EndSessionCore(session);
  }
  QWidget* field(int id) { return window->Control(id); }
  // Types into the focused field and presses a key there, as a user would.
  void Type(const char* text) { QTest::keyClicks(field(window->FocusedControl()), text); }
  void Press(Qt::Key key) {
    QWidget* from = field(window->FocusedControl());
    QTest::keyPress(from, key);
    QTest::keyRelease(field(window->FocusedControl()), key);
  }
};

}  // namespace

TEST(ProgramInTheWindow, TypedLineIsPostedWithEnter) {
  DemoProgram p;
  const int before = p.session.recordCount;
  ASSERT_GT(before, 0);
  EXPECT_EQ(p.window->FocusedControl(), 103);
  p.Type("1130");
  p.Press(Qt::Key_Return);
  p.Type("555");
  p.Press(Qt::Key_Return);
  p.Type("Window test line");
  p.Press(Qt::Key_Return);
  p.Type("1010");
  p.Press(Qt::Key_Return);
  p.Type("1234");
  p.Press(Qt::Key_Return);

  EXPECT_EQ(p.boxes, std::vector<std::string>{});
  EXPECT_EQ(p.session.recordCount, before + 1);
  ASSERT_EQ(p.window->ListCount(), before + 1);
  EXPECT_NE(p.window->ListLine(before).find("Window test line"), std::string::npos) << p.window->ListLine(before);
  EXPECT_NE(p.window->ListLine(before).find("12.34"), std::string::npos) << p.window->ListLine(before);
  EXPECT_EQ(p.window->Text(213), FormatNumber("####", before + 1));
  // Ready for the next line: the next record number and the date field.
  EXPECT_EQ(p.window->Text(101), FormatNumber("####", before + 2));
  EXPECT_EQ(p.window->FocusedControl(), 103);
  EXPECT_EQ(p.window->Text(105), "");
}

// A standard-pay check typed line by line: the fixed federal and state
// withholdings of the demo's Maria Garcia (150.00 and 45.00, stored as
// positive amounts) are pre-filled as credits, like computed withholdings.
TEST(ProgramInTheWindow, StandardPayWithholdingLinesAreCredits) {
  DemoProgram p;
  const int before = p.session.recordCount;
  auto enterLine = [&](const char* date, const char* reference, const char* description) {
    p.Type(date);
    p.Press(Qt::Key_Return);
    p.Type(reference);
    p.Press(Qt::Key_Return);
    p.Type(description);
    p.Press(Qt::Key_Return);  // the pay-code picker answers "GP=Gross Pay"
  };
  enterLine("1130", "4001", "/E03");
  EXPECT_EQ(p.window->Text(106), "5100");
  EXPECT_EQ(p.window->Text(107), "1500.00");
  std::vector<std::string> amounts;
  for (int line = 0; line < 4; ++line) {
    // Enter in the account, then in the amount, posts the line shown.
    ASSERT_EQ(p.window->FocusedControl(), 106) << line;
    amounts.push_back(p.window->Text(107));
    p.Press(Qt::Key_Return);
    p.Press(Qt::Key_Return);
  }
  EXPECT_EQ(amounts, (std::vector<std::string>{"1500.00", FormatNumber("#########.##", -114.75), "-150.00",
                                               "-45.00"}));
  EXPECT_EQ(p.boxes, std::vector<std::string>{});
  ASSERT_EQ(p.session.recordCount, before + 4);
  const MoneyCents posted[] = {150000, -11475, -15000, -4500};
  for (int n = 0; n < 4; ++n)
    EXPECT_EQ(CentsFromDouble(ReadTransaction(p.session, before + 1 + n).amount), posted[n]) << n;
}

TEST(ProgramInTheWindow, TabFromAZeroAmountPostsNothing) {
  DemoProgram p;
  const int before = p.session.recordCount;
  p.window->SetFocus(107);
  p.Press(Qt::Key_Tab);
  EXPECT_EQ(p.window->FocusedControl(), 101);
  EXPECT_EQ(p.session.recordCount, before);
  EXPECT_EQ(p.boxes, std::vector<std::string>{});
}

// With a reference typed, X asks first; the watchdog presses the default
// button, No, and the line stays. Answered Yes, the run ends unposted.
TEST(ProgramInTheWindow, XInTheDateFieldEndsTheRunWithoutPosting) {
  DemoProgram p;
  const int before = p.session.recordCount;
  p.window->show();
  int closed = 0;
  QObject::connect(p.window.get(), &QtMainWindow::closed, [&] { ++closed; });
  p.window->SetFocus(104);
  p.Type("77");
  p.window->SetFocus(103);
  p.Type("x");
  ASSERT_EQ(p.boxes.size(), 1u);
  EXPECT_NE(p.boxes[0].find("has not been posted"), std::string::npos);
  EXPECT_FALSE(p.window->IsClosed());
  EXPECT_EQ(p.window->Text(104), "77");
  EXPECT_EQ(p.window->Text(103), "");
  EXPECT_EQ(p.window->FocusedControl(), 103);

  p.watchdog.stop();
  QTimer yes;
  QObject::connect(&yes, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->button(QMessageBox::Yes)->click();
  });
  yes.start(20);
  p.Type("x");
  EXPECT_TRUE(p.window->IsClosed());
  EXPECT_FALSE(p.window->isVisible());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(p.session.recordCount, before);
  EXPECT_EQ(p.window->ListCount(), before);
}
