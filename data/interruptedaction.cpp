/*
 * Builds the lookup that tells tables::actionrecord what each catalogue table file must be, and
 * completes an interrupted action in a folder with it.
 */
#include "interruptedaction.h"

#include <QFile>

#include "catalogue.h"

namespace interruptedaction {

tables::actionrecord::Expectations expectations() {
    return [](const QByteArray& fileName) -> std::optional<tables::FileExpectation> {
        const QString name = QFile::decodeName(fileName);
        for (const catalogue::TableEntry& table : catalogue::tableEntries()) {
            // The first catalogue entry whose name matches wins; a file the catalogue does not
            // name gets no expectation.
            if (table.fileName.compare(name, Qt::CaseInsensitive) == 0) return table.expectation();
        }
        return std::nullopt;
    };
}

void finish(const QByteArray& folder) { tables::actionrecord::finish(folder, expectations()); }

}  // namespace interruptedaction
