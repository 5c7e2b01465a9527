// Adds document information to a finished PDF by appending an incremental update: a new Info dictionary
// (the old entries, with the given ones replaced or added), its cross-reference section and a trailer
// that points back at the old one.
#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace PDFInfoUpdate {

// Field names without the slash ("Title", "Author", ...). Throws RuntimeException when the file's
// trailer, cross-reference table or Info dictionary cannot be read.
QByteArray WithInfo(const QByteArray& pdf, const std::vector<std::pair<QString, QString>>& fields);

} // namespace PDFInfoUpdate
