#pragma once
#include <functional>
#include <memory>

// One periodic tick source of a countdown; destroying it stops the ticks.
class CountdownTicker {
public:
    virtual ~CountdownTicker() = default;
};

// Makes a ticker that calls `onTick` once per period until it is destroyed.
// Tests hand in their own factory and tick by hand.
using CountdownTickerFactory = std::function<std::unique_ptr<CountdownTicker>(std::function<void()> onTick)>;

// Ticks every `periodMs` on the event loop.
CountdownTickerFactory timerTickers(int periodMs = 1000);
