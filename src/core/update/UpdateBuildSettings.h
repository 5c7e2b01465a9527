// The update address and the public key that verifies the update packets, fixed when the program is built
// (CMake cache variables PLENMOOR_UPDATE_URL and PLENMOOR_UPDATE_PUBLIC_KEY), so that a test build can
// point the real program at a server and key of its own.
#pragma once

#include <QString>

namespace Vesk {

// The address of the update packet page.
QString ProgramUpdateURL();
// Hexadecimal DER SubjectPublicKeyInfo of the key pair whose private half signs the packets.
QString ProgramPublicKey();

} // namespace Vesk
