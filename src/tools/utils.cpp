#include "tools/utils.h"

#include "internationalization/message.h"
#include "tools/local_storage/local_storage.h"
#include "tools/validation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostInfo>
#include <QUrl>
#include <algorithm>
#include <coroutine>
#include <memory>

namespace {
// The lookup's answer is delivered to a context this awaiter owns: when the
// waiting frame is destroyed first, the answer finds nobody to resume.
struct LookupAwaiter {
    QString host;
    QList<QHostAddress> result;
    std::unique_ptr<QObject> context;
    bool await_ready() const noexcept { return host.isEmpty(); }
    void await_suspend(std::coroutine_handle<> h)
    {
        context = std::make_unique<QObject>();
        QHostInfo::lookupHost(host, context.get(), [this, h](const QHostInfo &info) {
            if (info.error() == QHostInfo::NoError)
                result = info.addresses();
            h.resume();
        });
    }
    QList<QHostAddress> await_resume() { return std::move(result); }
};
} // namespace

Task<QList<QHostAddress>> Utils::lookup(QString url)
{
    const QString host = QUrl(url).host();
    QHostAddress literal;
    if (literal.setAddress(host))
        co_return QList<QHostAddress>{literal};
    co_return co_await LookupAwaiter{host, {}, nullptr};
}

QString Utils::addressListText(const QList<QHostAddress> &addresses)
{
    QStringList parts;
    for (const QHostAddress &a : addresses)
        parts << a.toString();
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool Utils::isArLanguage() { return Messages::isArLanguage(); }

bool Utils::isCorrectPsw(const QString &text)
{
    return text == LocalStorage::getString(StorageKey::password) || Validation::isPasswordPattern(text);
}

QString Utils::calLastSignIn(qint64 loginDate) { return calLastSignIn(loginDate, QDateTime::currentMSecsSinceEpoch()); }

QString Utils::calLastSignIn(qint64 loginDate, qint64 nowMs)
{
    // 10^11 ms is early 1973 and 10^11 s lies in the 52nd century: a smaller
    // value can only be a time in seconds.
    constexpr qint64 secondsBelow = 100'000'000'000LL;
    const qint64 loginMs = loginDate < secondsBelow ? loginDate * 1000 : loginDate;
    // A clock that runs behind the service's would give negative ages.
    const qint64 ageMs = std::max<qint64>(0, nowMs - loginMs);
    const qint64 minutes = ageMs / 60'000;
    const qint64 hours = ageMs / 3'600'000;
    const qint64 days = ageMs / 86'400'000;
    const auto text = [](qint64 count, const char *key) {
        return QString::number(count) + QLatin1Char(' ') + Messages::tr(QLatin1String(key));
    };
    // Months count as 30 days and years as 365; the first non-zero count wins.
    if (days / 365 != 0)
        return text(days / 365, "years");
    if (days / 30 != 0)
        return text(days / 30, "months");
    if (days != 0)
        return text(days, "days");
    if (hours != 0)
        return text(hours, "hours");
    return text(minutes, "minutes");
}
