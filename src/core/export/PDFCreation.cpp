/*
 * Sets up a new PDFDocument with its information fields filled in, and stamps a "Printed on" date
 * line at the foot of a page.
 */
#include "core/export/PDFCreation.h"

#include "core/base/Clock.h"
#include "core/base/Global.h"

#include <QStringList>

namespace Module_PDFCreation {

QString AuthorName() {
    return QStringLiteral("Isobel Quarrie");
}

std::unique_ptr<PDFDocument> CreatePDF(const QString& title, const QPageSize& pageSize) {
    auto document = std::make_unique<PDFDocument>(pageSize);
    const QString program = Module_Global::ActiveApp().Name;
    document->Creator = program;
    document->Author = AuthorName();
    // With a program named P, the title "Weekly Roster" gives the keywords "Weekly, Roster, P".
    QStringList words = title.split(QLatin1Char(' '));
    words << program;
    document->Keywords = words.join(QStringLiteral(", "));
    document->Title = title;
    document->Subject = title;
    return document;
}

void CreationDateStamp(PDFGraphics& g, double bottomMargin) {
    // The size is cut to whole points before being restored, so a 10.5 pt font comes back as 10
    // pt.
    const int fontSize = static_cast<int>(g.FontSize());
    const bool bold = g.Bold();
    const bool italic = g.Italic();
    const QString text = QStringLiteral("Printed on ") + Module_Global::MediumDate(Clock::Today());
    const double pageWidth = g.Width();
    g.SetFontSize(8);
    g.SetBold(false);
    g.SetItalic(false);
    const double textHeight = g.TextHeight();
    const double textWidth = g.TextWidth(text);
    // The text is centred across the page width. With a height of 842, a margin of 36 and a text
    // height of 9, the baseline lands at 820.
    g.DrawText(text, pageWidth / 2 - textWidth / 2, g.Height() - bottomMargin + textHeight + 5);
    g.SetFontSize(fontSize);
    g.SetBold(bold);
    g.SetItalic(italic);
}

} // namespace Module_PDFCreation
