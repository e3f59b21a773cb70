/*
 * Opens the CD register through the main form's menu action, waits until it has set up, and then
 * inspects its bound controls. It counts their redisplays and checks what they show against the
 * data module's current CD fields. CdWindow's constructor opens the window and its destructor
 * closes it, so a figure holds one for the span of a walk. walkAllCds times moving a table from
 * its first row past its last, including one pass of the event loop afterwards.
 */
#include "boundwalk.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <chrono>
#include <stdexcept>

#include "app/formprincipal.h"
#include "bench/figures.h"
#include "data/datamodule.h"
#include "platform/controls/dbedit.h"
#include "platform/controls/dblookupcombobox.h"
#include "platform/controls/dbnavigator.h"
#include "registers/cdform.h"

namespace boundwalk {

namespace {

// Edits, lookup combos and navigators are gathered through their common redisplay-counting base;
// other widget types are not counted.
std::vector<controls::DisplayAtRest*> boundControlsOf(QWidget* form) {
    std::vector<controls::DisplayAtRest*> found;
    for (auto* edit : form->findChildren<controls::DBEdit*>()) found.push_back(edit);
    for (auto* combo : form->findChildren<controls::DBLookupComboBox*>()) found.push_back(combo);
    for (auto* navigator : form->findChildren<controls::DBNavigator*>()) found.push_back(navigator);
    return found;
}

}  // namespace

CdWindow::CdWindow() {
    // The action returns nothing useful, so the form is looked up under the MDI area instead.
    FormPrincipal->CD1->trigger();
    form_ = FormPrincipal->mdiArea()->findChild<TCDForm*>();
    if (!form_) throw std::runtime_error("CD opened no window");
    // Shown, painted, set up (its "Gravar" disabled) and its list of artists read: what a user
    // has before a walk. The time limit only guards against a hang.
    auto* gravar = form_->findChild<QAbstractButton*>(QStringLiteral("BitBtn7"));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // BitBtn7 being enabled is taken to mean set-up is not yet finished, and events are pumped
    // until it turns disabled.
    while (gravar->isEnabled()) {
        if (std::chrono::steady_clock::now() > giveUp)
            throw std::runtime_error("the CD window never set up");
        QCoreApplication::processEvents();
    }
    // A few more passes let work posted during set-up run before the caller starts timing.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

CdWindow::~CdWindow() {
    // QPointer turns null if the form was already deleted, in which case closing is skipped.
    if (form_ && form_->subWindow()) form_->subWindow()->close();
    // Flushes pending deleteLater calls, so the closed window is destroyed before the next figure
    // starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int CdWindow::redisplays() const {
    int total = 0;
    for (const controls::DisplayAtRest* control : boundControlsOf(form_))
        total += control->redisplays();
    return total;
}

int CdWindow::boundControls() const { return int(boundControlsOf(form_).size()); }

QStringList CdWindow::problems() const {
    QStringList problems;
    // Collects a line for each control whose text differs from the field value it should show.
    const auto expect = [&](const QString& what, const QString& shown, const QString& value) {
        if (shown != value)
            problems
                << QStringLiteral("%1 shows \"%2\", the CD has \"%3\"").arg(what, shown, value);
    };
    const auto edit = [this](const char* name) {
        return form_->findChild<controls::DBEdit*>(QLatin1String(name))->text();
    };
    expect(QStringLiteral("the title"), edit("DBEdit1"), DataModule1->CDTitulo->AsString());
    expect(QStringLiteral("the number"), edit("DBEdit5"), DataModule1->CDNumero->AsString());
    expect(QStringLiteral("the acquisition date"), edit("DBEdit2"),
           DataModule1->CDAquisicao->AsString());
    expect(QStringLiteral("the style"), edit("DBEdit4"), DataModule1->CDEstilo->AsString());
    expect(QStringLiteral("the lent flag"), edit("DBEdit3"), DataModule1->CDRetirada->AsString());
    expect(QStringLiteral("the artist"),
           form_->findChild<controls::DBLookupComboBox*>(QStringLiteral("DBLookupComboBox1"))
               ->currentText(),
           DataModule1->CDArtista->AsString());
    // The enabled states of First, Prior, Next and Last become a four-character string. The
    // expected 1100 means that, at the last row, only the backward buttons work.
    QString buttons;
    auto* navigator = form_->findChild<controls::DBNavigator*>(QStringLiteral("DBNavigator1"));
    for (const char* name : {"First", "Prior", "Next", "Last"})
        buttons += navigator->findChild<QAbstractButton*>(QLatin1String(name))->isEnabled()
                       ? QLatin1Char('1')
                       : QLatin1Char('0');
    expect(QStringLiteral("the navigator"), buttons, QStringLiteral("1100"));
    return problems;
}

// Rows are counted while stepping. processEvents runs inside the timed span, so redisplays
// triggered by the walk are included in the figure. visited may be null.
double walkAllCds(tables::Table& cd, int* visited) {
    int rows = 0;
    const figures::Clock::time_point start = figures::Clock::now();
    cd.First();
    while (!cd.Eof()) {
        ++rows;
        cd.Next();
    }
    QCoreApplication::processEvents();
    const double ms = figures::msSince(start);
    if (visited) *visited = rows;
    return ms;
}

}  // namespace boundwalk
