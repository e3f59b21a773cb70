/*
 * Builds a stacked pair of arrow buttons that step a clamped integer position by plus or minus one
 * and write each new value into an optional buddy line edit. Both arrows route through step, which
 * sets the position and then emits clicked. setRange and setBuddy both rewrite the buddy's text,
 * so the edit always shows the clamped position after any of these calls.
 */
#include "updown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace controls {

UpDown::UpDown(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    up_->setObjectName(QStringLiteral("Up"));
    down_->setObjectName(QStringLiteral("Down"));
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    // What a screen reader says for the two arrows, which show no text.
    up_->setAccessibleName(QStringLiteral("Aumenta"));
    down_->setAccessibleName(QStringLiteral("Diminui"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* arrow : {up_, down_}) {
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The arrows take the focus from Tab but not from a mouse click.
        arrow->setFocusPolicy(Qt::TabFocus);
        layout->addWidget(arrow);
    }
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDown::setBuddy(QLineEdit* buddy) {
    buddy_ = buddy;
    if (buddy_) buddy_->setText(QString::number(position_));
}

void UpDown::setRange(int minimum, int maximum) {
    min_ = minimum;
    // A maximum below the minimum is raised to it: setRange(10, 5) gives the range 10 to 10.
    max_ = std::max(minimum, maximum);
    // Clamps the current position into the new range and rewrites the buddy.
    setPosition(position_);
}

void UpDown::setPosition(int position) {
    // For example, in the range 0 to 100, position 150 becomes 100 and −3 becomes 0.
    position_ = std::clamp(position, min_, max_);
    if (buddy_) buddy_->setText(QString::number(position_));
}

void UpDown::step(int by) {
    setPosition(position_ + by);
    // Only the arrows emit this; setPosition and setRange never do.
    emit clicked();
}

}  // namespace controls
