// The reports in the window: Print Journal opens the print preview over the
// client's files, and the preview's Save as PDF writes what it shows; the
// pages carry their headings. PDFs are read back with pdftotext.

#include <QAction>
#include <QListWidget>
#include <QApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QAbstractButton>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPrintPreviewWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <gtest/gtest.h>
#include <memory>
#include <set>

#include "demo/demo_client.h"
#include "ledger/coa_record.h"
#include "ledger/subledger_records.h"
#include "modules/check/client_check.h"
#include "records/packed_amount.h"
#include "modules/backup/backup_archive.h"
#include "modules/reports/report_render.h"
#include "modules/reports/reports.h"
#include "qt/dialogs/check_repair_dialog.h"
#include "qt/dialogs/qt_dialogs.h"
#include "qt/main_window.h"
#include "qt/modules/period_chooser.h"
#include "qt/modules/report_preview.h"
#include "modules/close/period_close.h"
#include "records/single_byte_text.h"
#include "render/report_document.h"
#include "store/start_up.h"
#include "support/agreeing_client.h"
#include "support/client_fixture.h"
#include "support/file_contents.h"
#include "support/journal_files.h"
#include "support/temp_dir.h"
#include "support/typed_lines.h"
#include "ui/commands/posting_controller.h"
#include "ui/startup.h"
#include "ui/ui_context.h"

namespace {

// The text of a PDF as pdftotext gives it, pages split at form feeds.
std::vector<std::string> PdfPages(const std::string& path) {
  // The path goes into a shell command between single quotes, so it must hold none itself. If
  // pdftotext fails or is not installed, its message is thrown away and the text stays empty. The
  // result then has no pages, which is why callers check the page count before they index into it.
  std::string text;
  if (FILE* p = ::popen(("pdftotext -layout '" + path + "' - 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
    ::pclose(p);
  }
  std::vector<std::string> pages;
  std::size_t start = 0;
  // A page counts only once its form feed is found, and pdftotext ends each page with one.
  // "a\fb\f" gives the two pages "a" and "b", with no empty third, so the size of the result is
  // the PDF's page count.
  for (std::size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1)
    pages.push_back(text.substr(start, ff - start));
  return pages;
}

// Looks one level deep, at the items directly in each menu of the bar, and compares the number
// kept in the item's data. Null means no such item, so callers assert before they trigger it.
QAction* MenuAction(QtMainWindow& window, int id) {
  for (QAction* title : window.MenuBar()->actions())
    if (title->menu())
      for (QAction* a : title->menu()->actions())
        if (a->data().toInt() == id) return a;
  return nullptr;
}

// The real window on a client, wired as the program wires it.
struct RunningWindow {
  // Members are destroyed from the last to the first: the controller goes before the context and
  // the window it works on, and the session goes last because the others refer to it.
  PostingSession session;
  std::unique_ptr<QtMainWindow> window;
  QtDialogs dialogs;
  QtSuiteModules suite;
  std::unique_ptr<UiContext> ui;
  std::unique_ptr<PostingController> controller;

  explicit RunningWindow(const std::string& argumentText) {
    StartSessionCore(session, argumentText);
    window = std::make_unique<QtMainWindow>(session);
    ui = std::unique_ptr<UiContext>(new UiContext{session, *window, dialogs, suite, nullptr});
    controller = std::make_unique<PostingController>(*ui);
    window->Attach(controller.get());
    ShowStartUpContents(*ui);
    SetInitialEntryState(*ui);
    window->show();
  }
  ~RunningWindow() {
    window->Attach(nullptr);
    EndSessionCore(session);
  }
};

TEST(ReportPreview, PrintJournalOpensThePreviewAndSavesItsPdf) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  RunningWindow running("01DEMO");
  QtMainWindow& window = *running.window;
  PostingSession& session = running.session;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  const QString pdf = QString::fromStdString(dir.path() + "/journal.pdf");
  ReportPreviewDialog::SetPdfPathAsker([&](QWidget*, const QString& suggested) {
    EXPECT_EQ(suggested, QFileInfo(QStringLiteral("DEMO")).absoluteFilePath() + QStringLiteral("/DEMO-journal-113026.pdf"));
    return pdf;
  });
  bool previewSeen = false;
  int pagesShown = 0;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* preview = qobject_cast<ReportPreviewDialog*>(QApplication::activeModalWidget());
    if (!preview) return;
    timer.stop();
    previewSeen = true;
    QTest::qWait(50);
    if (auto* widget = preview->findChild<QPrintPreviewWidget*>()) pagesShown = widget->pageCount();
    if (const char* shots = std::getenv("JP_SCREENSHOTS"))
      preview->grab().save(QString::fromLatin1(shots) + "/report-preview.png");
    preview->findChild<QAction*>(QStringLiteral("saveAsPdf"))->trigger();
    preview->reject();
  });
  timer.start();
  QAction* print = MenuAction(window, 465);
  ASSERT_NE(print, nullptr);
  print->trigger();
  EXPECT_TRUE(previewSeen);
  EXPECT_EQ(pagesShown, 1);
  ASSERT_TRUE(QFileInfo::exists(pdf));
  std::vector<std::string> pages = PdfPages(pdf.toStdString());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("DEMONSTRATION COMPANY"), std::string::npos);
  EXPECT_NE(pages[0].find("Journal for the period ending 11/30/26"), std::string::npos);
  EXPECT_NE(pages[0].find("Page 1 of 1"), std::string::npos);
  EXPECT_NE(pages[0].find("Additional owner investme"), std::string::npos);
  // The window has its files again and takes the next line.
  EXPECT_TRUE(session.journal.transactions.IsOpen());
}

