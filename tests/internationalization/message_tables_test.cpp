// The four message tables: same keys in the same order, placeholders kept,
// and the locale map pointing every locale key at the right table.

#include "internationalization/intl_arabic.h"
#include "internationalization/intl_en_us.h"
#include "internationalization/intl_spanish.h"
#include "internationalization/intl_traditional_chinese.h"
#include "internationalization/message.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Every message key the screens may ask for, in the tables' order.
const QStringList kMessageKeys{
    "myFavorite", "allLocations", "networkDataIsNull", "otherVpnOpen", "doNotSignInRepeat", "years", "months", "days",
    "hours", "minutes", "signUp", "email", "password", "passwordHint", "readAgree", "termsService", "and",
    "privacyPolicy", "haveAccount", "signIn", "forgotPassword", "noAccount", "clickAgree", "emailEmpty",
    "emailInvalid", "passwordEmpty", "passwordInvalid", "signSuccess", "verifyCode", "verifyCodeHint", "sendAgain2",
    "sendEmail", "confirmPassword", "verifyCodeEmpty", "confirmPasswordEmpty", "passwordNotMatch", "sendCodeSuccess",
    "signUpSuccess", "newPassword", "newPasswordEmpty", "oldPassword", "oldPasswordEmpty", "modifySuccess", "home",
    "devices", "settings", "connect", "connected", "connecting", "connectFail", "logoutSuccess", "smartMode",
    "loggedTime", "apply", "changePassword", "setPassword", "myAccount", "account", "logout", "checkUpdate",
    "emailCopied", "latestVersion", "feedback", "invitation", "about", "version", "logs", "enterEmail", "checkCode",
    "resetPassword", "forgotPasswordSuccess", "feedbackContentEmpty", "feedBackContentHint", "feedBackEmailHint",
    "feedBackEmailUs", "submitSuccess", "deleteAccount", "deleteAccountTips1", "deleteAccountTips2",
    "deleteAccountSuccess", "warn", "cancel", "confirm", "submit", "offline", "duePolicy", "offlineConfirm",
    "inviteUrlCopied", "inviteUrlCopyError", "downloading", "currentProgress", "inviteReward", "inviteLinkInfo", "ok",
    "virtualLocations", "updaterDoesNotExist", "loading", "pleaseSignIn", "networkError", "timeOut", "invite",
    "readAgreeDelete", "accountCancellationNotice", "copyUrl", "myRewards", "validInvitation", "invitationRewards",
    "rewardDaysOfVip", "invitationInstructions", "yourEmailAddress", "proxyMode", "turnOffProxyMode",
    "turnOnProxyMode", "deleteYourAccount", "deleteYourAccount1", "deletingYourAccountMeans", "setSuccess",
    "signBlocked", "setProxyByHand", "proxyModeOnly",
};

// Pairs a table with a name, so SCOPED_TRACE can say which table failed.
struct NamedTable {
    const char *name;
    MessageTable table;
};

// The table tests below each run over these four tables.
const NamedTable kTables[] = {
    {"intlEnUs", intlEnUs},
    {"intlSpanish", intlSpanish},
    {"intlArabic", intlArabic},
    {"intlTraditionalChinese", intlTraditionalChinese},
};

// Keys are returned in table order with duplicates kept, so the order check and the duplicate
// check can both use the result.
QStringList keysOf(MessageTable table)
{
    QStringList keys;
    for (const MessageEntry &entry : table)
        keys << QString::fromUtf8(entry.key);
    return keys;
}

// Linear search returning the first matching entry's text. A missing key gives an empty QString,
// so a key absent from English would be compared against zero placeholders and zero line breaks.
QString textOf(MessageTable table, const QString &key)
{
    for (const MessageEntry &entry : table) {
        if (QString::fromUtf8(entry.key) == key)
            return QString::fromUtf8(entry.text);
    }
    return {};
}

} // namespace

// The reference list is checked for 120 keys first, so a wrong list fails before any table is
// blamed. The QSet shrinks below the key count only if some key repeats.
TEST(MessageTables, EveryTableHoldsTheSameKeysInTheSameOrder)
{
    ASSERT_EQ(kMessageKeys.size(), 120);
    for (const NamedTable &named : kTables) {
        SCOPED_TRACE(named.name);
        const QStringList keys = keysOf(named.table);
        EXPECT_EQ(keys.size(), 120);
        EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << "duplicate key";
        // Comparing QStringLists checks positions as well as contents, so a reordered table fails
        // even with the right keys.
        EXPECT_EQ(keys, kMessageKeys);
    }
}

