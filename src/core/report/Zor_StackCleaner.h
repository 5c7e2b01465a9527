// Turns the frames of an exception's stack into the readable lines of an error report.
#pragma once

#include <QString>
#include <QStringList>

class RuntimeException;

namespace Zor_StackCleaner {

// The type texts of one field of type codes, one per type read, in order.
QStringList ParseParams(const QString& field);

// The signature line of a frame symbol of the form "Name%Result%Arguments"; "" for a frame to drop.
QString CleanMangledFunction(const QString& symbol);

// The report lines of the frames, innermost first: symbols of the form above are rewritten, the
// program's own C++ frames are shown by their demangled names, start-up and unnamed frames are left out.
QStringList CleanStack(const QStringList& frames);
QStringList CleanStack(const RuntimeException& error);

} // namespace Zor_StackCleaner
