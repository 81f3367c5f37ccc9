#pragma once
// Shared pieces of the account form tests: the stand-in, the global sign-out
// reaction listening, routes opened as the screens would open them, and a
// countdown ticker the test ticks by hand.

#include "global/global_state.h"
#include "page/sign_up/countdown_ticker.h"
#include "support/service_fixture.h"
#include "tools/encrypt_utils.h"
#include "tools/navigator.h"
#include "tools/toast_utils.h"

#include <set>
#include <vector>

class ManualTickers {
public:
    struct Ticker : CountdownTicker {
        ManualTickers *owner = nullptr;
        std::function<void()> onTick;
        ~Ticker() override { owner->m_live.erase(this); }
    };

    CountdownTickerFactory factory()
    {
        return [this](std::function<void()> onTick) -> std::unique_ptr<CountdownTicker> {
            auto ticker = std::make_unique<Ticker>();
            ticker->owner = this;
            ticker->onTick = std::move(onTick);
            m_live.insert(ticker.get());
            ++made;
            return ticker;
        };
    }
    // One tick of every running ticker (there should be at most one).
    void tick()
    {
        const std::set<Ticker *> now = m_live;
        for (Ticker *t : now) {
            if (m_live.count(t))
                t->onTick();
        }
    }
    size_t running() const { return m_live.size(); }
    int made = 0;

private:
    std::set<Ticker *> m_live;
};

class AccountFormsTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        GlobalState::instance().init();
    }
    void TearDown() override
    {
        m_routes.clear();
        ServiceTest::TearDown();
    }

    // Opens routes on top, the way the screens lead to each other.
    void open(std::initializer_list<const char *> routes)
    {
        for (const char *route : routes)
            m_routes.push_back(Navigator::instance().toNamed(QString::fromLatin1(route)));
    }
    static QStringList routes() { return Navigator::instance().routes(); }

    Json lastBody(const QString &path) const
    {
        const auto requests = server.recordedRequests(path);
        return requests.isEmpty() ? Json() : Json::parse(requests.last().body.toStdString(), nullptr, false);
    }
    static QStringList keysOf(const Json &object)
    {
        QStringList keys;
        for (auto it = object.begin(); it != object.end(); ++it)
            keys << QString::fromStdString(it.key());
        return keys;
    }
    static QString decipher(const Json &value) { return EncryptUtils::aesDecrypt(QString::fromStdString(value.get<std::string>())); }
    // The latest code the stand-in mailed to the address.
    QString mailedCode(const QString &email) const
    {
        const auto mails = server.mailbox(email);
        return mails.isEmpty() ? QString() : mails.last().code;
    }
    // Clears the toasts, so that a check sees exactly the ones of one attempt.
    static void clearToasts() { ToastUtils::instance().resetForTesting(); }

    static inline const QString kApi = QStringLiteral("/norvale/api");

private:
    std::vector<Task<QVariant>> m_routes;
};
