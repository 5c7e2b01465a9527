#include "core/base/Global.h"

#include "core/base/Clock.h"
#include "core/base/Exceptions.h"
#include "core/base/Json.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace Module_Global {

namespace {
std::optional<AppClass> gActiveApp;
}

const AppClass& ActiveApp() {
    if (!gActiveApp)
        throw NilObjectException(QStringLiteral("The program identity record is not set"));
    return *gActiveApp;
}

void SetActiveApp(const AppClass& app) {
    gActiveApp = app;
}
bool HasActiveApp() {
    return gActiveApp.has_value();
}

QColor DIstinctColor(int value) {
    static const QRgb palette[] = {0x800000, 0x9A6324, 0x808000, 0x469990, 0x000075, 0x000000,
                                   0xE6194B, 0xF58231, 0xFFE119, 0xBFEF45, 0x3CB44B, 0x42D4F4,
                                   0x4363D8, 0x911EB4, 0xF032E6, 0xA9A9A9, 0xFABEBE, 0xFFD8B1,
                                   0xFFFAC8, 0xAAFFC3, 0xE6BEFF, 0xFFFFFF};
    if (value < 0 || value >= static_cast<int>(std::size(palette)))
        return QColor(0, 0, 0);
    return QColor(palette[value]);
}

QColor GenericButtonColor(GenericButtonEnum element, GenericButtonEnum colourSet) {
    using E = GenericButtonEnum;
    if (colourSet == E::Hover) {
        switch (element) {
        case E::Border:
            return QColor(0x33, 0x33, 0x33);
        case E::Fill:
            return QColor(0xDD, 0xDD, 0xDD);
        case E::Text:
            return QColor(0x00, 0x0F, 0xF0);
        default:
            break;
        }
    } else if (colourSet == E::Normal) {
        switch (element) {
        case E::Border:
            return QColor(0x99, 0x99, 0x99);
        case E::Fill:
            return QColor(0xEE, 0xEE, 0xEE);
        case E::Text:
            return QColor(0x99, 0x99, 0x99);
        default:
            break;
        }
    }
    return QColor(0, 0, 0);
}

QColor ColorFromTransparencyARGB(quint32 ttrrggbb) {
    int transparency = static_cast<int>((ttrrggbb >> 24) & 0xFF);
    return QColor(static_cast<int>((ttrrggbb >> 16) & 0xFF), static_cast<int>((ttrrggbb >> 8) & 0xFF),
                  static_cast<int>(ttrrggbb & 0xFF), 255 - transparency);
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString EncodeCSV(const QString& value) {
    QString doubled = value;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString ParameterStringify(const QStringList& names, const QStringList& values) {
    QString result;
    QString separator;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i >= values.size())
            throw OutOfBoundsException(QStringLiteral("Missing value for parameter ") + names[i]);
        result += separator + QString::fromLatin1(QUrl::toPercentEncoding(names[i])) + QLatin1Char('=') +
                  QString::fromLatin1(QUrl::toPercentEncoding(values[i]));
        separator = QStringLiteral("&");
    }
    return result;
}

bool IsValidJSON(const QString& text) {
    try {
        Json::Parse(text);
        return true;
    } catch (const JSONException&) {
        return false;
    }
}

