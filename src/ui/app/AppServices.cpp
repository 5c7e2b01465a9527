#include "ui/app/AppServices.h"

#include "core/base/Clock.h"
#include "core/report/UnhandledError.h"

#include <QDebug>
#include <QScopeGuard>

namespace {
AppServices* gServices = nullptr;
}

AppServices::~AppServices() {
    if (gServices == this)
        gServices = nullptr;
}

AppServices* AppServices::Current() {
    return gServices;
}

void AppServices::SetCurrent(AppServices* services) {
    gServices = services;
}

void ReportUnhandled(const std::exception_ptr& error) {
    // The alert runs an event loop of its own. An error that comes back with every event (a paint or a
    // timer that fails each time) would open alert inside alert without end, so while one report is on
    // screen the next errors only go to the log.
    static bool reporting = false;
    if (reporting) {
        const UnhandledError::Occurrence occurrence = UnhandledError::Describe(error);
        qCritical().noquote() << "Unhandled error during an error report:" << occurrence.TypeName
                              << occurrence.Message;
        return;
    }
    reporting = true;
    const auto done = qScopeGuard([] { reporting = false; });
    try {
        if (AppServices* services = AppServices::Current()) {
            services->UnhandledException(error);
            return;
        }
        UnhandledError::Occurrence occurrence = UnhandledError::Describe(error);
        occurrence.sCompanyName = UnhandledError::CompanyName();
        occurrence.dtOccurred = Clock::Now();
        UnhandledError::Report(occurrence);
    } catch (const std::exception& e) {
        // The report itself failed; the program goes on as after a report.
        qCritical().noquote() << "The error report failed:" << e.what();
    } catch (...) {
        qCritical().noquote() << "The error report failed.";
    }
}

bool RunGuarded(const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (...) {
        ReportUnhandled(std::current_exception());
        return false;
    }
}
