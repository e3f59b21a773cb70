#pragma once

#include <memory>

#include "progresswindow.h"

namespace Ui {
class Tbarraform2;
}

// The reinitialise window: deletes every record of the four tables one by one, the bar
// advancing after each deletion, then enables its menu item and closes itself. Its controls are
// in barraform2.ui.
class Tbarraform2 : public MaintenanceWindow {
    Q_OBJECT
public:
    explicit Tbarraform2(QWidget* parent = nullptr);
    ~Tbarraform2() override;

protected:
    void FormPaint() override;

private:
    std::unique_ptr<Ui::Tbarraform2> ui_;
};
