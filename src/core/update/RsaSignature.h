// RSA signature check of the update information.
#pragma once

#include <QByteArray>
#include <QString>

namespace Vesk {

// True when the signature over the data verifies with the public key, given as hexadecimal text of a DER
// SubjectPublicKeyInfo, using SHA-1 (PKCS #1 v1.5). Any malformed key or signature simply fails.
bool VerifyRSASignature(const QByteArray& data, const QByteArray& signature, const QString& publicKeyHex);

// Bytes of hexadecimal text; empty unless every character is a hexadecimal digit and their count is even.
QByteArray DecodeHex(const QString& text);

} // namespace Vesk
