#include "reportforms.h"

#include "common/errorreport.h"
#include "data/datamodule.h"
#include "platform/tables/datasource.h"
#include "platform/tables/table.h"
#include "reports/listingdesigns.h"
#include "reports/prevform.h"

TR_CDForm* R_CDForm = nullptr;
TR_RetiradaForm* R_RetiradaForm = nullptr;
TR_musicaform* R_musicaform = nullptr;

namespace {

reporting::Report* makeReport(QWidget* form, tables::DataSource* source,
                              reporting::ReportDesign design) {
    auto* report = new reporting::Report(form);
    report->setObjectName(QStringLiteral("QuickReport1"));
    report->setDataSource(source);
    report->design() = std::move(design);
    return report;
}

}  // namespace

TR_CDForm::TR_CDForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("R_CDForm"));
    QuickReport1 = makeReport(this, DataModule1->CDSource, listingdesigns::cds());
    QuickReport1->BeforePrint = [this] { QuickReport1BeforePrint(); };
}

void TR_CDForm::QuickReport1BeforePrint() {
    DataModule1->CD->SetIndexName(QStringLiteral("iartista"));
    DataModule1->CD->First();
}

TR_RetiradaForm::TR_RetiradaForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("R_RetiradaForm"));
    QuickReport1 = makeReport(this, DataModule1->RetiradaSource, listingdesigns::loans());
    QuickReport1->BeforePrint = [this] { QuickReport1BeforePrint(); };
    FormCreate();
}

void TR_RetiradaForm::FormCreate() { reporting::setPreviewHook(&TR_RetiradaForm::Showpreview); }

void TR_RetiradaForm::Showpreview(reporting::ReportPrinter& pages) {
    if (PrevForm) PrevForm->showPages(pages);
}

// No index is chosen: the loans come in the table's order of the moment.
void TR_RetiradaForm::QuickReport1BeforePrint() { DataModule1->Retirada->First(); }

TR_musicaform::TR_musicaform(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("R_musicaform"));
    Table1 = new tables::Table(this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table1->SetTableName(QStringLiteral("Musica.DB"));
    Table1->SetExclusive(false);
    DataSource1 = new tables::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Table1);
    DataSource1->SetAutoEdit(false);
    QuickReport1 = makeReport(this, DataSource1, listingdesigns::songs());
    QuickReport1->BeforePrint = [this] { QuickReport1BeforePrint(); };
    // A file that cannot be opened is reported and start-up goes on; every songs listing then
    // fails in its before-print handler.
    common::runGuarded([this] { FormCreate(); });
}

void TR_musicaform::FormCreate() { Table1->Open(); }

void TR_musicaform::QuickReport1BeforePrint() {
    Table1->SetIndexName(QStringLiteral("iartista"));
    Table1->First();
}
