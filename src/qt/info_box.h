#pragma once
#include <string>

class QDialog;
class QWidget;

// The program's information box: the program's icon, the text word-wrapped
// with its CR LF line breaks kept, and an OK button. It is 200 dialog units
// wide and 12 n + 20 high, n being the number of line breaks but at least
// 5; it has no owner window and stays on top. Returns when OK or the close
// box closed it. The style number is accepted and not used.
void ShowInfoBox(const std::string& text, int style, const std::string& title);

// The box's line count n for a text.
int InfoBoxLines(const std::string& text);

// Builds the box without showing it (the caller owns it), for callers that
// need to look at it before it runs.
QDialog* CreateInfoBox(const std::string& text, const std::string& title);

// A standard message box: style bits choose the buttons (OK, OK/Cancel,
// Yes/No/Cancel, Yes/No) and the icon (stop, question, exclamation,
// information). Returns the MessageAnswer of the button chosen.
int ShowMessageBox(QWidget* parent, const std::string& text, const std::string& title, int style);
