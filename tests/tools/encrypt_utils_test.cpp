#include "support/test_support.h"
#include "tools/encrypt_utils.h"

// Vectors computed independently with `openssl enc -aes-128-cbc` and `md5sum`
// from the default key and IV texts of the build.
struct CipherVector {
    const char *plain;
    const char *cipher;
};

TEST(EncryptUtils, MatchesFixedVectorsAndRoundTrips)
{
    const CipherVector vectors[] = {
        {"", "/vSW1wZuLPRR9GqAjGYW4Q=="},
        {"hello", "DUF6+xre1WjrkjEEXR+gNA=="},
        {"Größe 你好 🚀", "ilXoHAMseB32ewQFeqQ5iU10g3lvd+qaQbtr3qTfFFk="},
    };
    for (const auto &v : vectors) {
        const QString plain = QString::fromUtf8(v.plain);
        EXPECT_EQ(EncryptUtils::aesEncrypt(plain), QString::fromLatin1(v.cipher)) << v.plain;
        EXPECT_EQ(EncryptUtils::aesDecrypt(QString::fromLatin1(v.cipher)), plain) << v.plain;
    }
    // The empty text is one full padding block.
    EXPECT_EQ(EncryptUtils::aesEncrypt(QString()).size(), 24);
    // Fixed IV: the same text always gives the same cipher text.
    EXPECT_EQ(EncryptUtils::aesEncrypt(QStringLiteral("same")), EncryptUtils::aesEncrypt(QStringLiteral("same")));
}

TEST(EncryptUtils, RejectsMalformedCipherTextAndWrongKeys)
{
    const QString valid = EncryptUtils::aesEncrypt(QStringLiteral("secret"));
    EXPECT_THROW(EncryptUtils::aesDecrypt(QStringLiteral("not base64 !!")), CipherError);
    EXPECT_THROW(EncryptUtils::aesDecrypt(QStringLiteral("AAAA")), CipherError); // 3 bytes: not a block
    EXPECT_THROW(EncryptUtils::aesDecrypt(QString()), CipherError);
    EXPECT_THROW(EncryptUtils::aesDecryptWithKeyOffset(QString(), valid), CipherError);
    // Another 16-character key deciphers to garbage with a bad pad, or at least not the text.
    try {
        EXPECT_NE(EncryptUtils::aesDecryptWithKeyOffset(QStringLiteral("0123456789abcdef"), valid),
                  QStringLiteral("secret"));
    } catch (const CipherError &) {
    }
}

TEST(EncryptUtils, PerUserKeyNeedsTheUsersUuid)
{
    EXPECT_FALSE(EncryptUtils::getAESSecret(std::nullopt).has_value()); // nobody signed in
    EXPECT_FALSE(EncryptUtils::getAESSecret(QString()).has_value());    // a record without uuid

    const auto key = EncryptUtils::getAESSecret(QStringLiteral("uuid-1"));
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, QStringLiteral("1f15c26706beaba3")); // md5("pam2x4c6v8b1n3kq" + "uuid-1"), first 16
    EXPECT_NE(EncryptUtils::perUserKey(QStringLiteral("uuid-2")), *key);
    EXPECT_EQ(EncryptUtils::md5Encrypt(QStringLiteral("pam2x4c6v8b1n3kq")), QStringLiteral("b3dc40898f60fb16f5dfbc7f65363d8d"));

    const QString sealed = EncryptUtils::aesEncryptWithKey(*key, QStringLiteral("{\"array\":[]}"));
    EXPECT_EQ(EncryptUtils::aesDecryptWithKeyOffset(*key, sealed), QStringLiteral("{\"array\":[]}"));
}
