// The help viewer: finding the help file, showing its contents, its links and pictures, one
// viewer at a time, quitting, and the warning when the file is nowhere.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "platform/help/helpviewer.h"
#include "resources/icons.h"

namespace {

// The help file's bare name: each test that shows help copies the built file into the temporary
// working directory under this name, so the lookup finds it through the folder list rather than by
// an absolute path.
const QString kHelpFile = QStringLiteral("sonor95.hlp");

// Searches the owner's whole child tree by object name and returns null when no viewer exists, so
// tests can check both presence and absence.
QWidget* viewerOf(QWidget& owner) {
    return owner.findChild<QWidget*>(QStringLiteral("HelpViewer"));
}

// Accepts a null viewer and returns null, so a chained browserOf(viewerOf(owner)) ends in a failed
// QVERIFY instead of a crash.
QTextBrowser* browserOf(QWidget* viewer) {
    return viewer ? viewer->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser")) : nullptr;
}

// Needs a non-null viewer. Removing the '&' mnemonic marker lets a caption such as "&Conteúdo"
// match, and the first matching button is returned.
QPushButton* contentsButtonOf(QWidget* viewer) {
    const auto buttons = viewer->findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Conteúdo")) return button;
    return nullptr;
}

// The links (href) and the anchor names of a shown document, as the browser laid it out.
struct DocumentLinks {
    // Every href in document order, with repeats kept, so each one can be checked against the
    // anchors.
    QStringList links;
    // Names of all anchor targets found on any fragment, whether or not that fragment is itself a
    // link.
    QSet<QString> anchors;
    // Image names as the browser resolved them, expected to look like "qrc:/icons/…".
    QStringList images;
    // Where in the document each link starts, to click it.
    QHash<QString, int> linkPosition;
    // Where the contents list ends: at the first horizontal rule.
    int contentsEnd = -1;
};

// Walks each block and then each fragment of that block, gathering link targets, anchor names and
// image names in a single pass.
DocumentLinks linksOf(const QTextDocument& document) {
    DocumentLinks found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The guard keeps contentsEnd at the first block that carries a horizontal rule; it stays
        // -1 if the document has none.
        if (found.contentsEnd < 0 &&
            block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            found.contentsEnd = block.position();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            for (const QString& name : format.anchorNames()) found.anchors.insert(name);
            // An anchor with an empty href is only a jump target, so it is skipped as a link.
            if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                const QString href = format.anchorHref();
                // Only the first position of each href is kept, so a link repeated or split across
                // fragments is clicked where it first appears.
                if (!found.linkPosition.contains(href))
                    found.linkPosition.insert(href, fragment.position());
                found.links << href;
            }
            if (format.isImageFormat()) found.images << format.toImageFormat().name();
        }
    }
    return found;
}

// What a modal box showed, once it has been answered.
struct BoxSeen {
    // Stays false if no modal box appeared while answerNextBox was polling, which lets the test
    // tell "no warning" apart from "wrong warning".
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers, from the event loop, the next modal message box with its OK button.
void answerNextBox(BoxSeen* seen, int attemptsLeft = 200) {
    // Must be armed before the call that opens the box, because that call blocks in the box's own
    // event loop; the timer fires inside that loop. When no modal widget is active yet, a new 10
    // ms shot is scheduled, up to attemptsLeft more times.
    QTimer::singleShot(10, [seen, attemptsLeft] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (attemptsLeft > 0) answerNextBox(seen, attemptsLeft - 1);
            return;
        }
        seen->shown = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        // Answering with OK ends the box's exec, so the blocked call in the test returns.
        box->done(QMessageBox::Ok);
    });
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    // On failure QVERIFY records it and returns from this helper only; the file is written only
    // when opening succeeds.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

}  // namespace