std::optional<QString> Utf8Text(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

Variant GetValue(const Dictionary& dictionary, const Variant& firstKey, const Variant& secondKey) {
    return dictionary.Value(firstKey).DictionaryValue().Value(secondKey);
}

void AppendArray(std::vector<qint64>& target, const std::vector<qint64>& source) {
    if (&target == &source) {
        std::vector<qint64> copy = source;
        target.insert(target.end(), copy.begin(), copy.end());
        return;
    }
    target.insert(target.end(), source.begin(), source.end());
}

qint64 DaysTo(const QDate& from, const QDate& to) {
    if (!from.isValid() || !to.isValid())
        throw NilObjectException(QStringLiteral("DaysTo needs two dates"));
    return from.daysTo(to);
}

QString DayFromDayOfWeek(int dayOfWeek) {
    static const char* names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return QString::fromLatin1(names[dayOfWeek - 1]);
}

QDateTime DateOnly(const QDateTime& date) {
    return QDateTime(date.date(), QTime(0, 0, 0));
}

QDateTime TodaysDate() {
    return DateOnly(Clock::Now());
}

int DayOfWeek(const QDate& date) {
    return date.dayOfWeek() % 7 + 1;
}

// Written and read by hand: these run for every day key of a roster, and the general date formatter
// costs more than the rest of a rule check.
QString SQLDate(const QDate& date) {
    if (!date.isValid())
        return {};
    int year = date.year();
    if (year < 0 || year > 9999)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    const int month = date.month();
    const int day = date.day();
    const QChar text[10] = {QChar(u'0' + year / 1000),
                            QChar(u'0' + year / 100 % 10),
                            QChar(u'0' + year / 10 % 10),
                            QChar(u'0' + year % 10),
                            QChar(u'-'),
                            QChar(u'0' + month / 10),
                            QChar(u'0' + month % 10),
                            QChar(u'-'),
                            QChar(u'0' + day / 10),
                            QChar(u'0' + day % 10)};
    return QString(text, 10);
}

QDate FromSQLDate(const QString& text) {
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return {};
    auto number = [&text](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    if (year < 0 || month < 0 || day < 0)
        return {};
    return QDate(year, month, day); // invalid for a month or day out of range
}

QString ShortDate(const QDate& date) {
    return QLocale().toString(date, QLocale::ShortFormat);
}

namespace {

// One run of a date format: a field ('d', 'M' or 'y' repeated) or the text between fields.
struct FormatPiece {
    QChar field; // null for text
    qsizetype count = 0;
    QString text; // as written, quotes included
    bool quoted = false;
};

bool IsDateField(QChar c) {
    return c == u'd' || c == u'M' || c == u'y';
}

std::vector<FormatPiece> SplitFormat(const QString& format) {
    std::vector<FormatPiece> pieces;
    const qsizetype size = format.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = format[i];
        qsizetype end = i + 1;
        if (IsDateField(c)) {
            while (end < size && format[end] == c)
                ++end;
            pieces.push_back({c, end - i, {}, false});
        } else if (c == u'\'') {
            // Up to the closing quote; a doubled quote inside stands for one quote.
            while (end < size && !(format[end] == u'\'' && (end + 1 >= size || format[end + 1] != u'\'')))
                end += format[end] == u'\'' ? 2 : 1;
            end = std::min(end + 1, size);
            pieces.push_back({{}, 0, format.mid(i, end - i), true});
        } else {
            while (end < size && !IsDateField(format[end]) && format[end] != u'\'')
                ++end;
            pieces.push_back({{}, 0, format.mid(i, end - i), false});
        }
        i = end;
    }
    return pieces;
}

bool IsField(const FormatPiece& piece) {
    return !piece.field.isNull();
}

bool IsListSeparator(QChar c) {
    return c.isSpace() || c == u',' || c == u'\u060C' || c == u'\u3001' || c == u'\uFF0C';
}

// Leading ("dddd, d. MMMM yyyy", "dddd 'den' d. MMMM yyyy"): the weekday goes with everything up to the
// day. Trailing ("yyyy. MMMM d., dddd", "yyyy年M月d日dddd"): with the comma and spaces before it, but not
// the day's own mark.
void DropWeekday(std::vector<FormatPiece>& pieces) {
    const auto weekday = std::find_if(pieces.begin(), pieces.end(),
                                      [](const FormatPiece& p) { return p.field == u'd' && p.count >= 3; });
    if (weekday == pieces.end())
        return;
    const auto next = std::find_if(weekday + 1, pieces.end(), IsField);
    if (std::none_of(pieces.begin(), weekday, IsField)) {
        pieces.erase(pieces.begin(), next);
        return;
    }
    if (next != pieces.end()) {
        pieces.erase(weekday, next);
        return;
    }
    pieces.erase(weekday, pieces.end());
    // A word joined to the weekday by a space alone ("yyyy, 'de' dddd") goes with it.
    if (pieces.size() >= 2 && !IsField(pieces.back()) && !pieces.back().quoted &&
        pieces.back().text.trimmed().isEmpty() && pieces[pieces.size() - 2].quoted)
        pieces.resize(pieces.size() - 2);
    while (!pieces.empty() && !IsField(pieces.back()) && !pieces.back().quoted) {
        QString& text = pieces.back().text;
        while (!text.isEmpty() && IsListSeparator(text.back()))
            text.chop(1);
        if (!text.isEmpty())
            break;
        pieces.pop_back();
    }
}

// A word standing alone between two fields ("d 'de' MMMM 'de' yyyy") is left out with the month abbreviated:
// "5 feb 2024".
void DropWordsBetweenFields(std::vector<FormatPiece>& pieces) {
    const auto isSpace = [](const FormatPiece& p) {
        return !IsField(p) && !p.quoted && p.text.trimmed().isEmpty();
    };
    for (std::size_t i = 2; i + 2 < pieces.size(); ++i) {
        if (pieces[i].quoted && isSpace(pieces[i - 1]) && isSpace(pieces[i + 1]) && IsField(pieces[i - 2]) &&
            IsField(pieces[i + 2]))
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i),
                         pieces.begin() + static_cast<std::ptrdiff_t>(i + 2));
    }
}

