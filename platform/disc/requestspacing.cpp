/*
 * Books each request at the later of now and the previous booking plus the interval.
 */
#include "platform/disc/requestspacing.h"

#include <algorithm>

namespace disc {

qint64 RequestSpacing::book(qint64 nowMs) {
    // With an interval of 1000, a last booking at 5000 and now at 5300, it books 6000 and returns
    // a wait of 700.
    const qint64 moment = last_ ? std::max(nowMs, *last_ + interval_) : nowMs;
    last_ = moment;
    return moment - nowMs;
}

}  // namespace disc
