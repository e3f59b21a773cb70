// The data-aware edit against real table files: AutoEdit, pending text, the date mask and its
// checks; the edit mask conversion; the key-press hook through which windows see keys first.
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>

#include "controlsfixture.h"
#include "platform/controls/dbedit.h"
#include "platform/controls/editmask.h"
#include "platform/controls/keypress.h"
#include "platform/tables/field.h"
#include "support/eventloop.h"

using tables::TableState;

namespace {

// Message the edit reports when a required mask position is still empty. In leavingDateEdit it
// also decides which check applies: a cursor position for this message, a full selection for a bad
// date.
const QString invalidInput =
    QStringLiteral("Invalid input value.  Use escape key to abandon changes");

// The ways typingWhileBrowsing changes the text: one character, two deletions, paste through the
// standard key sequence, and a direct call to QLineEdit::paste() for the menu route.
enum class Typing { Letter, Backspace, DeleteKey, PasteKey, MenuPaste };

// A window with the edit under test and a plain edit after it to take the focus.
struct EditWindow {
    // Both edits are children of the window, so they are destroyed with it. The plain edit is
    // moved 40 pixels down so the two do not overlap and a mouse click aimed at it lands on it.
    // The source is set before the field, the same order every test here uses.
    EditWindow(tables::DataSource& source, const QString& field) {
        edit = new controls::DBEdit(&window);
        other = new QLineEdit(&window);
        other->move(0, 40);
        edit->setDataSource(&source);
        edit->setDataField(field);
    }
    // Returns false when the window cannot be activated or the edit does not take the focus.
    // Callers QVERIFY it because the checks on leaving the edit need it to hold the focus first.
    bool show() {
        if (!window.showActive()) return false;
        edit->setFocus(Qt::OtherFocusReason);
        return edit->hasFocus();
    }
    // Types into the edit from its first position.
    void typeFromStart(const QString& keys) {
        // Home puts the cursor at position 0, so under the date mask "1203" fills day and month
        // and shows "12/03/  ", wherever the cursor was before.
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, keys);
    }

    // Owns both edits through Qt parenting; edit and other are only borrowed pointers into it.
    TestWindow window;
    controls::DBEdit* edit;
    QLineEdit* other;
};

}  // namespace

// Covers the conversion of field masks to Qt input masks, typing into the data-aware edit while
// the table browses or edits, the checks made when a date edit is left or Enter is pressed, and
// the key-press hook that sees character keys before the edit does.
class EditControlsTest : public QObject {
    Q_OBJECT
  private slots:
    void editMaskConversion_data();
    void editMaskConversion();
    void maskedTextAndMissingPosition_data();
    void maskedTextAndMissingPosition();

    void typingWhileBrowsing_data();
    void typingWhileBrowsing();
    void typingIntoClosedTableIsRefused();
    void pendingTextReachesField_data();
    void pendingTextReachesField();
    void textFieldWidthLimitsTyping();
    void followsRecordFieldAndState();

    void dateEditTypesUnderMask_data();
    void dateEditTypesUnderMask();
    void leavingDateEdit_data();
    void leavingDateEdit();
    void enterChecksTheMask_data();
    void enterChecksTheMask();
    void modalReportKeepsTheFocus_data();
    void modalReportKeepsTheFocus();
    void escapeAbandonsChanges_data();
    void escapeAbandonsChanges();
    void blankDateClearsField();
    void badPendingDateStopsThePost();

    void keyPressHandler_data();
    void keyPressHandler();
    void consumedEnterSkipsTheMaskCheck();
    void keyPressHandlerReplacedAndRemoved();
};

