#pragma once

#include <QtGlobal>
#include <optional>

namespace disc {

// Keeps requests to a service at least an interval apart. The caller gives the time now (from
// any steady clock, in milliseconds) and is told how long its request has to wait; that moment
// is booked, so the next one asking waits for the interval after it.
class RequestSpacing {
  public:
    explicit RequestSpacing(qint64 intervalMs) : interval_(intervalMs) {}

    qint64 book(qint64 nowMs);

  private:
    qint64 interval_;
    std::optional<qint64> last_;  // the moment booked last
};

}  // namespace disc
