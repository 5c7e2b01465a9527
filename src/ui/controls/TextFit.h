// Fitting a text to a box whose width the page fixes: a label or heading first narrows its font and steps it
// down towards the small font, a cell keeps its font; what still does not fit is elided at its end with "…",
// and the whole text goes into the tooltip.
#pragma once

#include <QFont>
#include <QString>

class QFontMetrics;

namespace TextFit {

struct Fitted {
    QFont font;
    QString text;
    bool elided = false;
};

// The font unchanged when the text fits; else the largest step between it and the small font, plain or
// narrow, at which the text fits; else the text elided in the narrow small font.
Fitted Fit(const QString& text, const QFont& font, int width);
// The text elided at its end when it is wider than width, else the text itself.
QString Elide(const QString& text, const QFontMetrics& metrics, int width);
// What the tooltip of an elided text shows: the whole text, then the box's own tooltip on a new line.
QString ElidedTooltip(const QString& text, const QString& ownTooltip);

} // namespace TextFit
