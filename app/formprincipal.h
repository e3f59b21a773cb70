#pragma once

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/tables/table.h"

namespace common {
class ChildForm;
}

namespace Ui {
class TFormPrincipal;
}

// The main frame: a multiple-document window with its tool bar and menu. Every function opens
// as a child window inside it; the frame arranges them, opens the help, checks at start-up that
// the indexes are present, and ends the program.
class TFormPrincipal : public QMainWindow {
    Q_OBJECT
  public:
    explicit TFormPrincipal(QWidget* parent = nullptr);
    ~TFormPrincipal() override;

    QMdiArea* mdiArea() const { return area_; }

    // The command table.
    void Artista1Click();
    void CD1Click();
    void Retirada1Click();
    void Retorno1Click();
    void Pesquisa1Click();
    void CD2Click();
    void Retirada2Click();
    void Msica1Click();
    void Janela1Click();
    void LadoaLado1Click();
    void LadoaLadoVertical1Click();
    void Organizarcones1Click();
    void Manuteno1Click();
    void Reinicializar1Click();
    void Sobre1Click();
    void Termina1Click();
    void Localizar1Click();
    void Atrasados1Click();
    void ImportarMusicas1Click();
    void LerCD1Click();
    void Copias1Click();
    void Ajuda1Click();

    // The controls of the form (formprincipal.ui), by their names.
    QWidget* Panel1;
    QToolButton* BitBtn1;
    QToolButton* BitBtn2;
    QToolButton* BitBtn3;
    QToolButton* BitBtn4;
    QToolButton* BitBtn10;
    QToolButton* BitBtn7;
    QToolButton* BitBtn8;
    QToolButton* BitBtn9;
    QToolButton* BitBtn6;
    QToolButton* BitBtn11;
    QToolButton* BitBtn5;

    QMenuBar* MainMenu1;
    QMenu* Cadastro1;
    QAction* Artista1;
    QAction* CD1;
    QAction* N1;
    QAction* Retirada1;
    QAction* Retorno1;
    QAction* N2;
    QAction* Pesquisa1;
    QMenu* Relatrios1;
    QAction* CD2;
    QAction* Retirada2;
    QAction* Msica1;
    QMenu* Janelas1;
    QAction* Janela1;
    QAction* LadoaLado1;
    QAction* LadoaLadoVertical1;
    QAction* Organizarcones1;
    QMenu* Opers1;
    QAction* Manuteno1;
    QAction* Reinicializar1;
    QAction* Sobre1;
    QAction* Termina1;
    QMenu* Ferramentas1;
    QAction* Localizar1;
    QAction* Atrasados1;
    QAction* ImportarMusicas1;
    QAction* LerCD1;
    QAction* Copias1;
    QAction* Ajuda1;
    QStatusBar* StatusBar1;
    QLabel* atrasados;  // "N empréstimos atrasados"; a click opens Empréstimos atrasados
    QLabel* mensagem;   // what a window of the frame has just done, beside the count

    // Says a sentence on the status line, beside the count of late loans, which stays: what a
    // maintenance or backup window has just done ("Cópia de segurança feita em …").
    void say(const QString& sentence);

  protected:
    void FormShow();
    void FormClose();
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void bindControls();
    void connectCommands();
    template <class Form>
    Form* openCommand(QToolButton* button, QAction* item);
    // The open window of the form class Form, or null.
    template <class Form>
    Form* openWindow() const;
    // Shows the CD register on the CD `record`, opening it first if it is closed.
    void openCdAt(tables::Table::Bookmark record);
    void destroyChildren();
    // Opens the index rebuild when an index or search structure of an open table is missing, as
    // at start-up.
    void rebuildWhenMissing();
    // Counts the late loans again for the status line when the loans file was written since the
    // last count, or the day changed; run whenever the event loop is about to wait.
    void updateLateCount();

    std::unique_ptr<Ui::TFormPrincipal> ui;
    QMdiArea* area_;
    bool shown_ = false;
    std::optional<std::uint64_t> countedGeneration_;
    QDate countedOn_;
};

extern TFormPrincipal* FormPrincipal;
