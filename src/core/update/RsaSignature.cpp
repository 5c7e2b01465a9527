/*
 * Checks an RSA signature with OpenSSL. The hexadecimal key text becomes DER bytes, the DER bytes
 * become a public key, and a SHA-1 digest verification over the data decides the result.
 */
#include "core/update/RsaSignature.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace Vesk {

// Each character is checked first because QByteArray::fromHex skips invalid characters instead of
// failing. An empty text passes and gives empty bytes.
QByteArray DecodeHex(const QString& text) {
    if (text.size() % 2 != 0)
        return {};
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return {};
    }
    return QByteArray::fromHex(text.toLatin1());
}

bool VerifyRSASignature(const QByteArray& data, const QByteArray& signature, const QString& publicKeyHex) {
    // Whitespace around the key is trimmed, and an empty key or signature fails before OpenSSL is
    // called.
    const QByteArray der = DecodeHex(publicKeyHex.trimmed());
    if (der.isEmpty() || signature.isEmpty())
        return false;
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(d2i_PUBKEY(nullptr, &cursor, der.size()),
                                                            &EVP_PKEY_free);
    // Only an RSA key is accepted; any other key type the DER may hold fails.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1)
        return false;
    // EVP_DigestVerify returns 1 only for a matching signature; 0 for a mismatch and negative
    // values for errors both give false.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(data.constData()),
                            static_cast<size_t>(data.size())) == 1;
}

} // namespace Vesk