// In the rows, field digit 9 becomes Qt 0 and field 0 becomes Qt 9, so "!99/99/00;1;_" gives
// "00/00/99;_". The leading '!' and the middle section are dropped, "<>" becomes "!", and '_' is
// appended as the blank when the field mask names none. An empty mask stays empty.
void EditControlsTest::editMaskConversion_data() {
    QTest::addColumn<QString>("fieldMask");
    QTest::addColumn<QString>("inputMask");
    QTest::addRow("date") << "!99/99/00;1;_"
                          << "00/00/99;_";
    QTest::addRow("letters and case") << ">LL<ll;0;*"
                                      << ">AA<aa;*";
    QTest::addRow("alphanumerics, any, sign") << "AaCc#;1; "
                                              << "NnXx#; ";
    QTest::addRow("no case conversion") << "<>cc"
                                        << "!xx;_";
    QTest::addRow("quoted mask letter") << "\\A-00"
                                        << "\\A-99;_";
    // 'h' is an input-mask character in Qt (an optional hex digit), so the literal 'h' of the
    // field mask has to come out escaped as "\h".
    QTest::addRow("literal Qt reads as a letter") << "99h;1;_"
                                                  << "00\\h;_";
    // A '_' in the field mask comes out as a literal space in the Qt mask.
    QTest::addRow("space position") << "00_00"
                                    << "99 99;_";
    QTest::addRow("no mask") << ""
                             << "";
}

void EditControlsTest::editMaskConversion() {
    QFETCH(QString, fieldMask);
    QFETCH(QString, inputMask);
    QCOMPARE(controls::EditMask(fieldMask).inputMask(), inputMask);
}

// missing is a position in the display text, -1 when every required position is filled. With the
// date mask, day and month are optional (Qt '0') and the year is required (Qt '9'). So "12/03/__"
// and "__/__/__" both give 6, while "__/03/97" gives -1.
void EditControlsTest::maskedTextAndMissingPosition_data() {
    QTest::addColumn<QString>("fieldMask");
    QTest::addColumn<QString>("displayText");
    QTest::addColumn<QString>("maskedText");
    QTest::addColumn<int>("missing");
    const QString date = QStringLiteral("!99/99/00;1;_");
    QTest::addRow("complete date") << date << "12/03/97"
                                   << "12/03/97" << -1;
    QTest::addRow("year left empty") << date << "12/03/__"
                                     << "12/03/  " << 6;
    QTest::addRow("second year digit empty") << date << "12/03/9_"
                                             << "12/03/9 " << 7;
    QTest::addRow("nothing typed") << date << "__/__/__"
                                   << "  /  /  " << 6;
    QTest::addRow("day is optional") << date << "__/03/97"
                                     << "  /03/97" << -1;
    // With 0 in the middle section the literal '-' is not kept: "12-3_" becomes "123 ", yet the
    // missing position 4 still counts the literal.
    QTest::addRow("literals not kept") << "00-00;0;_"
                                       << "12-3_"
                                       << "123 " << 4;
}

// maskedText turns blank characters into spaces and keeps literals only when the mask says so;
// firstMissing finds the first empty required position.
void EditControlsTest::maskedTextAndMissingPosition() {
    QFETCH(QString, fieldMask);
    QFETCH(QString, displayText);
    QFETCH(QString, maskedText);
    QFETCH(int, missing);
    const controls::EditMask mask(fieldMask);
    QCOMPARE(mask.maskedText(displayText), maskedText);
    QCOMPARE(mask.firstMissing(displayText), missing);
}

// With AutoEdit off every change is refused: the table stays in Browse and "Ana" stays shown. With
// it on the table moves to Edit and the text changes, but the field itself is not written in
// either case.
void EditControlsTest::typingWhileBrowsing_data() {
    QTest::addColumn<bool>("autoEdit");
    QTest::addColumn<Typing>("typing");
    QTest::addColumn<TableState>("state");
    QTest::addColumn<QString>("shown");
    QTest::addRow("off: a letter") << false << Typing::Letter << TableState::Browse << "Ana";
    QTest::addRow("off: backspace") << false << Typing::Backspace << TableState::Browse << "Ana";
    QTest::addRow("off: delete") << false << Typing::DeleteKey << TableState::Browse << "Ana";
    QTest::addRow("off: paste key") << false << Typing::PasteKey << TableState::Browse << "Ana";
    QTest::addRow("off: paste from the menu")
        << false << Typing::MenuPaste << TableState::Browse << "Ana";
    QTest::addRow("on: a letter") << true << Typing::Letter << TableState::Edit << "Anax";
    // Backspace removes the last letter, since the cursor sits at the end of "Ana".
    QTest::addRow("on: backspace") << true << Typing::Backspace << TableState::Edit << "An";
    // Delete after Home removes the leading 'A', leaving "na".
    QTest::addRow("on: delete") << true << Typing::DeleteKey << TableState::Edit << "na";
    QTest::addRow("on: paste key") << true << Typing::PasteKey << TableState::Edit << "Anazz";
    QTest::addRow("on: paste from the menu")
        << true << Typing::MenuPaste << TableState::Edit << "Anazz";
}

