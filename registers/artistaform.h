#pragma once

#include <QChar>
#include <QString>
#include <memory>

#include "common/childform.h"

namespace Ui {
class TArtistaForm;
}

// The artist register: browses the artists in alphabetical order and inserts, renames and
// deletes them one at a time. CDs and songs name their artist by a copy of the name, so a
// rename carries the new name into both and a delete removes the artist's CDs and songs.
class TArtistaForm : public common::ChildForm {
    Q_OBJECT
  public:
    static constexpr int kWidth = 333;
    static constexpr int kHeight = 100;

    explicit TArtistaForm(QWidget* parent = nullptr);
    ~TArtistaForm() override;

  protected:
    void FormShow() override;
    void FormClose() override;

  private:
    // The window's states, mirrored by the state of the table Artista.
    enum class State { Browsing, Inserting, Editing };

    void BitBtn5Click();  // "Inserir"
    void BitBtn2Click();  // "Editar"
    void BitBtn7Click();  // "Gravar"
    void BitBtn1Click();  // "Cancela"
    void BitBtn6Click();  // "Apagar"
    void DBEdit1KeyPress(QWidget* sender, QChar& key);

    bool ArtistaPreenchido();
    void enterState(State state);
    void postKeepingTheEntry(State saving);
    void renameCascade(const QString& savedName);
    void deleteCascade();

    std::unique_ptr<Ui::TArtistaForm> ui;
    State state_ = State::Browsing;
    // The name as it stood when "Editar" was pressed, or of the artist "Apagar" deletes.
    QString ArtistaAnterior;
};
