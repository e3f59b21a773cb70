#pragma once

#include <QDate>
#include <QString>
#include <QUrl>
#include <vector>

// The loans that are late or soon due, as the "Empréstimos atrasados" window and the frame's
// status line show them, read from the loans file through a table object of their own so that
// the data module's table stays on its record and index.
namespace lateloans {

// How far ahead a loan counts as soon due: today and the next seven days.
inline constexpr int kDaysAhead = 7;

struct Loan {
    QDate lent;  // Data_Retirada; invalid when empty
    QDate due;   // Data_Entrega
    QString person;
    QString telephone;
    QString title;
    QString artist;
    int days = 0;  // today − due: positive late, 0 due today, negative days left
};

// The loans whose return date has passed, then those due from today to kDaysAhead days on,
// most late first (loans due the same day in the file's order). A loan without a return date
// is never listed.
std::vector<Loan> lines(const QDate& today);

// How many loans have a return date before today.
int lateCount(const QDate& today);

// The reminder for the loan's person, in Portuguese: the CD (title and artist) and the date it
// was, or is, due.
QString reminderText(const Loan& loan);

// A WhatsApp message carrying `text` to the loan's telephone, with Brazil's country code in
// front of its digits unless they carry it already; empty when the telephone has no digits.
QUrl reminderLink(const Loan& loan, const QString& text);

}  // namespace lateloans
