/*
 * Encrypts text with AES-128-CBC through OpenSSL: strings are UTF-8 encoded, encrypted with a
 * 16-byte key and the IV from build settings, and returned as Base64. Decryption reverses the
 * steps after checking the Base64 form and the block length. Every failure throws CipherError.
 * Per-user keys come from the first 16 hex digits of an MD5 of the build key text followed by the
 * user's uuid.
 */
#include "tools/encrypt_utils.h"

#include "build_settings.h"

#include <QCryptographicHash>
#include <openssl/evp.h>
#include <memory>

namespace {
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QByteArray runCipher(bool encrypt, const QByteArray &key, const QByteArray &input)
{
    // AES-128 needs exactly 16 key bytes; a key text with non-ASCII characters gives more UTF-8
    // bytes than characters and fails here.
    if (key.size() != 16)
        throw CipherError("Invalid key length: " + std::to_string(key.size()));
    const QByteArray iv = QByteArray(build_settings::aesIv);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                                  reinterpret_cast<const unsigned char *>(key.constData()),
                                  reinterpret_cast<const unsigned char *>(iv.constData()), encrypt ? 1 : 0) != 1)
        throw CipherError("Cipher initialisation failed");
    // Padding adds at most one 16-byte block, so the input size plus 16 always fits.
    QByteArray out(input.size() + 16, Qt::Uninitialized);
    int written = 0;
    int finalLen = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &written,
                         reinterpret_cast<const unsigned char *>(input.constData()), int(input.size())) != 1)
        throw CipherError("Cipher update failed");
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + written, &finalLen) != 1)
        throw CipherError(encrypt ? "Encryption failed" : "Invalid or corrupted pad block");
    // Trimmed to what was written: a 3-byte plaintext gives 0 bytes from the update and 16 from
    // the final step.
    out.resize(written + finalLen);
    return out;
}

QString decryptWith(const QByteArray &key, const QString &cipherText)
{
    const auto decoded = QByteArray::fromBase64Encoding(cipherText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Rejects bad Base64 characters, empty text and unpadded text: "abc" fails for its length of
    // 3.
    if (!decoded || cipherText.isEmpty() || cipherText.size() % 4 != 0)
        throw CipherError("Invalid base64 cipher text");
    // Whole AES blocks only: 32 decoded bytes pass, 20 fail.
    if (decoded.decoded.isEmpty() || decoded.decoded.size() % 16 != 0)
        throw CipherError("Invalid cipher text length: " + std::to_string(decoded.decoded.size()));
    return QString::fromUtf8(runCipher(false, key, decoded.decoded));
}
} // namespace

QString EncryptUtils::keyText() { return QString::fromLatin1(build_settings::aesKey); }
QString EncryptUtils::ivText() { return QString::fromLatin1(build_settings::aesIv); }

QString EncryptUtils::aesEncrypt(const QString &plainText) { return aesEncryptWithKey(keyText(), plainText); }

QString EncryptUtils::aesEncryptWithKey(const QString &key, const QString &plainText)
{
    return QString::fromLatin1(runCipher(true, key.toUtf8(), plainText.toUtf8()).toBase64());
}

QString EncryptUtils::aesDecrypt(const QString &cipherText) { return decryptWith(keyText().toUtf8(), cipherText); }

QString EncryptUtils::aesDecryptWithKeyOffset(const QString &key, const QString &cipherText)
{
    return decryptWith(key.toUtf8(), cipherText);
}

std::optional<QString> EncryptUtils::getAESSecret(const std::optional<QString> &userUuid)
{
    if (!userUuid || userUuid->isEmpty())
        return std::nullopt;
    return perUserKey(*userUuid);
}

// An MD5 hex digest has 32 ASCII digits; the first 16 give exactly the 16 key bytes runCipher
// demands.
QString EncryptUtils::perUserKey(const QString &uuid) { return md5Encrypt(keyText() + uuid).left(16); }

QString EncryptUtils::md5Encrypt(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
