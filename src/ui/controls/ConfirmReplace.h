// The one question asked before any write (a document's Save As, an export) replaces a file that is there.
#pragma once

#include <QString>

class QObject;

// True when nothing is at the path, or the user chose "Replace"; false when the user cancelled. Asked for
// the name that will be written, after any extension was added.
bool ConfirmReplace(const QString& path, QObject* parent);