TEST(ReportPreview, LongJournalPdfHasHeadingsOnEveryPageAndTheTotals) {
  TempDir dir;
  ClientFixture client("LONG");
  ClientSetup setup;
  setup.name = "LONG COMPANY";
  client.WriteClient(setup);
  client.AddAccounts({{"1000", "CASH"}, {"5000", "RENT"}});
  // Odd lines put 1000 on account 1000 and even lines put -1000 on account 5000, 200 of each, so
  // the journal nets to zero while filling several pages.
  std::vector<TransactionSetup> lines;
  for (int k = 1; k <= 400; ++k)
    lines.push_back({"GJ", "111026", std::to_string(k), "Line " + std::to_string(k), k % 2 ? "1000" : "5000",
                     k % 2 ? 1000 : -1000});
  client.AddTransactions(lines);
  ClientBooks books;
  std::string error;
  ASSERT_TRUE(LoadClientBooks("LONG", books, error)) << error;
  const std::string pdf = dir.path() + "/long.pdf";
  QString reason;
  ASSERT_TRUE(WriteReportPdf(JournalReport(books), QString::fromStdString(pdf), "12/01/2026", &reason))
      << reason.toStdString();
  std::vector<std::string> pages = PdfPages(pdf);
  ASSERT_GT(pages.size(), 3u);
  // The expected total comes from the pages actually read back, so a footer with a wrong count
  // fails on its page. With 8 pages the first must say "Page 1 of 8".
  const std::string of = " of " + std::to_string(pages.size());
  for (std::size_t p = 0; p < pages.size(); ++p) {
    EXPECT_NE(pages[p].find("LONG COMPANY"), std::string::npos) << p;
    EXPECT_NE(pages[p].find("Printed 12/01/2026"), std::string::npos) << p;
    EXPECT_NE(pages[p].find("Page " + std::to_string(p + 1) + of), std::string::npos) << p;
    EXPECT_NE(pages[p].find("Account Description"), std::string::npos) << p;
  }
  EXPECT_NE(pages[0].find("Line 1 "), std::string::npos);
  EXPECT_NE(pages.back().find("Line 400"), std::string::npos);
  EXPECT_NE(pages.back().find("Journal total"), std::string::npos);
  EXPECT_NE(pages.back().find("Total of journal GJ"), std::string::npos);
}

// Blanks as one, none at either end.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A blank is dropped at the start or after another blank, so "  a   b " becomes "a b " here
    // and the loop below takes off the last one. Column padding then plays no part when printed
    // lines are compared.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// An empty journal of account, description and amount for a client.
Report JournalOfThreeColumns(const std::string& clientName) {
  Report report;
  report.title = "Journal";
  report.clientName = clientName;
  report.columns = {{"Account", "account", 7}, {"Description", "description", 30}, {"Amount", "amount", 14, true}};
  return report;
}

// Every row reaches its page in order, whatever its style, the styles
// changing from row to row and a row with a character the report's face has
// no glyph for among them.
TEST(ReportPreview, PdfHoldsEveryRowInOrderInEveryStyle) {
  TempDir dir;
  Report report = JournalOfThreeColumns("STYLES COMPANY");
  const RowStyle styles[] = {RowStyle::Detail, RowStyle::Group, RowStyle::Detail, RowStyle::Detail,
                             RowStyle::Subtotal, RowStyle::Note, RowStyle::Total};
  for (int k = 0; k < 160; ++k) {
    ReportRow& row = report.AddRow(styles[k % 7]);
    row.cells[0] = ReportCell::Text(std::to_string(1000 + k));
    row.cells[1] = ReportCell::Text(k == 75 ? "Bell \x07 row 75" : "Row " + std::to_string(k) + " of the report");
    row.cells[2] = ReportCell::Money(k * 101 - 5000);
  }
  const std::string pdf = dir.path() + "/styles.pdf";
  QString reason;
  ASSERT_TRUE(WriteReportPdf(report, QString::fromStdString(pdf), "12/01/2026", &reason)) << reason.toStdString();
  std::vector<std::string> pages = PdfPages(pdf);
  ASSERT_GT(pages.size(), 2u);
  std::vector<std::string> printed;  // the lines of every page, squeezed
  for (const std::string& page : pages) {
    std::size_t start = 0;
    for (std::size_t end; (end = page.find('\n', start)) != std::string::npos; start = end + 1)
      if (std::string line = Squeezed(page.substr(start, end - start)); !line.empty()) printed.push_back(line);
  }
  std::size_t at = 0;
  for (std::size_t k = 0; k < report.rows.size(); ++k) {
    const std::string wanted = Squeezed(ReportTextLine(report, report.rows[k]));
    const bool odd = k == 75;  // its control character prints as the face pleases
    while (at < printed.size() &&
           (odd ? printed[at].find("1075 Bell") != 0 || printed[at].find("row 75 25.75") == std::string::npos
                : printed[at] != wanted))
      ++at;
    ASSERT_LT(at, printed.size()) << "row " << k << ": " << wanted;
    ++at;
  }
}

