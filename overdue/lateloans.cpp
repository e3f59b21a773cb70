#include "lateloans.h"

#include <algorithm>
#include <array>
#include <optional>

#include "data/catalogue.h"
#include "platform/phone/telephone.h"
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
    }
    ~LoansReader() { table_.Close(); }

    // In return-date order the walk stops at the first loan due after the last day it wants;
    // a file still without its indexes (before the start-up rebuild) is walked whole.
    void startWalk() {
        ordered_ = table_.IndexPresent(catalogue::index::idata_entrega);
        if (ordered_) table_.SetIndexName(catalogue::index::idata_entrega);
        table_.First();
    }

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
    reader.startWalk();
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
    {
        // Counted by the file, through the return-date index, rather than loan by loan: the
        // frame counts at start-up and after every checkout and return.
        LoansReader reader;
        if (const std::optional<int> counted =
                reader.table().CountDatesBefore(catalogue::retirada::Data_Entrega, today))
            return *counted;
    }
    return lateCountWalked(today);
}

int lateCountWalked(const QDate& today) {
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

Recipient reminderRecipient(const Loan& loan) {
    const phone::Number number = phone::parse(loan.telephone);
    Recipient recipient;
    if (number.problem == phone::Problem::None) {
        recipient.number = number.e164.mid(1);  // without its "+"
        recipient.shown = number.international;
        recipient.extension = number.extension;
        return recipient;
    }
    const QString typed = QStringLiteral("O telefone \"%1\" ").arg(loan.telephone.trimmed());
    switch (number.problem) {
        case phone::Problem::None:
            break;
        case phone::Problem::Empty:
            recipient.problem = QStringLiteral("O empréstimo não tem telefone.");
            break;
        case phone::Problem::NoDigits:
            recipient.problem = typed + QStringLiteral("não tem número nenhum.");
            break;
        case phone::Problem::Letters:
            recipient.problem =
                typed + QStringLiteral("tem letras; um telefone se escreve só com algarismos.");
            break;
        case phone::Problem::TooShort:
            recipient.problem = typed + QStringLiteral("é curto demais para ser um número.");
            break;
        case phone::Problem::TooLong:
            recipient.problem = typed + QStringLiteral("tem algarismos demais para ser um número.");
            break;
        case phone::Problem::NoAreaCode:
            recipient.problem = typed + QStringLiteral(
                                            "está sem o DDD: escreva-o com o código de área, como "
                                            "(11) 3456-7890.");
            break;
        case phone::Problem::NoNinthDigit:
            recipient.problem = typed + QStringLiteral(
                                            "é um celular sem o nono dígito: escreva-o com o 9 "
                                            "na frente, como (11) 98765-4321.");
            break;
        case phone::Problem::UnknownCountry:
            recipient.problem =
                typed + QStringLiteral("começa por um código de país que não existe.");
            break;
        case phone::Problem::NotValid:
            recipient.problem = typed + QStringLiteral("não é um número que exista.");
            break;
    }
    return recipient;
}

QUrl reminderLink(const Loan& loan, const QString& text) {
    const Recipient recipient = reminderRecipient(loan);
    if (recipient.number.isEmpty()) return {};
    const QByteArray encoded = QUrl::toPercentEncoding(text);
    return QUrl::fromEncoded("https://wa.me/" + recipient.number.toLatin1() + "?text=" + encoded,
                             QUrl::StrictMode);
}

}  // namespace lateloans
