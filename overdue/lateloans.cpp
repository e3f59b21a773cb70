#include "lateloans.h"

#include <algorithm>
#include <array>

#include "data/catalogue.h"
#include "platform/tables/field.h"
#include "platform/tables/fielddef.h"
#include "platform/tables/table.h"

namespace lateloans {

namespace {

// The loans file opened beside the data module's own table. Every field is read as text, so that
// the dates come as stored (AAAA-MM-DD), not in the short display form with its two-digit year.
class LoansReader {
  public:
    enum Column { Lent, Person, Telephone, Due, Title, Artist };

    LoansReader() {
        using namespace catalogue::retirada;
        const catalogue::Name names[] = {Data_Retirada, Responsavel, Telefone,
                                         Data_Entrega,  Titulo,      Artista};
        table_.SetTableName(file);
        table_.SetExclusive(false);
        for (int column = Lent; column <= Artist; ++column)
            fields_[size_t(column)] =
                table_.AddField(tables::FieldDef{names[column], tables::FieldType::Text, 0, {}});
        table_.Open();
        // In return-date order the walk stops at the first loan due after the last day it wants;
        // a file still without its indexes (before the start-up rebuild) is walked whole.
        ordered_ = table_.IndexPresent(catalogue::index::idata_entrega);
        if (ordered_) table_.SetIndexName(catalogue::index::idata_entrega);
        table_.First();
    }
    ~LoansReader() { table_.Close(); }

    tables::Table& table() { return table_; }
    bool ordered() const { return ordered_; }
    QString text(Column column) const { return fields_[size_t(column)]->AsString(); }
    QDate date(Column column) const { return QDate::fromString(text(column), Qt::ISODate); }

  private:
    tables::Table table_;
    std::array<tables::Field*, Artist + 1> fields_{};
    bool ordered_ = false;
};

// Walks the loans that have a return date up to `last`, earliest due first when the index is
// there, in the file's order otherwise.
template <class Visit>
void walkDueUntil(const QDate& last, Visit visit) {
    LoansReader reader;
    tables::Table& table = reader.table();
    for (; !table.Eof(); table.Next()) {
        const QDate due = reader.date(LoansReader::Due);
        if (!due.isValid()) continue;  // no return date: never late
        if (due > last) {
            if (reader.ordered()) break;
            continue;
        }
        visit(reader, due);
    }
}

}  // namespace

std::vector<Loan> lines(const QDate& today) {
    std::vector<Loan> found;
    walkDueUntil(today.addDays(kDaysAhead), [&](const LoansReader& reader, const QDate& due) {
        using enum LoansReader::Column;
        found.push_back(Loan{reader.date(Lent), due, reader.text(Person), reader.text(Telephone),
                             reader.text(Title), reader.text(Artist), int(due.daysTo(today))});
    });
    // Most late first; loans due the same day keep the order the walk gave them.
    std::stable_sort(found.begin(), found.end(),
                     [](const Loan& a, const Loan& b) { return a.days > b.days; });
    return found;
}

int lateCount(const QDate& today) {
    int count = 0;
    walkDueUntil(today.addDays(-1), [&](const LoansReader&, const QDate&) { ++count; });
    return count;
}

QString reminderText(const Loan& loan) {
    const QString cd = QStringLiteral("\"%1\", de %2").arg(loan.title, loan.artist);
    const QString date = loan.due.toString(QStringLiteral("dd/MM/yyyy"));
    if (loan.days > 0)
        return QStringLiteral(
                   "Olá, %1! Lembrete: o CD %2 que você pegou emprestado deveria ter "
                   "sido devolvido em %3. Pode devolvê-lo, por favor?")
            .arg(loan.person, cd, date);
    return QStringLiteral(
               "Olá, %1! Lembrete: o CD %2 que você pegou emprestado deve ser "
               "devolvido até %3. Obrigado!")
        .arg(loan.person, cd, date);
}

QUrl reminderLink(const Loan& loan, const QString& text) {
    QString digits;
    for (QChar c : loan.telephone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    if (digits.isEmpty()) return {};
    // A number written with the country code already: 55, a two-digit area and 8 or 9 digits.
    const bool hasCountry =
        digits.startsWith(QLatin1String("55")) && (digits.size() == 12 || digits.size() == 13);
    if (!hasCountry) digits.prepend(QLatin1String("55"));
    const QByteArray encoded = QUrl::toPercentEncoding(text);
    return QUrl::fromEncoded("https://wa.me/" + digits.toLatin1() + "?text=" + encoded,
                             QUrl::StrictMode);
}

}  // namespace lateloans
