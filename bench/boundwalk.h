#pragma once

#include <QPointer>
#include <QStringList>

class QMdiArea;
class QMdiSubWindow;

namespace controls {
class DBEdit;
class DBLookupComboBox;
class DBNavigator;
}  // namespace controls

namespace tables {
class Table;
}

// The figure "walk all CDs with four bound controls shown": a child window of the frame with an
// edit on CDTitulo, an edit on CDAquisicao, a lookup of CDArtista listing ArtistaSource and a
// navigator on CDSource, as the CD window binds them, open while a handler walks every CD.
namespace boundwalk {

// The window, opened in the frame's area and shown with its list read; closed when it goes.
class CdWindow {
  public:
    explicit CdWindow(QMdiArea* area);
    ~CdWindow();
    CdWindow(const CdWindow&) = delete;
    CdWindow& operator=(const CdWindow&) = delete;

    // What the controls show that they should not, now that the table is at rest.
    QStringList problems() const;
    // The redisplays of the four controls together, so far.
    int redisplays() const;

  private:
    QPointer<QMdiSubWindow> sub_;
    controls::DBEdit* titulo_;
    controls::DBEdit* aquisicao_;
    controls::DBLookupComboBox* artista_;
    controls::DBNavigator* navigator_;
};

// First, Next until Eof, as a handler's loop; then the event loop comes to rest (bound controls
// redisplay there). Answers the milliseconds from the First to the rest, and the CDs visited.
double walkAllCds(tables::Table& cd, int* visited);

}  // namespace boundwalk
