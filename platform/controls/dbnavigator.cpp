/*
 * Builds a row of four tool buttons with drawn arrow icons, each wired to one move of the bound
 * open table. After each click, and when the source or the table's state changes, showButtons()
 * sets which buttons are enabled. First and Prior are enabled unless the table is at Bof, and Next
 * and Last unless it is at Eof. All four are disabled when the table is closed, its source
 * disabled, or the table empty. The navigator filters each button's events, so a stale display is
 * redisplayed before a button is painted or clicked.
 */
#include "dbnavigator.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "errorhook.h"
#include "platform/tables/table.h"

namespace controls {

namespace {

// A triangle pointing left or right, with a bar in front of it for first and last.
QIcon arrowIcon(bool pointsLeft, bool withBar, const QColor& color) {
    constexpr int size = 16;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Pointing left, the tip sits at x 4 and the base at x 11. Pointing right, the tip is at 12
    // and the base at 5. The triangle spans y 3 to 13 around its tip at 8.
    const qreal tip = pointsLeft ? 4 : 12;
    const qreal base = pointsLeft ? 11 : 5;
    QPainterPath triangle;
    triangle.moveTo(tip, 8);
    triangle.lineTo(base, 3);
    triangle.lineTo(base, 13);
    triangle.closeSubpath();
    painter.drawPath(triangle);
    // The 2-pixel bar lies just beyond the tip: x 2 to 4 for First, x 12 to 14 for Last.
    if (withBar) painter.drawRect(QRectF(pointsLeft ? 2 : 12, 3, 2, 10));
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    first_ = addButton(Arrow::First, QStringLiteral("First"), QStringLiteral("Primeiro"),
                       [](tables::Table& table) { table.First(); });
    prior_ = addButton(Arrow::Prior, QStringLiteral("Prior"), QStringLiteral("Anterior"),
                       [](tables::Table& table) { table.Prior(); });
    next_ = addButton(Arrow::Next, QStringLiteral("Next"), QStringLiteral("Próximo"),
                      [](tables::Table& table) { table.Next(); });
    last_ = addButton(Arrow::Last, QStringLiteral("Last"), QStringLiteral("Último"),
                      [](tables::Table& table) { table.Last(); });
    // With no source bound yet, openTable() gives nullptr, so all four buttons start disabled.
    updateButtons();
}

QToolButton* DBNavigator::addButton(Arrow arrow, const QString& name, const QString& toolTip,
                                    std::function<void(tables::Table&)> move) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setAutoRaise(false);
    const bool pointsLeft = arrow == Arrow::First || arrow == Arrow::Prior;
    const bool withBar = arrow == Arrow::First || arrow == Arrow::Last;
    // The icon is drawn once, in the button text color the palette has at construction.
    button->setIcon(arrowIcon(pointsLeft, withBar, palette().color(QPalette::ButtonText)));
    layout()->addWidget(button);
    button->installEventFilter(this);
    connect(button, &QToolButton::clicked, this, [this, move = std::move(move)] {
        // With no open table a click only refreshes the buttons. A failed move is reported, and
        // the buttons then show where the table stopped.
        if (tables::Table* table = binding_.openTable()) runReporting([&] { move(*table); });
        // The user pressed a button: its move is shown at once.
        updateButtons();
    });
    return button;
}

bool DBNavigator::event(QEvent* event) {
    beforeEvent(*event);
    return QWidget::event(event);
}

// A button pressed while a move is not yet shown acts on what it will show; a button painted
// then is painted as it will show.
bool DBNavigator::eventFilter(QObject* watched, QEvent* event) {
    beforeEvent(*event);
    return QWidget::eventFilter(watched, event);
}

void DBNavigator::setDataSource(tables::DataSource* source) {
    binding_.setDataSource(source);
    updateButtons();
}

void DBNavigator::updateButtons() {
    runReporting([this] { showButtons(); });
}

void DBNavigator::showButtons() {
    tables::Table* table = binding_.openTable();
    try {
        // An empty table counts as a closed one, so all four buttons are disabled. If IsEmpty
        // raises, the buttons are disabled before the failure goes on to the caller.
        if (table && table->IsEmpty()) table = nullptr;
    } catch (const std::exception&) {
        enableButtons(false, false);
        throw;
    }
    enableButtons(table && !table->Bof(), table && !table->Eof());
}

void DBNavigator::enableButtons(bool canGoBack, bool canGoOn) {
    first_->setEnabled(canGoBack);
    prior_->setEnabled(canGoBack);
    next_->setEnabled(canGoOn);
    last_->setEnabled(canGoOn);
    // Clears the stale mark, so a move already shown here is not redisplayed again at the next
    // rest.
    displayed();
}

}  // namespace controls
