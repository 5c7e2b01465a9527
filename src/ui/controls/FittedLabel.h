// A one-line label whose text always shows whole or visibly shortened: a text wider than the label is drawn
// in a narrower or smaller font, down to the small font, and then elided at its end, with the whole text as
// tooltip.
// text() stays the whole text.
#pragma once

#include "ui/controls/TextFit.h"

#include <QLabel>

class FittedLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittedLabel(QWidget* parent = nullptr) : FittedLabel(QString(), parent) {}
    explicit FittedLabel(const QString& text, QWidget* parent = nullptr);

    // What the label shows at its present width.
    QString ShownText() const { return Shown().text; }
    QFont ShownFont() const { return Shown().font; }
    bool Elided() const { return Shown().elided; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Multi-line and rich labels lay out their text themselves.
    bool Fitting() const;
    QRect TextBox() const;
    const TextFit::Fitted& Shown() const;

    // Refitted only when the text, the width or the font changed since the last look.
    mutable TextFit::Fitted mShown;
    mutable QString mFittedText;
    mutable QFont mFittedFont;
    mutable int mFittedWidth = -1;
};
