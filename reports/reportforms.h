#pragma once

#include <QWidget>

#include "platform/reporting/report.h"

namespace tables {
class DataSource;
class Table;
}  // namespace tables

// The listing forms: surfaces never shown, each carrying the banded report of one listing,
// `QuickReport1`, whose preview the main frame asks for.

// All CDs, by artist.
class TR_CDForm : public QWidget {
    Q_OBJECT
  public:
    explicit TR_CDForm(QWidget* parent = nullptr);
    reporting::Report* QuickReport1;

  private:
    void QuickReport1BeforePrint();
};

// All current loans, in the loan table's order. Its creation installs the preview hook that
// every listing uses.
class TR_RetiradaForm : public QWidget {
    Q_OBJECT
  public:
    explicit TR_RetiradaForm(QWidget* parent = nullptr);
    reporting::Report* QuickReport1;

  private:
    void FormCreate();
    static void Showpreview(reporting::ReportPrinter& pages);
    void QuickReport1BeforePrint();
};

// All songs, by artist, read through a table object of its own on the song file.
class TR_musicaform : public QWidget {
    Q_OBJECT
  public:
    explicit TR_musicaform(QWidget* parent = nullptr);
    reporting::Report* QuickReport1;
    tables::Table* Table1;
    tables::DataSource* DataSource1;

  private:
    void FormCreate();
    void QuickReport1BeforePrint();
};

extern TR_CDForm* R_CDForm;
extern TR_RetiradaForm* R_RetiradaForm;
extern TR_musicaform* R_musicaform;
