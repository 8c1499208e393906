#pragma once
#include "platform/Prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

// Answers every prompt from a script and records what was shown.
// Installs itself on construction and restores the Qt dialogs on destruction.
class ScriptedPrompts final : public Prompts {
public:
    struct Shown {
        QString kind; // "message", "question", "input", "open", "save", "folder"
        QString caption;
        QString text;
        QString filter; // of a file dialog
        QString suggested; // the folder or file a file dialog starts with
    };

    ScriptedPrompts();
    ~ScriptedPrompts() override;

    // Answers, taken in order by the prompts that need one.
    void answerYes() { m_answers << QStringLiteral("yes"); }
    void answerNo() { m_answers << QStringLiteral("no"); }
    // Text for an input box, or a path for a file or folder dialog; an empty
    // text cancels a file or folder dialog.
    void answerText(const QString &text) { m_answers << QStringLiteral("text:") + text; }
    void answerCancel() { m_answers << QStringLiteral("cancel"); }

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    QStringList messages() const; // texts of the message boxes only
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    int pendingAnswers() const { return m_answers.size(); }
    void clear() { m_shown.clear(); }

    void message(const QString &caption, const QString &text, Icon icon) override;
    bool question(const QString &caption, const QString &text) override;
    std::optional<QString> inputText(const QString &caption, const QString &label, const QString &initial) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString existingFolder(const QString &caption, const QString &folder) override;

private:
    QString nextAnswer(const QString &kind);
    QString fileAnswer(const QString &kind, const QString &caption, const QString &filter, const QString &suggested);

    QStringList m_answers;
    QList<Shown> m_shown;
};
