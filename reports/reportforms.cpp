#include "reportforms.h"

#include "common/errorreport.h"
#include "data/datamodule.h"
#include "platform/tables/datasource.h"
#include "platform/tables/table.h"
#include "reports/listings/listing.h"
#include "reports/prevform.h"

TR_CDForm* R_CDForm = nullptr;
TR_RetiradaForm* R_RetiradaForm = nullptr;
TR_musicaform* R_musicaform = nullptr;

namespace {

reporting::Report* makeReport(QWidget* form, tables::DataSource* source,
                              const listings::Listing& listing) {
    auto* report = new reporting::Report(form);
    report->setObjectName(QStringLiteral("QuickReport1"));
    report->setDataSource(source);
    report->design() = listing.design();
    return report;
}

}  // namespace

TR_CDForm::TR_CDForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("R_CDForm"));
    QuickReport1 = makeReport(this, DataModule1->CDSource, listings::cds);
    QuickReport1->BeforePrint = [this] { QuickReport1BeforePrint(); };
}

void TR_CDForm::QuickReport1BeforePrint() { listings::cds.rewind(*DataModule1->CD); }

TR_RetiradaForm::TR_RetiradaForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("R_RetiradaForm"));
    QuickReport1 = makeReport(this, DataModule1->RetiradaSource, listings::loans);
    QuickReport1->BeforePrint = [this] { QuickReport1BeforePrint(); };
    FormCreate();
}

void TR_RetiradaForm::FormCreate() { reporting::setPreviewHook(&TR_RetiradaForm::Showpreview); }

void TR_RetiradaForm::Showpreview(reporting::ReportPrinter& pages) {
    if (PrevForm) PrevForm->showPages(pages);
}

// No index is chosen: the loans come in the table's order of the moment.
void TR_RetiradaForm::QuickReport1BeforePrint() { listings::loans.rewind(*DataModule1->Retirada); }

TR_musicaform::TR_musicaform(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("R_musicaform"));
    Table1 = new tables::Table(this);
    Table1->setObjectName(QStringLiteral("Table1"));
    // The song file as this table object has always named it, in the messages about a file
    // it cannot open; the file is found whatever the case of its name (listings::songs.file).
    Table1->SetTableName(QStringLiteral("Musica.DB"));
    Table1->SetExclusive(false);
    DataSource1 = new tables::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Table1);
    DataSource1->SetAutoEdit(false);
    QuickReport1 = makeReport(this, DataSource1, listings::songs);
    QuickReport1->BeforePrint = [this] { QuickReport1BeforePrint(); };
    // A file that cannot be opened is reported and start-up goes on; every songs listing then
    // fails in its before-print handler.
    common::runGuarded([this] { FormCreate(); });
}

void TR_musicaform::FormCreate() { Table1->Open(); }

void TR_musicaform::QuickReport1BeforePrint() { listings::songs.rewind(*Table1); }
