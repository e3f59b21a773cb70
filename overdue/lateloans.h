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
// The same count by reading every loan due before today, for a loans file whose return dates
// the file itself cannot compare (a column without the program's check).
int lateCountWalked(const QDate& today);

// The reminder for the loan's person, in Portuguese: the CD (title and artist) and the date it
// was, or is, due.
QString reminderText(const Loan& loan);

// Where the loan's reminder goes: the telephone read as a number (platform/phone: a country
// code given is kept, else Brazil's; the trunk 0 and a carrier's code are dropped; an extension
// is left out), or why it cannot be called.
struct Recipient {
    QString number;     // the digits of the whole number, country code first: "5511987654321"
    QString shown;      // the number as it is called: "+55 11 98765-4321"
    QString extension;  // an extension written after the number ("12"), which no link carries
    QString problem;    // why there is no number, a sentence for the "Lembrar" tool tip; else empty
};
Recipient reminderRecipient(const Loan& loan);

// A WhatsApp message carrying `text` to the loan's telephone; empty when the telephone gives no
// number (reminderRecipient says why).
QUrl reminderLink(const Loan& loan, const QString& text);

}  // namespace lateloans
