#include "platform/Errors.h"

#include "platform/Prompts.h"

QString errorText(const std::exception &error)
{
    if (auto app = dynamic_cast<const AppError *>(&error))
        return app->text();
    return QString::fromUtf8(error.what());
}

void runGuarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        showError(errorText(error));
    }
}
