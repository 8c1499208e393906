/*
 * Runs handlers so that escaping exceptions end up in the error box. A per-thread depth counts how
 * deeply guarded handlers are nested. runPassingErrorsOn records the depth at which it waits. A
 * guarded handler that its trigger starts at that depth stores its first error there instead of
 * showing it. The caller rethrows that error once the trigger returns.
 */
#include "platform/Errors.h"

#include "platform/Prompts.h"

#include <exception>

namespace {

// Guarded handlers running at this moment, outermost first.
thread_local int guardDepth = 0;

// The caller of runPassingErrorsOn waiting for the errors of the handlers
// its trigger starts at that depth.
struct PassedError {
    int depth;
    std::exception_ptr error;
};
thread_local PassedError *waitingCaller = nullptr;

struct DepthScope {
    DepthScope() { ++guardDepth; }
    ~DepthScope() { --guardDepth; }
};

} // namespace

QString errorText(const std::exception &error)
{
    if (auto app = dynamic_cast<const AppError *>(&error))
        return app->text();
    return QString::fromUtf8(error.what());
}

void runGuarded(const std::function<void()> &handler)
{
    const int depth = guardDepth;
    try {
        const DepthScope scope;
        handler();
    } catch (const std::exception &error) {
        // For example, runPassingErrorsOn outside any guard records depth 0. The clicked handler
        // runs guarded at 0 and passes its error on. A dialog handler opened inside it runs at 1
        // and shows its own error.
        if (waitingCaller && waitingCaller->depth == depth) {
            // Only the first error is kept; later ones from the same trigger are dropped without a
            // message.
            if (!waitingCaller->error)
                waitingCaller->error = std::current_exception();
            return;
        }
        if (!dynamic_cast<const SilentAbort *>(&error))
            showError(errorText(error));
    }
}

void runPassingErrorsOn(const std::function<void()> &trigger)
{
    PassedError passed{guardDepth, nullptr};
    // Saved and restored, so nested runPassingErrorsOn calls each catch only their own handlers.
    PassedError *const outer = waitingCaller;
    waitingCaller = &passed;
    try {
        trigger();
    } catch (...) {
        // An exception thrown by the trigger itself restores the outer waiter before it continues.
        waitingCaller = outer;
        throw;
    }
    waitingCaller = outer;
    if (passed.error)
        std::rethrow_exception(passed.error);
}
