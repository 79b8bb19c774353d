#pragma once
// The one QApplication of a benchmark run, made by the first benchmark that
// needs the window (offscreen unless QT_QPA_PLATFORM says otherwise).
#include <QApplication>

inline void EnsureApplication() {
  if (QCoreApplication::instance()) return;  // another benchmark made it
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "jp_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);  // lives for the whole run
  }();
  (void)app;
}
