// Runs a piece of a test as a user whom file permissions bind, also when the tests run as root.
#pragma once

#include <QString>
#include <functional>

// Runs the function and answers its text. As root it runs in a child process that has become the
// unprivileged user "nobody" (65534), so that what it changes in memory stays there; folders it must reach
// need to be open to others.
QString RunWithoutPrivileges(const std::function<QString()>& run);
// What RunWithoutPrivileges answers when root could not become another user here (a container without the
// right to change users).
inline const char* const kNoUnprivilegedUser = "(could not become nobody)";
