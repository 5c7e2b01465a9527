// The update packet: a line "VESK " + hexadecimal RSA signature, one line break, then the signed JSON list.
#pragma once

#include <QByteArray>
#include <QString>

namespace Vesk {

// Splits at the first line break (CR LF counts as one): the first line and everything after it. Without a
// line break the first line is the whole text and the rest is empty.
void SeparatePacket(const QString& data, QString& firstLine, QString& rest);

// The same JSON text with every line ending (CR LF, CR or LF) written as the given one.
QString WithLineEndings(const QString& text, const QString& lineEnding);

struct PacketCheck {
    enum class Outcome { Verified, Empty, IncorrectMarker, IncorrectSignature };
    Outcome outcome = Outcome::Empty;
    // The JSON text exactly as received (also when a converted variant verified).
    QString json;
};

// Reads the page: the case-sensitive marker, then the signature over the JSON text as received, or with
// its line endings made LF, CR or CR LF, whichever verifies first.
PacketCheck CheckPacket(const QString& page, const QString& publicKeyHex);
// The page as it arrived. Its bytes are taken as they are, a byte-order mark included, so the text whose
// signature is checked is the text that is read; bytes that are not UTF-8 never verify.
PacketCheck CheckPacket(const QByteArray& page, const QString& publicKeyHex);

} // namespace Vesk
