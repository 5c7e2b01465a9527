// The text of an error report, the mail that carries it and the name of the file that keeps it.
#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

namespace BugReport {

struct Details {
    QString ErrorType;
    QString Location;
    QString OtherMessages;
    QString StackText;
    QString Description;
    QString EmailAddress;
    QDateTime Occurred;
    QString SystemLine;
};

// The report's lines joined by line ends, none after the last. A report to save begins with the line
// that asks to e-mail it.
QString ReportText(const Details& details, bool forFile);

// "Plenmoor:v1.2.1Bug_Report" for that product and version.
QString MailSubject(const QString& productName, const QString& version);

// The text encoded as one component of a URL; the text itself when the encoding gives nothing.
QString EncodeURL(const QString& text);

// "mailto:" address, subject and body, each encoded.
QUrl MailtoUrl(const QString& address, const QString& subject, const QString& body);

// "Linux 64-bit Version: " and the operating system's own name and version.
QString SystemInformation();

// SQL date-time text: "2026-12-12 15:04:05".
QString SQLDateTime(const QDateTime& moment);

// "Error Report 2026-12-12 15-04-05.txt" for the moment of saving.
QString DefaultFileName(const QDateTime& now);

} // namespace BugReport