// tr fills "%s" by position, so a translation that drops or adds one would misplace arguments.
// Each entry must therefore be non-blank and match the English counts of "%s" and line breaks, and
// must keep the product name where English has it.
TEST(MessageTables, TranslationsKeepPlaceholdersAndLineBreaks)
{
    for (const NamedTable &named : kTables) {
        for (const MessageEntry &entry : named.table) {
            SCOPED_TRACE(std::string(named.name) + " / " + entry.key);
            const QString key = QString::fromUtf8(entry.key);
            const QString text = QString::fromUtf8(entry.text);
            // For the English table every entry is compared with itself, which still enforces the
            // non-blank check.
            const QString english = textOf(intlEnUs, key);
            EXPECT_FALSE(text.trimmed().isEmpty());
            EXPECT_EQ(text.count(QStringLiteral("%s")), english.count(QStringLiteral("%s")));
            EXPECT_EQ(text.count(u'\n'), english.count(u'\n'));
            if (english.contains(QStringLiteral("Trevo"))) {
                EXPECT_TRUE(text.contains(QStringLiteral("Trevo"))) << "product name lost";
            }
        }
    }
}

// Exact texts catch what counting cannot, such as the curly apostrophe, the trailing space in
// readAgree and the embedded newline.
TEST(MessageTables, QuotedTextsOfEveryLanguage)
{
    struct Case {
        MessageTable table;
        const char *key;
        const char *text;
    };
    const Case cases[] = {
        {intlEnUs, "home", "Home"},
        {intlEnUs, "duePolicy", "Due to policy, this service is not\navailable in your country."},
        {intlEnUs, "deleteAccountTips1", "-You’ll lose all the data and content in this account."},
        {intlEnUs, "readAgree", "By clicking Sign in or Sign up, you agree to our "},
        {intlSpanish, "home", "Acelerar"},
        {intlSpanish, "apply", "Conectar"},
        {intlSpanish, "version", "Versión: %s"},
        {intlArabic, "apply", "يتصل"},
        {intlArabic, "version", "الإصدار:%s"},
        {intlTraditionalChinese, "home", "加速"},
        {intlTraditionalChinese, "apply", "連接"},
        {intlTraditionalChinese, "version", "版本: %s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(textOf(c.table, QString::fromUtf8(c.key)), QString::fromUtf8(c.text));
    }
}

// Messages::keys() maps each locale key to a dictionary built from one table. The expectation has
// 29 keys: six Chinese, Japanese and Korean keys on the traditional Chinese table, 21 Spanish and
// Portuguese keys on the Spanish table, en_US, and the bare language key "ar".
TEST(MessageTables, LocaleMapPointsEachLocaleKeyAtItsTable)
{
    const QStringList chinese{"zh_CN", "zh_HK", "zh_MO", "zh_TW", "ja_JP", "ko_KR"};
    const QStringList spanish{"es_ES", "es_AR", "es_MX", "es_BO", "es_CL", "es_PA", "es_VE",
                              "es_CO", "es_PE", "es_CR", "es_DO", "es_EC", "es_SV", "es_GT",
                              "es_HN", "es_NI", "es_PY", "es_PR", "es_UY", "pt_BR", "pt_PT"};
    struct Expected {
        QString localeKey;
        MessageTable table;
    };
    QList<Expected> expected;
    for (const QString &key : chinese)
        expected.append({key, intlTraditionalChinese});
    for (const QString &key : spanish)
        expected.append({key, intlSpanish});
    expected.append({"en_US", intlEnUs});
    expected.append({"ar", intlArabic});

    const auto &map = Messages::keys();
    // Equal sizes plus a contains check for every distinct expected key mean the map holds exactly
    // these keys and no others.
    EXPECT_EQ(map.size(), expected.size());
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.localeKey.toStdString());
        ASSERT_TRUE(map.contains(e.localeKey));
        const MessageDictionary &dictionary = map[e.localeKey];
        // A dictionary of 120 entries means no key was lost in building it from the table, and
        // each value must equal the table's text.
        EXPECT_EQ(dictionary.size(), 120);
        for (const MessageEntry &entry : e.table)
            EXPECT_EQ(dictionary.value(QString::fromUtf8(entry.key)), QString::fromUtf8(entry.text)) << entry.key;
    }
}