// No window is needed, since only key events reach the edit. The clipboard holds "zz" before any
// paste, so both paste rows give "Anazz". isModified follows autoEdit because only an accepted
// change leaves text pending.
void EditControlsTest::typingWhileBrowsing() {
    QFETCH(bool, autoEdit);
    QFETCH(Typing, typing);
    QFETCH(TableState, state);
    QFETCH(QString, shown);
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Ana", "", ""}});
    tables::DataSource source;
    source.SetAutoEdit(autoEdit);
    source.SetDataSet(table.get());
    controls::DBEdit edit;
    edit.setDataSource(&source);
    edit.setDataField(QStringLiteral("nome"));
    QCOMPARE(edit.text(), QStringLiteral("Ana"));
    QApplication::clipboard()->setText(QStringLiteral("zz"));

    switch (typing) {
        case Typing::Letter:
            QTest::keyClick(&edit, Qt::Key_X);
            break;
        case Typing::Backspace:
            QTest::keyClick(&edit, Qt::Key_Backspace);
            break;
        case Typing::DeleteKey:
            QTest::keyClick(&edit, Qt::Key_Home);
            QTest::keyClick(&edit, Qt::Key_Delete);
            break;
        case Typing::PasteKey:
            QTest::keySequence(&edit, QKeySequence::Paste);
            break;
        case Typing::MenuPaste:
            edit.paste();
            break;
    }
    QCOMPARE(table->State(), state);
    QCOMPARE(edit.text(), shown);
    QCOMPARE(edit.isModified(), autoEdit);
    // The typed text stays pending in the edit; the field keeps "Ana" even after the table has
    // entered Edit.
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Ana"));
}

// Once the table is closed the edit has no field and shows nothing. Typed keys then change neither
// its text nor the table, which stays Inactive rather than being opened or put into Edit.
void EditControlsTest::typingIntoClosedTableIsRefused() {
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Ana", "", ""}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    controls::DBEdit edit;
    edit.setDataSource(&source);
    edit.setDataField(QStringLiteral("nome"));
    table->Close();
    QVERIFY(!edit.field());
    QCOMPARE(edit.text(), QString());
    QTest::keyClicks(&edit, QStringLiteral("abc"));
    QCOMPARE(edit.text(), QString());
    QCOMPARE(table->State(), TableState::Inactive);
}

void EditControlsTest::pendingTextReachesField_data() {
    QTest::addColumn<QString>("how");
    QTest::addRow("the table settles") << "CheckBrowseMode";
    QTest::addRow("the table posts") << "Post";
    QTest::addRow("the focus leaves") << "Tab";
}

// Each of the three routes must carry the pending "Bia" into the field and clear the edit's
// modified flag. RecordCount staying at 1 shows the current record was changed rather than a new
// one appended. First() reloads the record before the value is read.
void EditControlsTest::pendingTextReachesField() {
    QFETCH(QString, how);
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Ana", "", ""}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    EditWindow w(source, QStringLiteral("nome"));
    QVERIFY(w.show());
    // Selecting everything makes the typed "Bia" replace "Ana" instead of being added to it.
    w.edit->selectAll();
    QTest::keyClicks(w.edit, QStringLiteral("Bia"));
    QCOMPARE(table->State(), TableState::Edit);
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Ana"));

    if (how == QLatin1String("CheckBrowseMode")) table->CheckBrowseMode();
    if (how == QLatin1String("Post")) table->Post();
    if (how == QLatin1String("Tab")) {
        QTest::keyClick(w.edit, Qt::Key_Tab);
        QVERIFY(w.other->hasFocus());
        // Leaving by Tab writes the text into the field but does not post; the table stays in Edit
        // until Post is called.
        QCOMPARE(table->State(), TableState::Edit);
        table->Post();
    }
    QVERIFY(!w.edit->isModified());
    QCOMPARE(table->State(), TableState::Browse);
    table->First();
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Bia"));
    QCOMPARE(table->RecordCount(), 1);
}

