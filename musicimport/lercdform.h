#pragma once

#include <QThread>
#include <memory>
#include <vector>

#include "common/childform.h"
#include "musicimport/proposal.h"
#include "platform/disc/discreader.h"
#include "platform/disc/musicbrainz.h"

namespace Ui {
class TLerCDForm;
}

// "Ler CD": reads the disc in the drive (on a worker thread: a drive may take seconds to spin
// up) and proposes its CD from the disc's CD-Text; a disc without it is looked up on
// MusicBrainz by its disc id, and the user picks among the releases found. The CD is then
// imported as from music files.
class TLerCDForm : public common::ChildForm {
    Q_OBJECT
  public:
    static constexpr int kWidth = 576;
    static constexpr int kHeight = 296;

    explicit TLerCDForm(QWidget* parent = nullptr);
    ~TLerCDForm() override;

    bool busy() const;
    // The disc readings of every such window whose thread has not ended yet, those a closed
    // window left behind included: a test waits for them.
    static int threadsRunning();

  protected:
    void FormShow() override;
    void FormClose() override;

  private:
    void LerDiscoClick();
    void ImportarClick();

    void discRead(const disc::DiscReading& reading);
    void releasesFound(const std::vector<disc::Release>& releases);
    void lookupFailed(const QString& sentence);
    void releaseChosen(int row);
    void propose(const musicimport::CdProposal& cd);
    void tell(const QString& sentence, bool box);
    void setBusy(bool on);

    std::unique_ptr<Ui::TLerCDForm> ui;
    disc::MusicBrainzLookup* lookup_;
    QThread* worker_ = nullptr;
    disc::DiscContents disc_;
    std::vector<disc::Release> releases_;
    std::vector<musicimport::CdProposal> cds_;
};
