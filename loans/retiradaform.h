#pragma once

#include <QChar>
#include <QString>
#include <memory>

#include "common/childform.h"

namespace Ui {
class TRetiradaForm;
}
class PendingLoan;

// The loan checkout: the user picks an artist and one of the artist's CDs that is not lent,
// fills in the dates, the person and the telephone, and "Ok" stores the loan in Retirada and
// marks the CD as lent (its flag Retirada "S"). The loan being filled in is a new record of
// Retirada (PendingLoan), appended when the window shows and after each loan stored.
class TRetiradaForm : public common::ChildForm {
    Q_OBJECT
  public:
    static constexpr int kWidth = 328;
    static constexpr int kHeight = 263;

    explicit TRetiradaForm(QWidget* parent = nullptr);
    ~TRetiradaForm() override;

  protected:
    void FormShow() override;
    void FormClose() override;

  private:
    void DBLookupComboBox1Click();
    void BitBtn1Click();  // "Ok"
    void DBEdit1KeyPress(QChar& key);
    void DBEdit4KeyPress(QChar& key);
    void FormKeyPress(QChar& key);

    // Fills the title list with the available CDs of the artist the chooser shows, walking CD
    // on `walkIndex`.
    void fillTitles(const QString& walkIndex);

    std::unique_ptr<Ui::TRetiradaForm> ui;
    PendingLoan* pending_;
};
