// Spell checking of an editable text area: misspelled words underlined as the user types, and suggestions
// with "Add to Dictionary" at the top of its context menu. The dictionary is built off the window's thread
// when a checked area first gets focus or text. Without an installed dictionary the area stays as it was.
#pragma once

class QPlainTextEdit;
class QTextEdit;

void EnableSpellChecking(QTextEdit* area);
void EnableSpellChecking(QPlainTextEdit* area);