bool HasTwoDigitDay(const QString& format) {
    const std::vector<FormatPiece> pieces = SplitFormat(format);
    return std::any_of(pieces.begin(), pieces.end(),
                       [](const FormatPiece& p) { return p.field == u'd' && p.count == 2; });
}

QString ShortFormatWithAbbreviatedMonth(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression month(QStringLiteral("M+"));
    static const QRegularExpression year(QStringLiteral("y+"));
    format.replace(month, QStringLiteral("MMM"));
    format.replace(year, QStringLiteral("yyyy"));
    return format;
}

// Where the day of a date with a spelt month takes its digits from.
enum class DayDigits {
    AsLong,  // as the long format writes it: "5 Feb 2024" in Britain, whose short date is "05/02/2024"
    AsShort, // two where the short format gives two: "05. Feb. 2024" beside "05.02.24"
};

// The long format without its weekday and with a four-digit year; a month it spells is abbreviated, and then
// words between the fields are left out and the day takes its digits as `digits` says. Languages that write
// the month as a number in a long date ("yyyy年M月d日") keep it so. Empty when the result lacks one of day,
// month and year.
QString LongFormatWithoutWeekday(const QLocale& locale, DayDigits digits) {
    std::vector<FormatPiece> pieces = SplitFormat(locale.dateFormat(QLocale::LongFormat));
    DropWeekday(pieces);
    const bool spelt = std::any_of(pieces.begin(), pieces.end(),
                                   [](const FormatPiece& p) { return p.field == u'M' && p.count >= 3; });
    if (spelt)
        DropWordsBetweenFields(pieces);
    const bool twoDigitDay =
        spelt && digits == DayDigits::AsShort && HasTwoDigitDay(locale.dateFormat(QLocale::ShortFormat));
    QString format;
    int days = 0;
    int months = 0;
    int years = 0;
    for (const FormatPiece& piece : pieces) {
        if (piece.field == u'd') {
            ++days;
            format += QString(twoDigitDay ? 2 : piece.count, u'd');
        } else if (piece.field == u'M') {
            ++months;
            format += QString(spelt ? 3 : piece.count, u'M');
        } else if (piece.field == u'y') {
            ++years;
            format += QStringLiteral("yyyy");
        } else {
            format += piece.text;
        }
    }
    return days == 1 && months == 1 && years == 1 ? format : QString();
}

// A date is written as its language writes a long date, abbreviated: "5 Feb 2024" (Australia, Britain),
// "Feb 5, 2024" (America), "05. Feb. 2024", "05 févr. 2024". English (and the C locale, whose long date is
// English) writes the day of a spelt month without the leading zero of its short date; other languages give
// it two digits where their short date does. The short format with the month put in ("5/Feb/2024") is left
// for a long format that lacks a field.
QString MediumFormatOf(const QLocale& locale) {
    const bool english = locale.language() == QLocale::English || locale.language() == QLocale::C;
    const QString format = LongFormatWithoutWeekday(locale, english ? DayDigits::AsLong : DayDigits::AsShort);
    return format.isEmpty() ? ShortFormatWithAbbreviatedMonth(locale) : format;
}

