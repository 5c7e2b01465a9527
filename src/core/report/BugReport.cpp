/*
 * Builds the parts of an error report: its text, a mail subject, a mailto URL that carries the
 * report, a system line, and timestamp formats for the report and its file name.
 */
#include "core/report/BugReport.h"

#include <QStringList>
#include <QSysInfo>
#include <QVersionNumber>

namespace BugReport {

// With forFile the text opens with a request to email it; the Other Messages block appears only
// when there are any.
QString ReportText(const Details& details, bool forFile) {
    QStringList lines;
    if (forFile) {
        lines << QStringLiteral("Please email this file to ") + details.EmailAddress +
                     QStringLiteral(".  Thanks!");
        lines << QString();
    }
    lines << details.ErrorType;
    lines << QStringLiteral("DateTime: ") + SQLDateTime(details.Occurred);
    lines << QStringLiteral("Location: ") + details.Location;
    lines << QString();
    lines << details.SystemLine;
    lines << QString();
    lines << QStringLiteral("User description: ") + details.Description;
    lines << QString();
    lines << QStringLiteral("Stack: ");
    lines << details.StackText;
    lines << QString();
    if (!details.OtherMessages.isEmpty()) {
        lines << QString();
        lines << QStringLiteral("Other Messages: ") + details.OtherMessages;
    }
    return lines.join(QLatin1Char('\n'));
}

QString MailSubject(const QString& productName, const QString& version) {
    // Missing parts read as zero, so version "2.5" gives ":v2.5.0" before the fixed suffix.
    const QVersionNumber number = QVersionNumber::fromString(version);
    return productName + QStringLiteral(":v") + QString::number(number.majorVersion()) + u'.' +
           QString::number(number.minorVersion()) + u'.' + QString::number(number.microVersion()) +
           QStringLiteral("Bug_Report");
}

QString EncodeURL(const QString& text) {
    // Percent-encodes the UTF-8 bytes; only empty text yields no bytes, and then the empty text
    // comes back.
    const QByteArray encoded = QUrl::toPercentEncoding(text);
    return encoded.isEmpty() ? text : QString::fromLatin1(encoded);
}

QUrl MailtoUrl(const QString& address, const QString& subject, const QString& body) {
    // Encoding each part keeps an & or ? in the subject or body from splitting the query.
    const QString url = QStringLiteral("mailto:") + EncodeURL(address) + QStringLiteral("?subject=") +
                        EncodeURL(subject) + QStringLiteral("&body=") + EncodeURL(body);
    return QUrl::fromEncoded(url.toUtf8());
}

QString SystemInformation() {
    return QStringLiteral("Linux ") + QStringLiteral("64-bit ") + QStringLiteral("Version: ") +
           QSysInfo::prettyProductName();
}

QString SQLDateTime(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString DefaultFileName(const QDateTime& now) {
    // Colons become hyphens, so a time of 14:05:09 appears as 14-05-09 in the name.
    return QStringLiteral("Error Report ") + SQLDateTime(now).replace(u':', u'-') + QStringLiteral(".txt");
}

} // namespace BugReport
