#include "formprincipal.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>

#include "about/sobreform.h"
#include "backups/copiasform.h"
#include "common/childform.h"
#include "common/dialogs.h"
#include "common/errorreport.h"
#include "common/today.h"
#include "data/barraform2.h"
#include "data/catalogue.h"
#include "data/datamodule.h"
#include "data/indexaform.h"
#include "find/localizarform.h"
#include "loans/retiradaform.h"
#include "loans/retornoform.h"
#include "musicimport/importarmusicasform.h"
#include "musicimport/lercdform.h"
#include "overdue/atrasadosform.h"
#include "overdue/lateloans.h"
#include "platform/help/helpviewer.h"
#include "program.h"
#include "registers/artistaform.h"
#include "registers/cdform.h"
#include "reports/reportforms.h"
#include "search/pesquisaform.h"
#include "ui_formprincipal.h"
#include "windowarrangement.h"

TFormPrincipal* FormPrincipal = nullptr;

TFormPrincipal::TFormPrincipal(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TFormPrincipal>()) {
    ui->setupUi(this);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    bindControls();
    // A menu's own command carries the menu's name, as the items do.
    for (QMenu* menu : {Cadastro1, Relatrios1, Janelas1, Opers1, Ferramentas1})
        menu->menuAction()->setObjectName(menu->objectName());
    connectCommands();
    StatusBar1->addWidget(atrasados);
    // The sentence takes the rest of the line, never the count's room; a long one is cut at the
    // frame's edge and shown whole in its tool tip.
    StatusBar1->addWidget(mensagem, 1);
    atrasados->installEventFilter(this);
    // A checkout or a return writes the loans file in a handler; the count follows before the
    // program waits for the next input.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { updateLateCount(); });

    // Restored, the frame keeps its designed size (590 × 414), centred on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen));
}

TFormPrincipal::~TFormPrincipal() = default;

// The form's controls under the frame's own names, which the program and its tests use.
void TFormPrincipal::bindControls() {
    Panel1 = ui->Panel1;
    BitBtn1 = ui->BitBtn1;
    BitBtn2 = ui->BitBtn2;
    BitBtn3 = ui->BitBtn3;
    BitBtn4 = ui->BitBtn4;
    BitBtn10 = ui->BitBtn10;
    BitBtn7 = ui->BitBtn7;
    BitBtn8 = ui->BitBtn8;
    BitBtn9 = ui->BitBtn9;
    BitBtn6 = ui->BitBtn6;
    BitBtn11 = ui->BitBtn11;
    BitBtn5 = ui->BitBtn5;
    area_ = ui->ClientArea;

    MainMenu1 = ui->MainMenu1;
    Cadastro1 = ui->Cadastro1;
    Artista1 = ui->Artista1;
    CD1 = ui->CD1;
    N1 = ui->N1;
    Retirada1 = ui->Retirada1;
    Retorno1 = ui->Retorno1;
    N2 = ui->N2;
    Pesquisa1 = ui->Pesquisa1;
    Relatrios1 = ui->Relatrios1;
    CD2 = ui->CD2;
    Retirada2 = ui->Retirada2;
    Msica1 = ui->Msica1;
    Janelas1 = ui->Janelas1;
    Janela1 = ui->Janela1;
    LadoaLado1 = ui->LadoaLado1;
    LadoaLadoVertical1 = ui->LadoaLadoVertical1;
    Organizarcones1 = ui->Organizarcones1;
    Opers1 = ui->Opers1;
    Manuteno1 = ui->Manuteno1;
    Reinicializar1 = ui->Reinicializar1;
    Sobre1 = ui->Sobre1;
    Termina1 = ui->Termina1;
    Ferramentas1 = ui->Ferramentas1;
    Localizar1 = ui->Localizar1;
    Atrasados1 = ui->Atrasados1;
    ImportarMusicas1 = ui->ImportarMusicas1;
    LerCD1 = ui->LerCD1;
    Copias1 = ui->Copias1;
    Ajuda1 = ui->Ajuda1;
    StatusBar1 = ui->StatusBar1;
    atrasados = ui->atrasados;
    mensagem = ui->mensagem;
}

