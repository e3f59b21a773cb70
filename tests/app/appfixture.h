#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/formprincipal.h"
#include "app/program.h"
#include "data/datamodule.h"
#include "support/boxes.h"
#include "support/collectionfolder.h"
#include "support/programdriver.h"

// Runs the program in a scratch collection folder for one test; shuts it down afterwards.
// With `show`, the frame is on the screen and painted (its start-up check run) once this is made.
class RunningProgram {
  public:
    explicit RunningProgram(bool show = true) : program_(QString(), show) {}

    static QList<QMdiSubWindow*> children() { return FormPrincipal->mdiArea()->subWindowList(); }

    template <class Form>
    static Form* child() {
        return FormPrincipal->mdiArea()->findChild<Form*>();
    }

  private:
    programdriver::DrivenProgram program_;
};
