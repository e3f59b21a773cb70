#pragma once

#include <QChar>
#include <QString>
#include <functional>
#include <memory>

#include "common/childform.h"
#include "data/catalogue.h"

namespace Ui {
class TPesquisaform;
}

namespace tables {
class Table;
}

// The collection search: finds CDs by the artist's name, by title or by the name of a song on
// them, and lists them in the grid with each CD's lent flag and number. A name matches as a
// whole, ignoring the case of the letters A to Z.
class TPesquisaform : public common::ChildForm {
    Q_OBJECT
  public:
    static constexpr int kWidth = 347;
    static constexpr int kHeight = 212;

    explicit TPesquisaform(QWidget* parent = nullptr);
    ~TPesquisaform() override;

  protected:
    void FormShow() override;
    void FormClose() override;

  private:
    void chk1Click();
    void chk2Click();
    void chk3Click();
    void textoKeyPress(QChar& key);
    void BitBtn1Click();  // "Ok"

    void searchArtist(const QString& text);
    void searchTitle(const QString& text);
    void searchSong(const QString& text);

    void setColumns(const QStringList& headings, std::initializer_list<int> widths);
    // The first match in `table` on `index`; when there is none, says so and returns false.
    bool findFirst(tables::Table& table, catalogue::Name index, const QString& text);
    // From the table's current record on, one result row a record while `field` matches the
    // text, each filled by `fill(row)`.
    void listMatches(tables::Table& table, catalogue::Name field, const QString& text,
                     const std::function<void(int row)>& fill);
    void notFound();
    // Writes the fields of the table's current record into the row, from `column` on.
    void putCells(int row, int column, tables::Table& table,
                  std::initializer_list<catalogue::Name> fields);

    std::unique_ptr<Ui::TPesquisaform> ui;
};
