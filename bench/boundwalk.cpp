#include "boundwalk.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "bench/figures.h"
#include "common/childform.h"
#include "data/datamodule.h"
#include "platform/controls/dbedit.h"
#include "platform/controls/dblookupcombobox.h"
#include "platform/controls/dbnavigator.h"

namespace boundwalk {

CdWindow::CdWindow(QMdiArea* area) {
    auto* form = new common::ChildForm;
    form->setObjectName(QStringLiteral("BoundCdWindow"));
    titulo_ = new controls::DBEdit(form);
    titulo_->setGeometry(8, 8, 300, 21);
    titulo_->setDataSource(DataModule1->CDSource);
    titulo_->setDataField(QStringLiteral("titulo"));
    aquisicao_ = new controls::DBEdit(form);
    aquisicao_->setGeometry(8, 36, 80, 21);
    aquisicao_->setDataSource(DataModule1->CDSource);
    aquisicao_->setDataField(QStringLiteral("aquisicao"));
    artista_ = new controls::DBLookupComboBox(form);
    artista_->setGeometry(8, 64, 300, 21);
    artista_->setDataSource(DataModule1->CDSource);
    artista_->setDataField(QStringLiteral("artista"));
    artista_->setListSource(DataModule1->ArtistaSource);
    artista_->setListField(QStringLiteral("artista"));
    artista_->setKeyField(QStringLiteral("artista"));
    navigator_ = new controls::DBNavigator(form);
    navigator_->move(8, 92);
    navigator_->setDataSource(DataModule1->CDSource);
    sub_ = common::openChild(area, form, QSize(320, 124), true);
    // Shown, painted, its list of artists read: what a user would have before walking.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

CdWindow::~CdWindow() { delete sub_.data(); }

int CdWindow::redisplays() const {
    return titulo_->redisplays() + aquisicao_->redisplays() + artista_->redisplays() +
           navigator_->redisplays();
}

QStringList CdWindow::problems() const {
    QStringList problems;
    const auto expect = [&](const QString& what, const QString& shown, const QString& value) {
        if (shown != value)
            problems
                << QStringLiteral("%1 shows \"%2\", the CD has \"%3\"").arg(what, shown, value);
    };
    expect(QStringLiteral("the title"), titulo_->text(), DataModule1->CDTitulo->AsString());
    expect(QStringLiteral("the acquisition date"), aquisicao_->text(),
           DataModule1->CDAquisicao->AsString());
    expect(QStringLiteral("the artist"), artista_->currentText(),
           DataModule1->CDArtista->AsString());
    QString buttons;
    for (const char* name : {"First", "Prior", "Next", "Last"})
        buttons += navigator_->findChild<QAbstractButton*>(QLatin1String(name))->isEnabled()
                       ? QLatin1Char('1')
                       : QLatin1Char('0');
    expect(QStringLiteral("the navigator"), buttons, QStringLiteral("1100"));
    return problems;
}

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
