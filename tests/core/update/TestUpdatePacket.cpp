// The update packet's marker line and RSA signature: only a list signed with the private half of the
// program's key gets through, whatever line endings it travelled with.
#include "TestRegistry.h"
#include "UpdateSigning.h"
#include "core/update/RsaSignature.h"
#include "core/update/UpdatePacket.h"

#include <QTest>

using Outcome = Vesk::PacketCheck::Outcome;
// Registers Outcome with Qt's meta-type system so it can be a QTest data column and be fetched
// with QFETCH.
Q_DECLARE_METATYPE(Vesk::PacketCheck::Outcome)

namespace {
// A two-entry list with LF line ends. Its "1.3" is the character the altered row changes.
const QString kList =
    QStringLiteral("[\n  {\"Version\": \"1.3\", \"Security Token\": \"x\"},\n  {\"Version\": \"2.0\"}\n]");

// Builds "VESK " followed by the hex signature of signedText's UTF-8 bytes, then lineBreak and
// servedText. The text signed and the text served can thus differ, for example only in line
// endings.
QString SignedWith(const QString& signedText, const QString& servedText, const QString& lineBreak = "\n") {
    return QStringLiteral("VESK ") +
           QString::fromLatin1(SigningKey::Shared().Sign(signedText.toUtf8()).toHex()) + lineBreak +
           servedText;
}

QString WithCRLF(const QString& text) {
    return Vesk::WithLineEndings(text, QStringLiteral("\r\n"));
}
} // namespace

class TestUpdatePacket : public QObject {
    Q_OBJECT
private slots:
    void pages_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<Outcome>("outcome");
        const SigningKey& key = SigningKey::Shared();
        const QString packet = key.Packet(kList);
        // The hex signature: the first line without its five-character "VESK " marker.
        const QString signatureHex = packet.section(QLatin1Char('\n'), 0, 0).mid(5);
        QString altered = packet;
        // Turns the '1' of "1.3" into '9', so the list reads "9.3" while the signature stays the
        // same.
        altered[altered.indexOf(QLatin1String("1.3"))] = QLatin1Char('9');

        QTest::newRow("signed as served") << packet << Outcome::Verified;
        QTest::newRow("CR LF after the signature line") << key.Packet(kList, "\r\n") << Outcome::Verified;
        // A list signed with LF, CR LF or CR line ends still verifies when served with the other
        // kind.
        QTest::newRow("signed with LF, served with CR LF")
            << SignedWith(kList, WithCRLF(kList)) << Outcome::Verified;
        QTest::newRow("signed with CR LF, served with LF")
            << SignedWith(WithCRLF(kList), kList) << Outcome::Verified;
        QTest::newRow("signed with CR, served with LF")
            << SignedWith(Vesk::WithLineEndings(kList, "\r"), kList) << Outcome::Verified;
        // Blanks and tabs around the hex digits are ignored, and so is their letter case.
        QTest::newRow("blanks and tabs around the signature")
            << QStringLiteral("VESK \t ") + signatureHex + QStringLiteral(" \t\n") + kList
            << Outcome::Verified;
        QTest::newRow("upper-case signature digits")
            << QStringLiteral("VESK ") + signatureHex.toUpper() + QStringLiteral("\n") + kList
            << Outcome::Verified;

        QTest::newRow("one byte of the list altered") << altered << Outcome::IncorrectSignature;
        QTest::newRow("signed by another key")
            << SigningKey::Other().Packet(kList) << Outcome::IncorrectSignature;
        // Converting line ends does not forgive an extra line: one trailing break added to the
        // list fails.
        QTest::newRow("trailing line break added") << packet + "\n" << Outcome::IncorrectSignature;
        // Only the marker line is left, so the signature is checked against an empty list and
        // fails.
        QTest::newRow("no line break after the signature")
            << packet.section('\n', 0, 0) << Outcome::IncorrectSignature;
        QTest::newRow("signature not hexadecimal")
            << QStringLiteral("VESK zz") + signatureHex.mid(2) + QStringLiteral("\n") + kList
            << Outcome::IncorrectSignature;
        QTest::newRow("signature missing")
            << QStringLiteral("VESK \n") + kList << Outcome::IncorrectSignature;

