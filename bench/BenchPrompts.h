#pragma once
// What the prompts of a benchmark's runs show about the work done.
#include "BenchTiming.h"
#include "support/ScriptedPrompts.h"

#include <QStringList>

namespace bench {

// Messages and questions, the file dialogs left out.
inline QStringList boxesShown(const ScriptedPrompts &prompts)
{
    QStringList boxes;
    for (const ScriptedPrompts::Shown &shown : prompts.shown())
        if (shown.kind == QLatin1String("message") || shown.kind == QLatin1String("question"))
            boxes << shown.text;
    return boxes;
}

// The runs asked nothing unexpected and took every scripted answer: a
// question left unanswered would have stopped the work it times.
inline void expectOnly(const ScriptedPrompts &prompts, const QStringList &boxes = {})
{
    expect(boxesShown(prompts) == boxes,
           QStringLiteral("boxes shown: ") + boxesShown(prompts).join(QStringLiteral(" | ")));
    expect(prompts.pendingAnswers() == 0,
           QStringLiteral("%1 scripted answers left unasked").arg(prompts.pendingAnswers()));
}

} // namespace bench