class TestHelpViewer : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void foldersAreWorkingDirectoryThenProgramThenShare();
    void locateTakesFirstFolderHoldingTheFile();

    void contentsShownFromWorkingDirectory();
    void contentsLinksReachTheirSections();
    void picturesOfTheHelpAreInTheResources();
    void clickedLinkScrollsAndContentsButtonReturns();
    void secondCallReusesTheViewerAndGoesToContents();
    void viewerClosedByUserOpensAgain();
    void quitDestroysViewerAndIsHarmlessWithoutOne();
    void viewerGoesWithItsOwner();
    void missingHelpFileWarnsAndOpensNothing();

  private:
    // A fresh temporary directory for each test, made the working directory so it is the first
    // help folder and files copied there are found.
    std::unique_ptr<QTemporaryDir> workDir_;
    QString previousDir_;
};

void TestHelpViewer::initTestCase() {
    // The viewer's title and the warning's title are compared against this application name.
    QCoreApplication::setApplicationName(QStringLiteral("Sonorelo"));
    initIcons();
    // Every test that shows help copies this built file, so its absence stops the run here.
    QVERIFY2(QFile::exists(QStringLiteral(BUILT_HELP_FILE)), BUILT_HELP_FILE);
}

void TestHelpViewer::init() {
    // The current path is saved before changing it, so cleanup can restore it.
    previousDir_ = QDir::currentPath();
    workDir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(workDir_->isValid());
    QVERIFY(QDir::setCurrent(workDir_->path()));
}

void TestHelpViewer::cleanup() {
    // Closing any viewer first gives every test a fresh start. The old directory is restored
    // before the temporary one is deleted, because QTemporaryDir removes its folder on
    // destruction.
    help::quit();
    QDir::setCurrent(previousDir_);
    workDir_.reset();
}

void TestHelpViewer::foldersAreWorkingDirectoryThenProgramThenShare() {
    const QStringList folders = help::helpFolders();
    QCOMPARE(folders.size(), 3);
    // Both sides are canonicalised so that two spellings of the same temporary folder compare
    // equal.
    QCOMPARE(QFileInfo(folders[0]).canonicalFilePath(),
             QFileInfo(workDir_->path()).canonicalFilePath());
    QCOMPARE(folders[1], QCoreApplication::applicationDirPath());
    // For a program in /opt/x/bin this expects /opt/x/share/sonorelo: cleanPath removes the "..".
    QCOMPARE(folders[2],
             QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/sonorelo"));
}

void TestHelpViewer::locateTakesFirstFolderHoldingTheFile() {
    QDir work(workDir_->path());
    for (const char* name : {"first", "second", "third"}) QVERIFY(work.mkdir(name));
    const QStringList folders = {work.filePath("first"), work.filePath("second"),
                                 work.filePath("third")};

    // With no folder holding the file, the result is empty.
    QVERIFY(help::locateHelpFile(kHelpFile, folders).isEmpty());

    writeFile(work.filePath("third/sonor95.hlp"), "<p>third</p>");
    QCOMPARE(help::locateHelpFile(kHelpFile, folders), work.filePath("third/sonor95.hlp"));

    // Once the file also exists in the second folder, that earlier folder wins over the third.
    writeFile(work.filePath("second/sonor95.hlp"), "<p>second</p>");
    QCOMPARE(help::locateHelpFile(kHelpFile, folders), work.filePath("second/sonor95.hlp"));

    // Written in other letters, as a copy from another system may leave it.
    writeFile(work.filePath("first/SONOR95.HLP"), "<p>first</p>");
    QCOMPARE(help::locateHelpFile(kHelpFile, folders), work.filePath("first/SONOR95.HLP"));

    // A folder of that name is not a help file.
    QVERIFY(work.mkpath("fourth/sonor95.hlp"));
    QVERIFY(help::locateHelpFile(kHelpFile, {work.filePath("fourth")}).isEmpty());

    // An absolute name is looked for only where it points.
    QCOMPARE(help::locateHelpFile(work.filePath("second/sonor95.hlp"), {work.filePath("first")}),
             work.filePath("second/sonor95.hlp"));
    // An absolute path that does not exist gives an empty result, even though the folders hold a
    // file of that name.
    QVERIFY(help::locateHelpFile(work.filePath("none/sonor95.hlp"), folders).isEmpty());
    // An empty name finds nothing.
    QVERIFY(help::locateHelpFile(QString(), folders).isEmpty());
}

void TestHelpViewer::contentsShownFromWorkingDirectory() {
    QVERIFY(QFile::copy(QStringLiteral(BUILT_HELP_FILE), kHelpFile));
    QWidget owner;
    owner.show();
    help::showContents(&owner, kHelpFile);

    QWidget* viewer = viewerOf(owner);
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->isWindow());
    QCOMPARE(viewer->windowModality(), Qt::NonModal);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Ajuda - Sonorelo"));
    QVERIFY(viewer->width() >= 500 && viewer->height() >= 360);
    QVERIFY(contentsButtonOf(viewer));

    QTextBrowser* browser = browserOf(viewer);
    QVERIFY(browser);
    // Comparing canonical paths shows the browser loaded the copy in the working directory and not
    // some other copy.
    QCOMPARE(QFileInfo(browser->source().toLocalFile()).canonicalFilePath(),
             QFileInfo(kHelpFile).canonicalFilePath());
    // No fragment and a scroll value of 0 mean the viewer opened at the top of the contents.
    QVERIFY(browser->source().fragment().isEmpty());
    QCOMPARE(browser->verticalScrollBar()->value(), 0);
    QCOMPARE(browser->documentTitle(), QStringLiteral("Ajuda do Sonorelo"));

    // Read as UTF-8 HTML: the accents survive and no tag is shown as text.
    const QString text = browser->toPlainText();
    for (const char* words : {"Cadastra Artista", "Retorna CD à coleção",
                              "Exibe Relatório de Músicas", "Termina execução", "Manutenção",
                              "Reinicializar", "TODOS OS DADOS SERÃO PERDIDOS", "dd/mm/aa"})
        QVERIFY2(text.contains(QString::fromUtf8(words)), words);
    QVERIFY(!text.contains(QLatin1String("<p>")));
    // "Ã" appears when UTF-8 bytes are read as Latin-1 ("ç" turns into "Ã§"), so its absence shows
    // the file was decoded as UTF-8.
    QVERIFY(!text.contains(QLatin1String("Ã")));
}

