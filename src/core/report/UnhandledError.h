// What becomes of an exception that no handler caught: the caution alert that offers a report.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

namespace UnhandledError {

// One exception that reached the top level, with the reporter's fields the application fills in.
struct Occurrence {
    QString TypeName;
    QString Message;
    // End of the program or of a thread: not an error.
    bool EndsProgram = false;
    // A failed assertion carries its message into the report.
    bool AssertFailed = false;
    // The cleaned lines of the stack where the exception was made, innermost first.
    QStringList Stack;

    QString sCompanyName;
    QString sEmailAddress;
    QString sProductName;
    QDateTime dtOccurred;
};

// The maker's name given to error reports.
QString CompanyName();

// Describes the exception; call inside a catch block with std::current_exception().
Occurrence Describe(const std::exception_ptr& error);

// What "Report Error" opens: the error report window installs itself here. The type text is
// "RuntimeException: " followed by the exception's class name; the stack text holds one line per frame.
using ReportWindowOpener =
    std::function<void(const Occurrence& occurrence, const QString& errorType, const QString& location,
                       const QString& otherMessages, const QString& stackText)>;
void SetReportWindowOpener(ReportWindowOpener opener);

// Passes over the end exceptions; for any other asks with the caution alert ("OK", "Report Error") and
// opens the report window on "Report Error". Without a location the first stack line, less its first
// "Sub ", is the location.
void Report(const Occurrence& occurrence, const QString& location = {});

} // namespace UnhandledError
