#pragma once
// The Qt application the window benchmarks need, made once (offscreen
// unless QT_QPA_PLATFORM says otherwise) and kept for the whole run.
#include <QApplication>

inline void EnsureApplication() {
  if (!QCoreApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "jp_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives for the whole run
  }
}
