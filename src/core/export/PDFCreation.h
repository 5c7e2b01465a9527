// The roster PDF's document with its information fields, and the "Printed on" line at the page's foot.
#pragma once

#include "core/export/PDFDocument.h"

#include <QPageSize>
#include <QString>
#include <memory>

namespace Module_PDFCreation {

// The same personal name in every document.
QString AuthorName();

// A new document of that size: Title and Subject the title, Creator the program's name, Keywords the
// title's blank-separated words and the program's name joined by ", ".
std::unique_ptr<PDFDocument> CreatePDF(const QString& title, const QPageSize& pageSize);

// "Printed on " and today's medium date, 8 pt in the current font name and colour, centred, with its
// baseline in the bottom margin. The font size (whole points), bold and italic are put back after.
void CreationDateStamp(PDFGraphics& g, double bottomMargin);

} // namespace Module_PDFCreation
