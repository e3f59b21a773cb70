#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "reportdesign.h"
#include "reportprinter.h"

namespace tables {
class DataSource;
}

namespace reporting {

// The engine's one preview hook: shows the generated pages and returns when the user is done
// with them.
using PreviewHook = std::function<void(ReportPrinter& pages)>;
void setPreviewHook(PreviewHook hook);

// A banded report bound to a data source. Generating it runs the before-print handler, moves the
// bound table to its first record, counts the pages, and leaves the table past its last record,
// on the last one, as printing every record leaves it; the pages are drawn from a table object of
// their own when they are shown, printed or written.
class Report : public QObject {
    Q_OBJECT
  public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    void setDataSource(tables::DataSource* source) { source_ = source; }
    tables::DataSource* dataSource() const { return source_; }
    ReportDesign& design() { return design_; }
    const ReportDesign& design() const { return design_; }

    // Runs before any record is read.
    std::function<void()> BeforePrint;

    // Generates the pages, hands them to the preview hook, and discards them when it returns.
    // A failure while generating ends it before the hook; the report is idle again either way.
    void Preview();
    // Generates the pages on the given paper (the system's current one by default).
    std::unique_ptr<ReportPrinter> generate(const Paper& paper = Paper::current());

  private:
    tables::DataSource* source_ = nullptr;
    ReportDesign design_;
    bool busy_ = false;  // pages are held, between generating and discarding them
};

}  // namespace reporting