void TFormPrincipal::connectCommands() {
    using common::guarded;
    const auto both = [this](QAction* item, QToolButton* button,
                             void (TFormPrincipal::*handler)()) {
        if (item)
            connect(item, &QAction::triggered, this,
                    guarded([this, handler](bool) { (this->*handler)(); }));
        if (button)
            connect(button, &QToolButton::clicked, this,
                    guarded([this, handler](bool) { (this->*handler)(); }));
    };
    both(Artista1, BitBtn1, &TFormPrincipal::Artista1Click);
    both(CD1, BitBtn2, &TFormPrincipal::CD1Click);
    both(Retirada1, BitBtn3, &TFormPrincipal::Retirada1Click);
    both(Retorno1, BitBtn4, &TFormPrincipal::Retorno1Click);
    both(Pesquisa1, BitBtn10, &TFormPrincipal::Pesquisa1Click);
    both(CD2, BitBtn7, &TFormPrincipal::CD2Click);
    both(Retirada2, BitBtn8, &TFormPrincipal::Retirada2Click);
    both(Msica1, BitBtn9, &TFormPrincipal::Msica1Click);
    both(Janela1, nullptr, &TFormPrincipal::Janela1Click);
    both(LadoaLado1, nullptr, &TFormPrincipal::LadoaLado1Click);
    both(LadoaLadoVertical1, nullptr, &TFormPrincipal::LadoaLadoVertical1Click);
    both(Organizarcones1, nullptr, &TFormPrincipal::Organizarcones1Click);
    both(Manuteno1, nullptr, &TFormPrincipal::Manuteno1Click);
    both(Reinicializar1, nullptr, &TFormPrincipal::Reinicializar1Click);
    both(Sobre1, BitBtn11, &TFormPrincipal::Sobre1Click);
    both(Termina1, BitBtn5, &TFormPrincipal::Termina1Click);
    both(Localizar1, nullptr, &TFormPrincipal::Localizar1Click);
    both(Atrasados1, nullptr, &TFormPrincipal::Atrasados1Click);
    both(ImportarMusicas1, nullptr, &TFormPrincipal::ImportarMusicas1Click);
    both(LerCD1, nullptr, &TFormPrincipal::LerCD1Click);
    both(Copias1, nullptr, &TFormPrincipal::Copias1Click);
    both(Ajuda1, BitBtn6, &TFormPrincipal::Ajuda1Click);
}

// Opens a function's window as a child of the frame; its command stays disabled while it is open.
template <class Form>
Form* TFormPrincipal::openCommand(QToolButton* button, QAction* item) {
    auto* form = new Form;
    form->setCommand(button, item);
    common::openChild(area_, form, QSize(Form::kWidth, Form::kHeight), true);
    item->setEnabled(false);
    if (button) button->setEnabled(false);
    return form;
}

template <class Form>
Form* TFormPrincipal::openWindow() const {
    for (QMdiSubWindow* window : area_->subWindowList())
        if (auto* form = qobject_cast<Form*>(common::formOf(window))) return form;
    return nullptr;
}

// Also the tool-bar button BitBtn1.
void TFormPrincipal::Artista1Click() { openCommand<TArtistaForm>(BitBtn1, Artista1); }

// Also the tool-bar button BitBtn2.
void TFormPrincipal::CD1Click() { openCommand<TCDForm>(BitBtn2, CD1); }

// Also the tool-bar button BitBtn3.
void TFormPrincipal::Retirada1Click() { openCommand<TRetiradaForm>(BitBtn3, Retirada1); }

// Also the tool-bar button BitBtn4.
void TFormPrincipal::Retorno1Click() { openCommand<TRetornoform>(BitBtn4, Retorno1); }

