// Calls from the connection into the subsystems above it (chat events, session events). What such a call
// throws is a fault of that subsystem: it is reported with its own text and counted like every unexpected
// error, and the connection carries on. Sanitizer builds let it through, so the fault shows where it began.
#pragma once

#include <exception>
#include <utility>

#include "core/console.h"

namespace quarvel {

// The error number reports of a failed handler carry.
inline constexpr long kHandlerError = 5;

template <class Call>
void callUpward(Console& console, Call&& call) {
    try {
        std::forward<Call>(call)();
    } catch (const std::exception& e) {
        console.LogError(kHandlerError, e.what());
#ifdef QUARVEL_RETHROW_HANDLER_ERRORS
        throw;
#endif
    }
}

}  // namespace quarvel
