#include "today.h"

#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

namespace common {

QDate today() {
    const QString given = qEnvironmentVariable("SONORELO_HOJE").trimmed();
    // Only the exact form AAAA-MM-DD: Qt's ISO reading would take "2026-1-5" and other variants.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (form.match(given).hasMatch()) {
        const QDate date = QDate::fromString(given, Qt::ISODate);
        if (date.isValid()) return date;
    }
    return QDate::currentDate();
}

}  // namespace common