void TestHelpViewer::contentsLinksReachTheirSections() {
    QVERIFY(QFile::copy(QStringLiteral(BUILT_HELP_FILE), kHelpFile));
    QWidget owner;
    help::showContents(&owner, kHelpFile);
    QTextBrowser* browser = browserOf(viewerOf(owner));
    QVERIFY(browser);
    const DocumentLinks found = linksOf(*browser->document());

    // One entry of the contents for every window of the program, in the list at the top.
    QVERIFY(found.contentsEnd > 0);
    const QStringList sections = {"principal",  "teclado",      "artista",    "cd",
                                  "musicas",    "retirada",     "retorno",    "pesquisa",
                                  "relatorios", "visualizacao", "manutencao", "reinicializar",
                                  "sobre"};
    for (const QString& section : sections) {
        const QString href = QLatin1Char('#') + section;
        QVERIFY2(found.linkPosition.contains(href), qPrintable(href));
        QVERIFY2(found.anchors.contains(section), qPrintable(section));
        // A link positioned before the first rule lies inside the contents list, not further down
        // in the body.
        QVERIFY2(found.linkPosition.value(href) < found.contentsEnd,
                 qPrintable(href + " is not in the contents list"));
    }
    QVERIFY(found.anchors.contains(QStringLiteral("conteudo")));

    // Every link inside the document lands on an anchor it has.
    QVERIFY(!found.links.isEmpty());
    for (const QString& href : found.links) {
        QVERIFY2(href.startsWith(QLatin1Char('#')), qPrintable(href + " leaves the help file"));
        // mid(1) strips the '#', so "#sobre" must match the anchor "sobre".
        QVERIFY2(found.anchors.contains(href.mid(1)), qPrintable(href + " has no anchor"));
    }
}

