#pragma once
// Message lookup: every text the user sees is a message key looked up in the
// table of the current locale, with English ("en_US") as the fallback.
//
// Locale names are "lang_COUNTRY" or "lang" (language lower case, country
// upper case). Deprecated language and region codes are replaced by their
// current ones before the lookup ("iw_IL" is looked up and sent as "he_IL").

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <span>

// One message of a table: its key and its text, both UTF-8.
struct MessageEntry {
    const char *key;
    const char *text;
};
using MessageTable = std::span<const MessageEntry>;

// A message table as a dictionary from message key to text.
using MessageDictionary = QHash<QString, QString>;

// The QObject side of the lookup (QML bindings, change signal). It is a base
// class of Messages only because Q_OBJECT declares a static
// tr(const char *, ...) of Qt's own translation system: declared in the same
// class it would win over Messages::tr for string literals and silently skip
// the message tables. Messages hides it with its own tr overloads.
class MessagesBase : public QObject {
    Q_OBJECT
    // Grows by one on every change of the current locale, so that QML bindings
    // such as `I18n.revision, I18n.text("home")` are evaluated again.
    Q_PROPERTY(int revision READ revision NOTIFY localeChanged)
    Q_PROPERTY(bool rightToLeft READ isArLanguage NOTIFY localeChanged)

public:
    Q_INVOKABLE QString text(const QString &key) const;
    Q_INVOKABLE QString textArgs(const QString &key, const QStringList &args) const;
    int revision() const { return m_revision; }

    // Locale key ("es_MX", "ar", ...) -> table of that locale.
    static const QHash<QString, MessageDictionary> &keys();

    // The current locale, normalised: "he_IL", "pt_BR", "de" (no country known).
    static QString localeName();
    // Value of the "accept-language" request header: the normalised language,
    // "_" and the normalised country of the current locale ("en_US", "he_IL").
    // A locale without a country sends the language alone ("de"), never a
    // dangling "_".
    static QString acceptLanguage();
    // True when the current locale's language is Arabic (the only right-to-left
    // language with a table).
    static bool isArLanguage();

    // Replaces a deprecated language code by its preferred value ("iw" -> "he");
    // any other code comes back unchanged.
    static QString normalizeLanguageCode(const QString &code);
    // Replaces a deprecated region code by its preferred value ("BU" -> "MM");
    // any other code comes back unchanged.
    static QString normalizeCountryCode(const QString &code);

    // Fixes the current locale to a name such as "pt_BR", "iw_IL", "de",
    // "zh_Hant_TW" (the script is ignored), "en-US" or "en_US.UTF-8". Codes are
    // kept as given apart from the normalisation above. An empty name, "C" or
    // "POSIX" means "en_US".
    static void setLocaleName(const QString &name);
    // Goes back to following the system locale (the default).
    static void followSystemLocale();

Q_SIGNALS:
    void localeChanged();

protected:
    MessagesBase();
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Watches the application for system locale changes, once there is one.
    void watchApplication();

    void applyLocale(const QString &name, bool followsSystem);

    // The current locale, already normalised ("he", "IL"); country may be empty.
    QString m_language;
    QString m_country;
    bool m_followsSystem = true;
    bool m_watchingApplication = false;
    int m_revision = 0;
};

class Messages final : public MessagesBase {
public:
    static Messages &instance();

    // Text of the key in the current locale; the key itself when no table has it.
    static QString tr(const QString &key);
    // Same, then each argument in order replaces the first "%s" still left in
    // the text. Extra arguments are ignored; missing ones leave "%s" in place.
    static QString tr(const QString &key, const QStringList &args);

private:
    Messages() = default;
};
