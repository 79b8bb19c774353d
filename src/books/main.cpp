// The entry of journal-books: the arguments go to RunBooks as they are.

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "books/books_command.h"
#include "books/report_command.h"
#include "records/command_file.h"
#include "records/file_system.h"

#ifdef JP_BOOKS_PDF
#include <QGuiApplication>

#include "render/report_document.h"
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
  SetReportPdfWriter([](const Report& report, const std::string& printed, std::string& bytes, std::string& error) {
    QString reason;
    QByteArray pdf;
    bool ok = RenderReportPdf(report, QString::fromLatin1(printed.c_str()), &pdf, &reason);
    bytes.assign(pdf.constData(), static_cast<std::size_t>(pdf.size()));
    error = reason.toStdString();
    return ok;
  });
#endif
  // Standard output is written through a buffer that checks every write:
  // output that did not arrive (a full disk, a closed pipe's reader, a
  // device that takes nothing) makes the run fail, whatever the command
  // said before.
  CheckedOutputBuffer standardOutput(STDOUT_FILENO);
  std::ostream out(&standardOutput);
  int code = RunBooks(args, out, std::cerr);
  out.flush();
  bool written = standardOutput.Finish();
  if (written && ::close(STDOUT_FILENO) != 0 && errno != EINTR) {
    written = false;
    std::cerr << "journal-books: standard output could not be written (" << FileErrorText(errno) << ").\n";
  } else if (!written) {
    std::cerr << "journal-books: standard output could not be written (" << FileErrorText(standardOutput.Error())
              << ").\n";
  }
  if (!written && code == kBooksOk) code = kBooksFailed;
  return code;
}