// The PDF prints every character the files can hold: a row per byte 80-FF
// (the euro sign, dashes and curly quotes of 80-9F among them), in every
// style, read back by pdftotext as the characters in UTF-8; the client's
// name in the heading too.
TEST(ReportPreview, PdfPrintsEveryCharacterOfTheFiles) {
  TempDir dir;
  Report report = JournalOfThreeColumns("CAF\xC9 \x80 \x93LTD\x94");
  const RowStyle styles[] = {RowStyle::Detail, RowStyle::Group, RowStyle::Note, RowStyle::Total};
  std::vector<std::string> wanted;  // UTF-8
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char16_t character = CharacterOfByte(static_cast<std::uint8_t>(b));
    if (character <= 0xA0) continue;  // the five bytes the code page leaves undefined, the no-break space
    ReportRow& row = report.AddRow(styles[b % 4]);
    const std::string text = "Byte " + std::to_string(b) + " [" + std::string(1, static_cast<char>(b)) + "]";
    row.cells[0] = ReportCell::Text(std::to_string(b));
    row.cells[1] = ReportCell::Text(text);
    row.cells[2] = ReportCell::Money(b);
    wanted.push_back("Byte " + std::to_string(b) + " [" + QString(QChar(character)).toUtf8().toStdString() + "]");
  }
  const std::string pdf = dir.path() + "/characters.pdf";
  QString reason;
  ASSERT_TRUE(WriteReportPdf(report, QString::fromStdString(pdf), "12/01/2026", &reason)) << reason.toStdString();
  std::string all;
  for (const std::string& page : PdfPages(pdf)) all += page;
  EXPECT_NE(all.find("CAF\xC3\x89 \xE2\x82\xAC \xE2\x80\x9CLTD\xE2\x80\x9D"), std::string::npos) << all.substr(0, 400);
  for (const std::string& text : wanted) EXPECT_NE(all.find(text), std::string::npos) << text;
}

TEST(ReportPreview, AFileThatCannotBeWrittenIsSaidSo) {
  TempDir dir;
  Report report;
  report.title = "Journal";
  report.columns = {{"Amount", "amount", 14, true}};
  QString reason;
  // The directories in this path do not exist, and the call has to report that through its result
  // and the reason instead of creating them.
  EXPECT_FALSE(WriteReportPdf(report, QString::fromStdString(dir.path() + "/missing/dir/x.pdf"), "", &reason));
  EXPECT_TRUE(reason.contains(QStringLiteral("cannot be written")));
}

}  // namespace

namespace {

// The preview's toolbar buttons take no keyboard focus, so Save as PDF has
// a key of its own: the key asks for the file and writes it.
TEST(ReportPreview, SaveAsPdfIsReachedFromTheKeyboard) {
  TempDir dir;
  Report report;
  report.title = "Journal";
  report.columns = {{"Amount", "amount", 14, true}};
  report.AddRow(RowStyle::Detail).cells[0] = ReportCell::Money(1250);
  const QString pdf = QString::fromStdString(dir.path() + "/journal.pdf");
  int asked = 0;
  ReportPreviewDialog::SetPdfPathAsker([&](QWidget*, const QString&) {
    ++asked;
    return pdf;
  });
  ReportPreviewDialog preview(ReportDocument(report, QStringLiteral("12/01/2026")));
  preview.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
  QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : &preview, QKeySequence::Save);
  EXPECT_EQ(asked, 1) << "the key did not reach Save as PDF";
  EXPECT_EQ(PdfPages(pdf.toStdString()).size(), 1u);
  preview.close();
  ReportPreviewDialog::SetPdfPathAsker([](QWidget*, const QString&) { return QString(); });
}

// The progress display's cancel stops the painting at the page it was asked for.
TEST(ReportPreview, PaintingStopsWhenTheProgressSaysCancel) {
  TempDir dir;
  Report report;
  report.title = "Journal";
  report.columns = {{"Description", "description", 30}, {"Amount", "amount", 14, true}};
  for (int k = 0; k < 500; ++k) {
    ReportRow& row = report.AddRow(RowStyle::Detail);
    row.cells[0] = ReportCell::Text("Line " + std::to_string(k));
    row.cells[1] = ReportCell::Money(k);
  }
  ReportDocument document(report, "12/01/2026");
  QPdfWriter writer(QString::fromStdString(dir.path() + "/stopped.pdf"));
  writer.setPageLayout(document.PageLayout());
  std::vector<int> asked;
  int total = 0;
  // The callback is asked before a page is painted. It agrees to pages 1 and 2 and refuses 3, so
  // three pages are asked about but only two are in the file, and Paint returns false.
  EXPECT_FALSE(document.Paint(writer, [&](int page, int pages) {
    asked.push_back(page);
    total = pages;
    return page < 3;
  }));
  EXPECT_GT(total, 3);
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(PdfPages(dir.path() + "/stopped.pdf").size(), 2u);
}

}  // namespace

