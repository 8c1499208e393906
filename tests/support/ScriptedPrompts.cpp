/*
 * Replaces the prompt dialogs with a scripted queue of answer tags: each prompt is appended to the
 * shown list, and those needing a reply take the next tag in order. Tags are "yes", "no",
 * "cancel", or "text:" followed by the text, and each prompt reads them its own way, so a
 * mismatched tag counts as a refusal. File and folder prompts share one helper that stores the
 * filter and starting location in the record. Running out of answers fails the current test.
 */
#include "support/ScriptedPrompts.h"

#include <QtTest>

ScriptedPrompts::ScriptedPrompts() { setPrompts(this); }

ScriptedPrompts::~ScriptedPrompts() { setPrompts(nullptr); }

QStringList ScriptedPrompts::texts() const
{
    QStringList all;
    for (const Shown &s : m_shown)
        all << s.text;
    return all;
}

QStringList ScriptedPrompts::messages() const
{
    QStringList all;
    for (const Shown &s : m_shown)
        if (s.kind == QLatin1String("message"))
            all << s.text;
    return all;
}

QString ScriptedPrompts::nextAnswer(const QString &kind)
{
    // qFail records the failure, naming the prompt kind and the text of the prompt just recorded,
    // but does not stop this function, so "cancel" is returned and the caller sees a refusal.
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("no scripted answer for a %1 prompt: %2")
                                    .arg(kind, m_shown.isEmpty() ? QString() : m_shown.last().text)),
                     __FILE__, __LINE__);
        return QStringLiteral("cancel");
    }
    return m_answers.takeFirst();
}

void ScriptedPrompts::message(const QString &caption, const QString &text, Icon)
{
    m_shown.append({QStringLiteral("message"), caption, text, QString(), QString()});
}

bool ScriptedPrompts::question(const QString &caption, const QString &text)
{
    m_shown.append({QStringLiteral("question"), caption, text, QString(), QString()});
    // Only an exact "yes" gives true; "no", "cancel" and any "text:" answer all count as a no.
    return nextAnswer(QStringLiteral("question")) == QLatin1String("yes");
}

std::optional<QString> ScriptedPrompts::inputText(const QString &caption, const QString &label, const QString &)
{
    m_shown.append({QStringLiteral("input"), caption, label, QString(), QString()});
    const QString answer = nextAnswer(QStringLiteral("input"));
    // Any tag other than "text:" cancels the box; "text:abc" yields "abc", since mid(5) skips the
    // five-character prefix.
    if (!answer.startsWith(QLatin1String("text:")))
        return std::nullopt;
    return answer.mid(5);
}

QString ScriptedPrompts::fileAnswer(const QString &kind, const QString &caption, const QString &filter,
                                    const QString &suggested)
{
    m_shown.append({kind, caption, QString(), filter, suggested});
    const QString answer = nextAnswer(kind);
    // A non-text tag and "text:" with nothing after it both give an empty string, which is how
    // these dialogs report cancel.
    return answer.startsWith(QLatin1String("text:")) ? answer.mid(5) : QString();
}

QString ScriptedPrompts::openFileName(const QString &caption, const QString &folder, const QString &filter)
{
    // The starting folder goes into the record's suggested field, the filter into its filter
    // field.
    return fileAnswer(QStringLiteral("open"), caption, filter, folder);
}

QString ScriptedPrompts::saveFileName(const QString &caption, const QString &folder, const QString &filter)
{
    return fileAnswer(QStringLiteral("save"), caption, filter, folder);
}

QString ScriptedPrompts::existingFolder(const QString &caption, const QString &folder)
{
    return fileAnswer(QStringLiteral("folder"), caption, {}, folder);
}
