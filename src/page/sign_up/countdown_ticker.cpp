#include "page/sign_up/countdown_ticker.h"

#include <QTimer>

namespace {
class TimerTicker : public CountdownTicker {
public:
    TimerTicker(int periodMs, std::function<void()> onTick)
    {
        // The tick may destroy this ticker (the countdown ends inside it);
        // Qt allows deleting a timer from its own timeout.
        QObject::connect(&m_timer, &QTimer::timeout, std::move(onTick));
        m_timer.start(periodMs);
    }

private:
    QTimer m_timer;
};
} // namespace

CountdownTickerFactory timerTickers(int periodMs)
{
    return [periodMs](std::function<void()> onTick) -> std::unique_ptr<CountdownTicker> {
        return std::make_unique<TimerTicker>(periodMs, std::move(onTick));
    };
}