namespace {

// SHUT, a client whose books agree and whose period can be closed: the
// chart's totals as its two lines leave them.
ClientFixture WriteClientToClose() {
  ClientFixture client("SHUT");
  ClientSetup setup;
  setup.name = "SHUT COMPANY";
  setup.periodEnd = "113026";
  setup.timeLogFlag = 'N';
  client.WriteClient(setup);
  client.AddAccounts({AccountSetup{"1000", "CASH", true, "", 0, -1000, 0, 0},
                      AccountSetup{"5000", "RENT", true, "", 1000, 0, 0, 0}});
  client.AddTransactions({{"GJ", "111026", "1", "Rent", "5000", 1000}, {"GJ", "111026", "1", "Rent", "1000", -1000}});
  return client;
}

// Back Up First in the close's question: the client goes into a backup in
// the working directory, the window says where, and the question comes
// again; the period stays open until Close is chosen.
TEST(PeriodCloseWindow, BackUpFirstWritesTheWholeClientAndAsksAgain) {
  TempDir dir;
  WriteClientToClose();
  RunningWindow running("01SHUT");
  QtMainWindow& window = *running.window;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const QString pictures = qEnvironmentVariable("JP_SCREENSHOTS");
  std::vector<std::string> seen;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    const std::string text = box->text().toStdString();
    if (!seen.empty() && seen.back() == text) return;
    seen.push_back(text);
    if (!pictures.isEmpty())
      box->grab().save(QDir(pictures).filePath(QStringLiteral("close_backup_%1.png").arg(seen.size())));
    const QString wanted = seen.size() == 1 ? QStringLiteral("Back &Up First") : QStringLiteral("OK");
    for (QAbstractButton* b : box->buttons())
      if (seen.size() < 3 && (b->text() == wanted || b->text() == QStringLiteral("&OK"))) {
        b->click();
        return;
      }
    box->reject();
  });
  timer.start();
  QAction* close = MenuAction(window, 621);
  ASSERT_NE(close, nullptr);
  close->trigger();
  timer.stop();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[0].find("Close the period ending 11/30/26?"), std::string::npos) << seen[0];
  EXPECT_NE(seen[1].find("The client is backed up to "), std::string::npos) << seen[1];
  EXPECT_EQ(seen[2], seen[0]);
  const QStringList made = QDir(".").entryList({QStringLiteral("SHUT-*.tar.zst")}, QDir::Files);
  ASSERT_EQ(made.size(), 1);
  EXPECT_NE(seen[1].find(made[0].toStdString()), std::string::npos) << seen[1];
  BackupContents contents;
  std::string reason;
  QFile file(made[0]);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_TRUE(DecodeBackup(bytes.toStdString(), contents, reason)) << reason;
  bool journal = false;
  for (const BackupFile& f : contents.files)
    if (f.name == "GLTRAN") {
      journal = true;
      EXPECT_EQ(std::string(f.bytes.begin(), f.bytes.end()), FileContents("SHUT/GLTRAN"));
    }
  EXPECT_TRUE(journal);
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("SHUT/PERIOD-113026")));
}

// The close from the window: the question answered with Close, the
// progress, the closing message; the window then shows the new period.
TEST(PeriodCloseWindow, CloseThePeriodFromTheBooksMenu) {
  TempDir dir;
  WriteClientToClose();
  RunningWindow running("01SHUT");
  QtMainWindow& window = *running.window;
  PostingSession& session = running.session;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  std::vector<std::string> seen;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen.push_back(box->text().toStdString());
    for (QAbstractButton* b : box->buttons())
      if (b->text() == QStringLiteral("&Close the Period") || b->text() == QStringLiteral("OK") ||
          b->text() == QStringLiteral("&OK")) {
        b->click();
        return;
      }
    box->reject();
  });
  timer.start();
  QAction* close = MenuAction(window, 621);
  ASSERT_NE(close, nullptr);
  close->trigger();
  timer.stop();
  ASSERT_FALSE(seen.empty());
  EXPECT_NE(seen.front().find("Close the period ending 11/30/26?"), std::string::npos) << seen.front();
  EXPECT_NE(seen.back().find("The new period ends 12/31/26"), std::string::npos) << seen.back();
  EXPECT_EQ(window.Text(kHeading), "Current Period Postings for period ending: 12/31/26");
  EXPECT_EQ(session.recordCount, 0);
  EXPECT_TRUE(QFileInfo::exists(QStringLiteral("SHUT/PERIOD-113026/GLTRAN")));
}

}  // namespace

