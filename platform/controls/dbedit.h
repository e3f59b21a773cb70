#pragma once

#include <QLineEdit>

#include "displayatrest.h"
#include "editmask.h"
#include "fieldbinding.h"

namespace controls {

// A data-aware edit: shows its field in the current record under the field's edit mask, and
// writes what the user typed back into the field when the focus leaves it or the table settles
// or posts. Typing while the table is browsing starts editing only when the source's AutoEdit
// allows it; otherwise the key is refused. A move of the table is shown when the table comes to
// rest; a change of the field or of the table's state is shown at once.
class DBEdit : public QLineEdit, public DisplayAtRest {
    Q_OBJECT
  public:
    explicit DBEdit(QWidget* parent = nullptr);

    void setDataSource(tables::DataSource* source);
    tables::DataSource* DataSource() const { return binding_.dataSource(); }
    void setDataField(const QString& name);
    QString DataField() const { return binding_.fieldName(); }
    // nullptr when unbound or while the table is closed.
    tables::Field* field() const { return binding_.field(); }

    // The text as the mask shows it, a blank for each empty position ("12/03/  "); the plain
    // text when the field has no mask. Shows a move not yet shown first.
    QString maskedText();

    void dataSetChanged() override;
    void fieldChanged(tables::Field* field) override;
    void stateChanged() override;
    void updateData() override;

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void redisplay() override { display(); }
    void droppedTyping() override { setModified(false); }
    void display();
    QString textUnderMask() const;
    void applyFormat(const tables::Field* bound, const QString& value);
    bool startChange();
    void changedOutsideKeys();
    int missingPosition() const;
    void writeField();
    void keepFocus(int cursor);

    FieldBinding binding_{this};
    QString fieldMask_;
    EditMask mask_;
    QString appliedMask_;    // the Qt input mask in effect: none while disabled and empty
    QString shown_;          // the field's value as last displayed
    bool holdText_ = false;  // while starting an edit: the text on screen is the user's
    bool refocusPending_ = false;
};

}  // namespace controls