// maxLength follows the width of the bound field: 10 for nome, 20 for cidade, updated when the
// field changes. Of "Maria Eduarda" (13 characters) only the first 10 are accepted, and those are
// what Post stores.
void EditControlsTest::textFieldWidthLimitsTyping() {
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"", "", ""}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    controls::DBEdit edit;
    edit.setDataSource(&source);
    edit.setDataField(QStringLiteral("nome"));
    QCOMPARE(edit.maxLength(), 10);
    QTest::keyClicks(&edit, QStringLiteral("Maria Eduarda"));
    QCOMPARE(edit.text(), QStringLiteral("Maria Edua"));
    table->Post();
    QCOMPARE(table->FieldByName(QStringLiteral("nome")).AsString(), QStringLiteral("Maria Edua"));

    edit.setDataField(QStringLiteral("cidade"));
    QCOMPARE(edit.maxLength(), 20);
}

// The edit tracks the table on its own: moving to the next record, a value set straight into the
// field, Cancel (which also drops typed text and the modified flag), Append with an empty record,
// and Close.
void EditControlsTest::followsRecordFieldAndState() {
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Ana", "", ""}, {"Bia", "", ""}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    controls::DBEdit edit;
    edit.setDataSource(&source);
    edit.setDataField(QStringLiteral("nome"));

    table->Next();
    rest();
    QCOMPARE(edit.text(), QStringLiteral("Bia"));
    table->Edit();
    table->FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("Bianca"));
    QCOMPARE(edit.text(), QStringLiteral("Bianca"));
    QTest::keyClicks(&edit, QStringLiteral("xy"));
    QVERIFY(edit.isModified());
    table->Cancel();
    QCOMPARE(edit.text(), QStringLiteral("Bia"));
    QVERIFY(!edit.isModified());
    table->Append();
    QCOMPARE(edit.text(), QString());
    table->Cancel();
    QCOMPARE(edit.text(), QStringLiteral("Bia"));
    table->Close();
    QCOMPARE(edit.text(), QString());
}

// The date field gives the edit the input mask "00/00/99;_". Typed digits skip the slashes, and
// unfilled positions read as spaces in maskedText.
void EditControlsTest::dateEditTypesUnderMask_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("maskedText");
    QTest::addRow("complete") << "120397"
                              << "12/03/97";
    QTest::addRow("year left empty") << "1203"
                                     << "12/03/  ";
    QTest::addRow("nothing") << ""
                             << "  /  /  ";
}

void EditControlsTest::dateEditTypesUnderMask() {
    QFETCH(QString, keys);
    QFETCH(QString, maskedText);
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Ana", "", ""}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    EditWindow w(source, QStringLiteral("nascimento"));
    QCOMPARE(w.edit->inputMask(), QStringLiteral("00/00/99;_"));
    w.typeFromStart(keys);
    QCOMPARE(w.edit->maskedText(), maskedText);
}

// For an incomplete date the cursor returns to the first missing position: 6 for "1203", 7 for
// "12039". For "31/02/97" the whole text is selected instead, so the 0 in those rows is not
// compared. Only a valid date is stored.
void EditControlsTest::leavingDateEdit_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<int>("cursor");  // where the cursor is put back; -1 when the focus moves on
    QTest::addColumn<QString>("stored");
    const QStringList none;
    QTest::addRow("incomplete, Tab") << "1203" << false << QStringList{invalidInput} << 6 << "";
    QTest::addRow("incomplete, mouse") << "12039" << true << QStringList{invalidInput} << 7 << "";
    QTest::addRow("no such day, Tab")
        << "310297" << false << QStringList{"'31/02/97' is not a valid date"} << 0 << "";
    QTest::addRow("no such day, mouse")
        << "310297" << true << QStringList{"'31/02/97' is not a valid date"} << 0 << "";
    QTest::addRow("valid, Tab") << "050897" << false << none << -1 << "05/08/97";
    QTest::addRow("valid, mouse") << "050897" << true << none << -1 << "05/08/97";
}