namespace {

// A line dated after the period end: the window asks, Cancel is the
// default and closes nothing; Close Anyway goes on to the close.
TEST(PeriodCloseWindow, LinesDatedOutsideThePeriodAreAskedAboutAndCancelIsTheDefault) {
  TempDir dir;
  WriteClientToClose().AddTransactions({{"GJ", "120126", "2", "Note", "*", 0}});
  RunningWindow running("01SHUT");
  QtMainWindow& window = *running.window;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  for (bool anyway : {false, true}) {
    SCOPED_TRACE(anyway ? "Close Anyway" : "the default button");
    std::vector<std::string> seen;
    QString defaultButton;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      const std::string text = box->text().toStdString();
      if (!seen.empty() && seen.back() == text) return;
      seen.push_back(text);
      if (text.find("dated outside the period") != std::string::npos) {
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        if (!anyway) {
          QTest::keyClick(box, Qt::Key_Return);  // what the default does
          return;
        }
      }
      for (QAbstractButton* b : box->buttons())
        if (b->text() == QStringLiteral("Close &Anyway") || b->text() == QStringLiteral("&Close the Period") ||
            b->text() == QStringLiteral("OK") || b->text() == QStringLiteral("&OK")) {
          b->click();
          return;
        }
      box->reject();
    });
    timer.start();
    QAction* close = MenuAction(window, 621);
    ASSERT_NE(close, nullptr);
    close->trigger();
    timer.stop();
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen.front().find("1 line is dated outside the period ending 11/30/26"), std::string::npos)
        << seen.front();
    EXPECT_NE(seen.front().find("record 3 (reference 2) is dated 12/01/26, after the period end 11/30/26"), std::string::npos)
        << seen.front();
    EXPECT_NE(defaultButton, QStringLiteral("Close &Anyway"));
    EXPECT_EQ(QFileInfo::exists(QStringLiteral("SHUT/PERIOD-113026/GLTRAN")), anyway);
    EXPECT_EQ(window.Text(kHeading), anyway ? "Current Period Postings for period ending: 12/31/26"
                                            : "Current Period Postings for period ending: 11/30/26");
  }
}

// Runs the Books menu's trial balance and saves its PDF where asker says,
// telling what the preview proposed; refusals' texts go to refusals.
QString SaveTrialBalance(QtMainWindow& window, const std::function<QString(const QString&)>& asker,
                         std::vector<std::string>* refusals = nullptr) {
  QString proposed;
  ReportPreviewDialog::SetPdfPathAsker([&](QWidget*, const QString& suggested) {
    proposed = suggested;
    return asker(suggested);
  });
  // A refusal comes up inside the preview's save, while the preview's own
  // timer is still in its call: another timer answers it.
  QTimer boxes;
  boxes.setInterval(20);
  QObject::connect(&boxes, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    if (refusals) refusals->push_back(box->text().toStdString());
    if (const char* shots = std::getenv("JP_SCREENSHOTS"))
      box->grab().save(QString::fromLatin1(shots) + "/save-as-pdf-refused.png");
    box->accept();
  });
  boxes.start();
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* preview = qobject_cast<ReportPreviewDialog*>(QApplication::activeModalWidget());
    if (!preview) return;
    timer.stop();
    preview->findChild<QAction*>(QStringLiteral("saveAsPdf"))->trigger();
    preview->reject();
  });
  timer.start();
  QAction* trial = MenuAction(window, 611);
  EXPECT_NE(trial, nullptr);
  if (trial) trial->trigger();
  return proposed;
}

// Save as PDF proposes the client, the report and the period end in the
// client's own folder; a name taken is not proposed again; a name that
// leads to one of the client's files is refused with nothing written.
TEST(ReportPreview, SaveAsPdfProposesTheClientsFolderAndNeverAClientFile) {
  TempDir dir;
  ASSERT_TRUE(WriteDemoClient("DEMO"));
  RunningWindow running("01DEMO");
  QtMainWindow& window = *running.window;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const QString folder = QFileInfo(QStringLiteral("DEMO")).absoluteFilePath();

  const QString first = SaveTrialBalance(window, [](const QString& suggested) { return suggested; });
  EXPECT_EQ(first, folder + QStringLiteral("/DEMO-trial-balance-113026.pdf"));
  ASSERT_TRUE(QFileInfo::exists(first));
  std::vector<std::string> pages = PdfPages(first.toStdString());
  ASSERT_FALSE(pages.empty());
  EXPECT_NE(pages[0].find("Trial Balance for the period ending 11/30/26"), std::string::npos);

  // The first PDF stays; the next proposal is a name of its own.
  const QString second = SaveTrialBalance(window, [](const QString&) { return QString(); });
  EXPECT_EQ(second, folder + QStringLiteral("/DEMO-trial-balance-113026-2.pdf"));

  // A link and a second name that lead to GLTRAN are not written through.
  const std::vector<std::uint8_t> gltran = FileBytes("DEMO/GLTRAN");
  ASSERT_FALSE(gltran.empty());
  ASSERT_EQ(::symlink("GLTRAN", "DEMO/linked.pdf"), 0);
  ASSERT_EQ(::link("DEMO/GLTRAN", "DEMO/second.pdf"), 0);
  ASSERT_EQ(::symlink("GLTRAN", "DEMO/GLTRAN.pdf"), 0);
  for (const char* name : {"linked.pdf", "second.pdf", "linked", "GLTRAN"}) {
    std::vector<std::string> refusals;
    SaveTrialBalance(
        window, [&](const QString&) { return folder + QLatin1Char('/') + QString::fromLatin1(name); }, &refusals);
    EXPECT_EQ(FileBytes("DEMO/GLTRAN"), gltran) << name;
    ASSERT_EQ(refusals.size(), 1u) << name;
    EXPECT_NE(refusals[0].find("is the client's file GLTRAN. The PDF was not saved"), std::string::npos) << refusals[0];
  }
  EXPECT_EQ(ClientFileAt(folder + QStringLiteral("/second.pdf"), "DEMO"), "GLTRAN");
  EXPECT_EQ(ClientFileAt(first, "DEMO"), "");  // its own PDF is the user's
}

}  // namespace

