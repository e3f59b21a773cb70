#pragma once

#include <QChar>
#include <QPointer>
#include <QString>
#include <memory>

#include "common/childform.h"

namespace Ui {
class TCDForm;
}

// The CD register: a page "CD" on which the user browses, inserts, edits and deletes the CDs of
// the table CD, and a page "Músicas" that lists, adds and deletes the songs of the current CD.
// Saving an edited CD carries its title into its songs (the song-title cascade).
class TCDForm : public common::ChildForm {
    Q_OBJECT
  public:
    static constexpr int kWidth = 457;
    static constexpr int kHeight = 227;

    explicit TCDForm(QWidget* parent = nullptr);
    ~TCDForm() override;

    // Whether the set-up of this opening has run.
    bool isSetUp() const { return setUpRan_; }
    // Shows the page "CD", whose controls follow the table CD (the page "Músicas" lists the
    // songs of the CD it was entered on).
    void showCdPage();

  signals:
    // The set-up of an opening has run (after the first paint): the table CD stands on its
    // first CD by title, where another command may now move it.
    void setUpRun();

  protected:
    void FormClose() override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void bindControls();
    void connectHandlers();

    // The page "CD" (cdform.cpp).
    void FormPaint();
    void PageControl1Change(int index);
    void BitBtn5Click();  // "Inserir"
    void BitBtn2Click();  // "Editar"
    void BitBtn7Click();  // "Gravar"
    void BitBtn1Click();  // "Cancela"
    void BitBtn6Click();  // "Apagar"
    void DBEdit1KeyPress(QChar& key);
    void DBEdit5KeyPress(QChar& key);
    void DBEdit2KeyPress(QChar& key);
    void DBLookupComboBox1KeyPress(QChar& key);
    void DBEdit4KeyPress(QChar& key);
    bool CDPreenchido();
    void showStillPending(bool noted);
    void songTitleCascade(const QString& savedTitle);
    void storePendingCD();
    void enable(std::initializer_list<QWidget*> controls, bool on);

    // The page "Músicas" (cdform_musicas.cpp).
    void focusChanged(QWidget* old, QWidget* now);
    void fillSongList();
    void TabSheet2Enter();
    void t_musicaKeyPress(QChar& key);
    void BitBtn8Click();  // "Inserir"
    void BitBtn3Click();  // "Apagar"
    void RadioButton1Click();
    void RadioButton2Click();
    bool findListedSong(const QString& song);
    void addSongLine(const QString& song);
    void sortSongLines();
    void focusSongField();

    std::unique_ptr<Ui::TCDForm> ui;

    // The CD's artist and title as they stood when "Editar" began the edit being saved.
    QString ArtistaAnteriorCD;
    QString TituloAnteriorCD;
    bool editNoted_ = false;  // the two values above belong to the edit in progress

    bool setUpDone_ = false;
    bool setUpRan_ = false;
    bool alphabetical_ = false;    // "Alfabética": the list keeps its lines sorted
    QPointer<QWidget> lastFocus_;  // the control of this window that had the focus last
};