// Tab and a mouse click on the other edit must give the same result: a single report, the focus
// kept or given up, and the field written only when the date is valid.
void EditControlsTest::leavingDateEdit() {
    QFETCH(QString, keys);
    QFETCH(bool, byMouse);
    QFETCH(QStringList, reported);
    QFETCH(int, cursor);
    QFETCH(QString, stored);
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Ana", "", ""}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    EditWindow w(source, QStringLiteral("nascimento"));
    QVERIFY(w.show());
    CapturedErrors errors;
    w.typeFromStart(keys);

    if (byMouse)
        QTest::mouseClick(w.other, Qt::LeftButton);
    else
        QTest::keyClick(w.edit, Qt::Key_Tab);
    // QTRY_ forms process events while they retry, because the focus may come back to the edit
    // only after the focus-out handling has finished.
    if (cursor < 0) {
        QTRY_VERIFY(w.other->hasFocus());
    } else {
        QTRY_VERIFY(w.edit->hasFocus());
        if (reported.front() == invalidInput)
            QCOMPARE(w.edit->cursorPosition(), cursor);
        else
            QCOMPARE(w.edit->selectedText(), w.edit->displayText());
    }
    QVERIFY(loopCameRound());  // no second report, no focus going back and forth
    QCOMPARE(errors.messages, reported);
    QCOMPARE(w.edit->hasFocus(), cursor >= 0);
    QCOMPARE(table->FieldByName(QStringLiteral("nascimento")).AsString(), stored);
}

// Enter checks the mask only. A filled "31/02/97" is not reported here, an incomplete date is and
// the cursor moves to position 6, and no row writes the field.
void EditControlsTest::enterChecksTheMask_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<int>("cursor");
    QTest::addRow("year left empty") << "1203" << QStringList{invalidInput} << 6;
    QTest::addRow("filled, even if no date") << "310297" << QStringList() << 8;
    QTest::addRow("unchanged") << "" << QStringList() << 8;
}

void EditControlsTest::enterChecksTheMask() {
    QFETCH(QString, keys);
    QFETCH(QStringList, reported);
    QFETCH(int, cursor);
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Ana", "", ""}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    EditWindow w(source, QStringLiteral("nascimento"));
    QVERIFY(w.show());
    CapturedErrors errors;
    w.typeFromStart(keys);
    // End first, so a cursor still at 8 shows that no check moved it.
    QTest::keyClick(w.edit, Qt::Key_End);
    QTest::keyClick(w.edit, Qt::Key_Return);
    QCOMPARE(errors.messages, reported);
    QCOMPARE(w.edit->cursorPosition(), cursor);
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(table->FieldByName(QStringLiteral("nascimento")).AsString(), QString());
}

// The program reports in a message box: the edit losing the focus to it is not being left.
void EditControlsTest::modalReportKeepsTheFocus_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("reported");
    QTest::addRow("Enter, incomplete") << int(Qt::Key_Return) << "1203" << invalidInput;
    QTest::addRow("Tab, incomplete") << int(Qt::Key_Tab) << "1203" << invalidInput;
    QTest::addRow("Tab, no such day") << int(Qt::Key_Tab) << "310297"
                                      << "'31/02/97' is not a valid date";
}

