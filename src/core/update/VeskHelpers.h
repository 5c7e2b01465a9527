// Small file and record helpers of the update kit (versions, command-line markers and HTTP live beside).
#pragma once

#include "core/base/Variant.h"

#include <QString>
#include <optional>

namespace Vesk {

class Information;

// Sets each writable public property of the record from the JSON key of the same name; values that are
// JSON objects or arrays are left for the caller. Errors of a setter propagate, earlier ones stay set.
void JSONToProperties(const Dictionary& data, Information& record);

// A new, empty folder of its own (mode 0700) among the temporary items. Throws IOException.
QString GetTemporaryFolder();

// The MD5 of the file's bytes as lower-case hexadecimal; "" when it cannot be read.
QString HashOfFile(const QString& path);

// True when the item and, for a folder, everything below it can be written. Links are not followed.
bool IsWriteableRecursive(const QString& path);

// Deletes the item and, for a folder, everything below it; a missing or non-writable item is skipped.
// Links are removed, never followed. Throws IOException when a removal is refused.
void DeleteRecursive(const QString& path);

// The folder the program is installed in: the executable's folder, or its parent when that is named "bin".
// None when that would be the file system's root (or the executable is unknown): callers then refuse to
// update.
std::optional<QString> TrueExecutableFile(const QString& executablePath);
std::optional<QString> TrueExecutableFile();

// Whether the platform's copy tool can be used; always here.
bool XcopySupported();

} // namespace Vesk
