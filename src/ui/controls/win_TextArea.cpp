/*
 * Keeps at most one floating read-only text window. Instance hands back the open window through a
 * function-local QPointer, or builds, registers and shows a new one. Initialize then sets the
 * title, text and size. The window deletes itself on close, so the QPointer goes null and the next
 * Instance call builds a fresh window.
 */
#include "ui/controls/win_TextArea.h"

#include "ui/controls/PageHost.h"

#include <QPointer>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

QPointer<win_TextArea>& TheTextWindow() {
    static QPointer<win_TextArea> window;
    return window;
}

// Clamps a 64-bit size into the int range, e.g. 5000000000 becomes 2147483647; the window's 32000
// maximum then bounds the real size.
int ToPixels(qint64 value) {
    const qint64 lowest = std::numeric_limits<int>::min();
    const qint64 highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, lowest, highest));
}

} // namespace

win_TextArea* win_TextArea::Instance() {
    if (win_TextArea* open = Existing())
        return open;
    auto* window = new win_TextArea;
    TheTextWindow() = window;
    window->show();
    return window;
}

win_TextArea* win_TextArea::Existing() {
    return TheTextWindow();
}

// A tool window of the main window floats above it.
win_TextArea::win_TextArea()
    : QWidget(PageHost::Current() ? PageHost::Current()->HostWindow() : nullptr, Qt::Tool) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("win_TextArea"));
    setWindowTitle(QStringLiteral("Untitled"));
    setMinimumSize(200, 150);
    setMaximumSize(32000, 32000);
    resize(600, 400);

    mInfo = new QTextEdit(this);
    mInfo->setObjectName(QStringLiteral("ta_Info"));
    mInfo->setReadOnly(true);
    mInfo->setTabChangesFocus(true);
    // With no horizontal bar, long lines depend on the editor wrapping at the widget's width.
    mInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mInfo->setStyleSheet(QStringLiteral("QTextEdit { color: black; background: white; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(mInfo);
}

void win_TextArea::Initialize(const QString& title, const QString& text, qint64 width, qint64 height) {
    setWindowTitle(title);
    mInfo->setPlainText(text);
    // Each axis is resized on its own, so a width of 800 with a height of -1 keeps the current
    // height.
    if (width != -1)
        resize(ToPixels(width), this->height());
    if (height != -1)
        resize(this->width(), ToPixels(height));
}