// The report here goes through a modal box. The test waits until no modal widget is left, then
// until the edit is again the window's focus widget. It then checks that there was exactly one
// report, so the focus passing to the box and back did not count as leaving the edit.
void EditControlsTest::modalReportKeepsTheFocus() {
    QFETCH(int, key);
    QFETCH(QString, keys);
    QFETCH(QString, reported);
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Ana", "", ""}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    EditWindow w(source, QStringLiteral("nascimento"));
    QVERIFY(w.show());
    CapturedErrors errors(true);
    w.typeFromStart(keys);
    QTest::keyClick(w.edit, Qt::Key(key));
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QTRY_COMPARE(w.window.focusWidget(), w.edit);
    // The offscreen platform does not give the window back its activation by itself.
    QVERIFY(w.window.showActive());
    QVERIFY(w.edit->hasFocus());
    QVERIFY(loopCameRound());
    QCOMPARE(errors.messages, QStringList{reported});
    QVERIFY(w.edit->hasFocus());
}

// "3112" leaves the year empty; after Escape nothing may be reported when the edit is left,
// because the restored text is the field's own value.
void EditControlsTest::escapeAbandonsChanges_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("value");
    QTest::addRow("text") << "nome"
                          << "xyz"
                          << "Ana";
    QTest::addRow("date") << "nascimento"
                          << "3112"
                          << "05/11/97";
}

// Escape puts back the field's value and clears the modified flag, so the following Tab and Post
// store the original value unchanged.
void EditControlsTest::escapeAbandonsChanges() {
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, value);
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Ana", "", "05/11/97"}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    EditWindow w(source, field);
    QVERIFY(w.show());
    CapturedErrors errors;
    w.typeFromStart(keys);
    QVERIFY(w.edit->isModified());
    QTest::keyClick(w.edit, Qt::Key_Escape);
    QCOMPARE(w.edit->text(), value);
    QVERIFY(!w.edit->isModified());
    QTest::keyClick(w.edit, Qt::Key_Tab);
    QVERIFY(w.other->hasFocus());
    table->Post();
    QCOMPARE(table->FieldByName(field).AsString(), value);
    QCOMPARE(errors.messages, QStringList());
}