namespace {

// A client whose account, customer and employee each have more lines than
// a page holds.
void WriteLongGroupsClient(const std::string& directory) {
  ClientFixture client(directory);
  ClientSetup setup;
  setup.name = "PAGES COMPANY";
  setup.periodEnd = "013127";
  client.WriteClient(setup);
  client.AddAccounts({{"1000", "CASH"}, {"1200", "RECEIVABLES"}, {"4000", "SALES"}, {"5000", "WAGES"}});
  client.AddCustomer({"C1", "ACME SUPPLY", 0, "", ""});
  client.AddEmployee(fixture::Employee("E1", "EVE ADAMS"));
  std::vector<TransactionSetup> lines;
  for (int k = 1; k <= 150; ++k) {
    const std::string ref = std::to_string(k);
    lines.push_back({"GJ", "011527", ref, "Sale " + ref, "1000", 100 * k});
    lines.push_back({"GJ", "011527", ref, "Sale " + ref, "4000", -100 * k});
    lines.push_back({"PR", "012027", ref, "/E1 EVE ADAMS          GP", "5000", 1000});
    lines.push_back({"PR", "012027", ref, "Net pay " + ref, "1000", -1000});
    InvoiceRecord invoice;
    invoice.description = "Invoice " + ref;
    invoice.date = "011527";
    invoice.invoiced = 100 * k;
    client.AddInvoice(true, "C1", ref, invoice);
  }
  client.AddTransactions(lines);
}

// The body lines of each page of a report's PDF: what follows the column
// headings, squeezed.
std::vector<std::vector<std::string>> PageBodies(const std::string& pdf, const Report& report) {
  const std::string columns = Squeezed(ReportHeadingLine(report));
  std::vector<std::vector<std::string>> bodies;
  for (const std::string& page : PdfPages(pdf)) {
    std::vector<std::string>& body = bodies.emplace_back();
    bool inBody = false;
    std::size_t start = 0;
    for (std::size_t end; (end = page.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = Squeezed(page.substr(start, end - start));
      if (inBody && !line.empty()) body.push_back(line);
      inBody = inBody || line == columns;
    }
  }
  return bodies;
}

const std::string kContinued = " (continued)";

// Each page that goes on with a group starts with the group's heading and
// "(continued)"; a page starts with a heading of its own, the report's
// total or such a repeated heading; no page ends with a heading.
void ExpectContinuedHeadings(const Report& report, const std::string& pdf, const std::string& firstGroup) {
  std::set<std::string> headings, totals;
  for (const ReportRow& row : report.rows) {
    if (row.style == RowStyle::Group) headings.insert(Squeezed(ReportTextLine(report, row)));
    if (row.style == RowStyle::Total) totals.insert(Squeezed(ReportTextLine(report, row)));
  }
  ASSERT_TRUE(headings.count(firstGroup)) << firstGroup;
  const std::vector<std::vector<std::string>> bodies = PageBodies(pdf, report);
  ASSERT_GT(bodies.size(), 3u) << report.title;
  int continued = 0;
  for (std::size_t p = 0; p < bodies.size(); ++p) {
    ASSERT_FALSE(bodies[p].empty()) << report.title << " page " << p + 1;
    const std::string& first = bodies[p].front();
    const bool goesOn = first.size() > kContinued.size() && first.ends_with(kContinued) &&
                        headings.count(first.substr(0, first.size() - kContinued.size()));
    continued += goesOn;
    if (p > 0) {
      EXPECT_TRUE(goesOn || headings.count(first) || totals.count(first))
          << report.title << " page " << p + 1 << ": " << first;
    }
    if (p + 1 < bodies.size()) {
      EXPECT_FALSE(headings.count(bodies[p].back())) << report.title << " page " << p + 1;
    }
  }
  EXPECT_EQ(bodies[1].front(), firstGroup + kContinued) << report.title;
  EXPECT_GE(continued, 2) << report.title;
}

// The account of the detail ledger, the customer of the open invoices and
// the employee of the payroll register repeat their heading on each page
// their lines go on to.
TEST(ReportPages, AGroupGoingOnToANewPageRepeatsItsHeadingContinued) {
  TempDir dir;
  WriteLongGroupsClient("PAGES");
  ClientBooks books;
  std::string error;
  ASSERT_TRUE(LoadClientBooks("PAGES", books, error)) << error;
  struct Case {
    ReportKind kind;
    const char* firstGroup;
  };
  for (const Case& c : {Case{ReportKind::DetailLedger, "1000 CASH"}, Case{ReportKind::OpenInvoices, "C1 ACME SUPPLY"},
                        Case{ReportKind::PayrollRegister, "E1 EVE ADAMS"}}) {
    const Report report = BuildReport(c.kind, books);
    const std::string pdf = dir.path() + "/" + report.title + ".pdf";
    QString reason;
    ASSERT_TRUE(WriteReportPdf(report, QString::fromStdString(pdf), "02/01/2027", &reason)) << reason.toStdString();
    ExpectContinuedHeadings(report, pdf, c.firstGroup);
    if (const char* shots = std::getenv("JP_SCREENSHOTS"))
      QFile::copy(QString::fromStdString(pdf), QString::fromLatin1(shots) + "/" + QString::fromStdString(report.title) + ".pdf");
  }
}

// The same through the window: Print Ledger, the preview, Save as PDF.
TEST(ReportPages, TheWindowsLedgerPdfRepeatsTheAccountHeading) {
  TempDir dir;
  WriteLongGroupsClient("PAGES");
  RunningWindow running("01PAGES");
  QtMainWindow& window = *running.window;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const std::string pdf = dir.path() + "/ledger.pdf";
  ReportPreviewDialog::SetPdfPathAsker([&](QWidget*, const QString&) { return QString::fromStdString(pdf); });
  int shown = 0;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* preview = qobject_cast<ReportPreviewDialog*>(QApplication::activeModalWidget());
    if (!preview) return;
    timer.stop();
    QTest::qWait(50);
    if (auto* widget = preview->findChild<QPrintPreviewWidget*>()) {
      shown = widget->pageCount();
      widget->setCurrentPage(2);
    }
    if (const char* shots = std::getenv("JP_SCREENSHOTS"))
      preview->grab().save(QString::fromLatin1(shots) + "/ledger-preview-page-2.png");
    preview->findChild<QAction*>(QStringLiteral("saveAsPdf"))->trigger();
    preview->reject();
  });
  timer.start();
  QAction* print = MenuAction(window, 466);
  ASSERT_NE(print, nullptr);
  print->trigger();
  ClientBooks books;
  std::string error;
  ASSERT_TRUE(LoadClientBooks("PAGES", books, error)) << error;
  const Report report = DetailLedgerReport(books);
  ExpectContinuedHeadings(report, pdf, "1000 CASH");
  EXPECT_EQ(static_cast<std::size_t>(shown), PdfPages(pdf).size());  // the preview shows the PDF's pages
}

}  // namespace

