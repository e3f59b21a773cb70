#pragma once

#include <QByteArray>

#include "platform/tables/actionrecord.h"

// An action over several of the collection's files that a crash cut between their commits (see
// tables::actionrecord): completed before anything uses the collection.
namespace interruptedaction {

// What each table file of the catalogue must be, by its name in any letter case.
tables::actionrecord::Expectations expectations();

// Completes the action whose record lies in `folder` (the working folder by default), if any.
// Raises TableError in the user's words when the record cannot be trusted; nothing is written
// then.
void finish(const QByteArray& folder = {});

}  // namespace interruptedaction
