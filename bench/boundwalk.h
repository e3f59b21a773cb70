#pragma once

#include <QPointer>
#include <QStringList>

namespace tables {
class Table;
}

class TCDForm;

// The figure "walk all CDs with the CD window open": the CD register opened from the frame's
// menu item, set up, and left open while a handler walks every CD, against the same walk with
// no window open.
namespace boundwalk {

// The CD register as the user opens it, closed when this goes.
class CdWindow {
  public:
    CdWindow();
    ~CdWindow();
    CdWindow(const CdWindow&) = delete;
    CdWindow& operator=(const CdWindow&) = delete;

    // What the page "CD" shows that it should not, now that the table is at rest.
    QStringList problems() const;
    // The redisplays of the window's bound controls together, so far.
    int redisplays() const;
    // How many bound controls the window has.
    int boundControls() const;

  private:
    QPointer<TCDForm> form_;
};

// First, Next until Eof, as a handler's loop; then the event loop comes to rest (bound controls
// redisplay there). Answers the milliseconds from the First to the rest, and the CDs visited.
double walkAllCds(tables::Table& cd, int* visited);

}  // namespace boundwalk
