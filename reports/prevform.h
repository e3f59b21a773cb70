#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TPrevForm;
}

namespace reporting {
class ReportPrinter;
}

// The report preview window: one page of a generated listing at a time, with the page and the
// zoom to choose, the page fitted to the window or to its width, printing every page, saving
// them as a PDF file, and closing. Created once, hidden; shown modally for each listing.
class TPrevForm : public QDialog {
    Q_OBJECT
  public:
    explicit TPrevForm(QWidget* parent = nullptr);
    ~TPrevForm() override;

    // Shows the pages, maximised and modal, and returns when the window has been closed.
    void showPages(reporting::ReportPrinter& pages);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormShow();
    void SpinEdit2Change(int value);
    void UpDown1Click();
    void BitBtn1Click();  // "Imprime"
    void BitBtn2Click();  // "Termina"
    void BitBtn3Click();  // fit the page
    void BitBtn4Click();  // fit the width
    void BitBtn5Click();  // save as PDF
    void showZoom(int zoom);
    void goToTypedPage();

    std::unique_ptr<Ui::TPrevForm> ui;
    reporting::ReportPrinter* pages_ = nullptr;
};

extern TPrevForm* PrevForm;
