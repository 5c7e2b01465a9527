// A key pair made for the run, to sign update packets the way the update server does.
#pragma once

#include <QByteArray>
#include <QString>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

class SigningKey {
public:
    SigningKey() : mKey(EVP_RSA_gen(2048), &EVP_PKEY_free) {
        if (!mKey)
            throw std::runtime_error("no RSA key");
    }

    // Hexadecimal DER SubjectPublicKeyInfo, upper case.
    QString PublicKeyHex() const {
        unsigned char* der = nullptr;
        const int length = i2d_PUBKEY(mKey.get(), &der);
        QByteArray bytes(reinterpret_cast<const char*>(der), length);
        OPENSSL_free(der);
        return QString::fromLatin1(bytes.toHex().toUpper());
    }

    // RSA PKCS #1 v1.5 over SHA-1.
    QByteArray Sign(const QByteArray& data) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        size_t length = 0;
        if (EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, mKey.get()) != 1 ||
            EVP_DigestSign(context.get(), nullptr, &length,
                           reinterpret_cast<const unsigned char*>(data.constData()),
                           static_cast<size_t>(data.size())) != 1)
            throw std::runtime_error("cannot sign");
        QByteArray signature(static_cast<qsizetype>(length), '\0');
        if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                           reinterpret_cast<const unsigned char*>(data.constData()),
                           static_cast<size_t>(data.size())) != 1)
            throw std::runtime_error("cannot sign");
        signature.truncate(static_cast<qsizetype>(length));
        return signature;
    }

    // The page the update server serves: the marker and signature line, a line break, the signed JSON.
    QString Packet(const QString& json, const QString& lineBreak = QStringLiteral("\n")) const {
        return QStringLiteral("VESK ") + QString::fromLatin1(Sign(json.toUtf8()).toHex()) + lineBreak + json;
    }

    // One key for the whole run: making a key pair takes a while.
    static const SigningKey& Shared() {
        static const SigningKey key;
        return key;
    }
    static const SigningKey& Other() {
        static const SigningKey key;
        return key;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> mKey;
};
