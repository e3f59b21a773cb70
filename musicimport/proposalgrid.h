#pragma once

#include <QString>
#include <vector>

#include "proposal.h"

class QTableWidget;
class QListWidget;

// The grid in which both import windows show what they propose: one line per CD, a tick to
// import it, its artist, title, style, number and acquisition date open to correction, how
// many songs it has and what the collection already holds of it.
namespace proposalgrid {

enum Column { Importar, Artista, Titulo, Estilo, Numero, Aquisicao, Musicas, Situacao };

// Sets the grid's columns and their widths.
void setUp(QTableWidget& grid);
// Fills the grid with the CDs; the first line is selected.
void fill(QTableWidget& grid, const std::vector<musicimport::CdProposal>& cds);
// The corrections and ticks the user made, back into the CDs.
void read(const QTableWidget& grid, std::vector<musicimport::CdProposal>& cds);
// The songs of the CD on the grid's current line.
void showSongs(const QTableWidget& grid, const std::vector<musicimport::CdProposal>& cds,
               QListWidget& songs);
// What the "Situação" column says of a CD.
QString situation(const musicimport::CdProposal& cd);

// Imports the ticked CDs as they stand in the grid, as one action: a CD that cannot be stored
// is named in a box and its line selected, nothing written; otherwise the outcome is told in
// one box, and the grid shows the collection as it now is. Answers whether it imported.
bool importChosen(QTableWidget& grid, std::vector<musicimport::CdProposal>& cds);

}  // namespace proposalgrid