        // The marker must be exactly "VESK" in capitals followed by a blank. A byte-order mark or
        // a blank line before it is not skipped.
        QTest::newRow("marker in lower case")
            << QStringLiteral("vesk ") + packet.mid(5) << Outcome::IncorrectMarker;
        QTest::newRow("marker capitalised")
            << QStringLiteral("Vesk ") + packet.mid(5) << Outcome::IncorrectMarker;
        QTest::newRow("marker without its blank")
            << QStringLiteral("VESK") + packet.mid(5) << Outcome::IncorrectMarker;
        QTest::newRow("byte-order mark before the marker")
            << QStringLiteral("\uFEFF") + packet << Outcome::IncorrectMarker;
        QTest::newRow("blank line before the marker")
            << QStringLiteral("\n") + packet << Outcome::IncorrectMarker;
        QTest::newRow("an HTML page")
            << QStringLiteral("<html><body>Moved</body></html>\n") << Outcome::IncorrectMarker;
        // Text without the marker is IncorrectMarker; only a page with no text at all gives Empty.
        QTest::newRow("no line break and no marker") << QStringLiteral("[]") << Outcome::IncorrectMarker;
        QTest::newRow("empty page") << QString() << Outcome::Empty;
    }

    // Each page as text, and as the bytes a server sends: a byte-order mark among them is kept.
    void pages() {
        QFETCH(QString, page);
        QFETCH(Outcome, outcome);
        QCOMPARE(Vesk::CheckPacket(page, SigningKey::Shared().PublicKeyHex()).outcome, outcome);
        // The byte form must give the same outcome as the text form. This includes the byte-order
        // mark, which here arrives as its UTF-8 bytes.
        QCOMPARE(Vesk::CheckPacket(page.toUtf8(), SigningKey::Shared().PublicKeyHex()).outcome, outcome);
    }

    // A list signed over bytes that are not UTF-8 would be read as other text than the one signed.
    void bytesThatAreNotUtf8NeverVerify() {
        // Byte E9 on its own is not valid UTF-8. The signature covers these raw bytes exactly, yet
        // the check must still fail.
        const QByteArray list = QByteArray("[{\"Version\": \"1.3\", \"Notes\": \"caf") + char(0xe9) + "\"}]";
        const QByteArray signature = SigningKey::Shared().Sign(list).toHex();
        const QString key = SigningKey::Shared().PublicKeyHex();
        QCOMPARE(Vesk::CheckPacket(QByteArray("VESK ") + signature + "\n" + list, key).outcome,
                 Outcome::IncorrectSignature);
        // The same bytes in the marker: "VES" followed by CB instead of "K " is reported as a
        // wrong marker, not a wrong signature.
        QCOMPARE(Vesk::CheckPacket(QByteArray("VES") + char(0xcb) + signature + "\n" + list, key).outcome,
                 Outcome::IncorrectMarker);
    }

    void listIsReadAsReceived() {
        // A converted variant verifies, but the entries are read from the text as it came.
        const QString served = WithCRLF(kList) + QStringLiteral("\r\n");
        const Vesk::PacketCheck check =
            Vesk::CheckPacket(SignedWith(kList + "\n", served, "\r\n"), SigningKey::Shared().PublicKeyHex());
        QCOMPARE(check.outcome, Outcome::Verified);
        // The returned list is the served text unchanged, not the variant that verified.
        QCOMPARE(check.json, served);
    }

    // A line ends at LF, CR or CR LF. CR LF counts as one break, but LF CR as two. Breaks after
    // the first are kept in the rest. Without a break, everything is the first line and the rest
    // is empty.
    void separation_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("rest");
        QTest::newRow("LF") << "a\nb\nc"
                            << "a"
                            << "b\nc";
        QTest::newRow("CR LF is one break") << "a\r\nb"
                                            << "a"
                                            << "b";
        QTest::newRow("CR") << "a\rb"
                            << "a"
                            << "b";
        QTest::newRow("LF CR is two breaks") << "a\n\rb"
                                             << "a"
                                             << "\rb";
        QTest::newRow("trailing breaks stay") << "a\n[]\n\n"
                                              << "a"
                                              << "[]\n\n";
        QTest::newRow("no break") << "abc"
                                  << "abc"
                                  << "";
        QTest::newRow("break only") << "\n"
                                    << ""
                                    << "";
    }

    void separation() {
        QFETCH(QString, page);
        QFETCH(QString, firstLine);
        QFETCH(QString, rest);
        // Seeded with "old" to show that both outputs are overwritten, even when the result is
        // empty.
        QString gotFirst = QStringLiteral("old");
        QString gotRest = QStringLiteral("old");
        Vesk::SeparatePacket(page, gotFirst, gotRest);
        QCOMPARE(gotFirst, firstLine);
        QCOMPARE(gotRest, rest);
    }

    // The key's hex digits may be in any case. A key cut by one byte, an empty key, a key that is
    // not hex and an empty signature all give false without throwing.
    void malformedKeysNeverVerify() {
        const QByteArray data = kList.toUtf8();
        const QByteArray signature = SigningKey::Shared().Sign(data);
        const QString key = SigningKey::Shared().PublicKeyHex();
        QVERIFY(Vesk::VerifyRSASignature(data, signature, key));
        QVERIFY(Vesk::VerifyRSASignature(data, signature, key.toLower()));
        QVERIFY(!Vesk::VerifyRSASignature(data, signature, key.left(key.size() - 2)));
        QVERIFY(!Vesk::VerifyRSASignature(data, signature, QString()));
        QVERIFY(!Vesk::VerifyRSASignature(data, signature, QStringLiteral("nothex")));
        QVERIFY(!Vesk::VerifyRSASignature(data, QByteArray(), key));
    }
};

PLENMOOR_TEST(TestUpdatePacket)
#include "TestUpdatePacket.moc"