// Worked out once per locale: a term's dates are written, and a PDF's read back, one by one.
QString MediumFormat() {
    const QLocale locale;
    thread_local std::optional<QLocale> cachedFor;
    thread_local QString cached;
    if (cachedFor != locale) {
        cached = MediumFormatOf(locale);
        cachedFor = locale;
    }
    return cached;
}

} // namespace

QString MediumDate(const QDate& date) {
    return QLocale().toString(date, MediumFormat());
}

QDate ParseMediumDate(const QString& text) {
    return QLocale().toDate(text.trimmed(), MediumFormat());
}

QDate ParseShortDate(const QString& text) {
    QLocale locale;
    QDate date = locale.toDate(text.trimmed(), QLocale::ShortFormat);
    if (date.isValid() && locale.dateFormat(QLocale::ShortFormat).count(QLatin1Char('y')) == 2 &&
        date.year() < 1950)
        date = date.addYears(100); // two-digit years are read in this century
    if (!date.isValid())
        date = locale.toDate(text.trimmed(), MediumFormat());
    return date;
}

QRect CenterPictureRect(qreal gw, qreal gh, int pw, int ph) {
    auto scaled = [](qint64 a, qint64 b, qint64 c) {
        return static_cast<int>(std::trunc(double(a * b) / c));
    };
    int w = 0;
    int h = 0;
    if (pw <= gw && ph <= gh) {
        w = pw;
        h = ph;
    } else if (gh <= gw && pw >= ph) {
        w = static_cast<int>(gw);
        h = scaled(ph, w, pw);
        if (gh < h) {
            h = static_cast<int>(gh);
            w = scaled(pw, h, ph);
        }
    } else if (gh <= gw && ph >= pw) {
        h = static_cast<int>(gh);
        w = scaled(pw, h, ph);
    } else if (gw <= gh && pw >= ph) {
        w = static_cast<int>(gw);
        h = scaled(ph, w, pw);
    } else {
        h = static_cast<int>(gh);
        w = scaled(pw, h, ph);
        if (gw < w) {
            w = static_cast<int>(gw);
            h = scaled(ph, w, pw);
        }
    }
    int left = static_cast<int>(std::trunc(gw / 2 - w / 2.0));
    int top = static_cast<int>(std::trunc(gh / 2 - h / 2.0));
    return QRect(left, top, w, h);
}

void CenterPicture(QPainter& painter, qreal width, qreal height, const QImage& picture) {
    if (picture.isNull())
        return;
    QRect target = CenterPictureRect(width, height, picture.width(), picture.height());
    painter.drawImage(target, picture, picture.rect());
}

QStringList CentreWrapLines(const QFontMetricsF& metrics, const QString& text, int availableWidth) {
    const QStringList words = text.split(QLatin1Char(' '));
    for (qsizetype n = words.size(); n >= 1; --n) {
        QString first = words.mid(0, n).join(QLatin1Char(' ')).trimmed();
        if (metrics.horizontalAdvance(first) <= availableWidth)
            return {first, words.mid(n).join(QLatin1Char(' ')).trimmed()};
    }
    return {words.value(0).trimmed(), QString()};
}

void CentreWrapText(QPainter& painter, qreal width, qreal height, const QString& text, int fontSize,
                    const QColor& colour, bool bold, int margin) {
    QFontMetricsF current(painter.font());
    const qreal lineHeight =
        current.boundingRect(QRectF(0, 0, 100, 10000), Qt::TextWordWrap, QStringLiteral("testy")).height();
    const int available = static_cast<int>(width) - 2 * margin;
    const QStringList lines = CentreWrapLines(current, text, available);

    QFont font(QStringLiteral("Helvetica"));
    font.setPointSize(fontSize);
    font.setBold(bold);
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    QFontMetricsF metrics(font);
    const qreal spacing = 4;
    auto drawCentred = [&](const QString& line, qreal baselineY) {
        painter.drawText(QPointF(width / 2 - metrics.horizontalAdvance(line) / 2, baselineY), line);
    };
    if (lines[1].isEmpty()) {
        drawCentred(lines[0], (height + 1.3 * lineHeight) / 2 - spacing);
    } else {
        drawCentred(lines[0], height / 2 - spacing / 2);
        drawCentred(lines[1], height / 2 + metrics.ascent());
    }
    painter.restore();
}

} // namespace Module_Global
