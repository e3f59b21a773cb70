/*
 * Sets CD.Retirada on the CD a loan names, found by artist and title in the data module's CD
 * table; with no such CD only a message is shown.
 */
#include "cdflag.h"

#include "common/dialogs.h"
#include "data/datamodule.h"
#include "platform/tables/table.h"

namespace cdflag {

void setLentFlag(const QString& artist, const QString& title, const QString& flag) {
    tables::Table& cd = *DataModule1->CD;
    cd.SetIndexName(catalogue::index::iartista_titulo);
    if (cd.FindKey({artist, title})) {
        cd.Edit();
        cd.FieldByName(catalogue::cd::Retirada).SetAsString(flag);
        cd.Post();
    } else {
        Mensagem(QStringLiteral("Houve um problema no seu Banco de Dados.Dados não encontrados"));
    }
}

}  // namespace cdflag
