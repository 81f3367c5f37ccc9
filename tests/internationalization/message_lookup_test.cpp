// Lookup of message keys: which table a locale reaches, the English fallback,
// "%s" arguments, locale normalisation and the QML face of Messages.

#include "internationalization/message.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>

namespace {

// One row of the parameterised test: the locale text handed to setLocaleName, the text the "home"
// key must give in it, and the normalised name localeName must report afterwards.
struct LocaleCase {
    const char *locale;
    const char *expectedHome;   // text of "home" in that locale
    const char *expectedLocale; // Messages::localeName() afterwards
};

// gtest calls this to print a failing parameter, so a failure names the quoted locale instead of
// dumping the struct as raw bytes.
void PrintTo(const LocaleCase &c, std::ostream *os) { *os << '"' << c.locale << '"'; }

// The fixture has no state of its own; it only gives the LocaleCase rows a suite to run under.
class LocaleFallback : public ::testing::TestWithParam<LocaleCase> {};

// Case names made of the locale text ("zh_Hant_TW", "pt_BR_UTF_8", "empty").
std::string localeCaseName(const ::testing::TestParamInfo<LocaleCase> &info)
{
    // Each character that is not a letter or digit becomes '_', so "pt_BR.UTF-8" gives
    // "pt_BR_UTF_8", because gtest allows only alphanumerics and underscores in parameter names.
    std::string name;
    for (const char *p = info.param.locale; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    // The empty locale would give an empty case name, which gtest rejects, so that row is named
    // "empty".
    return name.empty() ? "empty" : name;
}

} // namespace

// First in this file: it needs the untouched start-up locale when the cases
// run in one process.
TEST(Messages, FollowsTheSystemLocaleUnlessOneIsSet)
{
    // The expected name is derived from the process locale, so the test has to run before any
    // other test in this file calls setLocaleName.
    const QLocale system = QLocale::system();
    // A "C" system locale has no usable name, so the expected result is the same en_US fallback
    // the empty and "C" rows below expect.
    const QString systemName = system.language() == QLocale::C ? QStringLiteral("en_US") : system.name();
    // The locale set by hand must differ from the system one or the later checks could not tell
    // them apart; Arabic is chosen unless the system is already Arabic, then es_MX.
    const QString other = systemName.startsWith(QStringLiteral("ar")) ? QStringLiteral("es_MX") : QStringLiteral("ar_EG");

    EXPECT_EQ(Messages::localeName(), systemName);

    Messages::setLocaleName(other);
    // The LocaleChange event sent to the application object stands for the system changing its
    // locale, and it must not override a locale chosen with setLocaleName.
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(Messages::localeName(), other) << "a locale set by hand survives a system locale change";

    // After followSystemLocale the start-up name comes back, so the manual choice is dropped
    // rather than kept.
    Messages::followSystemLocale();
    EXPECT_EQ(Messages::localeName(), systemName);
}

// Each row sets its own locale and checks both the looked-up text and the normalised name, so rows
// do not depend on the order they run in.
TEST_P(LocaleFallback, LocaleReachesItsTable)
{
    const LocaleCase &c = GetParam();
    Messages::setLocaleName(QString::fromUtf8(c.locale));
    EXPECT_EQ(Messages::tr(QStringLiteral("home")), QString::fromUtf8(c.expectedHome));
    EXPECT_EQ(Messages::localeName(), QString::fromUtf8(c.expectedLocale));
}

// The rows follow the lookup order: exact locale key, then another key of the same language, then
// English. For example, "pt_AO" has no key of its own, reaches a pt_ key that maps to the Spanish
// table, and still reports pt_AO as its name.
INSTANTIATE_TEST_SUITE_P(
    Messages, LocaleFallback,
    ::testing::Values(
        // Exact locale key.
        LocaleCase{"es_MX", "Acelerar", "es_MX"}, LocaleCase{"en_US", "Home", "en_US"},
        LocaleCase{"zh_TW", "加速", "zh_TW"},
        // Japanese, Korean and mainland Chinese use traditional Chinese; Portuguese uses Spanish.
        LocaleCase{"ja_JP", "加速", "ja_JP"}, LocaleCase{"ko_KR", "加速", "ko_KR"},
        LocaleCase{"pt_BR", "Acelerar", "pt_BR"},
        // No exact key: another locale key of the same language.
        LocaleCase{"pt_AO", "Acelerar", "pt_AO"}, LocaleCase{"es_US", "Acelerar", "es_US"},
        LocaleCase{"ja", "加速", "ja"}, LocaleCase{"ar_EG", "تسريع", "ar_EG"}, LocaleCase{"ar", "تسريع", "ar"},
        LocaleCase{"en_GB", "Home", "en_GB"},
        // No table for the language: English.
        LocaleCase{"de_DE", "Home", "de_DE"}, LocaleCase{"fr", "Home", "fr"},
        // The script is ignored; separators and encodings as systems write them.
        LocaleCase{"zh_Hant_TW", "加速", "zh_TW"}, LocaleCase{"es-AR", "Acelerar", "es_AR"},
        LocaleCase{"pt_BR.UTF-8", "Acelerar", "pt_BR"},
        // Deprecated codes are replaced before the lookup.
        LocaleCase{"iw_IL", "Home", "he_IL"}, LocaleCase{"es_ZR", "Acelerar", "es_CD"},
        // Nothing usable: English.
        LocaleCase{"", "Home", "en_US"}, LocaleCase{"C", "Home", "en_US"}),
    localeCaseName);

// acceptLanguage reports the normalised locale with an underscore. Deprecated language and country
// codes are replaced and the case is fixed ("EN-us" becomes "en_US"), while a language-only name
// and a numeric region such as "419" pass through unchanged.
TEST(Messages, AcceptLanguageUsesCurrentCodes)
{
    const std::pair<const char *, const char *> cases[] = {
        {"iw_IL", "he_IL"}, {"in_ID", "id_ID"}, {"ji_US", "yi_US"}, {"jw_ID", "jv_ID"}, {"mo_MD", "ro_MD"},
        {"my_BU", "my_MM"}, {"de_DD", "de_DE"}, {"fr_FX", "fr_FR"}, {"pt_TP", "pt_TL"}, {"ar_YD", "ar_YE"},
        {"fr_ZR", "fr_CD"}, {"kzj_MY", "dtp_MY"}, {"EN-us", "en_US"}, {"en_US", "en_US"}, {"de", "de"},
        {"es_419", "es_419"},
    };
    for (const auto &[locale, header] : cases) {
        // The loop runs under one test name, so the trace tags any failure with the locale being
        // checked.
        SCOPED_TRACE(locale);
        Messages::setLocaleName(QString::fromUtf8(locale));
        EXPECT_EQ(Messages::acceptLanguage(), QString::fromUtf8(header));
    }
}

// Only codes that have a replacement are swapped; "YU" is kept because it has no single successor
// to map to.
TEST(Messages, NormalisationReplacesOnlyDeprecatedCodes)
{
    EXPECT_EQ(Messages::normalizeLanguageCode("iw"), "he");
    EXPECT_EQ(Messages::normalizeLanguageCode("mo"), "ro");
    EXPECT_EQ(Messages::normalizeLanguageCode("he"), "he");
    // Codes that are old-fashioned but not deprecated in favour of another stay.
    EXPECT_EQ(Messages::normalizeLanguageCode("sh"), "sh");
    EXPECT_EQ(Messages::normalizeLanguageCode("no"), "no");
    EXPECT_EQ(Messages::normalizeLanguageCode("tl"), "tl");
    EXPECT_EQ(Messages::normalizeCountryCode("BU"), "MM");
    EXPECT_EQ(Messages::normalizeCountryCode("ZR"), "CD");
    EXPECT_EQ(Messages::normalizeCountryCode("MM"), "MM");
    // Deprecated without a replacement: kept.
    EXPECT_EQ(Messages::normalizeCountryCode("YU"), "YU");
}

// An unknown key comes back as its own text in every table language and in the English fallback of
// de_DE; it has no "%s", so the argument "x" has nowhere to go.
TEST(Messages, MissingKeyShowsItself)
{
    for (const char *locale : {"en_US", "ar_EG", "ja_JP", "de_DE"}) {
        SCOPED_TRACE(locale);
        Messages::setLocaleName(QString::fromUtf8(locale));
        EXPECT_EQ(Messages::tr(QStringLiteral("noSuchMessageKey")), QStringLiteral("noSuchMessageKey"));
        EXPECT_EQ(Messages::tr(QStringLiteral("noSuchMessageKey"), {"x"}), QStringLiteral("noSuchMessageKey"));
    }
}

// The argument lands wherever each table puts "%s", so the spacing around it follows the table;
// the Arabic text has no space after the colon.
TEST(Messages, VersionWithArgumentInEveryLanguage)
{
    const std::pair<const char *, const char *> cases[] = {
        {"en_US", "version: 1.4.0"},
        {"es_ES", "Versión: 1.4.0"},
        {"ar_SA", "الإصدار:1.4.0"},
        {"zh_HK", "版本: 1.4.0"},
    };
    for (const auto &[locale, text] : cases) {
        SCOPED_TRACE(locale);
        Messages::setLocaleName(QString::fromUtf8(locale));
        EXPECT_EQ(Messages::tr(QStringLiteral("version"), {"1.4.0"}), QString::fromUtf8(text));
    }
}

// Placeholders are filled left to right, one argument each, in the key's own text when the key is
// missing.
TEST(Messages, ArgumentsFillPlaceholdersInOrder)
{
    Messages::setLocaleName(QStringLiteral("en_US"));
    struct Case {
        const char *key;
        QStringList args;
        const char *expected;
    };
    const Case cases[] = {
        {"loggedTime", {"3 days"}, "Logged in 3 days ago"},
        // Extra arguments are ignored.
        {"rewardDaysOfVip", {"7", "extra"}, "7 days of VIP"},
        {"home", {"unused"}, "Home"},
        // Missing arguments leave the placeholder.
        {"inviteReward", {}, "%s-Day VIP reward for a valid invite!"},
        // A missing key is its own text; its placeholders are filled too.
        {"%s and %s", {"a"}, "a and %s"},
        {"%s and %s", {"a", "b", "c"}, "a and b"},
        // A "%s" inside an argument is text, not a placeholder for the next argument.
        {"%s and %s", {"50%s", "b"}, "50%s and b"},
        {"%s", {""}, ""},
    };
    // An empty argument still uses up its placeholder: {"%s", {""}} gives "", not "%s".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Messages::tr(QString::fromUtf8(c.key), c.args), QString::fromUtf8(c.expected));
    }
}

