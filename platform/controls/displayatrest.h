#pragma once

#include <QEvent>

#include "platform/tables/datasource.h"

namespace controls {

// The display of a bound control, brought up to date when its table comes to rest rather than
// at every step. A move of the table (its "data set changed" notice) only marks the display
// stale; the stale displays are redrawn once the running handler has returned (a zero timer,
// or the event loop about to wait, whichever comes first), each once however many moves came
// before. A walk over a whole table thus costs one redisplay per control, and the control then
// shows what it would have shown had it followed every step.
//
// A stale display is brought up to date at once where someone is about to see or act on it:
// before the control is painted (a paint inside a handler, such as a window's first paint that
// moves a table, never shows a record the table has left), on the control's own input events
// (a key, a click, a wheel turn, a drop) and in the accessors that say what it shows. Marking a
// display stale also drops what the control holds as typed, as a redisplay would: a table that
// settles later in the same handler must not take the old text for the user's.
class DisplayAtRest : public tables::DataLink {
  public:
    DisplayAtRest() = default;
    ~DisplayAtRest() override;
    DisplayAtRest(const DisplayAtRest&) = delete;
    DisplayAtRest& operator=(const DisplayAtRest&) = delete;

    void dataSetChanged() override { markStale(); }

    bool displayStale() const { return stale_; }
    // Brings the display up to date now if a move has not been shown yet.
    void redisplayIfStale();
    // How many times the control has redisplayed; lets tests and benchmarks see the coalescing.
    int redisplays() const { return redisplays_; }

    // Redisplays every stale control now: what the event loop does by itself at rest.
    static void redisplayAllStale();
    // Whether every display shows its table's current record, no move waiting for the rest.
    static bool allShown();

  protected:
    void markStale();
    // Shows the current record; calls displayed() once it has. A failure is raised to the
    // caller, which reports it.
    virtual void redisplay() = 0;
    void displayed() {
        stale_ = false;
        ++redisplays_;
    }
    // The display is going stale: forget anything typed into the control since it was shown.
    virtual void droppedTyping() {}

    // Called by the control with each of its events (and its parts' events) before handling
    // it: a stale display is brought up to date before it is painted or acted on.
    void beforeEvent(const QEvent& event);

  private:
    void redisplayForPaint();

    bool stale_ = false;
    bool queued_ = false;  // among the displays the next rest redraws
    int redisplays_ = 0;
};

}  // namespace controls
