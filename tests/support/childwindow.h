#pragma once

// Drives one child window of the running program as a user would: opened by its tool-bar button
// once the first start's index rebuild is over, its controls found by name, keys sent to the
// control that has the focus, buttons clicked with the mouse.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include "app/appfixture.h"
#include "common/entrykeys.h"
#include "platform/controls/dbnavigator.h"
#include "platform/tables/table.h"
#include "support/collection.h"
#include "support/eventloop.h"

namespace window {

using Rows = Collection::Rows;

// Every record of a table file in the order it was stored, the given fields joined by "|". Read
// through a table object of its own, so that the windows' tables stay where they are.
inline QStringList records(const QString& file, const QStringList& fields) {
    tables::Table reader;
    reader.SetTableName(file);
    reader.SetExclusive(false);
    reader.Open();
    QStringList rows;
    for (reader.First(); !reader.Eof(); reader.Next()) {
        QStringList values;
        for (const QString& field : fields) values << reader.FieldByName(field).AsString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

inline QStringList cds() {
    return records(QStringLiteral("CD.db"), {"artista", "titulo", "retirada"});
}
inline QStringList loans() {
    return records(QStringLiteral("Retirada.DB"), {"artista", "titulo", "data_retirada",
                                                   "responsavel", "telefone", "data_entrega"});
}

// The offscreen platform does not give the frame its activation back when a modal box has
// closed, as a desktop does; the keys and clicks that follow need it.
inline void activateFrame() {
    if (QApplication::activeWindow() != FormPrincipal) {
        QApplication::setActiveWindow(FormPrincipal);
        if (!loopCameRound()) qWarning("the frame's activation was not handled");
    }
}

// Waits until every bound control shows the record its table stands on, as the user sees it once
// the loop has come to rest after a handler (or the control has been painted since the move).
inline bool displaysAtRest() {
    return waitUntil([] { return controls::DisplayAtRest::allShown(); });
}

// What the user sees once the running handler has returned: the bound controls show the record
// the tables came to rest on. One pass of the loop may stop short of that (Qt runs a timer after
// the events already posted), so it waits for the displays themselves.
inline void atRest() {
    QCoreApplication::processEvents();
    if (!displaysAtRest()) qWarning("the bound controls did not come to rest");
}

inline QWidget* focused() { return FormPrincipal->focusWidget(); }
inline QString focusedName() { return focused() ? focused()->objectName() : QString(); }

// Types text into a control key by key, letters outside ASCII included.
inline void typeInto(QWidget* control, const QString& text) {
    for (QChar c : text) {
        const QChar upper = c.toUpper();
        const auto key = upper.unicode() <= 0xff ? Qt::Key(upper.unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, control, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, control, key, QString(c), Qt::NoModifier);
    }
}

// The program running in a fresh collection folder holding a collection, ready to open a window.
class Collected {
  public:
    explicit Collected(const Collection& collection = {}) {
        if (!waitUntil([] { return RunningProgram::children().isEmpty(); }))
            qFatal("the index rebuild of the first start did not end");
        store(collection);
        tables::commitAll();
        QApplication::setActiveWindow(FormPrincipal);
    }

    CollectionFolder folder;
    RunningProgram program;
};

// One child window of the form class Form, opened by the frame's tool-bar button `opener`, or by
// its menu item.
template <class Form>
class Child {
  public:
    explicit Child(QAbstractButton* opener) {
        activateFrame();
        QTest::mouseClick(opener, Qt::LeftButton);
        settle();
    }
    explicit Child(QAction* item) {
        activateFrame();
        item->trigger();
        settle();
    }

  private:
    void settle() {
        form = RunningProgram::child<Form>();
        if (!form) qFatal("the window did not open");
        if (!loopCameRound()) qWarning("the window's set-up was not handled");
        atRest();
    }

  public:
    // Closes the window by its sub-window's close button and waits until it is gone.
    bool close() {
        QPointer<Form> closing = form;
        form->subWindow()->close();
        return waitUntil([&] { return closing.isNull(); }, 2000);
    }

    template <class T = QWidget>
    T* get(const char* name) const {
        T* control = form->template findChild<T*>(QLatin1String(name));
        if (!control) qFatal("the window has no %s", name);
        return control;
    }
    QAbstractButton* button(const char* name) const { return get<QAbstractButton>(name); }
    QLineEdit* edit(const char* name) const { return get<QLineEdit>(name); }

    void click(const char* name) const {
        activateFrame();
        QTest::mouseClick(button(name), Qt::LeftButton);
        atRest();
    }
    void navigate(const char* which) const {
        activateFrame();
        QTest::mouseClick(get<controls::DBNavigator>("DBNavigator1")
                              ->template findChild<QAbstractButton*>(QLatin1String(which)),
                          Qt::LeftButton);
        atRest();
    }
    // The key goes to the control that has the focus, as the user's would.
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        activateFrame();
        QTest::keyClick(focused(), key, modifiers);
        atRest();
    }
    static void type(const QString& text) {
        activateFrame();
        typeInto(focused(), text);
    }
    // Gives a control the focus and replaces its whole text.
    void typeIn(const char* name, const QString& text) const {
        activateFrame();
        get(name)->setFocus();
        key(Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            key(Qt::Key_Delete);
        else
            type(text);
    }
    // Picks an entry of a combo box with the arrow keys.
    void choose(const char* name, const QString& entry) const {
        auto* combo = get<QComboBox>(name);
        activateFrame();
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < combo->count() && combo->currentText() != entry; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
    }
    QStringList lines(const char* name) const {
        auto* list = get<QListWidget>(name);
        QStringList texts;
        for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
        return texts;
    }

    QPointer<Form> form;
};

}  // namespace window
