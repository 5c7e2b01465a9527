// A floating window that shows one long read-only text under a title.
#pragma once

#include <QWidget>

class QTextEdit;

class win_TextArea : public QWidget {
    Q_OBJECT
public:
    // The open text window, or a new one (600 × 400, "Untitled"), which is shown at once.
    static win_TextArea* Instance();
    static win_TextArea* Existing();

    QTextEdit* ta_Info() const { return mInfo; }
    // Gives the window its title and text; a width or height of -1 keeps the current one.
    void Initialize(const QString& title, const QString& text, qint64 width, qint64 height);

private:
    win_TextArea();
    QTextEdit* mInfo = nullptr;
};
