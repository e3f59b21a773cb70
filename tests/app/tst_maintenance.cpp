// The index rebuild and the reinitialise windows, from the menu.
#include <QProgressBar>

#include "appfixture.h"
#include "common/errorreport.h"
#include "data/barraform2.h"
#include "data/indexaform.h"
#include "support/collection.h"
#include "support/eventloop.h"

namespace {
// Opens the window by its menu item and waits until it has gone, recording each step of its bar.
template <class Form>
QList<int> runToTheEnd(QAction* item, int* maximum = nullptr) {
    item->trigger();
    auto* form = RunningProgram::child<Form>();
    // If the item opened no window of this type by the time trigger() returns, an empty list comes
    // back and nothing is waited for.
    if (!form) return {};
    auto* bar = form->template findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    QList<int> values;
    // Each value the bar takes is appended in order, so a bar that climbs one unit at a time to 14
    // yields 1 to 14.
    QObject::connect(bar, &QProgressBar::valueChanged, [&values](int v) { values << v; });
    // The QPointer turns null only when the form object is deleted, so the wait below ends on
    // destruction, not on a mere hide.
    QPointer<Form> watched = form;
    // Read on every step, so maximum ends as the bar's maximum at its last change; a null pointer
    // leaves the caller's value alone.
    QObject::connect(bar, &QProgressBar::valueChanged, [bar, maximum] {
        if (maximum) *maximum = bar->maximum();
    });
    // The outcome of the wait is not checked; whatever was recorded up to that point is returned.
    waitUntil([&] { return watched.isNull(); });
    return values;
}
}  // namespace

// Each test starts with its own collection folder and running program, then drives the index
// rebuild (Manuteno1) or the reinitialise (Reinicializar1) through its menu action.
class Maintenance : public QObject {
    Q_OBJECT
  private slots:
    void rebuildTakesFourteenEqualSteps();
    void rebuildPostsAChangePendingElsewhere();
    void rebuildStopsAtAClosedTable();
    void reinitialiseDeletesEverything();
    void reinitialiseWithNothingToDelete();
    void reinitialiseCancelled();
    void reinitialiseOnlySongs();
};