// Plain string literals are accepted as keys and the argument list can be a braced list, reaching
// the same tables as QString keys; under es_ES, "apply" gives "Conectar".
TEST(Messages, StringLiteralKeysUseTheMessageTables)
{
    Messages::setLocaleName(QStringLiteral("es_ES"));
    EXPECT_EQ(Messages::tr("apply"), QStringLiteral("Conectar"));
    EXPECT_EQ(Messages::tr("loggedTime", {"2 horas"}), QStringLiteral("Sesión iniciada hace 2 horas"));
}

// Right-to-left depends on the language part alone after normalisation: "AR-sa" counts, while the
// different three-letter language "arc" and Hebrew do not.
TEST(Messages, RightToLeftOnlyForArabic)
{
    const std::pair<const char *, bool> cases[] = {
        {"ar", true}, {"ar_EG", true}, {"AR-sa", true}, {"arc", false}, {"he_IL", false}, {"en_US", false},
    };
    for (const auto &[locale, rtl] : cases) {
        SCOPED_TRACE(locale);
        Messages::setLocaleName(QString::fromUtf8(locale));
        EXPECT_EQ(Messages::isArLanguage(), rtl);
        // Reading rightToLeft through property() checks the value QML sees, not only the static
        // helper.
        EXPECT_EQ(Messages::instance().property("rightToLeft").toBool(), rtl);
    }
}

