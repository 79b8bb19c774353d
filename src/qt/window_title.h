#pragma once
#include <QString>
#include <string>

#include "render/stored_text.h"

// A window title as the program writes it. Qt takes "[*]" in a title for the
// place of its modified mark and leaves it out of the title bar, and it shows
// a doubled "[*][*]" as one "[*]". The program's titles carry texts it does
// not choose (the client directory, a typed account or customer code), so
// every "[*]" in them is doubled.
inline QString WindowTitleText(const std::string& text) {
  QString title = StoredQString(text);
  title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return title;
}
