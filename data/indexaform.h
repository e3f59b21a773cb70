#pragma once

#include <memory>

#include "progresswindow.h"

namespace Ui {
class Tindexaform;
}

// The index rebuild window: creates the fourteen indexes of the catalogue on the four open
// tables, the bar advancing after each, then enables its menu item and closes itself. Its
// controls are in indexaform.ui.
class Tindexaform : public MaintenanceWindow {
    Q_OBJECT
  public:
    explicit Tindexaform(QWidget* parent = nullptr);
    ~Tindexaform() override;

  protected:
    void FormPaint() override;

  private:
    std::unique_ptr<Ui::Tindexaform> ui_;
};
