/*
 * Generates a report's pages from its bound table and passes them to the one installed preview
 * hook. generate counts records from the first one, lists the detail band's data fields in band
 * order, builds a separate row reader for them, and then leaves the bound table past its last
 * record.
 */
#include "report.h"

#include "platform/tables/datasource.h"
#include "platform/tables/table.h"
#include "platform/tables/tableerror.h"

namespace reporting {

namespace {

PreviewHook& hook() {
    static PreviewHook installed;
    return installed;
}

}  // namespace

void setPreviewHook(PreviewHook installed) { hook() = std::move(installed); }

Report::Report(QObject* parent) : QObject(parent) {}
Report::~Report() = default;

std::unique_ptr<ReportPrinter> Report::generate(const Paper& paper) {
    if (BeforePrint) BeforePrint();
    tables::Table* table = source_ ? source_->DataSet() : nullptr;
    // BeforePrint has already run when this throws for a missing source or table.
    if (!table) throw tables::TableError(QStringLiteral("Missing DataSet property"));
    table->First();
    const int records = table->RecordCount();
    QStringList fields;
    for (const Element& element : design_.detail.elements)
        if (element.kind == ElementKind::Data) fields << element.text;
    auto rows =
        std::make_unique<ReportRows>(*table, fields, ReportPrinter::rowsPerPageFor(design_, paper));
    // Where printing every record leaves the table.
    if (!table->Eof()) {
        table->Last();
        table->Next();
    }
    return std::make_unique<ReportPrinter>(design_, paper, records, std::move(rows));
}

void Report::Preview() {
    if (busy_) return;
    busy_ = true;
    struct Idle {
        bool& busy;
        ~Idle() { busy = false; }
    } idle{busy_};
    std::unique_ptr<ReportPrinter> pages = generate();
    if (hook()) hook()(*pages);
}

}  // namespace reporting
