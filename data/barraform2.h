#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "progresswindow.h"

namespace Ui {
class Tbarraform2;
}

// The reinitialise window: copies the four table files into a new backup beside them, then
// deletes every record of the four tables one by one, the bar advancing after each deletion,
// then enables its menu item and closes itself. When the copy fails nothing is deleted and the
// user is told why; when it is made, the frame is told where it went. Its controls are in
// barraform2.ui.
class Tbarraform2 : public MaintenanceWindow {
    Q_OBJECT
  public:
    explicit Tbarraform2(QWidget* parent = nullptr);
    ~Tbarraform2() override;

    // Where the window says where the backup went: the frame's status line, which the frame
    // hands over when it opens the window, as it hands over the menu item.
    void setBackupShown(std::function<void(const QString& sentence)> show);

  protected:
    void FormPaint() override;

  private:
    // The backup of the four files; false, after telling the user why, when it was not made.
    bool backUp();

    std::unique_ptr<Ui::Tbarraform2> ui_;
    std::function<void(const QString&)> showBackup_;
};
