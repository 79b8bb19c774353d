#pragma once
// A picture of a widget for the reader of the tests: saved as NAME.png in
// the directory JP_SCREENSHOTS names, nothing when it is not set. Header
// only: for the window tests, which link the Qt layer.

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

inline void Picture(QWidget* w, const char* name) {
  const char* dir = std::getenv("JP_SCREENSHOTS");
  if (!dir) return;
  QTest::qWait(20);
  EXPECT_TRUE(w->grab().save(QString::fromLatin1(dir) + "/" + name + ".png"));
}
