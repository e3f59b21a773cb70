#pragma once

#include <QWidget>
#include <functional>

#include "displayatrest.h"
#include "fieldbinding.h"

class QToolButton;

namespace controls {

// A data navigator with the buttons first, prior, next and last (named "First", "Prior", "Next"
// and "Last"), moving the table of its data source. First and Prior are disabled at the
// beginning of the table, Next and Last at its end, all four while it is closed or empty. A move
// of the table by others is shown when the table comes to rest; its own moves, and a change of
// the table's state, at once.
class DBNavigator : public QWidget, public DisplayAtRest {
    Q_OBJECT
  public:
    explicit DBNavigator(QWidget* parent = nullptr);

    void setDataSource(tables::DataSource* source);
    tables::DataSource* DataSource() const { return binding_.dataSource(); }

    void stateChanged() override { updateButtons(); }

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Arrow { First, Prior, Next, Last };

    QToolButton* addButton(Arrow arrow, const QString& name, const QString& toolTip,
                           std::function<void(tables::Table&)> move);
    void redisplay() override { showButtons(); }
    // Enables the buttons as the table stands; a failure of the table leaves the four disabled
    // and is reported.
    void updateButtons();
    // The same, the failure raised to the caller.
    void showButtons();
    void enableButtons(bool canGoBack, bool canGoOn);

    FieldBinding binding_{this};
    QToolButton* first_;
    QToolButton* prior_;
    QToolButton* next_;
    QToolButton* last_;
};

}  // namespace controls
