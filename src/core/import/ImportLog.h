// Trace lines of the import, off unless QT_LOGGING_RULES="plenmoor.import.debug=true".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcImport)
