#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace controls {

// Up and down arrows (buttons named "Up" and "Down") that move a position by one within a range,
// without wrapping, and show it in a buddy edit. A click on an arrow emits clicked() whether or
// not the position moved; typing into the buddy changes nothing by itself.
class UpDown : public QWidget {
    Q_OBJECT
  public:
    explicit UpDown(QWidget* parent = nullptr);

    void setBuddy(QLineEdit* buddy);
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    void setRange(int minimum, int maximum);
    int position() const { return position_; }
    void setPosition(int position);

  signals:
    void clicked();

  private:
    void step(int by);

    QToolButton* up_;
    QToolButton* down_;
    QLineEdit* buddy_ = nullptr;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

}  // namespace controls
