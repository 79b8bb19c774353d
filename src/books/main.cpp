// The entry of journal-books: the arguments go to RunBooks as they are.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "books/books_command.h"
#include "books/report_command.h"

#ifdef JP_BOOKS_PDF
#include <QGuiApplication>

#include "qt/modules/report_document.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
#ifdef JP_BOOKS_PDF
  // Painting a PDF needs the toolkit's fonts, but no screen.
  std::unique_ptr<QGuiApplication> toolkit;
  for (const std::string& a : args)
    if (a == "--pdf" || a.rfind("--pdf=", 0) == 0) {
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
      toolkit = std::make_unique<QGuiApplication>(argc, argv);
      break;
    }
  SetReportPdfWriter([](const Report& report, const std::string& file, const std::string& printed, std::string& error) {
    QString reason;
    bool ok = WriteReportPdf(report, QString::fromLocal8Bit(file.c_str()), QString::fromLatin1(printed.c_str()), &reason);
    error = reason.toStdString();
    return ok;
  });
#endif
  int code = RunBooks(args, std::cout, std::cerr);
  std::cout.flush();
  return code;
}
