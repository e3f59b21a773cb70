#pragma once

#include <QObject>
#include <functional>

#include "platform/tables/datasource.h"

namespace tables {
class Table;
}

// The loan being filled in at the checkout: a new record of the loans table, in its insert state,
// shown and edited through a data source of the window's own. Other windows share the table: one
// that moves it or changes its index makes it leave the insert state, which stores the loan if it
// was changed and drops it if not. From then on the source shows no record and takes no change,
// and the user's next change in the window starts a new blank loan first; so the window never
// shows, edits or posts a loan that is stored.
class PendingLoan : public QObject, private tables::DataLink {
  public:
    PendingLoan(tables::Table& loans, QObject* parent);
    ~PendingLoan() override;

    // What the window's controls are bound to.
    tables::DataSource* source() { return &source_; }

    // Appends a new blank loan: the window's own from now on.
    void start();
    // Whether the table is still inserting the loan start() appended.
    bool held() const { return held_; }
    // start(), unless the window's loan is still held.
    void hold();

    // Called once each time the window's loan is let go by any means: posted, cancelled, or
    // stored or dropped by another window's use of the table.
    void setOnLetGo(std::function<void()> handler) { onLetGo_ = std::move(handler); }

  private:
    void stateChanged() override;

    tables::Table& loans_;
    tables::DataSource source_;
    bool held_ = false;
    std::function<void()> onLetGo_;
};
