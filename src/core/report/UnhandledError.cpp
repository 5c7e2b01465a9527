/*
 * Turns an exception that reached the top level into an Occurrence, then, unless it ends the
 * program or a thread, shows the caution alert and hands the details to the installed report
 * window. Describe rethrows the stored exception to learn its kind. The program's RuntimeException
 * gives its cleaned stack, type and message; a standard exception gives its demangled type with
 * "." separators; anything else gets a fixed name. Report reads that Occurrence, and the report
 * window opens only if SetReportWindowOpener ran first; otherwise the details go to the warning
 * log.
 */
#include "core/report/UnhandledError.h"

#include "core/base/Alerts.h"
#include "core/base/Dialogs.h"
#include "core/report/Zor_StackCleaner.h"

#include <QDebug>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace UnhandledError {

namespace {

// A function-local static, so the opener exists before any caller installs or reads it, whatever
// the order of static initialisation.
ReportWindowOpener& Opener() {
    static ReportWindowOpener opener;
    return opener;
}

QString Demangled(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so the unique_ptr frees it with std::free. On
    // failure status is nonzero and the mangled name is used as it stands.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type.name());
}

} // namespace

QString CompanyName() {
    return QStringLiteral("Plenmoor Software");
}

Occurrence Describe(const std::exception_ptr& error) {
    Occurrence occurrence;
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeException& e) {
        // The report goes ahead without a stack when its frames cannot be read.
        try {
            occurrence.Stack = Zor_StackCleaner::CleanStack(e);
        } catch (...) {
            occurrence.Stack.clear();
        }
        occurrence.TypeName = e.TypeName();
        occurrence.Message = e.Message();
        // An end of the program or of a thread is flagged here so that Report returns before
        // showing any alert.
        occurrence.EndsProgram =
            dynamic_cast<const EndException*>(&e) || dynamic_cast<const ThreadEndException*>(&e);
        occurrence.AssertFailed = dynamic_cast<const Zor_Debug::Zor_AssertFailedException*>(&e) != nullptr;
        if (occurrence.AssertFailed)
            occurrence.TypeName = QStringLiteral("Zor_Debug.Zor_AssertFailedException");
    } catch (const std::exception& e) {
        // A std::runtime_error, for example, demangles to "std::runtime_error" and is shown as
        // "std.runtime_error".
        occurrence.TypeName = Demangled(typeid(e)).replace(QStringLiteral("::"), QStringLiteral("."));
        occurrence.Message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        occurrence.TypeName = QStringLiteral("unknown exception");
    }
    return occurrence;
}

void SetReportWindowOpener(ReportWindowOpener opener) {
    Opener() = std::move(opener);
}

void Report(const Occurrence& occurrence, const QString& location) {
    // The application must fill in the three reporter fields before calling Report; they travel to
    // the report window with the occurrence.
    Zor_Debug::Assert(!occurrence.sCompanyName.isEmpty(), {});
    Zor_Debug::Assert(!occurrence.sEmailAddress.isEmpty(), {});
    Zor_Debug::Assert(!occurrence.sProductName.isEmpty(), {});
    if (occurrence.EndsProgram)
        return;

    Dialogs::AlertRequest alert;
    alert.icon = Dialogs::Icon::Caution;
    alert.message = QStringLiteral("An Error Occurred");
    alert.explanation =
        QStringLiteral("An error occurred that may cause the application to be unstable.  You "
                       "may want to restart the application.\n\nPlease help us fix this bug by "
                       "reporting it.");
    alert.actionCaption = QStringLiteral("OK");
    alert.alternateCaption = QStringLiteral("Report Error");
    const QString otherMessages = occurrence.AssertFailed ? occurrence.Message : QString();
    if (Dialogs::Instance().Alert(alert) != Dialogs::Alternate)
        return;

    const QString errorType = QStringLiteral("RuntimeException: ") + occurrence.TypeName;
    QString where = location;
    // An explicit location wins. Otherwise a first stack line "Sub Main.Run()" loses its "Sub "
    // and becomes "Main.Run()"; a "Function" line is kept whole.
    if (where.isEmpty() && !occurrence.Stack.isEmpty()) {
        where = occurrence.Stack.first();
        const qsizetype sub = where.indexOf(QStringLiteral("Sub "));
        if (sub >= 0)
            where.remove(sub, 4);
    }
    const QString stackText = occurrence.Stack.join(QLatin1Char('\n'));
    // The std::function is empty until a report window installs itself, so a program without
    // widgets falls through to the log.
    if (Opener()) {
        Opener()(occurrence, errorType, where, otherMessages, stackText);
        return;
    }
    // Without a report window (a program without widgets) the details go where a developer finds them.
    qWarning().noquote() << "Unhandled error:" << errorType << occurrence.Message << where;
}

} // namespace UnhandledError