void TestHelpViewer::picturesOfTheHelpAreInTheResources() {
    QVERIFY(QFile::copy(QStringLiteral(BUILT_HELP_FILE), kHelpFile));
    QWidget owner;
    help::showContents(&owner, kHelpFile);
    QTextBrowser* browser = browserOf(viewerOf(owner));
    QVERIFY(browser);
    const DocumentLinks found = linksOf(*browser->document());

    // The tool-bar table shows the eleven pictures of the tool bar.
    QVERIFY(found.images.size() >= 11);
    for (const QString& image : found.images) {
        QVERIFY2(image.startsWith(QLatin1String("qrc:/icons/")), qPrintable(image));
        // mid(3) drops "qrc", turning "qrc:/icons/x.svg" into the resource path ":/icons/x.svg"
        // that QFile accepts.
        const QString resource = image.mid(3);
        QVERIFY2(QFile::exists(resource), qPrintable(resource));
        const QVariant loaded =
            browser->document()->resource(QTextDocument::ImageResource, QUrl(image));
        QVERIFY2(loaded.isValid(), qPrintable(image + " was not loaded by the browser"));
    }
}

void TestHelpViewer::clickedLinkScrollsAndContentsButtonReturns() {
    QVERIFY(QFile::copy(QStringLiteral(BUILT_HELP_FILE), kHelpFile));
    QWidget owner;
    owner.show();
    help::showContents(&owner, kHelpFile);
    QWidget* viewer = viewerOf(owner);
    QTextBrowser* browser = browserOf(viewer);
    QVERIFY(browser);
    // Waiting for exposure ensures the browser is laid out on screen before any pixel position is
    // taken from it.
    QVERIFY(QTest::qWaitForWindowExposed(viewer));

    // Click the contents entry of the last window in the list, as the user does.
    const DocumentLinks found = linksOf(*browser->document());
    QTextCursor cursor(browser->document());
    // One past the link's start puts the cursor inside the link text, not on its left edge;
    // cursorRect then gives viewport coordinates to click.
    cursor.setPosition(found.linkPosition.value(QStringLiteral("#sobre")) + 1);
    const QPoint onLink = browser->cursorRect(cursor).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, onLink);
    // QTRY_COMPARE keeps retrying until the fragment matches or its timeout expires.
    QTRY_COMPARE(browser->source().fragment(), QStringLiteral("sobre"));
    QVERIFY(browser->verticalScrollBar()->value() > 0);
    QVERIFY(browser->isBackwardAvailable());

    QPushButton* contents = contentsButtonOf(viewer);
    QVERIFY(contents);
    QTest::mouseClick(contents, Qt::LeftButton);
    // The contents button must bring the view back to the top and clear the fragment.
    QCOMPARE(browser->verticalScrollBar()->value(), 0);
    QVERIFY(browser->source().fragment().isEmpty());
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Cadastra Artista")));
}

void TestHelpViewer::secondCallReusesTheViewerAndGoesToContents() {
    QVERIFY(QFile::copy(QStringLiteral(BUILT_HELP_FILE), kHelpFile));
    QWidget owner;
    owner.show();
    help::showContents(&owner, kHelpFile);
    // A QPointer turns null if the viewer is destroyed, so the later checks prove the second call
    // kept the same window.
    QPointer<QWidget> first = viewerOf(owner);
    QVERIFY(first);
    QTextBrowser* browser = browserOf(first);
    QVERIFY(QTest::qWaitForWindowExposed(first));
    // Resolving "#mensagens" against the current source moves the view away from the top before
    // the second call.
    browser->setSource(browser->source().resolved(QUrl(QStringLiteral("#mensagens"))));
    QVERIFY(browser->verticalScrollBar()->value() > 0);

    help::showContents(&owner, kHelpFile);
    QVERIFY(first);
    QCOMPARE(viewerOf(owner), first.data());
    // The count of one rules out a second viewer created beside the first.
    QCOMPARE(owner.findChildren<QWidget*>(QStringLiteral("HelpViewer")).size(), 1);
    QVERIFY(first->isVisible());
    QCOMPARE(browser->verticalScrollBar()->value(), 0);
    QVERIFY(browser->source().fragment().isEmpty());
}

