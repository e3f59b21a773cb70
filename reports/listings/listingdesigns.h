#pragma once

#include "platform/reporting/reportdesign.h"

// The three listings as printed: the CDs, the current loans and the songs, each a page-header
// band with the title, the column captions between two lines, and a detail band a record.
namespace listingdesigns {

reporting::ReportDesign cds();
reporting::ReportDesign loans();
reporting::ReportDesign songs();

}  // namespace listingdesigns
