#pragma once

#include <QTimer>
#include <memory>
#include <vector>

#include "backups/backuplist.h"
#include "backups/restoresteps.h"
#include "common/childform.h"

namespace Ui {
class TCopiasForm;
}

// "Cópias de segurança": the backups of the collection, newest first, with the records each
// holds; a backup made now ("Fazer cópia agora"), the chosen one brought back ("Restaurar..."),
// and their folder opened in the desktop's file manager ("Abrir pasta").
class TCopiasForm : public common::ChildForm {
    Q_OBJECT
  public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 238;

    explicit TCopiasForm(QWidget* parent = nullptr);
    ~TCopiasForm() override;

    // What the window needs of the frame; handed over by the frame as it opens the window.
    void setFrameHooks(restoresteps::FrameHooks hooks);

  protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FazerCopiaClick();
    void RestaurarClick();
    void AbrirPastaClick();

    // Reads the backups again and lists them, the one named `chosen` selected (else the newest).
    // Their records are counted afterwards, one backup at each turn of the event loop, so that
    // the window answers at once however large the backups are.
    void readBackups(const QString& chosen = {});
    void countNext();
    void showCounts(int row);
    void selectionChanged();
    const backuplist::Backup* chosenBackup() const;
    // Says what was done: on the window's result line and on the frame's status line.
    void tell(const QString& sentence);

    std::unique_ptr<Ui::TCopiasForm> ui;
    std::vector<backuplist::Backup> backups_;
    QTimer counting_;
    restoresteps::FrameHooks hooks_;
};
