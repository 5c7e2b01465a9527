/*
 * Defines the import category; by default only info and above pass.
 */
#include "core/import/ImportLog.h"

Q_LOGGING_CATEGORY(lcImport, "plenmoor.import", QtInfoMsg)
