#pragma once

#include <QElapsedTimer>
#include <QProgressBar>

#include "common/childform.h"

// The rhythm the two maintenance windows share: work that starts once the window has been shown
// and painted with its empty bar, holding the event loop until it ends, the bar advancing as it
// goes. Each window's controls (a label over the bar, "0%" and "100%" under its ends) are in its
// own Designer form, which hands the bar over with setBar().
class MaintenanceWindow : public common::ChildForm {
    Q_OBJECT
  public:
    static constexpr int kWidth = 284;
    static constexpr int kHeight = 65;

    // How many times the bar has advanced since the work began.
    int steps() const { return steps_; }

  protected:
    explicit MaintenanceWindow(QWidget* parent);

    // The bar the work advances.
    void setBar(QProgressBar* bar) { bar_ = bar; }

    // The work; it runs once, after the first paint.
    virtual void FormPaint() = 0;

    void startBar(int maximum);
    // The bar advances by one; it is redrawn at most about 60 times a second.
    void stepBar();

    void paintEvent(QPaintEvent* event) override;

  private:
    void redrawBar();

    QProgressBar* bar_ = nullptr;
    bool started_ = false;
    int steps_ = 0;
    QElapsedTimer sinceRedraw_;
};