// Clearing every position leaves only blanks. CheckBrowseMode then settles the table with the date
// set to null, where a partly filled date would have been reported.
void EditControlsTest::blankDateClearsField() {
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Ana", "", "05/11/97"}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    controls::DBEdit edit;
    edit.setDataSource(&source);
    edit.setDataField(QStringLiteral("nascimento"));
    QCOMPARE(edit.maskedText(), QStringLiteral("05/11/97"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.maskedText(), QStringLiteral("  /  /  "));
    table->CheckBrowseMode();
    QCOMPARE(table->State(), TableState::Browse);
    QVERIFY(table->FieldByName(QStringLiteral("nascimento")).IsNull());
}

// Without a window, a pending invalid date makes Post throw the date message as a TableError. The
// table stays in Edit and the edit keeps its modified text.
void EditControlsTest::badPendingDateStopsThePost() {
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Ana", "", ""}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    controls::DBEdit edit;
    edit.setDataSource(&source);
    edit.setDataField(QStringLiteral("nascimento"));
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClicks(&edit, QStringLiteral("310297"));
    try {
        table->Post();
        QFAIL("the post went through");
    } catch (const tables::TableError& error) {
        QCOMPARE(error.message(), QStringLiteral("'31/02/97' is not a valid date"));
    }
    QCOMPARE(table->State(), TableState::Edit);
    QVERIFY(edit.isModified());
}

// How the handler in keyPressHandler reacts: it clears the character, leaves it alone, or throws.
enum class Handling { Consume, Leave, Raise };

// Return and Enter both reach the handler as '\r'. Consuming either one stops returnPressed, and
// consuming a letter keeps it out of the text. When the handler throws, the error is reported and
// the key still goes through, so returnPressed fires once.
void EditControlsTest::keyPressHandler_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Handling>("handling");
    QTest::addColumn<QChar>("seen");
    QTest::addColumn<int>("returnPressed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("reported");
    const QStringList none;
    QTest::addRow("Return consumed")
        << int(Qt::Key_Return) << Handling::Consume << QChar(QLatin1Char('\r')) << 0 << "" << none;
    QTest::addRow("Enter consumed")
        << int(Qt::Key_Enter) << Handling::Consume << QChar(QLatin1Char('\r')) << 0 << "" << none;
    QTest::addRow("Return left") << int(Qt::Key_Return) << Handling::Leave
                                 << QChar(QLatin1Char('\r')) << 1 << "" << none;
    QTest::addRow("letter consumed")
        << int(Qt::Key_A) << Handling::Consume << QChar(QLatin1Char('a')) << 0 << "" << none;
    QTest::addRow("letter left") << int(Qt::Key_A) << Handling::Leave << QChar(QLatin1Char('a'))
                                 << 0 << "a" << none;
    QTest::addRow("handler fails")
        << int(Qt::Key_Return) << Handling::Raise << QChar(QLatin1Char('\r')) << 1 << ""
        << QStringList{"Field 'x' not found"};
}

void EditControlsTest::keyPressHandler() {
    QFETCH(int, key);
    QFETCH(Handling, handling);
    QFETCH(QChar, seen);
    QFETCH(int, returnPressed);
    QFETCH(QString, text);
    QFETCH(QStringList, reported);
    CapturedErrors errors;
    QLineEdit edit;
    QList<QChar> keys;
    // The handler gets the character by reference; setting it to a null QChar is how a key is
    // consumed.
    controls::setKeyPressHandler(&edit, [&](QChar& k) {
        keys << k;
        if (handling == Handling::Raise)
            throw tables::TableError(tables::messages::fieldNotFound.arg(QStringLiteral("x")));
        if (handling == Handling::Consume) k = QChar();
    });
    QSignalSpy pressed(&edit, &QLineEdit::returnPressed);
    QTest::keyClick(&edit, Qt::Key(key));
    QTest::keyClick(&edit, Qt::Key_Left);  // a key without a character is not handed over
    QCOMPARE(keys, QList<QChar>{seen});
    QCOMPARE(pressed.size(), returnPressed);
    QCOMPARE(edit.text(), text);
    QCOMPARE(errors.messages, reported);
}

// A consumed Return never reaches the mask check, so the incomplete "12/03/  " goes unreported.
// Once the handler lets Return through, the same text reports invalidInput.
void EditControlsTest::consumedEnterSkipsTheMaskCheck() {
    ControlsFixture fixture;
    auto table = ControlsFixture::pessoas({{"Ana", "", ""}});
    tables::DataSource source;
    source.SetDataSet(table.get());
    EditWindow w(source, QStringLiteral("nascimento"));
    QVERIFY(w.show());
    CapturedErrors errors;
    bool consume = true;
    controls::setKeyPressHandler(w.edit, [&](QChar& key) {
        if (key == QLatin1Char('\r') && consume) key = QChar();
    });
    w.typeFromStart(QStringLiteral("1203"));
    QTest::keyClick(w.edit, Qt::Key_Return);
    QCOMPARE(errors.messages, QStringList());
    consume = false;
    QTest::keyClick(w.edit, Qt::Key_Return);
    QCOMPARE(errors.messages, QStringList{invalidInput});
}

// Setting a second handler replaces the first, which is never called. Passing an empty function
// removes the hook, so 'a' is typed and the counter no longer moves.
void EditControlsTest::keyPressHandlerReplacedAndRemoved() {
    QLineEdit edit;
    int first = 0;
    int second = 0;
    controls::setKeyPressHandler(&edit, [&](QChar&) { ++first; });
    controls::setKeyPressHandler(&edit, [&](QChar& key) {
        ++second;
        key = QChar();
    });
    QTest::keyClick(&edit, Qt::Key_A);
    QCOMPARE(first, 0);
    QCOMPARE(second, 1);
    QCOMPARE(edit.text(), QString());
    controls::setKeyPressHandler(&edit, {});
    QTest::keyClick(&edit, Qt::Key_A);
    QCOMPARE(second, 1);
    QCOMPARE(edit.text(), QStringLiteral("a"));
}

// The moc output is included because the Q_OBJECT test class is declared in this source file.
QTEST_MAIN(EditControlsTest)
#include "tst_editcontrols.moc"
