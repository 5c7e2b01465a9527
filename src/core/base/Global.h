// Small helpers shared by every part of the program, and the program identity record.
#pragma once

#include "core/base/Variant.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QPainter;

// The program identity record.
struct AppClass {
    QString DatabaseFilename;
    QString VeskUpdateURL;
    QString Name;
    QString SupportEmail;
};

namespace Module_Global {

// Throws NilObjectException before the record was set at start-up.
const AppClass& ActiveApp();
void SetActiveApp(const AppClass& app);
bool HasActiveApp();

enum class DistinctColorEnum {
    Maroon,
    Brown,
    Olive,
    Teal,
    Navy,
    Black,
    Red,
    Orange,
    Yellow,
    Lime,
    Green,
    Cyan,
    Blue,
    Purple,
    Magenta,
    Grey,
    Pink,
    Apricot,
    Beige,
    Mint,
    Lavender,
    White
};
enum class GenericButtonEnum { Border = 0, Fill = 1, Text = 2, Hover = 3, Normal = 4 };

// The 22-colour palette; black for any value outside it.
QColor DIstinctColor(int value);
inline QColor DIstinctColor(DistinctColorEnum value) {
    return DIstinctColor(static_cast<int>(value));
}
QColor GenericButtonColor(GenericButtonEnum element, GenericButtonEnum colourSet);

// A colour written &hTTRRGGBB, TT being transparency (0 opaque).
QColor ColorFromTransparencyARGB(quint32 ttrrggbb);

// Always quotes; inner double quotes are doubled.
QString EncodeCSV(const QString& value);
// A name (of a file, a folder) as messages show it, in double quotes.
QString Quoted(const QString& text);
// name=value pairs joined by "&", each part percent-encoded. Throws OutOfBoundsException when a name lacks
// its value.
QString ParameterStringify(const QStringList& names, const QStringList& values);
bool IsValidJSON(const QString& text);
// The bytes as text when they are valid UTF-8, every byte kept (a leading byte-order mark too); none when a
// byte sequence is not UTF-8, so that a text checked is always the text read.
std::optional<QString> Utf8Text(const QByteArray& bytes);
// dictionary(first)(second). Throws KeyNotFoundException, NilObjectException or TypeMismatchException.
Variant GetValue(const Dictionary& dictionary, const Variant& firstKey, const Variant& secondKey);
void AppendArray(std::vector<qint64>& target, const std::vector<qint64>& source);

// Calendar days from one date to the other; negative when "to" is earlier. Time of day never counts.
qint64 DaysTo(const QDate& from, const QDate& to);
inline qint64 DaysTo(const QDateTime& from, const QDateTime& to) {
    return DaysTo(from.date(), to.date());
}
// 1 "Sunday" … 7 "Saturday"; anything else gives "".
QString DayFromDayOfWeek(int dayOfWeek);
// The same instant at 00:00:00.
QDateTime DateOnly(const QDateTime& date);
// Today at 00:00:00, from the program's clock.
QDateTime TodaysDate();

// Weekday as stored everywhere in documents: 1 = Sunday … 7 = Saturday.
int DayOfWeek(const QDate& date);
// SQL date text "yyyy-MM-dd" and back (an invalid date for anything else).
QString SQLDate(const QDate& date);
QDate FromSQLDate(const QString& text);
// The locale's short date format, and its "medium" form with an abbreviated month name.
QString ShortDate(const QDate& date);
QString MediumDate(const QDate& date);
QDate ParseShortDate(const QString& text);
// Reads exactly what MediumDate writes; an invalid date for anything else.
QDate ParseMediumDate(const QString& text);

// Draws the picture scaled to fit and centred in the painter's area (width × height); nothing for a null
// picture.
void CenterPicture(QPainter& painter, qreal width, qreal height, const QImage& picture);
// The geometry CenterPicture draws into.
QRect CenterPictureRect(qreal width, qreal height, int pictureWidth, int pictureHeight);
// Draws the text centred in at most two lines (the first is the longest prefix of words that fits).
void CentreWrapText(QPainter& painter, qreal width, qreal height, const QString& text, int fontSize,
                    const QColor& colour, bool bold, int margin);
// The two lines CentreWrapText draws, measured with the painter's current font.
QStringList CentreWrapLines(const QFontMetricsF& metrics, const QString& text, int availableWidth);

} // namespace Module_Global
