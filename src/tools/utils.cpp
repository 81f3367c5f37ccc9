#include "tools/utils.h"

#include "internationalization/message.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QUrl>
#include <coroutine>

namespace {
struct LookupAwaiter {
    QString host;
    QList<QHostAddress> result;
    bool await_ready() const noexcept { return host.isEmpty(); }
    void await_suspend(std::coroutine_handle<> h)
    {
        QHostInfo::lookupHost(host, qApp, [this, h](const QHostInfo &info) {
            if (info.error() == QHostInfo::NoError)
                result = info.addresses();
            h.resume();
        });
    }
    QList<QHostAddress> await_resume() { return std::move(result); }
};
} // namespace

Task<QList<QHostAddress>> Utils::lookup(const QString &url)
{
    const QString host = QUrl(url).host();
    QHostAddress literal;
    if (literal.setAddress(host))
        co_return QList<QHostAddress>{literal};
    co_return co_await LookupAwaiter{host, {}};
}

QString Utils::addressListText(const QList<QHostAddress> &addresses)
{
    QStringList parts;
    for (const QHostAddress &a : addresses)
        parts << a.toString();
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool Utils::isArLanguage() { return Messages::isArLanguage(); }
