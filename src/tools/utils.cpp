#include "tools/utils.h"

#include "internationalization/message.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QUrl>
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