// Also the tool-bar button BitBtn10.
void TFormPrincipal::Pesquisa1Click() { openCommand<TPesquisaform>(BitBtn10, Pesquisa1); }

// The listings: each asks its report for the preview. Also the tool-bar buttons BitBtn7, BitBtn8
// and BitBtn9.
void TFormPrincipal::CD2Click() { R_CDForm->QuickReport1->Preview(); }
void TFormPrincipal::Retirada2Click() { R_RetiradaForm->QuickReport1->Preview(); }
void TFormPrincipal::Msica1Click() { R_musicaform->QuickReport1->Preview(); }

void TFormPrincipal::Janela1Click() { arrangement::cascade(area_); }

void TFormPrincipal::LadoaLado1Click() { arrangement::tile(area_, true); }

void TFormPrincipal::LadoaLadoVertical1Click() { arrangement::tile(area_, false); }

void TFormPrincipal::Organizarcones1Click() { arrangement::arrangeIcons(area_); }

void TFormPrincipal::Manuteno1Click() {
    Manuteno1->setEnabled(false);
    auto* form = new Tindexaform;
    form->setCommand(nullptr, Manuteno1);
    common::openChild(area_, form, QSize(Tindexaform::kWidth, Tindexaform::kHeight), false);
}

void TFormPrincipal::Reinicializar1Click() {
    if (!Confirma(QStringLiteral(
            "Esta rotina apaga todos os registros. TODOS OS DADOS SERÃO PERDIDOS. Confirma?")))
        return;
    Reinicializar1->setEnabled(false);
    auto* form = new Tbarraform2;
    form->setCommand(nullptr, Reinicializar1);
    form->setBackupShown([this](const QString& sentence) { say(sentence); });
    common::openChild(area_, form, QSize(Tbarraform2::kWidth, Tbarraform2::kHeight), false);
}

void TFormPrincipal::Sobre1Click() { openCommand<TSobreForm>(BitBtn11, Sobre1); }

void TFormPrincipal::destroyChildren() {
    // Destroyed without their close steps: nothing is enabled or settled.
    for (QMdiSubWindow* window : area_->subWindowList()) delete window;
}

void TFormPrincipal::Termina1Click() {
    destroyChildren();
    close();
    help::quit();
}

// The tools beyond the register: each opens its window by the same protocol, from its menu item
// alone (they have no tool-bar button).
void TFormPrincipal::Localizar1Click() {
    auto* form = openCommand<TLocalizarForm>(nullptr, Localizar1);
    form->setOpenCd([this](tables::Table::Bookmark record) { openCdAt(record); });
}

// The register is opened as its command opens it; the table CD moves once the register's
// set-up has put it on its first CD, and the bound controls follow it. A CD being edited or
// inserted in the register stays: the register itself does not move away from one.
void TFormPrincipal::openCdAt(tables::Table::Bookmark record) {
    const auto goToRecord = [record] {
        if (!DataModule1->CD->GotoBookmark(record))
            Mensagem(QStringLiteral("Este CD não está mais no cadastro."));
    };
    TCDForm* form = openWindow<TCDForm>();
    if (!form) {
        CD1Click();
        form = openWindow<TCDForm>();
    } else {
        QMdiSubWindow* window = form->subWindow();
        if (window->isMinimized()) window->showNormal();
        area_->setActiveSubWindow(window);
        const tables::TableState state = DataModule1->CD->State();
        if (state == tables::TableState::Edit || state == tables::TableState::Insert) {
            Mensagem(QStringLiteral("Grave ou cancele o CD em edição antes de ir a outro."));
            return;
        }
        form->showCdPage();
    }
    if (form->isSetUp())
        goToRecord();
    else
        connect(form, &TCDForm::setUpRun, this, common::guarded(goToRecord),
                Qt::SingleShotConnection);
}

void TFormPrincipal::Atrasados1Click() { openCommand<TAtrasadosForm>(nullptr, Atrasados1); }

