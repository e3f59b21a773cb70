#pragma once

#include <QDate>

namespace common {

// Today's date as the program counts loans late: the system's, unless the environment variable
// SONORELO_HOJE gives one as AAAA-MM-DD (for tests and demonstrations); any other text there is
// ignored.
QDate today();

}  // namespace common
