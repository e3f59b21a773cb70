/*
 * Records and answers the modal message boxes a test sets off. A BoxAnswerer's timer looks at the
 * active modal widget every 5 ms, and only while an event loop runs. For each QMessageBox it has
 * not met before, it fills a SeenBox with the box's caption, text, icon and button texts, then
 * applies its answer. waitUntil runs the event loop until a condition holds or the time runs out.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

// What a modal box showed.
struct SeenBox {
    QString objectName;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Button texts in the order QMessageBox::buttons() gives them, with every '&' removed, so
    // "&Sim" reads "Sim".
    QStringList buttons;
    // Left empty when the box has no default button; escapeButton likewise.
    QString defaultButton;
    QString escapeButton;
};

// Watches for modal boxes from a timer and answers each one with `answer` (which gets the
// box); records what each showed. Keep it alive while the code under test runs.
class BoxAnswerer {
  public:
    using Answer = std::function<void(QMessageBox*)>;

    // Polling starts here and goes on for the whole life of the object, so a box raised at any
    // time after construction is answered.
    explicit BoxAnswerer(Answer answer = pressEnter()) : answer_(std::move(answer)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    static Answer pressEnter() {
        return [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); };
    }
    static Answer pressKey(Qt::Key key) {
        return [key](QMessageBox* box) { QTest::keyClick(box, key); };
    }
    static Answer click(QMessageBox::StandardButton which) {
        return [which](QMessageBox* box) { box->button(which)->click(); };
    }

    const QList<SeenBox>& seen() const { return seen_; }
    QStringList texts() const {
        QStringList all;
        for (const SeenBox& box : seen_) all << box.text;
        return all;
    }

  private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // last_ is a QPointer, so it turns null once the answered box is deleted. A box that stays
        // open after its answer is not answered or recorded a second time.
        if (!box || box == last_) return;
        last_ = box;
        SeenBox s;
        s.objectName = box->objectName();
        s.caption = box->windowTitle();
        s.text = box->text();
        s.icon = box->icon();
        for (QAbstractButton* button : box->buttons()) s.buttons << button->text().remove('&');
        if (box->defaultButton()) s.defaultButton = box->defaultButton()->text().remove('&');
        if (box->escapeButton()) s.escapeButton = box->escapeButton()->text().remove('&');
        seen_ << s;
        // The record is taken before the answer, because answering can close the box.
        answer_(box);
    }

    Answer answer_;
    QTimer timer_;
    QPointer<QMessageBox> last_;
    QList<SeenBox> seen_;
};

// Processes events until the condition holds or the time runs out.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        // Posted events are handled for up to 10 ms, then qWait adds 5 ms more, before the
        // condition is checked again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}
