#pragma once

#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "common/childform.h"
#include "musicimport/proposal.h"

namespace Ui {
class TImportarMusicasForm;
}

// "Importar músicas de arquivos": reads the tags of every music file and cue sheet below a
// folder, on a worker thread with progress and a way to cancel, proposes one CD per album, and
// imports the CDs the user ticks, as corrected in the grid.
class TImportarMusicasForm : public common::ChildForm {
    Q_OBJECT
  public:
    static constexpr int kWidth = 576;
    static constexpr int kHeight = 296;

    explicit TImportarMusicasForm(QWidget* parent = nullptr);
    ~TImportarMusicasForm() override;

    // Reads the folder as "Ler" does; the chooser and tests call it.
    void readFolder(const QString& folder);
    bool reading() const { return worker_ != nullptr; }
    // The readings of every such window whose thread has not ended yet, those a closed window
    // left behind included: a test waits for them.
    static int threadsRunning();
    // Called on the worker thread after each file read, with how many were read: a test stops
    // the reading at a chosen file with it.
    void setReadHook(std::function<void(int done)> hook) { readHook_ = std::move(hook); }

  protected:
    void FormShow() override;
    void FormClose() override;

  private:
    void EscolherClick();
    void LerClick();
    void CancelarClick();
    void ImportarClick();

    void progressed(int done, int total);
    void finished(const audio::FolderContents& contents);
    void showReading(bool on);
    void leaveReading();

    std::unique_ptr<Ui::TImportarMusicasForm> ui;
    std::vector<musicimport::CdProposal> cds_;
    QThread* worker_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::function<void(int)> readHook_;
};
