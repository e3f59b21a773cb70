#include "progresswindow.h"

#include <QTimer>

#include "common/errorreport.h"

MaintenanceWindow::MaintenanceWindow(QWidget* parent) : common::ChildForm(parent) {}

void MaintenanceWindow::paintEvent(QPaintEvent* event) {
    common::ChildForm::paintEvent(event);
    if (started_) return;
    started_ = true;
    // Right after this paint has reached the screen, not inside it: the bar's own redraws
    // during the work would otherwise nest in this one.
    QTimer::singleShot(0, this, [this] {
        try {
            FormPaint();
        } catch (const std::exception& error) {
            // The bar shows how far the work got before the error is reported.
            redrawBar();
            common::showError(error);
        }
    });
}

void MaintenanceWindow::startBar(int maximum) {
    bar_->setMinimum(0);
    bar_->setMaximum(maximum);
    steps_ = 0;
    // The bar repaints only when told below, however often its value changes.
    bar_->setUpdatesEnabled(false);
    sinceRedraw_.start();
}

void MaintenanceWindow::stepBar() {
    bar_->setValue(bar_->value() + 1);
    ++steps_;
    if (sinceRedraw_.elapsed() >= 16 || bar_->value() == bar_->maximum()) redrawBar();
}

void MaintenanceWindow::redrawBar() {
    bar_->setUpdatesEnabled(true);
    bar_->repaint();
    bar_->setUpdatesEnabled(false);
    sinceRedraw_.restart();
}
