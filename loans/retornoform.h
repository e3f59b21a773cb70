#pragma once

#include <memory>

#include "common/childform.h"

namespace Ui {
class TRetornoform;
}

// The loan return: shows the loans of Retirada one at a time, read-only, with a navigator; "Ok"
// ends the loan on show, deleting it and setting its CD's flag Retirada back to "N".
class TRetornoform : public common::ChildForm {
    Q_OBJECT
  public:
    static constexpr int kWidth = 263;
    static constexpr int kHeight = 207;

    explicit TRetornoform(QWidget* parent = nullptr);
    ~TRetornoform() override;

  protected:
    void FormShow() override;
    void FormClose() override;

  private:
    void BitBtn1Click();  // "Ok"

    std::unique_ptr<Ui::TRetornoform> ui;
};