void Maintenance::rebuildTakesFourteenEqualSteps() {
    CollectionFolder folder;
    RunningProgram program;
    // The first start opens its own rebuild window; waiting for it to close keeps
    // child<Tindexaform>() from finding that one instead of the window this test opens.
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    int maximum = 0;
    const QList<int> steps = runToTheEnd<Tindexaform>(FormPrincipal->Manuteno1, &maximum);
    QCOMPARE(steps, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    QCOMPARE(maximum, 14);
    QVERIFY(FormPrincipal->Manuteno1->isEnabled());
    // A finished rebuild enables its item again and leaves no index missing.
    QVERIFY(!DataModule1->firstMissingIndex());
}

void Maintenance::rebuildPostsAChangePendingElsewhere() {
    CollectionFolder folder;
    RunningProgram program;
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    // Artista is left in edit with an unposted name; the rebuild must post it, so afterwards the
    // table is in Browse and its first record carries the new name.
    addRecord(DataModule1->Artista, {"artista"}, {"Antigo"});
    DataModule1->Artista->Edit();
    DataModule1->ArtistaArtista->SetAsString(QStringLiteral("Novo nome"));
    runToTheEnd<Tindexaform>(FormPrincipal->Manuteno1);
    QCOMPARE(DataModule1->Artista->State(), tables::TableState::Browse);
    DataModule1->Artista->First();
    QCOMPARE(DataModule1->ArtistaArtista->AsString(), QStringLiteral("Novo nome"));
}

void Maintenance::rebuildStopsAtAClosedTable() {
    CollectionFolder folder;
    RunningProgram program;
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    // With Musica closed the rebuild fails partway through, and the single box shown carries the
    // table layer's own message.
    DataModule1->Musica->Close();
    BoxAnswerer answerer;
    FormPrincipal->Manuteno1->trigger();
    QVERIFY(waitUntil([&] { return !answerer.seen().isEmpty(); }));
    QCOMPARE(answerer.texts(),
             QStringList{QStringLiteral("Cannot perform this operation on a closed dataset.")});
    auto* form = RunningProgram::child<Tindexaform>();
    QVERIFY(form);                                           // stays until the user closes it
    QCOMPARE(form->findChild<QProgressBar*>()->value(), 5);  // Artista and the four of CD
    QVERIFY(!FormPrincipal->Manuteno1->isEnabled());
    form->repaint();
    QVERIFY(loopCameRound());
    QCOMPARE(answerer.seen().size(), 1);  // a repaint does not start it again
    form->subWindow()->close();
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    // The item stays disabled even after the failed window is closed, unlike after a rebuild that
    // finishes.
    QVERIFY(!FormPrincipal->Manuteno1->isEnabled());
}

void Maintenance::reinitialiseDeletesEverything() {
    CollectionFolder folder;
    RunningProgram program;
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    // The counts below add up to 16: two artists, three CDs, one loan and ten songs. That total is
    // the maximum and the number of steps checked after the run.
    for (const char* name : {"Ana", "Bia"}) addRecord(DataModule1->Artista, {"artista"}, {name});
    for (const char* title : {"Um", "Dois", "Três"})
        addRecord(DataModule1->CD, {"artista", "titulo", "retirada"}, {"Ana", title, "N"});
    addRecord(DataModule1->Retirada, {"artista", "titulo", "data_retirada"},
              {"Ana", "Um", "01/02/03"});
    for (int i = 0; i < 10; ++i)
        addRecord(DataModule1->Musica, {"artista", "titulo", "musica"}, {"Ana", "Um", "Faixa"});
    // The reinitialise runs with CD ordered by ititulo rather than by whatever index it had
    // before.
    DataModule1->CD->SetIndexName(catalogue::index::ititulo);

    BoxAnswerer answerer;  // Confirma: Enter answers OK
    int maximum = 0;
    const QList<int> steps = runToTheEnd<Tbarraform2>(FormPrincipal->Reinicializar1, &maximum);
    QCOMPARE(answerer.seen().value(0).text,
             QStringLiteral(
                 "Esta rotina apaga todos os registros. TODOS OS DADOS SERÃO PERDIDOS. Confirma?"));
    QCOMPARE(maximum, 16);
    QCOMPARE(steps.size(), 16);
    QCOMPARE(steps.last(), 16);
    for (tables::Table* table :
         {DataModule1->Artista, DataModule1->CD, DataModule1->Retirada, DataModule1->Musica})
        QCOMPARE(table->RecordCount(), 0);
    QVERIFY(FormPrincipal->Reinicializar1->isEnabled());
    // The search structures are there again, empty, and keep the records written next.
    for (const catalogue::SearchEntry& search : catalogue::searchEntries())
        QVERIFY(DataModule1->searchPresent(search));
    // "tres" is searched for while the stored title is "Três", so a total of 1 after the new
    // record shows that the search matches the title without its accent.
    QCOMPARE(DataModule1->CD->FindText(QStringLiteral("tres"), 10).total, 0);
    QCOMPARE(DataModule1->Musica->FindText(QStringLiteral("faixa"), 10).total, 0);
    addRecord(DataModule1->CD, {"artista", "titulo", "retirada"}, {"Bia", "Três", "N"});
    QCOMPARE(DataModule1->CD->FindText(QStringLiteral("tres"), 10).total, 1);
}

void Maintenance::reinitialiseWithNothingToDelete() {
    CollectionFolder folder;
    RunningProgram program;
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    BoxAnswerer answerer;
    const QList<int> steps = runToTheEnd<Tbarraform2>(FormPrincipal->Reinicializar1);
    // Box 0 is the confirmation; box 1 is the notice that there is nothing to delete.
    QCOMPARE(answerer.texts().value(1),
             QStringLiteral("Não existem registros para serem apagados"));
    QCOMPARE(answerer.seen().value(1).caption, QStringLiteral("Sonorelo"));
    // The run records no steps, and the item is enabled again afterwards.
    QVERIFY(steps.isEmpty());
    QVERIFY(FormPrincipal->Reinicializar1->isEnabled());
}

void Maintenance::reinitialiseCancelled() {
    CollectionFolder folder;
    RunningProgram program;
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    addRecord(DataModule1->Artista, {"artista"}, {"Fica"});
    // Escape cancels the confirmation, so only that box is seen, no window opens and the one
    // artist remains.
    BoxAnswerer answerer(BoxAnswerer::pressKey(Qt::Key_Escape));
    FormPrincipal->Reinicializar1->trigger();
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(RunningProgram::children().isEmpty());
    QVERIFY(FormPrincipal->Reinicializar1->isEnabled());
    QCOMPARE(DataModule1->Artista->RecordCount(), 1);
}

void Maintenance::reinitialiseOnlySongs() {
    CollectionFolder folder;
    RunningProgram program;
    QVERIFY(waitUntil([] { return RunningProgram::children().isEmpty(); }));
    // Only songs hold records, so the bar's maximum is 7 rather than a fixed count of tables: the
    // steps follow the records there are.
    for (int i = 0; i < 7; ++i) addRecord(DataModule1->Musica, {"musica"}, {"x"});
    BoxAnswerer answerer;
    int maximum = 0;
    const QList<int> steps = runToTheEnd<Tbarraform2>(FormPrincipal->Reinicializar1, &maximum);
    QCOMPARE(maximum, 7);
    QCOMPARE(steps.size(), 7);
    QCOMPARE(DataModule1->Musica->RecordCount(), 0);
}

int main(int argc, char** argv) {
    // The application object is built before qExec runs any test function.
    common::Application app(argc, argv);
    Maintenance test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_maintenance.moc"