// The new locale is compared after normalisation. "en-US" equals en_US and emits nothing, while
// iw_IL then he_IL emits only once, so revision rises by exactly the two emissions.
TEST(Messages, LocaleChangeRaisesRevisionOnlyWhenTheLocaleChanges)
{
    Messages::setLocaleName(QStringLiteral("en_US"));
    Messages &messages = Messages::instance();
    // The spy counts only emissions after this point, so the setLocaleName call to en_US above is
    // not counted.
    QSignalSpy spy(&messages, &MessagesBase::localeChanged);
    const int before = messages.property("revision").toInt();

    Messages::setLocaleName(QStringLiteral("en-US")); // same locale written differently
    EXPECT_EQ(spy.count(), 0);
    Messages::setLocaleName(QStringLiteral("ar_EG"));
    EXPECT_EQ(spy.count(), 1);
    Messages::setLocaleName(QStringLiteral("iw_IL"));
    Messages::setLocaleName(QStringLiteral("he_IL")); // the same after normalisation
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(messages.property("revision").toInt(), before + 2);
}

// Each binding names I18n.revision before the comma operator, so it depends on revision and is
// re-evaluated on a locale change, while its value is the text call's result.
TEST(Messages, QmlBindingsFollowTheLocale)
{
    Messages::setLocaleName(QStringLiteral("en_US"));
    // The singleton is registered under its MessagesBase type, the type that declares
    // localeChanged. The registration holds for the whole process.
    qmlRegisterSingletonInstance("Trevo.I18nTest", 1, 0, "I18n", static_cast<MessagesBase *>(&Messages::instance()));

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import Trevo.I18nTest
        QtObject {
            property string home: (I18n.revision, I18n.text("home"))
            property string version: (I18n.revision, I18n.textArgs("version", ["1.4.0"]))
            property bool mirrored: I18n.rightToLeft
        }
    )",
                      QUrl());
    // The object is declared after the engine and so is deleted before it.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("home").toString(), QStringLiteral("Home"));
    EXPECT_EQ(object->property("version").toString(), QStringLiteral("version: 1.4.0"));
    EXPECT_FALSE(object->property("mirrored").toBool());

    // No events are processed between the change and the reads, so the test relies on bindings
    // updating as soon as revision's change is signalled.
    Messages::setLocaleName(QStringLiteral("ar_EG"));
    EXPECT_EQ(object->property("home").toString(), QStringLiteral("تسريع"));
    EXPECT_EQ(object->property("version").toString(), QStringLiteral("الإصدار:1.4.0"));
    EXPECT_TRUE(object->property("mirrored").toBool());
}
