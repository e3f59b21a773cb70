#include "pendingloan.h"

#include "platform/tables/table.h"

PendingLoan::PendingLoan(tables::Table& loans, QObject* parent) : QObject(parent), loans_(loans) {
    source_.setObjectName(QStringLiteral("PendingLoanSource"));
    source_.SetDataSet(&loans_);
    source_.SetAutoEdit(true);
    source_.SetEnabled(false);
    source_.SetBeforeEdit([this] { hold(); });
    // Told before the controls bound later, so that they redisplay with the source as it is now.
    source_.addLink(this);
}

PendingLoan::~PendingLoan() { source_.removeLink(this); }

void PendingLoan::start() {
    loans_.Append();
    held_ = true;
    source_.SetEnabled(true);
}

void PendingLoan::hold() {
    if (!held_) start();
}

// Every way out of the insert state passes through another state: a new loan appended by
// anybody first settles the one before.
void PendingLoan::stateChanged() {
    if (!held_ || loans_.State() == tables::TableState::Insert) return;
    held_ = false;
    source_.SetEnabled(false);
    if (onLetGo_) onLetGo_();
}
