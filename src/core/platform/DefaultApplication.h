// Opening a file with the desktop's default application for its type, behind a hook that tests replace.
#pragma once

#include <QString>
#include <functional>

namespace DefaultApplication {

// True when the desktop took the file.
using Opener = std::function<bool(const QString& path)>;

// Throws IOException when the file cannot be handed to an application.
void Open(const QString& path);
// Installs another opener (an empty one restores the desktop's); returns the previous one.
Opener SetOpener(Opener opener);

} // namespace DefaultApplication
