/*
 * Checks a signed update packet. The page is split at its first line break, the first line must
 * begin with the case-sensitive "VESK " marker, and the rest of that line is hex-decoded as the
 * signature. The RSA signature is tried against the JSON body in up to four line-ending forms. The
 * byte overload decodes UTF-8 first and otherwise only sorts the page by its marker.
 */
#include "core/update/UpdatePacket.h"

#include "core/base/Global.h"
#include "core/update/RsaSignature.h"

#include <QRegularExpression>

namespace Vesk {

namespace {
const QString kMarker = QStringLiteral("VESK ");
} // namespace

void SeparatePacket(const QString& data, QString& firstLine, QString& rest) {
    // \A and \z anchor the whole text, \R takes CR LF as one break, and [\s\S]* spans every
    // following line. E.g. "VESK ab\r\n{…}" gives "VESK ab" and "{…}".
    static const QRegularExpression pattern(QStringLiteral(R"(\A([^\r\n]*)\R([\s\S]*)\z)"));
    const QRegularExpressionMatch match = pattern.match(data);
    if (match.hasMatch()) {
        firstLine = match.captured(1);
        rest = match.captured(2);
    } else {
        firstLine = data;
        rest.clear();
    }
}

QString WithLineEndings(const QString& text, const QString& lineEnding) {
    // CR LF is listed first so that it becomes one line ending rather than two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString converted = text;
    return converted.replace(lineBreak, lineEnding);
}

PacketCheck CheckPacket(const QString& page, const QString& publicKeyHex) {
    PacketCheck check;
    // An empty page keeps the Empty outcome and empty JSON.
    if (page.isEmpty())
        return check;
    QString firstLine;
    SeparatePacket(page, firstLine, check.json);
    if (!firstLine.startsWith(kMarker, Qt::CaseSensitive)) {
        check.outcome = PacketCheck::Outcome::IncorrectMarker;
        return check;
    }
    const QByteArray signature = DecodeHex(firstLine.mid(kMarker.size()).trimmed());
    // Tried in order: as received, then LF, CR and CR LF; the first that verifies ends the loop.
    const QString variants[] = {check.json, WithLineEndings(check.json, QStringLiteral("\n")),
                                WithLineEndings(check.json, QStringLiteral("\r")),
                                WithLineEndings(check.json, QStringLiteral("\r\n"))};
    check.outcome = PacketCheck::Outcome::IncorrectSignature;
    for (const QString& variant : variants) {
        if (VerifyRSASignature(variant.toUtf8(), signature, publicKeyHex)) {
            check.outcome = PacketCheck::Outcome::Verified;
            break;
        }
    }
    return check;
}

PacketCheck CheckPacket(const QByteArray& page, const QString& publicKeyHex) {
    if (const std::optional<QString> text = Module_Global::Utf8Text(page))
        return CheckPacket(*text, publicKeyHex);
    PacketCheck check;
    // Undecodable bytes get no signature check; only whether they begin with the marker decides
    // the outcome.
    check.outcome = page.startsWith(kMarker.toLatin1()) ? PacketCheck::Outcome::IncorrectSignature
                                                        : PacketCheck::Outcome::IncorrectMarker;
    return check;
}

} // namespace Vesk
