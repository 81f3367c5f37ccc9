/*
 * Resolves message keys to texts for the current locale. One process-wide Messages object is
 * created on first use and moved to the application thread. It holds the normalised language and
 * country, set from the system locale at construction, by setLocaleName, or by a system locale
 * change while following the system. Each change bumps the revision and emits localeChanged. tr
 * tries the exact locale key, then any table of the same language, then both steps for en_US, and
 * finally returns the key itself; placeholders are filled afterwards.
 */
#include "internationalization/message.h"

#include "internationalization/intl_arabic.h"
#include "internationalization/intl_en_us.h"
#include "internationalization/intl_spanish.h"
#include "internationalization/intl_traditional_chinese.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>

#include <optional>

namespace {

// Serves both as the locale for "C", "POSIX" or an empty name and as the lookup's fallback when
// the current locale has no text.
const QString kFallbackLanguage = QStringLiteral("en");
const QString kFallbackCountry = QStringLiteral("US");

// Language subtags the IANA language subtag registry marks as deprecated with
// a preferred value.
const QHash<QString, QString> &deprecatedLanguages()
{
    static const QHash<QString, QString> codes{
        {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},   {"aam", "aas"},
        {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"}, {"bjd", "drl"}, {"ccq", "rki"},
        {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"}, {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"},
        {"drw", "prs"}, {"gav", "dev"}, {"gfx", "vaj"}, {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"},
        {"hrr", "jal"}, {"ibi", "opa"}, {"ilw", "gal"}, {"jeg", "oyb"}, {"kgc", "tdf"}, {"kgh", "kml"},
        {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"}, {"kxe", "tvd"},
        {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"}, {"meg", "cir"}, {"mst", "mry"},
        {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"}, {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"},
        {"oun", "vaj"}, {"pcr", "adx"}, {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"},
        {"pry", "prt"}, {"puz", "pub"}, {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"},
        {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tmp", "tyj"}, {"tne", "kak"},
        {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"}, {"xia", "acn"}, {"xkh", "waw"},
        {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"}, {"ymt", "mtm"}, {"yos", "zom"}, {"yuu", "yug"},
    };
    return codes;
}

// Region subtags the registry marks as deprecated with a preferred value.
const QHash<QString, QString> &deprecatedRegions()
{
    static const QHash<QString, QString> codes{
        {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"},
    };
    return codes;
}

// Keys and texts are decoded from UTF-8. A key repeated within a table keeps its last text,
// because insert replaces.
MessageDictionary toDictionary(MessageTable table)
{
    MessageDictionary dictionary;
    dictionary.reserve(qsizetype(table.size()));
    for (const MessageEntry &entry : table)
        dictionary.insert(QString::fromUtf8(entry.key), QString::fromUtf8(entry.text));
    return dictionary;
}

QString localeKey(const QString &language, const QString &country)
{
    // An empty country gives the bare language: ("de", "") -> "de", never "de_".
    return country.isEmpty() ? language : language + u'_' + country;
}

// "es_MX" -> "es". A key without "_", such as "ar", comes back whole.
QString languageOfLocaleKey(const QString &key) { return key.section(u'_', 0, 0); }

// Steps 2 and 3 of the lookup for one locale: the exact locale key, then any
// locale key of the same language.
std::optional<QString> textInLocale(const QString &key, const QString &language, const QString &country)
{
    const auto &tables = MessagesBase::keys();
    // "ar" has no country, so a current locale of "ar_EG" misses here and is found by the language
    // scan below.
    const auto exact = tables.constFind(localeKey(language, country));
    if (exact != tables.cend() && exact->contains(key))
        return exact->value(key);
    // QHash order is unspecified, so when several locale keys of the language hold the key, any
    // one of them may answer. Here every locale key of one language maps to the same table.
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        if (languageOfLocaleKey(it.key()) == language && it->contains(key))
            return it->value(key);
    }
    return std::nullopt;
}

struct LocaleParts {
    QString language;
    QString country;
};

// "zh_Hant_TW", "en-US", "de", "en_US.UTF-8@euro" -> language and country,
// normalised. The script and any variants are dropped.
LocaleParts parseLocaleName(const QString &name)
{
    static const QRegularExpression suffix(QStringLiteral("[.@]"));
    static const QRegularExpression separator(QStringLiteral("[_-]"));
    static const QRegularExpression region(QStringLiteral("^([A-Za-z]{2}|[0-9]{3})$"));

    QString core = name.trimmed();
    // The encoding and modifier are cut first: "en_US.UTF-8@euro" -> "en_US".
    const qsizetype cut = core.indexOf(suffix);
    if (cut >= 0)
        core.truncate(cut);
    const QStringList parts = core.split(separator, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {kFallbackLanguage, kFallbackCountry};
    const QString language = parts.first().toLower();
    // The comparison runs after lowering, so "C" and "POSIX" match too.
    if (language == u"c" || language == u"posix")
        return {kFallbackLanguage, kFallbackCountry};

    QString country;
    // The first later part shaped like a region wins, which skips a script. For "zh_Hant_TW" the
    // parts are zh, Hant and TW; "Hant" has four letters, so the country is "TW". A three-digit
    // area such as "419" also counts.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (region.match(parts[i]).hasMatch()) {
            country = parts[i].toUpper();
            break;
        }
    }
    return {MessagesBase::normalizeLanguageCode(language), MessagesBase::normalizeCountryCode(country)};
}

QString systemLocaleName()
{
    const QLocale system = QLocale::system();
    // The C locale has no usable name, so it maps straight to en_US.
    if (system.language() == QLocale::C)
        return localeKey(kFallbackLanguage, kFallbackCountry);
    return system.name();
}

// Each argument replaces the first "%s" after the text inserted so far, so
// that a "%s" inside an argument is never taken for a placeholder.
QString fillPlaceholders(QString text, const QStringList &args)
{
    static const QString placeholder = QStringLiteral("%s");
    qsizetype from = 0;
    for (const QString &arg : args) {
        const qsizetype at = text.indexOf(placeholder, from);
        if (at < 0)
            break;
        text.replace(at, placeholder.size(), arg);
        // from moves past the inserted argument. With text "a %s b %s" and args ["%s", "x"], the
        // first replacement leaves the text unchanged and sets from to 4. The next search finds
        // the placeholder at 7, giving "a %s b x".
        from = at + arg.size();
    }
    return text;
}

} // namespace

MessagesBase::MessagesBase()
{
    const LocaleParts parts = parseLocaleName(systemLocaleName());
    m_language = parts.language;
    m_country = parts.country;
}

const QHash<QString, MessageDictionary> &MessagesBase::keys()
{
    // Built once on the first call. Each table is converted once, and its dictionary is shared by
    // all locale keys that map to it.
    static const QHash<QString, MessageDictionary> tables = [] {
        const MessageDictionary traditionalChinese = toDictionary(intlTraditionalChinese);
        const MessageDictionary spanish = toDictionary(intlSpanish);
        const MessageDictionary english = toDictionary(intlEnUs);
        const MessageDictionary arabic = toDictionary(intlArabic);

        QHash<QString, MessageDictionary> map;
        for (const char *key : {"zh_CN", "zh_HK", "zh_MO", "zh_TW", "ja_JP", "ko_KR"})
            map.insert(QString::fromLatin1(key), traditionalChinese);
        for (const char *key : {"es_ES", "es_AR", "es_MX", "es_BO", "es_CL", "es_PA", "es_VE",
                                "es_CO", "es_PE", "es_CR", "es_DO", "es_EC", "es_SV", "es_GT",
                                "es_HN", "es_NI", "es_PY", "es_PR", "es_UY", "pt_BR", "pt_PT"})
            map.insert(QString::fromLatin1(key), spanish);
        map.insert(QStringLiteral("en_US"), english);
        // Arabic is keyed by language alone, so every Arabic locale reaches it through the exact
        // key "ar" or the language scan.
        map.insert(QStringLiteral("ar"), arabic);
        return map;
    }();
    return tables;
}

QString MessagesBase::text(const QString &key) const { return Messages::tr(key); }

QString MessagesBase::textArgs(const QString &key, const QStringList &args) const { return Messages::tr(key, args); }

QString MessagesBase::localeName()
{
    const Messages &self = Messages::instance();
    return localeKey(self.m_language, self.m_country);
}

QString MessagesBase::acceptLanguage() { return localeName(); }

bool MessagesBase::isArLanguage() { return Messages::instance().m_language == u"ar"; }

QString MessagesBase::normalizeLanguageCode(const QString &code)
{
    return deprecatedLanguages().value(code.toLower(), code);
}

QString MessagesBase::normalizeCountryCode(const QString &code)
{
    return deprecatedRegions().value(code.toUpper(), code);
}

void MessagesBase::setLocaleName(const QString &name) { Messages::instance().applyLocale(name, false); }

void MessagesBase::followSystemLocale() { Messages::instance().applyLocale(systemLocaleName(), true); }

void MessagesBase::applyLocale(const QString &name, bool followsSystem)
{
    // The follow flag is updated even when the locale stays the same, so setLocaleName with the
    // current name still stops following the system.
    m_followsSystem = followsSystem;
    const LocaleParts parts = parseLocaleName(name);
    // An unchanged locale gives no revision bump or signal. "iw_IL" after "he_IL" counts as
    // unchanged, because both parse to he, IL.
    if (parts.language == m_language && parts.country == m_country)
        return;
    m_language = parts.language;
    m_country = parts.country;
    ++m_revision;
    Q_EMIT localeChanged();
}

void MessagesBase::watchApplication()
{
    QCoreApplication *app = QCoreApplication::instance();
    // Skipped until an application exists and on any other thread. instance() calls this on every
    // use, so watching starts at the first call made from the application thread.
    if (m_watchingApplication || !app || QThread::currentThread() != app->thread())
        return;
    // An event filter must live in the watched object's thread, so the object itself must already
    // be in the application thread.
    if (thread() != app->thread())
        return;
    app->installEventFilter(this);
    m_watchingApplication = true;
}

bool MessagesBase::eventFilter(QObject *watched, QEvent *event)
{
    // Only a LocaleChange on the application itself counts, and only while following the system. A
    // fixed locale ignores system changes.
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance() && m_followsSystem)
        applyLocale(systemLocaleName(), true);
    return QObject::eventFilter(watched, event);
}

Messages &Messages::instance()
{
    // Never deleted: lookups may still run while static objects are destroyed.
    static Messages *const self = [] {
        auto *messages = new Messages;
        // An instance created before or off the application thread is moved there, so that
        // watchApplication's thread check can pass later.
        if (QCoreApplication *app = QCoreApplication::instance(); app && messages->thread() != app->thread())
            messages->moveToThread(app->thread());
        return messages;
    }();
    self->watchApplication();
    return *self;
}

QString Messages::tr(const QString &key)
{
    const Messages &self = instance();
    // The current locale is tried first, then en_US. When neither has the key, tr("missing")
    // returns "missing".
    if (auto text = textInLocale(key, self.m_language, self.m_country))
        return *text;
    if (auto text = textInLocale(key, kFallbackLanguage, kFallbackCountry))
        return *text;
    return key;
}

QString Messages::tr(const QString &key, const QStringList &args) { return fillPlaceholders(tr(key), args); }
