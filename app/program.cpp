#include "program.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "common/errorreport.h"
#include "data/datamodule.h"
#include "formprincipal.h"
#include "platform/controls/contrast.h"
#include "platform/controls/errorhook.h"
#include "platform/help/helpviewer.h"
#include "platform/reporting/report.h"
#include "platform/tables/commitscheduler.h"
#include "platform/tables/sharedfile.h"
#include "platform/tables/tableerror.h"
#include "reports/prevform.h"
#include "reports/reportforms.h"
#include "resources/icons.h"

namespace Program {

namespace {
QString& helpFileName() {
    static QString name;
    return name;
}

void installOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    initIcons();
    // Disabled fields (the return window shows a loan in them) stay readable.
    QApplication::setPalette(controls::withReadableDisabledText(QApplication::palette()));
    // The forms name the classic sans-serif screen font; this machine's nearest is Liberation.
    reporting::substituteClassicFonts();
    // The standard buttons (OK, Cancelar) in Portuguese.
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    controls::setErrorHandler([](const std::exception& error) { common::showError(error); });
    tables::commitscheduler::setErrorHandler(
        [](const tables::TableError& error) { common::showError(error); });
}
}  // namespace

const QString& helpFile() { return helpFileName(); }

void initialize() {
    QCoreApplication::setOrganizationName(QStringLiteral("Sonorelo"));
    QCoreApplication::setApplicationName(QStringLiteral("Sonorelo"));
    helpFileName() = QStringLiteral("sonor95.hlp");
    installOnce();

    FormPrincipal = new TFormPrincipal;
    DataModule1 = new TDataModule1;
    common::runGuarded([] { DataModule1->DataModuleCreate(); });
    // The listings and the preview window, hidden until a listing is asked for.
    R_RetiradaForm = new TR_RetiradaForm;
    R_musicaform = new TR_musicaform;
    PrevForm = new TPrevForm;
    R_CDForm = new TR_CDForm;
}

void showMainForm() { FormPrincipal->showMaximized(); }

int run() {
    const int code = QApplication::exec();
    // The end of the program destroys the forms and closes the tables, so that the files are
    // left whole, their logs merged.
    shutdown();
    return code;
}

void shutdown() {
    if (!FormPrincipal && !DataModule1) return;
    // What was posted is committed before anything is destroyed, so that a failure is shown
    // while the program can still show it; a change still pending is lost.
    common::runGuarded([] { tables::commitAll(); });
    help::quit();
    delete R_CDForm;
    R_CDForm = nullptr;
    delete PrevForm;
    PrevForm = nullptr;
    delete R_musicaform;
    R_musicaform = nullptr;
    delete R_RetiradaForm;
    R_RetiradaForm = nullptr;
    reporting::setPreviewHook({});
    delete FormPrincipal;
    FormPrincipal = nullptr;
    delete DataModule1;
    DataModule1 = nullptr;
}

}  // namespace Program
