/*
 * Label that shrinks or elides its single-line plain text to fit its width through TextFit::Fit,
 * paints the fitted result itself and, when the text shows elided, offers the whole text as
 * tooltip. Shown computes the fitted text lazily and caches it by width, text and font; paintEvent
 * and the tooltip path read it through that cache.
 */
#include "ui/controls/FittedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

FittedLabel::FittedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

bool FittedLabel::Fitting() const {
    // Word-wrapped text, rich text and text that AutoText would read as rich text are left
    // untouched to QLabel.
    return !wordWrap() && textFormat() != Qt::RichText &&
           !(textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
}

QRect FittedLabel::TextBox() const {
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

const TextFit::Fitted& FittedLabel::Shown() const {
    const int width = TextBox().width();
    if (!Fitting()) {
        mShown = {font(), text(), false};
        // Width -1 forces a fresh fit once fitting applies again.
        mFittedWidth = -1;
    } else if (width != mFittedWidth || text() != mFittedText || font() != mFittedFont) {
        mShown = TextFit::Fit(text(), font(), width);
        mFittedText = text();
        mFittedFont = font();
        mFittedWidth = width;
    }
    return mShown;
}

bool FittedLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && Elided()) {
        auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), TextFit::ElidedTooltip(text(), toolTip()), this);
        return true;
    }
    return QLabel::event(event);
}

void FittedLabel::paintEvent(QPaintEvent* event) {
    const TextFit::Fitted& shown = Shown();
    // Text that fits unchanged is painted by QLabel, keeping all of its own behaviour.
    if (shown.text == text() && shown.font == font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(shown.font);
    style()->drawItemText(&painter, TextBox(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shown.text, foregroundRole());
}
