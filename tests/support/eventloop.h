#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <memory>

#include "support/boxes.h"

// Processes events until the loop has come round: everything queued before the call (posted
// events, zero timers such as the commit after a user action) has been handled, and so has any
// box opened meanwhile, whose own loop runs inside this one. A test checking that something
// does NOT happen waits for this rather than for a time.
inline bool loopCameRound(int timeoutMs = 10000) {
    auto reached = std::make_shared<bool>(false);
    QTimer::singleShot(0, QCoreApplication::instance(), [reached] { *reached = true; });
    return waitUntil([reached] { return *reached; }, timeoutMs);
}
