#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// AES-128-CBC with PKCS#7 padding and Base64 text, shared with the service and
// the proxy core. The key and IV texts are build settings.
class EncryptUtils {
public:
    static QString keyText();
    static QString ivText();

    static QString aesEncrypt(const QString &plainText);
    // Throws CipherError for text that is not a valid cipher text.
    static QString aesDecrypt(const QString &cipherText);
    // As aesDecrypt with the given 16-character key. Throws CipherError.
    static QString aesDecryptWithKeyOffset(const QString &key, const QString &cipherText);
    static QString aesEncryptWithKey(const QString &key, const QString &plainText);

    // The per-user configuration key of a user (by the record's uuid), if it has one.
    static std::optional<QString> getAESSecret(const std::optional<QString> &userUuid);
    // The per-user key for a given user identifier.
    static QString perUserKey(const QString &uuid);

    static QString md5Encrypt(const QString &text);
};