void TestHelpViewer::viewerClosedByUserOpensAgain() {
    QVERIFY(QFile::copy(QStringLiteral(BUILT_HELP_FILE), kHelpFile));
    QWidget owner;
    owner.show();
    help::showContents(&owner, kHelpFile);
    QWidget* viewer = viewerOf(owner);
    QVERIFY(viewer);
    QVERIFY(viewer->close());
    QCoreApplication::processEvents();
    // Either outcome is accepted: the closed viewer may be hidden or already gone.
    QVERIFY(!viewer->isVisible() || !viewerOf(owner));

    help::showContents(&owner, kHelpFile);
    QVERIFY(viewerOf(owner));
    QVERIFY(viewerOf(owner)->isVisible());
    QCOMPARE(owner.findChildren<QWidget*>(QStringLiteral("HelpViewer")).size(), 1);
}

void TestHelpViewer::quitDestroysViewerAndIsHarmlessWithoutOne() {
    // Called with no viewer open, this must do nothing harmful.
    help::quit();  // none was ever opened here

    QVERIFY(QFile::copy(QStringLiteral(BUILT_HELP_FILE), kHelpFile));
    QWidget owner;
    owner.show();
    help::showContents(&owner, kHelpFile);
    QPointer<QWidget> viewer = viewerOf(owner);
    QVERIFY(viewer);

    help::quit();
    // The pointer is already null right after quit returns, with no event processing in between.
    QVERIFY(viewer.isNull());
    QVERIFY(!viewerOf(owner));
    help::quit();
    QVERIFY(owner.isVisible());

    // Help can be asked for again after quitting.
    help::showContents(&owner, kHelpFile);
    QVERIFY(viewerOf(owner));
}

void TestHelpViewer::viewerGoesWithItsOwner() {
    QVERIFY(QFile::copy(QStringLiteral(BUILT_HELP_FILE), kHelpFile));
    auto owner = std::make_unique<QWidget>();
    help::showContents(owner.get(), kHelpFile);
    QPointer<QWidget> viewer = viewerOf(*owner);
    QVERIFY(viewer);
    // Deleting the owner deletes its child viewer, which nulls the QPointer.
    owner.reset();
    QVERIFY(viewer.isNull());
    help::quit();  // nothing left to close

    // A viewer for another owner replaces the first: there is still only one.
    QWidget first;
    QWidget second;
    help::showContents(&first, kHelpFile);
    help::showContents(&second, kHelpFile);
    // Showing help for a second owner removes the first owner's viewer and parents the new one to
    // the second owner.
    QVERIFY(!viewerOf(first));
    QVERIFY(viewerOf(second));
    QCOMPARE(viewerOf(second)->parentWidget(), &second);
}

void TestHelpViewer::missingHelpFileWarnsAndOpensNothing() {
    // This assumes the program folder holds no help file; the empty working directory holds none
    // either, so the lookup fails.
    QVERIFY(!QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath(kHelpFile)));
    QWidget owner;
    owner.show();
    BoxSeen seen;
    // Armed before showContents, because that call blocks while the warning box is open.
    answerNextBox(&seen);
    help::showContents(&owner, kHelpFile);

    QVERIFY(seen.shown);
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.title, QCoreApplication::applicationName());
    QVERIFY2(seen.text.contains(QStringLiteral("\"sonor95.hlp\" não foi encontrado")),
             qPrintable(seen.text));
    // The warning must list the searched folders, the working directory and the program folder, in
    // native separators.
    QVERIFY2(seen.text.contains(QDir::toNativeSeparators(QDir::currentPath())),
             qPrintable(seen.text));
    QVERIFY(seen.text.contains(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
    QVERIFY(!viewerOf(owner));
    const auto windows = QApplication::topLevelWidgets();
    // Any top-level widget named HelpViewer must be hidden, so no stray window was left open after
    // the warning.
    for (QWidget* window : windows)
        QVERIFY(window->objectName() != QStringLiteral("HelpViewer") || !window->isVisible());
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
