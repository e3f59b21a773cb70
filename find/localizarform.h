#pragma once

#include <QTimer>
#include <functional>
#include <memory>

#include "common/childform.h"
#include "finder.h"

namespace Ui {
class TLocalizarForm;
}

class QMdiSubWindow;

// "Localizar": as the user types, lists every CD whose artist or title, or one of whose songs,
// contains the text, ignoring letter case and accents; Enter or a double click on a line asks
// the frame to open the CD register on that line's CD.
class TLocalizarForm : public common::ChildForm {
    Q_OBJECT
  public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 300;

    explicit TLocalizarForm(QWidget* parent = nullptr);
    ~TLocalizarForm() override;

    // Called with the bookmark of the CD on the line the user chose to open.
    void setOpenCd(std::function<void(tables::Table::Bookmark)> open);

  protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Lists what the text in the box finds.
    void refresh();
    // Lists it again when a saved change may have made the list stale.
    void refreshIfStale();
    void showFound(const localizar::Found& found);
    // Says how many there are, or that they are still being counted.
    void showCount(int total, bool counting);
    // One part of the count, then the next when the events waiting have been handled.
    void countStep();
    // Opens the CD of the line, if it has one.
    void openLine(int row);

    std::unique_ptr<Ui::TLocalizarForm> ui;
    std::unique_ptr<localizar::Finder> finder_;
    std::vector<localizar::Line> lines_;
    std::function<void(tables::Table::Bookmark)> openCd_;
    QTimer counter_;
};