void TFormPrincipal::ImportarMusicas1Click() {
    openCommand<TImportarMusicasForm>(nullptr, ImportarMusicas1);
}

void TFormPrincipal::LerCD1Click() { openCommand<TLerCDForm>(nullptr, LerCD1); }

// The window restores a backup while the program runs: the frame hands it its status line, the
// songs listing's own table object on the song file (which must let go of the file too), and
// what it reads again of the collection afterwards.
void TFormPrincipal::Copias1Click() {
    auto* form = openCommand<TCopiasForm>(nullptr, Copias1);
    restoresteps::FrameHooks hooks;
    hooks.say = [this](const QString& sentence) { say(sentence); };
    hooks.closeOwnTables = [] { R_musicaform->Table1->Close(); };
    hooks.openOwnTables = [] { common::runGuarded([] { R_musicaform->Table1->Open(); }); };
    hooks.collectionReplaced = [this] {
        countedGeneration_.reset();
        updateLateCount();
        rebuildWhenMissing();
    };
    form->setFrameHooks(std::move(hooks));
}

void TFormPrincipal::updateLateCount() {
    if (!DataModule1 || !DataModule1->Retirada->Active()) return;
    const std::uint64_t generation = DataModule1->Retirada->FileGeneration();
    const QDate today = common::today();
    if (countedGeneration_ == generation && countedOn_ == today) return;
    countedGeneration_ = generation;
    countedOn_ = today;
    int late = 0;
    try {
        late = lateloans::lateCount(today);
    } catch (const std::exception&) {
        // The status line is only a hint: a loans file that cannot be read is reported by the
        // windows that use it, not by a box each time the program waits.
    }
    if (late == 0)
        atrasados->clear();
    else if (late == 1)
        atrasados->setText(QStringLiteral("1 empréstimo atrasado"));
    else
        atrasados->setText(QStringLiteral("%1 empréstimos atrasados").arg(late));
}

void TFormPrincipal::say(const QString& sentence) {
    mensagem->setText(sentence);
    mensagem->setToolTip(sentence);
}

void TFormPrincipal::Ajuda1Click() { help::showContents(this, Program::helpFile()); }

void TFormPrincipal::FormShow() {
    updateLateCount();
    rebuildWhenMissing();
}

// The first index of the catalogue found missing opens the rebuild, which adds all fourteen. A
// table that could not be opened has been reported already and is left out.
void TFormPrincipal::rebuildWhenMissing() {
    const auto openRebuild = [this] {
        auto* form = new Tindexaform;
        form->setCommand(nullptr, Manuteno1);
        common::openChild(area_, form, QSize(Tindexaform::kWidth, Tindexaform::kHeight), false);
    };
    for (const catalogue::IndexEntry& index : catalogue::indexEntries()) {
        tables::Table* table = DataModule1 ? DataModule1->table(index.table) : nullptr;
        if (!table || !table->Active() || table->IndexPresent(index.name)) continue;
        return openRebuild();
    }
    // A search structure missing or not as this version makes it (a file of an older version)
    // is rebuilt by the same window.
    for (const catalogue::SearchEntry& search : catalogue::searchEntries()) {
        tables::Table* table = DataModule1 ? DataModule1->table(search.table) : nullptr;
        if (!table || !table->Active() || table->SearchPresent(search.fields)) continue;
        return openRebuild();
    }
}

void TFormPrincipal::FormClose() { help::quit(); }

void TFormPrincipal::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    common::runGuarded([this] { FormShow(); });
}

void TFormPrincipal::closeEvent(QCloseEvent* event) {
    common::runGuarded([this] { FormClose(); });
    event->accept();
}

// A click on the status line's count opens Empréstimos atrasados, as its menu item does, unless
// the window is open already (the item is disabled then).
bool TFormPrincipal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == atrasados && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        !atrasados->text().isEmpty() && Atrasados1->isEnabled()) {
        common::runGuarded([this] { Atrasados1Click(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