namespace {

// A client with two closed periods (October and November 2026) made by
// the close, and December open.
void WriteClientWithHistory() {
  ClientFixture client("PAST");
  ClientSetup setup;
  setup.name = "PAST COMPANY";
  setup.periodEnd = "103126";
  setup.timeLogFlag = 'N';
  setup.payablesFlag = 'N';
  client.WriteClient(setup);
  client.AddAccounts({AccountSetup{"1000", "CASH", true, "", 0, 0, 0, 50000},
                      AccountSetup{"3000", "CAPITAL", true, "", 0, 0, 0, -50000},
                      AccountSetup{"5000", "RENT", true, "", 0, 0, 0, 0}});
  const char* months[][2] = {{"101026", "100.00"}, {"111026", "250.00"}};
  for (const auto& [date, amount] : months) {
    const std::string credit = std::string("-") + amount;
    PostTypedLines("PAST", {{"GJ", date, "1", "Rent", "5000", amount}, {"GJ", date, "1", "Rent", "1000", credit.c_str()}});
    CloseResult closed = ClosePeriod(ClientAccess::LockHeldByCaller("PAST"));
    ASSERT_TRUE(closed.change.Made()) << closed.change.Message();
  }
}

}  // namespace

// Books > Trial Balance... (and Year-to-Date Ledger...) on a client that
// keeps closed periods: the chooser lists the current period first, then
// the archives newest first, with the focus on the list; the keys alone
// choose, and the preview and its PDF are of the chosen period.
TEST(PeriodChooser, TheReportIsOfThePeriodChosenByKeys) {
  struct Case {
    int menu;
    std::vector<int> keys;
    const char* heading;  // "" when no report opens
    const char* holds;    // a figure or text of that period
  } cases[] = {
      {611, {Qt::Key_Return}, "Trial Balance for the period ending 12/31/26", "350.00"},
      {611, {Qt::Key_Down, Qt::Key_Return}, "Trial Balance for the period ending 11/30/26", "350.00"},
      {611, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, "Trial Balance for the period ending 10/31/26", "100.00"},
      {611, {Qt::Key_Down, Qt::Key_Escape}, "", ""},
      {614, {Qt::Key_Down, Qt::Key_Return}, "Year-to-Date Detail Ledger for the period ending 11/30/26",
       "Period ending 10/31/26"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteClientWithHistory();
    RunningWindow running("01PAST");
    ASSERT_TRUE(QTest::qWaitForWindowActive(running.window.get()));
    const QString pdf = QString::fromStdString(dir.path() + "/report.pdf");
    ReportPreviewDialog::SetPdfPathAsker([&](QWidget*, const QString&) { return pdf; });
    std::vector<std::string> rows;
    bool listHadFocus = false, previewSeen = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* chooser = qobject_cast<PeriodChooserDialog*>(modal)) {
        if (!rows.empty()) return;
        for (int i = 0; i < chooser->List()->count(); ++i) rows.push_back(chooser->List()->item(i)->text().toStdString());
        listHadFocus = chooser->List()->hasFocus();
        if (const char* shots = std::getenv("JP_SCREENSHOTS"))
          chooser->grab().save(QString::fromLatin1(shots) + "/period-chooser.png");
        for (int key : c.keys) QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
      } else if (auto* preview = qobject_cast<ReportPreviewDialog*>(modal)) {
        timer.stop();
        previewSeen = true;
        preview->findChild<QAction*>(QStringLiteral("saveAsPdf"))->trigger();
        preview->reject();
      }
    });
    timer.start();
    QAction* action = MenuAction(*running.window, c.menu);
    ASSERT_NE(action, nullptr) << c.menu;
    action->trigger();
    timer.stop();
    EXPECT_EQ(rows, (std::vector<std::string>{"12/31/26  (current period)", "11/30/26", "10/31/26"}));
    EXPECT_TRUE(listHadFocus);
    EXPECT_EQ(previewSeen, *c.heading != '\0') << c.heading;
    if (!previewSeen) continue;
    std::vector<std::string> pages = PdfPages(pdf.toStdString());
    ASSERT_EQ(pages.size(), 1u) << c.heading;
    EXPECT_NE(pages[0].find(c.heading), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find(c.holds), std::string::npos) << pages[0];
    // The window has its files again.
    EXPECT_TRUE(running.session.journal.transactions.IsOpen());
  }
}

