// The exit statuses of the programs, one name for each.
#pragma once

namespace brant {

enum ExitStatus : int {
    kExitOk = 0,             // the work is done (an assembly may still have warned)
    kExitCloseFailed = 1,    // brantd: the object file was read through but would not close
    kExitErrors = 10,        // branta: assembled, and errors were reported
    kExitFailure = 20,       // nothing or not all was done: see the message printed
    kExitStopped = 130,      // brantm: stopped by SIGINT or SIGTERM; what it finished is printed, marked so
};

}  // namespace brant
