#pragma once

#include <memory>

#include "common/childform.h"

namespace Ui {
class TSobreForm;
}

// The About window: the product's name, its version and the credits, as sobreform.ui lays
// them out.
class TSobreForm : public common::ChildForm {
    Q_OBJECT
  public:
    static constexpr int kWidth = 298;
    static constexpr int kHeight = 191;

    explicit TSobreForm(QWidget* parent = nullptr);
    ~TSobreForm() override;

  protected:
    void FormClose() override;

  private:
    std::unique_ptr<Ui::TSobreForm> ui_;
};
