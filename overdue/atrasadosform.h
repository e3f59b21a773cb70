#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/childform.h"
#include "overdue/lateloans.h"

namespace Ui {
class TAtrasadosForm;
}

// "Empréstimos atrasados": the loans past their return date, then those due within a week, most
// late first, with a reminder for the selected loan's person, sent through WhatsApp ("Lembrar")
// or copied to be sent some other way ("Copiar lembrete").
class TAtrasadosForm : public common::ChildForm {
    Q_OBJECT
  public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 222;

    explicit TAtrasadosForm(QWidget* parent = nullptr);
    ~TAtrasadosForm() override;

  protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void LembrarClick();
    void CopiarClick();

    // Reads the loans again and fills the list, the first line selected.
    void readLoans();
    // Reads them again when the loans file was written since they were read, or the day changed.
    void readLoansIfStale();
    void selectionChanged();
    const lateloans::Loan* selectedLoan() const;

    std::unique_ptr<Ui::TAtrasadosForm> ui;
    std::vector<lateloans::Loan> loans_;
    std::uint64_t generation_ = 0;
    QDate readOn_;
    QString lembrarTip_;  // the design's tool tip, for when no line is selected
};