namespace {

// Books > Check and Repair on a client whose account totals and customer
// balance were planted wrong: the dialog shows the findings and every
// change; Close (the default) leaves the files, Repair makes the changes,
// and the window says the check now finds nothing wrong.
constexpr const char* kFixClient = "FIX";

TEST(CheckRepairWindow, TheDialogShowsEachChangeAndRepairsOnlyWhenAsked) {
  TempDir dir;
  WriteAgreeingClient("FIX");
  const std::string clean = FileContents("FIX/GLCOA") + FileContents("FIX/ARCUST.Fil");
  {
    std::string coa = FileContents("FIX/GLCOA");
    EncodePackedAmount(reinterpret_cast<std::uint8_t*>(coa.data()) + CoaRecord::kPeriodDebits.offset, 99999);
    WriteFileBytes("FIX/GLCOA", coa);
    std::string customers = FileContents("FIX/ARCUST.Fil");
    EncodePackedAmount(reinterpret_cast<std::uint8_t*>(customers.data()) + CustomerRecord::kBalance.offset, 0);
    WriteFileBytes("FIX/ARCUST.Fil", customers);
  }
  const std::string planted = FileContents("FIX/GLCOA") + FileContents("FIX/ARCUST.Fil");
  RunningWindow running("01FIX");
  QtMainWindow& window = *running.window;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QAction* item = MenuAction(window, 622);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QStringLiteral("Chec&k and Repair..."));
  const QString pictures = qEnvironmentVariable("JP_SCREENSHOTS");

  for (const bool repair : {false, true}) {
    SCOPED_TRACE(repair ? "Repair" : "the default button");
    QString page, message;
    bool closeIsDefault = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* d = qobject_cast<CheckRepairDialog*>(modal)) {
        page = d->Page()->toPlainText();
        closeIsDefault = d->CloseButton()->isDefault();
        if (!pictures.isEmpty()) d->grab().save(QDir(pictures).filePath(QStringLiteral("check_repair.png")));
        if (repair)
          d->RepairButton()->click();
        else
          QTest::keyClick(d, Qt::Key_Return);
      } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        message = box->text();
        if (!pictures.isEmpty()) box->grab().save(QDir(pictures).filePath(QStringLiteral("check_repair_done.png")));
        box->accept();
      }
    });
    timer.start();
    item->trigger();
    timer.stop();
    EXPECT_TRUE(closeIsDefault);
    EXPECT_TRUE(page.contains(QStringLiteral("The check finds 2 places where the files of client FIX disagree:")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Repair would make 2 changes")));
    EXPECT_TRUE(page.contains(QStringLiteral("GLCOA: account 1010 (record 1): period debits 999.99 -> 250.00.")));
    EXPECT_TRUE(page.contains(QStringLiteral(
        "ARCUST.Fil: customer ACME (record 1): balance 0.00 -> 300.00 (what its invoices leave open).")));
    if (!repair) {
      EXPECT_TRUE(message.isEmpty());
      EXPECT_EQ(FileContents("FIX/GLCOA") + FileContents("FIX/ARCUST.Fil"), planted);
    } else {
      EXPECT_EQ(message, QStringLiteral("2 changes made to client FIX. The check now finds nothing wrong."));
      EXPECT_EQ(FileContents("FIX/GLCOA") + FileContents("FIX/ARCUST.Fil"), clean);
    }
  }
  EXPECT_TRUE(CheckClient("FIX").empty());

  // Once repaired there is nothing to offer: Close alone, and what is left
  // alone (a synonym of no account) is listed.
  ClientFixture(kFixClient).AddSynonym("PETTY", "7777");
  QString page;
  bool offersRepair = true;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<CheckRepairDialog*>(QApplication::activeModalWidget())) {
      page = d->Page()->toPlainText();
      offersRepair = d->RepairButton() != nullptr;
      if (!pictures.isEmpty()) d->grab().save(QDir(pictures).filePath(QStringLiteral("check_repair_nothing.png")));
      d->CloseButton()->click();
    }
  });
  timer.start();
  item->trigger();
  timer.stop();
  EXPECT_FALSE(offersRepair);
  EXPECT_TRUE(page.contains(QStringLiteral("Left alone (the lines do not decide them):\n"
                                           "  SYNONYM.NDX: synonym PETTY (record 1) leads to no account")))
      << page.toStdString();
  EXPECT_TRUE(page.contains(QStringLiteral("There is nothing the repair can put right.")));
}

}  // namespace
